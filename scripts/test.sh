#!/usr/bin/env bash
# Builds every test with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-tests/, and runs them all on a virtual X server.
# Extra arguments go to ctest (for example -L acceptance or -R Frame).
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${build_packages[@]}" libgtest-dev libx11-dev libxtst-dev xvfb x11-utils \
    valgrind

build="$repo_root/build-tests"
cmake -S "$repo_root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DRING_SCENE_WARNINGS_AS_ERRORS=ON -DRING_SCENE_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel

# Tests always get a display of their own, never the user's desktop.
start_virtual_display
# Mesa unloads its driver before the process ends, so the driver's allocations reach the leak
# checker without names; leaks are looked for with valgrind instead.
export ASAN_OPTIONS=detect_leaks=0
cd "$build"
ctest --output-on-failure "$@"
