#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release) and runs them side by side on a virtual X
# server: frame costs against their floors, motion events, start-up, memory and paused CPU.
# Extra arguments go to the frame benchmark (for example --benchmark_filter=programFrame).
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${build_packages[@]}" libbenchmark-dev libgtest-dev libx11-dev libxtst-dev \
    xvfb x11-utils valgrind

build="$repo_root/build-bench"
# Release code with symbols, so that callgrind can tell the program's functions apart.
cmake -S "$repo_root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
    -DBUILD_TESTING=ON -DRING_SCENE_BENCH=ON >/dev/null
cmake --build "$build" --parallel --target ring_scene_frame_bench ring_scene_process_bench

start_virtual_display
echo "== frames and events"
"$build/bench/ring_scene_frame_bench" --benchmark_repetitions=5 --benchmark_color=false \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
echo
echo "== processes"
"$build/bench/ring_scene_process_bench"

echo
echo "== instructions of one program frame (callgrind, rasterising on the calling thread)"
# Instruction counts repeat run after run, unlike times on a shared machine. The program's own
# share is the instructions executed in its own source files (self cost) against everything
# its idle and display handlers cause, GLUT and Mesa included.
profile="$build/frame.callgrind"
LP_NUM_THREADS=0 valgrind --tool=callgrind --callgrind-out-file="$profile" \
    "$build/bench/ring_scene_frame_bench" --benchmark_filter='programFrame/450/250' \
    --benchmark_min_time=4 >/dev/null 2>&1
summary() { callgrind_annotate --auto=no --threshold=100 --inclusive="$1" "$profile"; }
# The functions a frame runs: the idle step, the display handler and the ring model.
frame_functions='(input/animation\.cpp:onIdle|render/frame\.cpp:onDisplay|render/ring_model\.cpp:[A-Za-z_:() ]*drawRingScene|render/ring_model\.cpp:[A-Za-z_:() ]*draw(Beads|Cubes))\(\) \['
own=$(summary no | grep -E "$frame_functions" | awk '{gsub(",", "", $1); s += $1} END {print s + 0}')
handlers=$(summary yes | grep -E '(input/animation\.cpp:onIdle|render/frame\.cpp:onDisplay)\(\) \[' |
    awk '{gsub(",", "", $1); s += $1} END {print s + 0}')
awk -v own="$own" -v all="$handlers" 'BEGIN {
    printf "program code %d Ir of %d Ir caused by its handlers: %.5f%%\n", own, all, 100 * own / all }'
