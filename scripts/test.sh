#!/usr/bin/env bash
# Builds every test with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-tests/, and runs them all. Each test process starts an
# X server of its own, so the tests never touch the user's desktop and can run in parallel.
#
#   --freeglut TARBALL      build that freeglut source release into build-tests-freeglut/ and
#                           run the whole suite against it instead of the system's
#   --window-manager NAME   start that window manager (for example openbox) on every test's
#                           X server before the test
#   --no-windows            leave out the Windows build and its tests under wine: nothing is
#                           installed or built for them
#   --no-web                leave out the web page and the tests in Chromium and Firefox (the
#                           page's and the docs' diagrams'): nothing is installed or built for them
#   --no-release            leave out the release tests, which build the release twice from the
#                           committed HEAD (scripts/release.sh) and check it
#
# Other arguments go to ctest (for example -j2, -L acceptance or -R Frame); a long option that
# neither this script nor ctest knows is refused before anything is built. Without the Windows
# build or the page there is no release, so --no-windows and --no-web leave the release tests
# out too.
set -euo pipefail
source "$(dirname "$0")/common.sh"

usage() {
    echo "usage: test.sh [--freeglut TARBALL] [--window-manager NAME] [--no-windows] [--no-web] [--no-release] [ctest arguments]" >&2
    exit 2
}

freeglut_tarball=""
with_windows=1 with_web=1 with_release=1
ctest_args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --freeglut)
        [ $# -ge 2 ] && [ -f "$2" ] || usage
        freeglut_tarball=$(realpath "$2"); shift 2 ;;
    --window-manager)
        [ $# -ge 2 ] && [ -n "$2" ] || usage
        export RING_SCENE_TEST_WINDOW_MANAGER="$2"; shift 2 ;;
    --no-windows) with_windows=0; shift ;;
    --no-web) with_web=0; shift ;;
    --no-release) with_release=0; shift ;;
    *) ctest_args+=("$1"); shift ;;
    esac
done

# A long option that neither this script nor ctest knows is a typo: it is refused now, before
# anything is built, rather than by ctest after every build.
ensure_packages cmake || exit 1
ctest_options=$(ctest --help | grep -oE '^ *--[a-zA-Z-]+' | tr -d ' ')
for arg in "${ctest_args[@]}"; do
    case "$arg" in
    --*)
        grep -qxF -- "${arg%%=*}" <<<"$ctest_options" ||
            { echo "test.sh: unknown option ${arg%%=*}" >&2; usage; } ;;
    esac
done

# The release holds the Windows zip and the page: without either, there is no release to test.
if [ "$with_release" -eq 1 ] && { [ "$with_windows" -eq 0 ] || [ "$with_web" -eq 0 ]; }; then
    echo "test.sh: the release tests are left out too, as a release holds the Windows build and the page" >&2
    with_release=0
fi

ensure_packages "${build_packages[@]}" python3 groff-base libgtest-dev libx11-dev libxtst-dev xvfb x11-utils \
    valgrind desktop-file-utils
[ -z "${RING_SCENE_TEST_WINDOW_MANAGER:-}" ] || ensure_packages "$RING_SCENE_TEST_WINDOW_MANAGER"

build="$repo_root/build-tests"
glut_args=()
if [ -n "$freeglut_tarball" ]; then
    ensure_packages libxi-dev libxrandr-dev libxxf86vm-dev
    build="$repo_root/build-tests-freeglut"
    source_dir="$build/freeglut-source"
    rm -rf "$source_dir" && mkdir -p "$source_dir"
    tar -xzf "$freeglut_tarball" -C "$source_dir" --strip-components=1
    log="$build/freeglut-build.log"
    : >"$log"
    failed="test.sh: $freeglut_tarball did not build"
    logged "$log" "$failed" cmake -S "$source_dir" -B "$build/freeglut-build" -DCMAKE_BUILD_TYPE=Release \
        -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$build/freeglut" || exit 1
    logged "$log" "$failed" cmake --build "$build/freeglut-build" --parallel "$jobs" || exit 1
    logged "$log" "$failed" cmake --install "$build/freeglut-build" || exit 1
    glut_args=(-DGLUT_INCLUDE_DIR="$build/freeglut/include"
        -DGLUT_glut_LIBRARY="$build/freeglut/lib/libglut.so")
    # Inside the build tree, so left out of an installed program's run path: the installed copy
    # that a test starts finds it here.
    export LD_LIBRARY_PATH="$build/freeglut/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi

# The Windows build, whose acceptance tests run under wine with the others.
windows=(-DRING_SCENE_WINDOWS_PROGRAM= -DRING_SCENE_WINDOWS_TESTS=)
if [ "$with_windows" -eq 1 ]; then
    "$repo_root/scripts/windows.sh" --with-tests ||
        { echo "test.sh: the Windows build failed; --no-windows leaves it and its tests out" >&2; exit 1; }
    windows=(-DRING_SCENE_WINDOWS_PROGRAM="$repo_root/build-windows/ring-scene.exe"
        -DRING_SCENE_WINDOWS_TESTS="$repo_root/build-windows/ring_scene_windows_tests.exe")
fi

# The web page, and the browser with the driver that the page's and the diagrams' tests use.
web=(-DRING_SCENE_BROWSER_TESTS=OFF -DRING_SCENE_WEB_PAGE= -DRING_SCENE_WEB_SEEDED_PAGE= -DRING_SCENE_WEB_BUILD=)
if [ "$with_web" -eq 1 ]; then
    no_web() {
        echo "test.sh: $*; --no-web leaves the page and the browser tests out" >&2
        exit 1
    }
    "$repo_root/scripts/web.sh" --with-tests || no_web "the web page did not build"
    ensure_browser || no_web "Chromium, Firefox, Node.js or the browser tests' npm packages could not be installed"
    web=(-DRING_SCENE_BROWSER_TESTS=ON -DRING_SCENE_WEB_PAGE="$repo_root/build-web/ring-scene.html"
        -DRING_SCENE_WEB_BUILD="$repo_root/build-web/build"
        -DRING_SCENE_WEB_SEEDED_PAGE="$repo_root/build-web/ring-scene-seeded.html")
fi

mkdir -p "$build"
log="$build/configure.log"
# The release tests' tools: lintian for the package, diffoscope for a release that differs.
release=(-DRING_SCENE_RELEASE_TESTS=OFF)
if [ "$with_release" -eq 1 ]; then
    ensure_packages git dpkg-dev lintian diffoscope-minimal python3 ||
        { echo "test.sh: the release tests' tools could not be installed; --no-release leaves them out" >&2; exit 1; }
    git -C "$repo_root" rev-parse --git-dir >/dev/null 2>&1 ||
        { echo "test.sh: the release tests need a git checkout; --no-release leaves them out" >&2; exit 1; }
    release=(-DRING_SCENE_RELEASE_TESTS=ON)
fi

: >"$log"
# The tests' tree: its preset, with where the test suite's other builds are.
logged "$log" "test.sh: the tests could not be configured" cmake -S "$repo_root" -B "$build" --preset tests \
    "${glut_args[@]}" "${windows[@]}" "${web[@]}" "${release[@]}" || exit 1
cmake --build "$build" --parallel "$jobs"

cd "$build"
ctest --output-on-failure "${ctest_args[@]}"
