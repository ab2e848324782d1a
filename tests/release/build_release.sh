#!/usr/bin/env bash
# Clones the repository's HEAD into a folder of the test's own and runs its release.sh there,
# with the time zone, locale and umask given, so that two such runs at different paths and
# times can be compared.
#
#   build_release.sh REPOSITORY CLONE TZ LANG UMASK
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: build_release.sh REPOSITORY CLONE TZ LANG UMASK" >&2; exit 2; }
repository=$1 clone=$2
rm -rf "$clone"
mkdir -p "$(dirname "$clone")"
git clone --quiet --no-local "$repository" "$clone"
# The Windows build takes the freeglut source that the repository has already fetched.
fetched="$repository/build-windows/freeglut-source"
[ -d "$fetched" ] && export RING_SCENE_FREEGLUT_SOURCE="$fetched"
cd "$clone"
umask "$5"
TZ=$3 LANG=$4 LC_ALL=$4 ./scripts/release.sh
