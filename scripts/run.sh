#!/usr/bin/env bash
# Builds the program in build/ (Release) and runs it with the given arguments. Without a
# display, or with one that does not answer, it runs on a virtual X server, saves
# build/ring-scene.png once the window has been drawn and ends the program with a real Escape
# key press. Every wait has a bound; each says what did not happen and fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${build_packages[@]}"
# The build's output goes to a log, shown in part and named when a step fails.
mkdir -p "$repo_root/build"
log="$repo_root/build/build.log"
: >"$log"
logged "$log" "run.sh: the build could not be configured" cmake -S "$repo_root" --preset desktop || exit 1
logged "$log" "run.sh: the program did not build" cmake --build "$repo_root/build" --parallel "$jobs" --target ring-scene ||
    exit 1
program="$repo_root/build/ring-scene"

if [ -n "${DISPLAY:-}" ]; then
    if display_answers; then
        exec "$program" "$@"
    fi
    echo "The display ${DISPLAY} does not answer; running on a virtual X server instead." >&2
    unset DISPLAY
fi

ensure_packages xvfb x11-utils xdotool imagemagick
echo "No display: running on a virtual X server; the screenshot goes to build/ring-scene.png." >&2
start_virtual_display
"$program" "$@" &
pid=$!

# Ends the run: the program's status when it has ended, else kills it and fails. Messages go to
# standard error: standard output is the program's.
finish() {
    local status=0
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" || status=$?
        echo "$1 ring-scene ended with status $status." >&2
        [ "$status" -ne 0 ] || status=1
        exit "$status"
    fi
    kill "$pid" 2>/dev/null
    echo "$1" >&2
    exit 1
}

window=""
for _ in $(seq 300); do
    # By its title, which is always set: freeglut sets _NET_WM_PID only under a window manager,
    # and this X server has no other window.
    window=$(xdotool search --onlyvisible --name '^Programmation' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || finish "No window appeared."
    sleep 0.1
done
[ -n "$window" ] || finish "No window appeared within 30 s."

# The picture is taken a second into the animation.
sleep 1
kill -0 "$pid" 2>/dev/null || finish "The program ended before its screenshot."
timeout 30 import -window "$window" "$repo_root/build/ring-scene.png" ||
    finish "The screenshot could not be taken within 30 s."
timeout 30 xdotool windowfocus --sync "$window" key Escape ||
    finish "The Escape key could not be sent within 30 s."

status=0
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && finish "The program did not end within 30 s of the Escape key."
wait "$pid" || status=$?
echo "ring-scene ended with status $status." >&2
exit "$status"
