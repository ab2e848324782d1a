#!/usr/bin/env bash
# Builds build-web/ring-scene.html: the program for the browser, from the same sources, with
# Debian's emscripten. It is one self-contained file (code and WebAssembly inlined) that runs
# when opened from disk and when served.
#
#   --serve        then serves it on 127.0.0.1 and prints the address (Ctrl-C ends it)
#   --port N       the port to serve on (default 8080)
#   --with-tests   also builds build-web/ring-scene-seeded.html, the page with faults to plant,
#                  and treats warnings as errors
#   --readable     a page for development: its scripts, the program's JavaScript and its CSS
#                  as written (less their comments), not minified
#
# Every failure ends with a message and a non-zero status; the page appears only once it is
# complete, and is removed first, so that a failed run never leaves one that looks new.
set -euo pipefail
source "$(dirname "$0")/common.sh"

usage() {
    echo "usage: web.sh [--serve] [--port N] [--with-tests] [--readable]" >&2
    exit 2
}
serve=0 port=8080 with_tests=0 minify=ON
while [ $# -gt 0 ]; do
    case "$1" in
    --serve) serve=1; shift ;;
    --port)
        [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] || usage
        port=$2; shift 2 ;;
    --with-tests) with_tests=1; shift ;;
    --readable) minify=OFF; shift ;;
    *) usage ;;
    esac
done

fail() {
    echo "web.sh: $*" >&2
    exit 1
}
trap 'echo "web.sh: failed at line $LINENO" >&2' ERR

ensure_packages cmake make emscripten python3 || fail "emscripten could not be installed"
command -v emcmake >/dev/null 2>&1 || fail "emcmake was not found after installing emscripten"
# web/build's packages: the minifier, and fflate, which it cuts into the page even when the page
# is not minified.
ensure_page_minifier || fail "the page's build packages (web/build/package.json) could not be installed"
# Debian's node may not search Debian's JavaScript modules, where emscripten's acorn lives.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

out="$repo_root/build-web"
page="$out/ring-scene.html"
seeded="$out/ring-scene-seeded.html"
mkdir -p "$out"
rm -f "$page" "$seeded"

targets=(ring-scene)
[ "$with_tests" -eq 0 ] || targets+=(ring-scene-seeded)
log="$out/build.log"
: >"$log"
logged "$log" "web.sh: the web build could not be configured" timeout 300 emcmake cmake -S "$repo_root" --preset web \
    -DBUILD_TESTING="$([ "$with_tests" -eq 1 ] && echo ON || echo OFF)" \
    -DRING_SCENE_WARNINGS_AS_ERRORS="$with_tests" -DRING_SCENE_WEB_MINIFY="$minify" || exit 1
logged "$log" "web.sh: the page did not build" timeout 600 cmake --build "$out/build" --parallel "$jobs" --target "${targets[@]}" ||
    exit 1

# Each page appears only once it is complete.
for built in "${targets[@]}"; do
    cp "$out/build/$built.html" "$out/$built.html.partial" && mv "$out/$built.html.partial" "$out/$built.html"
done
echo "Built $page: open it in a browser, from disk or from any web server." >&2

if [ "$serve" -eq 1 ]; then
    echo "Serving it at http://127.0.0.1:$port/ring-scene.html (Ctrl-C ends it)." >&2
    # The page is UTF-8, and says so in its header too.
    exec python3 - "$out" "$port" <<'PY'
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".html": "text/html; charset=utf-8"}
handler = functools.partial(Handler, directory=sys.argv[1])
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), handler).serve_forever()
PY
fi
