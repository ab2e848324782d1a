# Shared by the project's scripts: the packages every build needs and their installation
# (ensure_packages, which waits for another installer's locks), build parallelism, a build's
# logged step (logged), the virtual X server (start_virtual_display, display_answers), the
# browser with the browser tests' npm packages (ensure_browser), and the page's minifier
# (ensure_page_minifier).
# shellcheck shell=bash

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Packages every build needs: compiler, CMake, OpenGL, GLU and freeglut headers.
build_packages=(cmake g++ make pkg-config libgl-dev libglu1-mesa-dev freeglut3-dev libgl1-mesa-dri)

# One compile per core: an unbounded make would start every job at once.
jobs=$(nproc 2>/dev/null || echo 2)

# Installs whichever of the given Debian packages are missing. As root it runs apt-get;
# otherwise it prints the one command to run and fails. Where there is no dpkg (not Debian), it
# names the packages once and goes on, for the build to find the tools if they are there.
ensure_packages() {
    local missing=() pkg
    if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
        if [ -z "${named_packages_once:-}" ]; then
            echo "Not a Debian system: this needs the equivalents of: $*" >&2
            named_packages_once=1
        fi
        return 0
    fi
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run this, then try again:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing ${missing[*]}" >&2
    # Bounded, so that a lock held too long or a dead mirror ends the run instead of hanging
    # it. apt waits for dpkg's lock itself for the rest of the bound; one of its other locks
    # (the download cache's) taken by another installer between the wait and apt's start makes
    # apt fail at once: then the locks are waited for again, within the same bound, and apt run
    # again. Any other failure ends it at once.
    local bound=${RING_SCENE_LOCK_WAIT:-600} deadline log status updated=""
    deadline=$((SECONDS + bound))
    log=$(mktemp)
    while :; do
        status=0
        if ! wait_for_package_locks $((deadline > SECONDS ? deadline - SECONDS : 0)); then
            status=1
        else
            local apt_lock=(-o "DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0))")
            # The package lists are brought up to date once, the first time that works.
            { { [ -n "$updated" ] || { timeout $((600 + bound)) apt-get "${apt_lock[@]}" update -qq && updated=1; }; } &&
                DEBIAN_FRONTEND=noninteractive timeout $((1800 + bound)) apt-get "${apt_lock[@]}" \
                    install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; } 2>"$log" || status=$?
        fi
        if [ "$status" -eq 0 ]; then
            cat "$log" >&2
            rm -f "$log"
            return 0
        fi
        if [ "$SECONDS" -lt "$deadline" ] && grep -qE "Could not get lock|Unable to acquire the dpkg frontend lock" "$log"; then
            echo "Another installer took a lock as apt started: $(grep -m1 -E "Could not get lock|Unable to acquire" "$log" | sed 's/^E: //')" >&2
            echo "Waiting for it again, up to $((deadline - SECONDS)) s more" >&2
            sleep 1
            continue
        fi
        cat "$log" >&2
        rm -f "$log"
        echo "Could not install: ${missing[*]}" >&2
        return 1
    done
}

# dpkg's and apt's locks, which another installer may hold: a desktop often runs its unattended
# upgrades just after it starts.
package_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)

# The process that holds a POSIX lock on the file, as /proc/locks lists it (device and inode),
# or nothing.
lock_holder() {
    local file=$1 dev id
    [ -e "$file" ] && [ -r /proc/locks ] || return 0
    dev=$(stat -c %d "$file")
    id=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$(stat -c %i "$file")")
    # Waiters are listed with "->" before their kind; only the holder counts.
    awk -v id="$id" '$2 == "POSIX" && $6 == id { print $5; exit }' /proc/locks
}

# Waits until no other process holds dpkg's or apt's locks, for at most the given number of
# seconds, and says once whom it waits for. Fails, naming the holder, when the bound runs out.
wait_for_package_locks() {
    local bound=$1 waited=0 lock holder told=""
    while :; do
        holder=""
        for lock in "${package_locks[@]}"; do
            holder=$(lock_holder "$lock")
            [ -z "$holder" ] || break
        done
        [ -n "$holder" ] || return 0
        local name
        name=$(ps -o comm= -p "$holder" 2>/dev/null || true)
        if [ -z "$told" ]; then
            echo "Waiting for another installer: $lock is held by process $holder (${name:-gone}); waiting up to $bound s" >&2
            told=1
        fi
        if [ "$waited" -ge "$bound" ]; then
            echo "$lock is still held by process $holder (${name:-gone}) after $bound s" >&2
            return 1
        fi
        sleep 1
        waited=$((waited + 1))
    done
}

# Runs a step of a build (the command after the log's path and what the step is), its output
# added to the log; where it fails, the log's last lines and one line that says which step
# failed and where its log is, and a failure.
logged() {
    local log=$1 what=$2
    shift 2
    "$@" >>"$log" 2>&1 && return 0
    tail -n 40 "$log" >&2
    echo "$what (log: $log)" >&2
    return 1
}

