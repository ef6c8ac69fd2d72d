# Sourced by the scripts that drive the web page in chromium (tests/web/run.sh,
# bench/web_page.sh, bench/web_book.sh, tools/web_picture.sh).
# need_playwright: playwright-core in tests/web/node_modules, installed from
# its lock file when missing or older (no browser is downloaded: Debian's
# chromium runs the page).  False, with a message, when it cannot be.
need_playwright() {
    local dir=$ROOT/tests/web
    [ -f "$dir/node_modules/playwright-core/package.json" ] &&
        ! [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ] && return 0
    command -v npm >/dev/null || { echo "web: npm is not installed (Debian: apt-get install npm)" >&2; return 1; }
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) >&2 || {
        echo "web: npm could not install playwright-core from tests/web/package-lock.json" >&2
        return 1
    }
}

# serve_site SITE: serves the folder on a free port of localhost until the
# calling script ends; sets SITE_URL.
serve_site() {
    local port
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])') || return 1
    python3 -m http.server "$port" --bind 127.0.0.1 --directory "$1" >/dev/null 2>&1 &
    WEB_SERVER=$!
    trap 'kill $WEB_SERVER 2>/dev/null; wait $WEB_SERVER 2>/dev/null' EXIT
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.1
    done
    SITE_URL="http://127.0.0.1:$port/"
}

# serve_built_page: the web page built (tools/web.sh) and served from
# build-web/site, with playwright-core at hand; sets SITE_URL.
serve_built_page() {
    "$ROOT/tools/web.sh" build || return 1
    need_playwright || return 1
    serve_site "$ROOT/build-web/site"
}
