#!/usr/bin/env bash
# bench/web_book.sh [RUNS]: vermo's End and a failed search on a chapter of
# 10,000,000 lines chosen from the disc on the web page in chromium, beside
# the native build and one File.stream() pass over the chapter on the same
# page (bench/web_book.js).  The chapter (about 670 MB) is
# written once to BOOK_DIR (default /tmp/vermo-long-book).
set -u -o pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$ROOT/build" --target headless -j6 >/dev/null || exit 1
. "$ROOT/tools/web_serve.sh"
serve_built_page || exit 1
echo "== vermo on a long chapter: the web page (chromium $(chromium --version 2>/dev/null | awk '{print $2}')) and the native build"
SITE_URL=$SITE_URL HEADLESS=$ROOT/build/bin/headless BOOK_DIR=${BOOK_DIR:-/tmp/vermo-long-book} \
    RUNS=${1:-5} node "$ROOT/bench/web_book.js"
