#!/usr/bin/env bash
# The scripts' package installation waits for another installer's dpkg lock, says so, and goes
# on once it is released; held past its bound, it fails and names the holder. The lock is
# dpkg's own, held by this test the way dpkg holds it (a POSIX write lock), so this needs root;
# it is skipped (77) otherwise. Then the race that the wait cannot see: apt's download cache
# lock taken by another installer just as apt starts, which makes apt fail at once; the
# installation waits and tries again, says so, and installs the package once it is released
# (a small package, hello, removed again afterwards).
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
lock=/var/lib/dpkg/lock-frontend
[ -w "$lock" ] || { echo "skipped: holding $lock needs root"; exit 77; }

work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; rm -rf "$work"' EXIT

# Holds a lock on the file (default dpkg's) until its input closes, and says when it has it: a
# POSIX write lock as dpkg takes it, or with ofd, an open file description's lock, which is the
# same lock to apt and one that the wait does not see.
hold_lock() {
    local file=${1:-$lock} kind=${2:-posix}
    coproc holder { exec python3 -c 'import fcntl, os, struct, sys
if sys.argv[2] == "ofd":
    fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
    fcntl.fcntl(fd, fcntl.F_OFD_SETLKW, struct.pack("hh4xqqi4x", fcntl.F_WRLCK, 0, 0, 0, 0))
else:
    f = open(sys.argv[1], "a")
    fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
sys.stdin.read()' "$file" "$kind"; }
    local line
    read -r -t 30 line <&"${holder[0]}" || { echo "FAIL: the test could not take $file within 30 s"; exit 1; }
    [ "$line" = held ] || { echo "FAIL: the lock holder said $line"; exit 1; }
}

# Waits up to 30 s for the file to hold the text.
wait_for_text() {
    local file=$1 text=$2 i
    for i in $(seq 300); do
        grep -qF "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "FAIL: \"$text\" did not appear in $file within 30 s:"; cat "$file"; exit 1
}

# The background job (pid) waits while the lock is held, its log saying the text; released, the
# lock lets it go on, and it ends well.
expect_wait_then_success() {
    local job=$1 log=$2 text=$3 what=$4
    wait_for_text "$log" "$text"
    kill -0 "$job" 2>/dev/null || { echo "FAIL: $what ended while the lock was held"; cat "$log"; exit 1; }
    eval "exec ${holder[1]}>&-"
    wait "$holder_PID"
    local status=0
    wait "$job" || status=$?
    [ "$status" -eq 0 ] || { echo "FAIL: $what failed ($status) once the lock was released:"; cat "$log"; exit 1; }
}

# Held, then released: the wait says whom it waits for, is still waiting after saying it, and
# ends well once the holder lets go.
hold_lock
wait_for_package_locks 60 2>"$work/wait.log" &
expect_wait_then_success $! "$work/wait.log" "is held by process $holder_PID (python3)" "the wait"

# Held past the bound: the wait fails, and says who held it.
hold_lock
status=0
wait_for_package_locks 1 2>"$work/bound.log" || status=$?
[ "$status" -ne 0 ] || { echo "FAIL: the wait succeeded with the lock held"; exit 1; }
grep -qF "$lock is still held by process $holder_PID (python3) after 1 s" "$work/bound.log" ||
    { echo "FAIL: the failed wait did not name the holder:"; cat "$work/bound.log"; exit 1; }
eval "exec ${holder[1]}>&-"
wait "$holder_PID"

# The download cache's lock, taken after the wait had looked (as the wait does not see an open
# file description's lock): apt fails on it, and the installation waits and tries again.
package=hello
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    apt-get remove -y -qq "$package" >/dev/null
fi
hold_lock /var/cache/apt/archives/lock ofd
ensure_packages "$package" 2>"$work/race.log" &
expect_wait_then_success $! "$work/race.log" "Another installer took a lock as apt started" "the installation"
dpkg-query -W -f='${Status}' "$package" | grep -q 'install ok installed' ||
    { echo "FAIL: $package is not installed"; cat "$work/race.log"; exit 1; }
apt-get remove -y -qq "$package" >/dev/null
echo "the wait followed the lock: waited while held, went on once released, failed past its bound;" \
    "and a lock taken as apt started was waited for again, and the package installed"
