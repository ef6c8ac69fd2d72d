#!/usr/bin/env bash
# The web page's server (tools/web_server.py) as a browser and a careless
# client meet it: its answers, its revalidation, its bounds (tests/cli/
# web_server.py).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed"; exit 1; }
exec python3 "$HERE/web_server.py" "$HERE/../../tools/web_server.py"