# Runs the command when the script exits, after whatever EXIT trap the script already has.
add_exit_trap() {
    local previous
    previous=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//" -e "s/'\\\\''/'/g")
    # shellcheck disable=SC2064 # both commands are meant to be expanded now
    trap "${previous:+$previous; }$1" EXIT
}

# Starts Xvfb on a display number the server picks itself (-displayfd), checks that the
# server answering there is the one started here, exports DISPLAY and stops the server on exit.
start_virtual_display() {
    local dir i n=""
    dir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 2048x1600x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    xvfb_dir=$dir
    add_exit_trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$xvfb_dir"'
    for i in $(seq 300); do
        n=$(tr -dc 0-9 <"$dir/display")
        [ -n "$n" ] && break
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "Xvfb ended before it reported a display" >&2
            return 1
        fi
        sleep 0.1
    done
    if [ -z "$n" ]; then
        echo "Xvfb reported no display within 30 s" >&2
        return 1
    fi
    # The number is the one this server bound its socket to; it must still be this server that
    # answers there.
    export DISPLAY=":${n}"
    if ! kill -0 "$xvfb_pid" 2>/dev/null || ! display_answers; then
        echo "the Xvfb started here does not answer on ${DISPLAY}" >&2
        return 1
    fi
}

# Whether the X server of DISPLAY answers within a few seconds. Without xdpyinfo, which many
# desktops do not have, a local display is taken to answer when its socket is there, and any
# other is trusted: the program itself then says if it cannot open it.
display_answers() {
    if command -v xdpyinfo >/dev/null 2>&1; then
        timeout 5 xdpyinfo >/dev/null 2>&1
        return
    fi
    local number
    case "$DISPLAY" in
    :[0-9]* | unix:[0-9]*)
        number=${DISPLAY#*:}
        number=${number%%.*}
        [ -S "/tmp/.X11-unix/X$number" ] ;;
    *) return 0 ;;
    esac
}

# Chromium, Firefox ESR, Node.js and the packages of tests/browser (puppeteer-core, the diagram
# renderer), at the versions of its lock file and inside the tree; installed again only when the
# lock file changes.
ensure_browser() {
    local dir="$repo_root/tests/browser"
    local stamp="$dir/node_modules/.installed-lock.json"
    # Java runs the Nu HTML checker (vnu-jar) on the page.
    ensure_packages chromium firefox-esr default-jre-headless || return 1
    # A Node.js of another origin than Debian's (with its own npm) is used as it is.
    if ! { command -v node && command -v npm; } >/dev/null 2>&1; then
        ensure_packages nodejs npm || return 1
    fi
    cmp -s "$dir/package-lock.json" "$stamp" && return 0
    # puppeteer-core drives the browsers installed here and downloads none.
    PUPPETEER_SKIP_DOWNLOAD=1 timeout 600 npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error >&2 || return 1
    cp "$dir/package-lock.json" "$stamp"
}

# The page's minifier (esbuild, the one package of web/build), at the version of its lock file
# and inside the tree; installed again only when the lock file changes.
ensure_page_minifier() {
    local dir="$repo_root/web/build"
    local stamp="$dir/node_modules/.installed-lock.json"
    if ! { command -v node && command -v npm; } >/dev/null 2>&1; then
        ensure_packages nodejs npm || return 1
    fi
    cmp -s "$dir/package-lock.json" "$stamp" && [ -x "$dir/node_modules/.bin/esbuild" ] && return 0
    timeout 600 npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error >&2 || return 1
    cp "$dir/package-lock.json" "$stamp"
}

# The Windows build's freeglut: Debian's source package at this version, each of its files with
# this SHA-256, checked before the build, so that a release names the source it was built from.
freeglut_source_version=3.4.0-1
freeglut_source_files=(
    "freeglut_3.4.0-1.dsc 74bbbf431dd96a8984603a6d9b1cac8ccfdfe9e2f57fee46924579f3e1a3ca78"
    "freeglut_3.4.0.orig.tar.gz 3c0bcb915d9b180a97edaebd011b7a1de54583a838644dcd42bb0ea0c6f3eaec"
    "freeglut_3.4.0-1.debian.tar.xz db5b2361e80992b155e8c4c9f57a8a152b9ce75b846dd02af64a64e1c2a2bbef"
)

# Whether the folder holds the pinned source files with their checksums; says which one does
# not.
check_freeglut_source() {
    local dir=$1 entry file pinned seen
    for entry in "${freeglut_source_files[@]}"; do
        file=${entry% *} pinned=${entry#* }
        if [ ! -f "$dir/$file" ]; then
            echo "$dir holds no $file: the Windows build takes freeglut $freeglut_source_version, pinned by its checksums" >&2
            return 1
        fi
        seen=$(sha256sum "$dir/$file" | cut -d ' ' -f 1)
        if [ "$seen" != "$pinned" ]; then
            echo "$dir/$file has the SHA-256 $seen, not the pinned $pinned: it is not the freeglut $freeglut_source_version source" >&2
            return 1
        fi
    done
}
