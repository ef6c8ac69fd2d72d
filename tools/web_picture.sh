#!/usr/bin/env bash
# tools/web_picture.sh: the README's picture of the web page,
# docs/pictures/web.png: vermo's chapter menu in chromium, 1280 x 720.
set -u -o pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/tools/web.sh" build || exit 1
[ -f "$ROOT/tests/web/node_modules/playwright-core/package.json" ] ||
    (cd "$ROOT/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) || exit 1
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$ROOT/build-web/site" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
sleep 0.5
URL="http://127.0.0.1:$port/#vermo" OUT="$ROOT/docs/pictures/web.png" PW="$ROOT/tests/web/node_modules/playwright-core" node -e '
const { chromium } = require(process.env.PW);
(async () => {
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(process.env.URL);
  await page.waitForFunction(() => pcPage.mirrorText().includes("QUIT"));
  await page.waitForTimeout(1500);
  await page.keyboard.press("ArrowDown");
  await page.waitForTimeout(500);
  await page.screenshot({ path: process.env.OUT });
  await browser.close();
})().catch((e) => { console.error(e); process.exit(1); });
' && echo "docs/pictures/web.png"
