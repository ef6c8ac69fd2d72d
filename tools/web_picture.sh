#!/usr/bin/env bash
# tools/web_picture.sh: docs/web.md's picture of the web page,
# docs/pictures/web.png: vermo's chapter menu in chromium, 1280 x 720.
set -u -o pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/web_serve.sh"
serve_built_page || exit 1
URL="${SITE_URL}#vermo" OUT="$ROOT/docs/pictures/web.png" PW="$ROOT/tests/web/node_modules/playwright-core" node -e '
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
