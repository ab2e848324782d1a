#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release) and runs them side by side on a virtual X
# server: frame costs against their floors, motion events, start-up, memory and paused CPU.
# Extra arguments go to the frame benchmark (for example --benchmark_filter=programFrame).
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${build_packages[@]}" libbenchmark-dev libgtest-dev libx11-dev libxtst-dev \
    xvfb x11-utils

build="$repo_root/build-bench"
cmake -S "$repo_root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DRING_SCENE_BENCH=ON >/dev/null
cmake --build "$build" --parallel --target ring_scene_frame_bench ring_scene_process_bench

start_virtual_display
echo "== frames and events"
"$build/bench/ring_scene_frame_bench" --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
echo
echo "== processes"
"$build/bench/ring_scene_process_bench"
