#!/usr/bin/env bash
# The scripts' package installation waits for another installer's dpkg lock, says so, and goes
# on once it is released; held past its bound, it fails and names the holder. The lock is
# dpkg's own, held by this test the way dpkg holds it (a POSIX write lock), so this needs root;
# it is skipped (77) otherwise.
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
echo "the wait followed the lock: waited while held, went on once released, failed past its bound"
