#!/usr/bin/env bash
# Cross-builds build-windows/ring-scene.exe for 64-bit Windows: one file, with freeglut and the
# compiler's runtime linked in, that needs only Windows' own DLLs (opengl32, glu32 and the
# system's). freeglut is built from Debian's source package at the version that common.sh pins
# by its checksums, kept under build-windows/.
#
#   --with-tests   also builds the Windows unit tests (build-windows/ring_scene_windows_tests.exe)
#   --with-bench   also builds the frame timer (build-windows/ring-scene-frame-timer.exe)
#   --no-wine      neither installs wine nor sets up the prefix that the tests and benchmarks
#                  run in
#
# Every failure ends with a message and a non-zero status; the executable appears only once it
# is complete, and is removed first, so that a failed run never leaves one that looks new.
set -euo pipefail
source "$(dirname "$0")/common.sh"

with_tests=0 with_bench=0 with_wine=1
for option in "$@"; do
    case "$option" in
    --with-tests) with_tests=1 ;;
    --with-bench) with_bench=1 ;;
    --no-wine) with_wine=0 ;;
    *) echo "windows.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

out="$repo_root/build-windows"
exe="$out/ring-scene.exe"
mkdir -p "$out"
rm -f "$exe"

fail() {
    echo "windows.sh: $*" >&2
    exit 1
}
trap 'echo "windows.sh: failed at line $LINENO" >&2' ERR

# One deb822 stanza, as deb-src, when its types include deb and its URIs are Debian's archives.
debian_stanza_as_source() {
    local uri
    [[ " $2 " =~ [[:space:]]deb[[:space:]] ]] || return 0
    for uri in $3; do
        if [[ "$uri" =~ /debian(-security)?/?$ ]]; then
            printf 'Types: deb-src\n%s\n' "$1"
            return 0
        fi
    done
}

