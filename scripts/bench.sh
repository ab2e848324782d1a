#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release, with symbols) and the Windows frame timer, and
# runs them side by side on a virtual X server:
#   - Google Benchmark: frames at three sizes against the reference and the empty frame, motion
#     events, allocations (five repetitions, randomly interleaved; medians with min..max);
#   - whole processes: start-up, peak memory, CPU running and paused;
#   - callgrind: instructions per frame of the program, the reference and the empty frame, which
#     unlike times repeat exactly on a shared machine;
#   - the Windows build under wine against the Linux build, frame for frame, in turns;
#   - the web page in Chromium and Firefox: WebGL calls and bytes per frame, first paint and
#     first frame, steps and frames a second against the desktop's, the browser's CPU paused
#     and running, and the error check's share of it.
# Extra arguments go to the Google Benchmark run (for example --benchmark_filter=programFrame).
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${build_packages[@]}" libbenchmark-dev libgtest-dev libx11-dev libxtst-dev \
    xvfb x11-utils valgrind

build="$repo_root/build-bench"
# Every run is bounded; one that fails or overruns reads n/a and names the log of its errors.
logs="$build/logs"
mkdir -p "$logs"

: >"$logs/configure.log"
logged "$logs/configure.log" "bench.sh: the benchmarks could not be configured" cmake -S "$repo_root" --preset bench || exit 1
cmake --build "$build" --parallel "$jobs" --target ring_scene_frame_bench \
    ring_scene_process_bench ring-scene-frame-timer
# The Windows build and the page are measured only where they build; their rows read n/a else.
windows_built=1 page_built=1
"$repo_root/scripts/windows.sh" --with-bench >"$logs/windows-build.log" 2>&1 || {
    windows_built=0
    echo "The Windows build failed: its rows read n/a (see $logs/windows-build.log)" >&2
}
{ "$repo_root/scripts/web.sh" && ensure_browser; } >"$logs/web-build.log" 2>&1 || {
    page_built=0
    echo "The page or its browser could not be had: its rows read n/a (see $logs/web-build.log)" >&2
}
timer="$build/bench/ring-scene-frame-timer"
windows_timer="$repo_root/build-windows/ring-scene-frame-timer.exe"

start_virtual_display
echo "== frames and events"
timeout 1800 "$build/bench/ring_scene_frame_bench" --benchmark_repetitions=5 --benchmark_color=false \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@" \
    2>"$logs/frame-bench.log" || echo "frame benchmark: n/a (see $logs/frame-bench.log)"
echo
echo "== processes"
timeout 600 "$build/bench/ring_scene_process_bench" 2>"$logs/process-bench.log" ||
    echo "process benchmark: n/a (see $logs/process-bench.log)"

echo
echo "== instructions per frame (callgrind, rasterising on the calling thread)"
# Only the frames are counted: collection is on inside runFrames alone.
frames=20
instructions() {
    local out="$build/frames-$1.callgrind" log="$logs/callgrind-$1.log"
    if ! LP_NUM_THREADS=0 timeout 900 valgrind --tool=callgrind --callgrind-out-file="$out" \
        --toggle-collect='*runFrames*' "$timer" "$1" "$frames" 1 >/dev/null 2>"$log"; then
        echo "callgrind of the $1 frame: n/a (see $log)" >&2
        return 0
    fi
    callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
}
program_ir=$(instructions program)
reference_ir=$(instructions reference)
empty_ir=$(instructions empty)
# The program's own code: self cost in its source files, over the same frames.
own_ir=$(callgrind_annotate --auto=no --threshold=100 "$build/frames-program.callgrind" 2>/dev/null |
    grep -E '(app|core|input|render)/[a-z_]+\.cpp:' | awk '{gsub(",", "", $1); s += $1} END {print s + 0}')
awk -v p="$program_ir" -v r="$reference_ir" -v e="$empty_ir" -v o="$own_ir" -v n="$frames" '
    function per(x) { return x == "" ? "n/a" : sprintf("%.0f", x / n) }
    function ratio(a, b) { return (a == "" || b == "" || b == 0) ? "n/a" : sprintf("%.4f", a / b) }
    BEGIN {
        printf "program   %s Ir per frame\n", per(p)
        printf "reference %s Ir per frame   program/reference %s\n", per(r), ratio(p, r)
        printf "empty     %s Ir per frame   program/empty %s\n", per(e), ratio(p, e)
        printf "own code of the program %s Ir per frame, %s%% of the program frame\n", per(o), (o == "" || p == "" || p == 0) ? "n/a" : sprintf("%.5f", 100 * o / p)
    }'

echo
echo "== the Windows build under wine against the Linux build (450x250, in turns)"
export WINEPREFIX="$repo_root/build-windows/wineprefix" WINEDEBUG=-all
linux=() windows=()
for round in 1 2 3 4 5; do
    l=$(timeout 120 "$timer" program 50 3 2>>"$logs/linux-timer.log" |
        sed -n 's/.*median \([0-9.]*\) ms.*/\1/p') || true
    w=""
    if [ "$windows_built" -eq 1 ]; then
        w=$(timeout 120 wine "$windows_timer" program 50 3 2>>"$logs/windows-timer.log" | tr -d '\r' |
            sed -n 's/.*median \([0-9.]*\) ms.*/\1/p') || true
        [ -n "$w" ] || echo "Windows frame timer, round $round: n/a (see $logs/windows-timer.log)"
    fi
    [ -n "$l" ] || echo "Linux frame timer, round $round: n/a (see $logs/linux-timer.log)"
    linux+=("${l:-n/a}") windows+=("${w:-n/a}")
done
printf '%s\n' "${linux[@]}" >"$build/linux-frames.txt"
printf '%s\n' "${windows[@]}" >"$build/windows-frames.txt"
echo "Linux   ms per frame, by round: ${linux[*]}"
echo "Windows ms per frame, by round: ${windows[*]}"
paste "$build/linux-frames.txt" "$build/windows-frames.txt" | awk '
    $1 != "n/a" && $2 != "n/a" { l[++n] = $1; w[n] = $2 }
    function median(a, k,   i, j, t) {
        for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return a[int((k + 1) / 2)]
    }
    END {
        if (n == 0) { print "Windows/Linux frame: n/a"; exit }
        lm = median(l, n); wm = median(w, n)
        printf "median Linux %.3f ms, Windows under wine %.3f ms: Windows/Linux %.3f\n", lm, wm, wm / lm
    }'

echo
echo "== the web page in Chromium and Firefox against the desktop program"
# The desktop's pace: one idle step and one frame per pass of its loop, as the frame timer ran
# them above; the median of its rounds.
desktop=$(printf '%s\n' "${linux[@]}" | grep -v '^n/a$' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }')
page_out="page: n/a (see $logs/web-build.log)"
if [ "$page_built" -eq 1 ]; then
    page_out=$(timeout 300 node "$repo_root/bench/page_bench.mjs" \
        "$repo_root/build-web/ring-scene.html" 3 2>"$logs/page-bench.log") ||
        page_out="page: n/a (see $logs/page-bench.log)"
fi
echo "$page_out"
page_steps=$(echo "$page_out" | sed -n 's/^chromium page steps per second \([0-9.]*\).*/\1/p')
awk -v d="$desktop" -v p="$page_steps" 'BEGIN {
    if (d == "" || p == "") { print "page/desktop steps per second: n/a"; exit }
    printf "desktop steps (and frames) per second %.1f; page/desktop %.3f\n", 1000 / d, p / (1000 / d)
}'
