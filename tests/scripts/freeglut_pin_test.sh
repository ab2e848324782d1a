#!/usr/bin/env bash
# The Windows build's freeglut source is taken only with the pinned checksums: the fetched
# files pass, and a file changed by one byte, or missing, is refused by its name.
#
#   freeglut_pin_test.sh SOURCE_DIR   (the folder windows.sh fetched the source package into)
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
[ $# -eq 1 ] || { echo "usage: freeglut_pin_test.sh SOURCE_DIR" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

files=()
for entry in "${freeglut_source_files[@]}"; do files+=("${entry% *}"); done
for file in "${files[@]}"; do cp "$1/$file" "$work/"; done
check_freeglut_source "$work" 2>"$work/log" || fail "the fetched source was refused: $(cat "$work/log")"

for file in "${files[@]}"; do
    cp "$work/$file" "$work/$file.kept"
    printf 'x' >>"$work/$file"
    if check_freeglut_source "$work" 2>"$work/log"; then
        fail "$file changed by a byte was taken"
    else
        grep -qF "$work/$file has the SHA-256" "$work/log" || fail "the refusal did not name $file: $(cat "$work/log")"
    fi
    rm "$work/$file"
    if check_freeglut_source "$work" 2>"$work/log"; then
        fail "the source was taken without $file"
    else
        grep -qF "holds no $file" "$work/log" || fail "the refusal did not say $file is missing: $(cat "$work/log")"
    fi
    mv "$work/$file.kept" "$work/$file"
done
[ "$failed" -eq 0 ] && echo "the pinned source passes; each file changed or missing is refused by its name"
exit "$failed"
