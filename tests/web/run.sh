#!/usr/bin/env bash
# tests/web/run.sh SITE HEADLESS: the browser tests of the web page.  Serves
# SITE (build-web/site) on localhost, installs playwright-core from its lock
# file when needed (no browser is downloaded: Debian's chromium runs the
# page) and runs the *_test.js files against HEADLESS (build/bin/headless).  Ends
# with a line "web: N passed, N failed".
set -u -o pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
. "$ROOT/tools/web_serve.sh"
SITE=$1
HEADLESS=$2

missing() {
    echo "web: $1" >&2
    echo "web: 0 passed, 1 failed"
    exit 1
}
[ -f "$SITE/index.html" ] && [ -f "$SITE/programs.wasm" ] || missing "no page built in $SITE"
[ -x "$HEADLESS" ] || missing "no headless runner at $HEADLESS"
CHROMIUM=${CHROMIUM:-$(command -v chromium || true)}
[ -n "$CHROMIUM" ] || missing "chromium is not installed (Debian: apt-get install --no-install-recommends chromium chromium-driver)"
command -v node >/dev/null || missing "node is not installed (Debian: apt-get install --no-install-recommends nodejs)"
command -v python3 >/dev/null || missing "python3 is not installed, which serves the page"
need_playwright || missing "playwright-core is not installed"
serve_site "$SITE" || missing "the page cannot be served"

log=$(mktemp)
# One file at a time: the timing tests want the machine to themselves.
SITE_URL=$SITE_URL SITE_DIR=$SITE HEADLESS=$HEADLESS CHROMIUM=$CHROMIUM \
    node --test --test-concurrency=1 --test-reporter=tap "$HERE"/*_test.js >"$log" 2>&1
rc=$?
grep -E "^(not )?ok |^# (pass|fail)|^ +(error|expected|actual|message):|^ +[a-z ]+ first screen|differs|  page:|  headless:" "$log" | grep -v "^ *#" || true
pass=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$log")
fail=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$log")
if [ -z "$pass" ] || [ -z "$fail" ]; then
    cat "$log"
    pass=${pass:-0}
    fail=$((${fail:-0} + 1))
fi
rm -f "$log"
echo "web: $pass passed, $fail failed"
[ $rc -eq 0 ] && [ "$fail" -eq 0 ]
