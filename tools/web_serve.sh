# Sourced by the scripts that drive the web page in chromium (tests/web/run.sh,
# bench/web_page.sh, bench/web_book.sh, tools/web_picture.sh).
# need_playwright: playwright-core in tests/web/node_modules, installed from
# its lock file when missing or older (no browser is downloaded: Debian's
# chromium runs the page).  False, with a message, when it cannot be.
need_playwright() {
    local dir=$ROOT/tests/web
    [ -f "$dir/node_modules/playwright-core/package.json" ] &&
        ! [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ] && return 0
    command -v npm >/dev/null || { echo "web: npm is not installed (Debian: apt-get install --no-install-recommends npm)" >&2; return 1; }
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) >&2 || {
        echo "web: npm could not install playwright-core from tests/web/package-lock.json" >&2
        return 1
    }
}

# serve_site SITE: serves the folder (tools/web_server.py, gzip where the
# browser takes it) on a free port of 127.0.0.1 until the calling script
# ends; sets SITE_URL to the address the server printed.
serve_site() {
    local fifo
    fifo=$(mktemp -u) && mkfifo "$fifo" || return 1
    python3 "$ROOT/tools/web_server.py" "$1" 0 >"$fifo" 2>/dev/null &
    WEB_SERVER=$!
    trap 'kill $WEB_SERVER 2>/dev/null; wait $WEB_SERVER 2>/dev/null' EXIT
    read -r -t 10 SITE_URL <"$fifo"
    rm -f "$fifo"
    [[ ${SITE_URL:-} == http://* ]]
}

# serve_built_page: the web page built (tools/web.sh) and served from
# build-web/site, with playwright-core at hand; sets SITE_URL.
serve_built_page() {
    "$ROOT/tools/web.sh" build || return 1
    need_playwright || return 1
    serve_site "$ROOT/build-web/site"
}
