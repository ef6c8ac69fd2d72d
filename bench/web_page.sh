#!/usr/bin/env bash
# bench/web_page.sh [RUNS]: the web page's size, first screen, idle cost and
# key latency in chromium (bench/web_page.js), then the terminal's idle
# cost and key latency (bench_idle_cost) beside them.
set -u -o pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/tools/web.sh" build || exit 1
cmake --build "$ROOT/build" --target headless -j6 >/dev/null || exit 1
[ -f "$ROOT/tests/web/node_modules/playwright-core/package.json" ] ||
    (cd "$ROOT/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) || exit 1
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$ROOT/build-web/site" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
sleep 0.5
echo "== the web page (chromium $(chromium --version 2>/dev/null | awk '{print $2}'))"
SITE_DIR=$ROOT/build-web/site SITE_URL="http://127.0.0.1:$port/" HEADLESS=$ROOT/build/bin/headless \
    RUNS=${1:-5} node "$ROOT/bench/web_page.js" || exit 1
if [ -x "$ROOT/build/bin/bench_idle_cost" ]; then
    echo "== the terminal build (bench_idle_cost -n 3 -w 3)"
    "$ROOT/build/bin/bench_idle_cost" -n 3 -w 3
fi
