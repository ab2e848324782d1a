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

# Holds the lock until its input closes, and says when it has it.
hold_lock() {
    coproc holder { exec python3 -c 'import fcntl, sys
f = open(sys.argv[1], "a")
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
sys.stdin.read()' "$lock"; }
    local line
    read -r -t 30 line <&"${holder[0]}" || { echo "FAIL: the test could not take $lock within 30 s"; exit 1; }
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

# Held, then released: the wait says whom it waits for, is still waiting after saying it, and
# ends well once the holder lets go.
hold_lock
wait_for_package_locks 60 2>"$work/wait.log" &
waiter=$!
wait_for_text "$work/wait.log" "is held by process $holder_PID (python3)"
kill -0 "$waiter" 2>/dev/null || { echo "FAIL: the wait ended while the lock was held"; cat "$work/wait.log"; exit 1; }
eval "exec ${holder[1]}>&-"
wait "$holder_PID"
status=0
wait "$waiter" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the wait failed ($status) once the lock was released"; cat "$work/wait.log"; exit 1; }

# Held past the bound: the wait fails, and says who held it.
hold_lock
status=0
wait_for_package_locks 1 2>"$work/bound.log" || status=$?
[ "$status" -ne 0 ] || { echo "FAIL: the wait succeeded with the lock held"; exit 1; }
grep -qF "$lock is still held by process $holder_PID (python3) after 1 s" "$work/bound.log" ||
    { echo "FAIL: the failed wait did not name the holder:"; cat "$work/bound.log"; exit 1; }
eval "exec ${holder[1]}>&-"
wait "$holder_PID"

# The download cache's lock, held as an open file description's lock: the same lock to apt,
# unseen by the wait (which reads POSIX locks), as a lock taken after the wait had looked.
cache_lock=/var/cache/apt/archives/lock
package=hello
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    apt-get remove -y -qq "$package" >/dev/null
fi
coproc cache_holder { exec python3 -c 'import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
fcntl.fcntl(fd, fcntl.F_OFD_SETLKW, struct.pack("hh4xqqi4x", fcntl.F_WRLCK, 0, 0, 0, 0))
print("held", flush=True)
sys.stdin.read()' "$cache_lock"; }
read -r -t 30 line <&"${cache_holder[0]}" || { echo "FAIL: the test could not take $cache_lock within 30 s"; exit 1; }
ensure_packages "$package" 2>"$work/race.log" &
installer=$!
wait_for_text "$work/race.log" "Another installer took a lock as apt started"
kill -0 "$installer" 2>/dev/null || { echo "FAIL: the installation ended while the cache's lock was held"; cat "$work/race.log"; exit 1; }
eval "exec ${cache_holder[1]}>&-"
wait "$cache_holder_PID"
status=0
wait "$installer" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the installation failed ($status) once the lock was released:"; cat "$work/race.log"; exit 1; }
dpkg-query -W -f='${Status}' "$package" | grep -q 'install ok installed' ||
    { echo "FAIL: $package is not installed"; cat "$work/race.log"; exit 1; }
apt-get remove -y -qq "$package" >/dev/null
echo "the wait followed the lock: waited while held, went on once released, failed past its bound;" \
    "and a lock taken as apt started was waited for again, and the package installed"
