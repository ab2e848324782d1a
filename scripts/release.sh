#!/usr/bin/env bash
# Builds the release of the commit checked out (HEAD) into dist/, from a clean export of that
# commit: uncommitted changes are not in it.
#
#   ring-scene_VERSION-1_amd64.deb           the Debian package
#   ring-scene-VERSION-linux-x86_64.tar.gz   the installed tree, with README.md and LICENSE
#   ring-scene-VERSION-windows-x86_64.zip    ring-scene.exe, with README.txt and LICENSE.txt
#   ring-scene-VERSION.html                  the page, one self-contained file
#   ring-scene-VERSION.tar.gz                the source, as git archive makes it
#   BUILDINFO                                the toolchain's versions that built them
#   SHA256SUMS                               over all of them, for sha256sum -c
#
# The same commit built with the same toolchain versions (BUILDINFO) gives the same bytes,
# wherever, whenever and by whomever it is built: every
# time stamp is the commit's (SOURCE_DATE_EPOCH), build paths are mapped out of the binaries,
# archives have a sorted order and fixed times, owners and modes, and neither gzip nor the
# Windows executable's header keeps a time. Every step logs to build-release/logs/; a step that
# fails ends the script with its name and its log. dist/ is removed first and appears only once
# it is complete.
set -euo pipefail
source "$(dirname "$0")/common.sh"