# The system's apt entries for Debian's own archives (the URIs ending in /debian or
# /debian-security), written out as deb-src entries in deb822 form. Other repositories, which
# may publish no sources, are left out.
debian_source_entries() {
    local f line
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # Stanzas are separated by blank lines; only those of Debian's archives are kept.
        local stanza="" types="" uris=""
        while IFS= read -r line || [ -n "$line" ]; do
            if [[ "$line" =~ ^[[:space:]]*$ ]]; then
                debian_stanza_as_source "$stanza" "$types" "$uris"
                stanza="" types="" uris=""
                continue
            fi
            case "$line" in
            Types:*) types=${line#Types:} ;;
            URIs:*) uris=${line#URIs:}; stanza+="$line"$'\n' ;;
            \#*) ;;
            *) stanza+="$line"$'\n' ;;
            esac
        done <"$f"
        debian_stanza_as_source "$stanza" "$types" "$uris"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        while read -r -a words; do
            # deb [options] URI suite components..., split into words without globbing
            set -- "${words[@]}"
            [ "${1:-}" = deb ] || continue
            shift
            local options=""
            if [[ "${1:-}" == \[* ]]; then
                while [ $# -gt 0 ]; do options+=" ${1//[\[\]]/}"; [[ "$1" == *\] ]] && { shift; break; }; shift; done
            fi
            [[ "${1:-}" =~ /debian(-security)?/?$ ]] || continue
            local uri=$1 suite=$2
            shift 2
            printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "$*"
            [[ "$options" =~ signed-by=([^ ]+) ]] && printf 'Signed-By: %s\n' "${BASH_REMATCH[1]}"
            printf '\n'
        done <"$f"
    done
}

extra_packages=()
[ "$with_tests" -eq 0 ] || extra_packages+=(googletest)
[ "$with_wine" -eq 0 ] || extra_packages+=(wine wine64)
ensure_packages cmake make mingw-w64 dpkg-dev "${extra_packages[@]}" ||
    fail "the cross compiler$([ "$with_wine" -eq 0 ] || echo " and wine") could not be installed"

# Debian's freeglut source at its pinned version (common.sh), fetched once. apt is pointed at a
# sources list of this script's own under build-windows/, made from the system's Debian entries
# only (as deb-src), with lists of its own: nothing of the system's apt configuration or state
# is read for it or changed. A folder that already holds it (RING_SCENE_FREEGLUT_SOURCE, as
# release.sh gives) is used as it is. Either way its files' checksums are checked before the
# build.
source_root="${RING_SCENE_FREEGLUT_SOURCE:-$out/freeglut-source}"
freeglut_dir="$source_root/freeglut-${freeglut_source_version%-*}"
if [ ! -d "$freeglut_dir" ]; then
    apt_dir="$out/apt"
    rm -rf "$apt_dir" && mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    debian_source_entries >"$apt_dir/sources.list.d/debian-src.sources"
    [ -s "$apt_dir/sources.list.d/debian-src.sources" ] ||
        fail "apt has no Debian entry to fetch freeglut's source from"
    : >"$apt_dir/sources.list"
    apt_own=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    timeout 600 apt-get "${apt_own[@]}" update -qq >"$apt_dir/update.log" 2>&1 ||
        { cat "$apt_dir/update.log" >&2; fail "the Debian source lists could not be fetched"; }
    rm -rf "$source_root" && mkdir -p "$source_root"
    (cd "$source_root" && timeout 600 apt-get "${apt_own[@]}" source -qq "freeglut=$freeglut_source_version" \
        >"$apt_dir/source.log" 2>&1) ||
        { cat "$apt_dir/source.log" >&2; fail "the freeglut source package $freeglut_source_version could not be fetched"; }
    [ -d "$freeglut_dir" ] || fail "the freeglut source package held no $(basename "$freeglut_dir")"
fi
check_freeglut_source "$source_root" || fail "the freeglut source is not the pinned one; nothing was built"

toolchain="$repo_root/cmake/mingw-w64.cmake"
glut="$out/freeglut"
if [ ! -f "$glut/lib/libfreeglut_static.a" ]; then
    echo "Cross-building freeglut from $(basename "$freeglut_dir")" >&2
    glut_log="$out/freeglut-build.log"
    : >"$glut_log"
    logged "$glut_log" "windows.sh: freeglut's cross build could not be configured" \
        timeout 300 cmake -S "$freeglut_dir" -B "$out/freeglut-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
        -DFREEGLUT_BUILD_DEMOS=OFF -DCMAKE_INSTALL_PREFIX="$glut" || exit 1
    # freeglut's own warnings stay in the log.
    logged "$glut_log" "windows.sh: freeglut did not build" timeout 600 cmake --build "$out/freeglut-build" --parallel "$jobs" ||
        exit 1
    logged "$glut_log" "windows.sh: freeglut did not install" cmake --install "$out/freeglut-build" || exit 1
fi

targets=(ring-scene)
testing=(-DBUILD_TESTING=OFF)
if [ "$with_tests" -eq 1 ]; then
    targets+=(ring_scene_windows_tests)
    testing=(-DBUILD_TESTING=ON -DRING_SCENE_REQUIRE_TESTS=ON
        -DRING_SCENE_GTEST_SOURCE=/usr/src/googletest)
    rm -f "$out/ring_scene_windows_tests.exe"
fi
if [ "$with_bench" -eq 1 ]; then
    targets+=(ring-scene-frame-timer)
    testing+=(-DRING_SCENE_BENCH=ON)
    rm -f "$out/ring-scene-frame-timer.exe"
fi
program_log="$out/program-build.log"
: >"$program_log"
logged "$program_log" "windows.sh: the program's cross build could not be configured" \
    cmake -S "$repo_root" -B "$out/program" --preset windows "${testing[@]}" -DGLUT_INCLUDE_DIR="$glut/include" \
    -DGLUT_glut_LIBRARY="$glut/lib/libfreeglut_static.a" || exit 1
logged "$program_log" "windows.sh: the program did not build" cmake --build "$out/program" --parallel "$jobs" --target "${targets[@]}" ||
    exit 1

# Only Windows' own DLLs may be imported.
imports=$(x86_64-w64-mingw32-objdump -p "$out/program/ring-scene.exe" | sed -n 's/^\s*DLL Name: //p')
for dll in $imports; do
    case "${dll,,}" in
    kernel32.dll | user32.dll | gdi32.dll | winmm.dll | advapi32.dll | msvcrt.dll | opengl32.dll | \
        glu32.dll | shell32.dll | ole32.dll | api-ms-win-*) ;;
    *) fail "ring-scene.exe imports $dll, which Windows does not have" ;;
    esac
done

# A prefix of the build's own, set up once; the first start takes a while.
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all
if [ "$with_wine" -eq 1 ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Setting up a wine prefix in $WINEPREFIX" >&2
    # With no display: nothing of it may show on the user's desktop.
    wine_log="$out/wineboot.log"
    { env -u DISPLAY timeout 300 wineboot --init && timeout 60 wineserver --wait; } >"$wine_log" 2>&1 ||
        fail "wine could not start (wineboot; log: $wine_log)"
fi

# Each file appears only once it is complete.
install_built() {
    cp "$1" "$out/$(basename "$1").partial" && mv "$out/$(basename "$1").partial" "$out/$(basename "$1")"
}
[ "$with_tests" -eq 0 ] || install_built "$out/program/tests/windows/ring_scene_windows_tests.exe"
[ "$with_bench" -eq 0 ] || install_built "$out/program/bench/ring-scene-frame-timer.exe"
cp "$out/program/ring-scene.exe" "$exe.partial" && mv "$exe.partial" "$exe"
echo "Built $exe; it imports only $(echo $imports | tr ' ' ',')."
