#!/usr/bin/env bash
# Two releases of the same commit must be the same bytes: their SHA256SUMS are compared, and on
# a difference diffoscope says how the first file that differs differs.
#
#   compare_releases.sh DIST_A DIST_B
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: compare_releases.sh DIST_A DIST_B" >&2; exit 2; }
a=$1 b=$2
if cmp -s "$a/SHA256SUMS" "$b/SHA256SUMS"; then
    cat "$a/SHA256SUMS"
    exit 0
fi
echo "FAIL: the two releases differ:"
diff "$a/SHA256SUMS" "$b/SHA256SUMS" || true
first=$(diff <(cd "$a" && sha256sum ring-scene*) <(cd "$b" && sha256sum ring-scene*) |
    sed -n 's/^< [0-9a-f]*  //p' | head -n 1)
if [ -n "$first" ]; then
    echo "diffoscope on $first:"
    timeout 600 diffoscope --no-progress --text - "$a/$first" "$b/$first" | head -n 200 || true
fi
exit 1