[ $# -eq 0 ] || { echo "usage: release.sh" >&2; exit 2; }

work="$repo_root/build-release"
dist="$repo_root/dist"
logs="$work/logs"
rm -rf "$dist" "$work"
mkdir -p "$logs"

# Runs one step with its output in its own log; a failure names the step and ends the script.
step() {
    local name=$1
    shift
    echo "release.sh: $name" >&2
    # In the background, where a failing command ends the step: in an if's condition it would
    # not.
    "$@" >"$logs/$name.log" 2>&1 &
    if ! wait $!; then
        tail -n 30 "$logs/$name.log" >&2
        echo "release.sh: the step \"$name\" failed (log: $logs/$name.log); no dist/ was made" >&2
        exit 1
    fi
}

# Nothing of the caller's setting may reach the bytes.
export TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LANGUAGE
umask 022

ensure_packages "${build_packages[@]}" dpkg-dev python3 xz-utils ||
    { echo "release.sh: the build tools could not be installed" >&2; exit 1; }
git -C "$repo_root" diff --quiet HEAD 2>/dev/null ||
    echo "release.sh: uncommitted changes are left out; the release is of HEAD alone" >&2
SOURCE_DATE_EPOCH=$(git -C "$repo_root" log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH

src="$work/src"
export_source() {
    mkdir -p "$src"
    git -C "$repo_root" archive --format=tar HEAD | tar -x -C "$src"
}
step export-source export_source
version=$(sed -n 's/^project(ring_scene VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt's project()" >&2; exit 1; }
deb_version="$version-1"
stage="$work/dist"
mkdir -p "$stage"

# Every path under build-release/ is written into the binaries as ".".
prefix_map="-ffile-prefix-map=$work=."

# Sets every file and folder under the given one to the commit's time, and the modes that
# packages expect: folders and executables 0755, other files 0644.
normalise_tree() {
    find "$1" -type d -exec chmod 0755 {} +
    find "$1" -type f -exec chmod 0644 {} +
    find "$1" -path '*/bin/*' -type f -exec chmod 0755 {} +
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# A tar.gz of a folder's contents, named by the top folder, with nothing of this machine in it.
reproducible_tar_gz() {
    local from=$1 top=$2 out=$3
    tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --format=gnu -C "$from" -cf - "$top" | gzip -9n >"$out"
}

# The Linux program, built as Debian builds its packages: hardened, optimised, with debugging
# information stripped afterwards.
linux="$work/linux"
root="$work/linux-root"
build_linux() {
    local cxxflags ldflags
    cxxflags="$(cd "$work" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
    cxxflags="$cxxflags $(dpkg-buildflags --get CPPFLAGS) $prefix_map"
    ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
    CXXFLAGS="$cxxflags" LDFLAGS="$ldflags" cmake -S "$src" -B "$linux" -DCMAKE_BUILD_TYPE=None \
        -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
    cmake --build "$linux" --parallel "$jobs"
    DESTDIR="$root" cmake --install "$linux"
    strip --remove-section=.comment --remove-section=.note "$root/usr/bin/ring-scene"
}
step build-linux build_linux

# The Debian package, with dpkg-deb on the installed tree; its dependencies are what
# dpkg-shlibdeps derives from the program.
deb="$stage/ring-scene_${deb_version}_amd64.deb"
build_deb() {
    local pkg="$work/deb" doc shlibs depends size
    cp -a "$root" "$pkg"
    doc="$pkg/usr/share/doc/ring-scene"
    mkdir -p "$doc" "$pkg/DEBIAN"
    gzip -9n "$pkg/usr/share/man/man1/ring-scene.1" "$pkg/usr/share/man/fr/man1/ring-scene.1"
    cp "$src/packaging/copyright" "$doc/copyright"
    gzip -9nc "$src/CHANGELOG.md" >"$doc/changelog.gz"
    mkdir -p "$pkg/usr/share/lintian/overrides"
    cp "$src/packaging/lintian-overrides" "$pkg/usr/share/lintian/overrides/ring-scene"
    printf 'ring-scene (%s) unstable; urgency=medium\n\n  * Release %s; see changelog.gz.\n\n -- %s  %s\n' \
        "$deb_version" "$version" "The ring-scene authors <ring-scene@example.org>" \
        "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" | gzip -9n >"$doc/changelog.Debian.gz"

    shlibs="$work/shlibs"
    mkdir -p "$shlibs/debian"
    printf 'Source: ring-scene\n\nPackage: ring-scene\nArchitecture: any\n' >"$shlibs/debian/control"
    depends=$(cd "$shlibs" && dpkg-shlibdeps -O "-e$pkg/usr/bin/ring-scene" | sed -n 's/^shlibs:Depends=//p')
    [ -n "$depends" ] || { echo "dpkg-shlibdeps derived no dependencies"; return 1; }
    # Installed-Size in KiB, from the files' own sizes, whatever the file system's blocks.
    size=$(find "$pkg" -path "$pkg/DEBIAN" -prune -o -type f -printf '%s\n' |
        awk '{ s += int(($1 + 1023) / 1024) } END { print s }')
    sed -e "s/@DEB_VERSION@/$deb_version/" -e "s/@DEB_ARCH@/$(dpkg --print-architecture)/" \
        -e "s/@INSTALLED_SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
        "$src/packaging/control.in" >"$pkg/DEBIAN/control"
    (cd "$pkg" && find usr -type f -printf '%P\n' | LC_ALL=C sort | sed 's#^#usr/#' |
        xargs md5sum) >"$pkg/DEBIAN/md5sums"
    normalise_tree "$pkg"
    # One compressor thread: xz splits its output into blocks by the number of threads.
    dpkg-deb --root-owner-group --threads-max=1 -Zxz -z9 --build "$pkg" "$deb"
}
step build-deb build_deb

build_linux_tarball() {
    local name="ring-scene-$version-linux-x86_64" dir="$work/tarball"
    mkdir -p "$dir/$name"
    cp -a "$root/usr/bin" "$root/usr/share" "$dir/$name/"
    sed "s/@VERSION@/$version/" "$src/packaging/README-linux.md" >"$dir/$name/README.md"
    cp "$src/LICENSE" "$dir/$name/LICENSE"
    normalise_tree "$dir"
    reproducible_tar_gz "$dir" "$name" "$stage/$name.tar.gz"
}
step build-linux-tarball build_linux_tarball

# The Windows executable, cross-built by windows.sh in the export, against the freeglut source
# that this tree has already fetched, if it has.
build_windows() {
    local name="ring-scene-$version-windows-x86_64" dir="$work/zip" fetched="$repo_root/build-windows/freeglut-source"
    if [ -z "${RING_SCENE_FREEGLUT_SOURCE:-}" ] && [ -d "$fetched" ]; then
        export RING_SCENE_FREEGLUT_SOURCE="$fetched"
    fi
    CFLAGS="$prefix_map" CXXFLAGS="$prefix_map" "$src/scripts/windows.sh" --no-wine
    mkdir -p "$dir/$name"
    cp "$src/build-windows/ring-scene.exe" "$dir/$name/ring-scene.exe"
    sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$src/packaging/README-windows.txt" >"$dir/$name/README.txt"
    sed 's/$/\r/' "$src/LICENSE" >"$dir/$name/LICENSE.txt"
    normalise_tree "$dir"
    # Sorted, with the commit's time and fixed modes, through Python's zipfile.
    python3 - "$dir" "$name" "$stage/$name.zip" <<'PY'
import os, sys, time, zipfile
root, top, out = sys.argv[1:]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
with zipfile.ZipFile(out, "w") as z:
    folder = zipfile.ZipInfo(top + "/", stamp)
    folder.external_attr = (0o40755 << 16) | 0x10
    z.writestr(folder, b"")
    for name in sorted(os.listdir(os.path.join(root, top))):
        info = zipfile.ZipInfo(top + "/" + name, stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
        with open(os.path.join(root, top, name), "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
PY
}
step build-windows build_windows

build_page() {
    CXXFLAGS="$prefix_map" "$src/scripts/web.sh"
    cp "$src/build-web/ring-scene.html" "$stage/ring-scene-$version.html"
}
step build-page build_page

build_source() {
    git -C "$repo_root" archive --format=tar --prefix="ring-scene-$version/" HEAD |
        gzip -9n >"$stage/ring-scene-$version.tar.gz"
}
step build-source build_source

# What built the release: "the same bytes" holds for the same commit built with these versions.
build_info() {
    local package
    {
        echo "Source: ring-scene $version, commit $(git -C "$repo_root" rev-parse HEAD)"
        echo "Debian: $(cat /etc/debian_version 2>/dev/null || echo unknown)"
        echo "Architecture: $(dpkg --print-architecture)"
        echo "Windows freeglut source: $freeglut_source_version (pinned by SHA-256 in scripts/common.sh)"
        for package in g++ cmake make dpkg dpkg-dev binutils freeglut3-dev libglu1-mesa-dev libgl-dev \
            mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 \
            emscripten nodejs python3 gzip xz-utils tar; do
            echo "$package: $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || echo 'not installed')"
        done
        # The page's minifier, from npm at the version of the source's lock file.
        echo "esbuild: $("$src/web/build/node_modules/.bin/esbuild" --version) (web/build/package-lock.json)"
    } >"$stage/BUILDINFO"
}
step build-info build_info

step checksums sh -c 'cd "$1" && sha256sum ring-scene* BUILDINFO >SHA256SUMS' sh "$stage"

mv "$stage" "$dist"
echo "release.sh: dist/ holds the release of $(git -C "$repo_root" rev-parse --short HEAD), version $version:" >&2
(cd "$dist" && ls -l)
