#!/usr/bin/env bash
# Builds the program in build/ (Release) and runs it with the given arguments. Without a
# display it runs on a virtual X server, saves build/ring-scene.png after the first second and
# ends the program with a real Escape key press.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${build_packages[@]}"
if [ -z "${DISPLAY:-}" ]; then
    ensure_packages xvfb x11-utils xdotool imagemagick
fi

cmake -S "$repo_root" -B "$repo_root/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$repo_root/build" --parallel --target ring-scene >/dev/null
program="$repo_root/build/ring-scene"

if [ -n "${DISPLAY:-}" ]; then
    exec "$program" "$@"
fi

echo "No display: running on a virtual X server; the screenshot goes to build/ring-scene.png."
start_virtual_display
"$program" "$@" &
pid=$!
sleep 1
window=$(xdotool search --sync --pid "$pid" --name 'Programmation' | head -n 1)
import -window "$window" "$repo_root/build/ring-scene.png"
xdotool windowfocus --sync "$window" key Escape
status=0
wait "$pid" || status=$?
echo "ring-scene ended with status $status."
exit "$status"
