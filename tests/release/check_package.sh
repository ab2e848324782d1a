#!/usr/bin/env bash
# The Debian package, the Linux tarball and the Windows zip of a release: the files each must
# hold, the package's dependencies as dpkg-shlibdeps derived them, the toolchain that built
# them (BUILDINFO), and each unpacked into the given folder for the programs in them to be run.
#
#   check_package.sh DIST UNPACKED GLUT_PACKAGE VERSION
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: check_package.sh DIST UNPACKED GLUT_PACKAGE VERSION" >&2; exit 2; }
dist=$1 unpacked=$2 glut_package=$3 version=$4
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# What built it is written beside it, and checksummed with it.
grep -q '  BUILDINFO$' "$dist/SHA256SUMS" || fail "SHA256SUMS does not list BUILDINFO"
for key in Debian g++ cmake dpkg freeglut3-dev "Windows freeglut source" mingw-w64 emscripten; do
    grep -q -- "^$key: [^ ]" "$dist/BUILDINFO" || fail "BUILDINFO does not give the version of $key"
done
if grep -Eq '^(g\+\+|cmake|dpkg|mingw-w64|emscripten): not installed$' "$dist/BUILDINFO"; then
    fail "BUILDINFO says that a tool which built the release is not installed"
fi

deb="$dist/ring-scene_${version}-1_amd64.deb"
contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }')
for file in ./usr/bin/ring-scene ./usr/share/applications/ring-scene.desktop \
    ./usr/share/icons/hicolor/scalable/apps/ring-scene.svg ./usr/share/man/man1/ring-scene.1.gz \
    ./usr/share/man/fr/man1/ring-scene.1.gz \
    ./usr/share/doc/ring-scene/copyright ./usr/share/doc/ring-scene/changelog.Debian.gz \
    ./usr/share/doc/ring-scene/changelog.gz; do
    grep -qx -- "$file" <<<"$contents" || fail "the package does not hold $file"
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
grep -Eq "(^|, )$glut_package( |,|$)" <<<"$depends" || fail "Depends does not name $glut_package"
[ "$(dpkg-deb --field "$deb" Version)" = "${version}-1" ] || fail "the package's version is not ${version}-1"

rm -rf "$unpacked"
mkdir -p "$unpacked/deb" "$unpacked/tarball" "$unpacked/zip"
dpkg-deb -x "$deb" "$unpacked/deb"

linux="ring-scene-$version-linux-x86_64"
tar -xzf "$dist/$linux.tar.gz" -C "$unpacked/tarball"
for file in bin/ring-scene share/applications/ring-scene.desktop share/man/man1/ring-scene.1 \
    share/man/fr/man1/ring-scene.1 README.md LICENSE; do
    [ -f "$unpacked/tarball/$linux/$file" ] || fail "the tarball does not hold $linux/$file"
done
grep -q freeglut "$unpacked/tarball/$linux/README.md" || fail "the tarball's README does not say it needs freeglut"

windows="ring-scene-$version-windows-x86_64"
python3 -m zipfile -e "$dist/$windows.zip" "$unpacked/zip"
for file in ring-scene.exe README.txt LICENSE.txt; do
    [ -f "$unpacked/zip/$windows/$file" ] || fail "the zip does not hold $windows/$file"
done
for file in README.txt LICENSE.txt; do
    # Every line ends in CR LF, as Windows' editors expect.
    if grep -q $'[^\r]$' "$unpacked/zip/$windows/$file" || ! grep -q $'\r$' "$unpacked/zip/$windows/$file"; then
        fail "$windows/$file has lines that do not end in CR LF"
    fi
done
exit $failed
