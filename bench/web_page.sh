#!/usr/bin/env bash
# bench/web_page.sh [RUNS]: the web page's size, first screen, idle cost,
# key latency and timing against the headless runner in chromium
# (bench/web_page.js), then the terminal's idle cost and key latency
# (bench_idle_cost) and its sound timing (bench_sound_timing) beside them.
set -u -o pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$ROOT/build" --target headless -j6 >/dev/null || exit 1
. "$ROOT/tools/web_serve.sh"
serve_built_page || exit 1
echo "== the web page (chromium $(chromium --version 2>/dev/null | awk '{print $2}'))"
SITE_DIR=$ROOT/build-web/site SITE_URL=$SITE_URL HEADLESS=$ROOT/build/bin/headless \
    RUNS=${1:-5} node "$ROOT/bench/web_page.js" || exit 1
if [ -x "$ROOT/build/bin/bench_idle_cost" ]; then
    echo "== the terminal build (bench_idle_cost -n 3 -w 3)"
    "$ROOT/build/bin/bench_idle_cost" -n 3 -w 3
fi
if [ -x "$ROOT/build/bin/bench_sound_timing" ]; then
    echo "== the terminal build's sound timing (bench_sound_timing 10)"
    "$ROOT/build/bin/bench_sound_timing" 10
fi
