#!/usr/bin/env bash
# Builds every test with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-tests/, and runs them all. Each test process starts an
# X server of its own, so the tests never touch the user's desktop and can run in parallel.
#
#   --freeglut TARBALL      build that freeglut source release into build-tests-freeglut/ and
#                           run the whole suite against it instead of the system's
#   --window-manager NAME   start that window manager (for example openbox) on every test's
#                           X server before the test
#
# Other arguments go to ctest (for example -j2, -L acceptance or -R Frame).
set -euo pipefail
source "$(dirname "$0")/common.sh"

freeglut_tarball=""
ctest_args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --freeglut) freeglut_tarball=$(realpath "$2"); shift 2 ;;
    --window-manager) export RING_SCENE_TEST_WINDOW_MANAGER="$2"; shift 2 ;;
    *) ctest_args+=("$1"); shift ;;
    esac
done

ensure_packages "${build_packages[@]}" libgtest-dev libx11-dev libxtst-dev xvfb x11-utils \
    valgrind
[ -z "${RING_SCENE_TEST_WINDOW_MANAGER:-}" ] || ensure_packages "$RING_SCENE_TEST_WINDOW_MANAGER"

build="$repo_root/build-tests"
glut_args=()
if [ -n "$freeglut_tarball" ]; then
    ensure_packages libxi-dev libxrandr-dev libxxf86vm-dev
    build="$repo_root/build-tests-freeglut"
    source_dir="$build/freeglut-source"
    rm -rf "$source_dir" && mkdir -p "$source_dir"
    tar -xzf "$freeglut_tarball" -C "$source_dir" --strip-components=1
    cmake -S "$source_dir" -B "$build/freeglut-build" -DCMAKE_BUILD_TYPE=Release \
        -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$build/freeglut" >/dev/null
    cmake --build "$build/freeglut-build" --parallel "$jobs" >/dev/null
    cmake --install "$build/freeglut-build" >/dev/null
    glut_args=(-DGLUT_INCLUDE_DIR="$build/freeglut/include"
        -DGLUT_glut_LIBRARY="$build/freeglut/lib/libglut.so")
    # Inside the build tree, so left out of an installed program's run path: the installed copy
    # that a test starts finds it here.
    export LD_LIBRARY_PATH="$build/freeglut/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi

# The Windows build, whose acceptance tests run under wine with the others.
"$repo_root/scripts/windows.sh" --with-tests
windows=(-DRING_SCENE_WINDOWS_PROGRAM="$repo_root/build-windows/ring-scene.exe"
    -DRING_SCENE_WINDOWS_TESTS="$repo_root/build-windows/ring_scene_windows_tests.exe")

cmake -S "$repo_root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DRING_SCENE_REQUIRE_TESTS=ON -DRING_SCENE_WARNINGS_AS_ERRORS=ON -DRING_SCENE_SANITIZE=ON \
    "${glut_args[@]}" "${windows[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs"

cd "$build"
ctest --output-on-failure "${ctest_args[@]}"
