// What the browser tests share: the headless runner's screens for the same
// keys, and waiting for the page's text mirror to show them.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const HEADLESS = process.env.HEADLESS;
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const SAMPLE_BOOK = path.join(__dirname, '..', '..', 'examples', 'book');

// A headless run of `program` with `keys`: its screens (its `shot`s, then
// the last one), and with `sound` its tone log as [microseconds, hz] and
// the shots' moments in microseconds.
function headless(program, keys, { dir, book, sound = false } = {}) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));
  const args = [program, '--keys', keys, '--screen', path.join(tmp, 'screen'), '--sound', path.join(tmp, 'sound'),
                '--printer', path.join(tmp, 'printer'), '--settle', '300'];
  if (dir) args.push('--dir', dir);
  if (book) args.push('--book', book);
  try {
    execFileSync(HEADLESS, args, { stdio: 'ignore' });
  } catch (e) {
    if (e.status !== 124) throw e;   // still running at the end is the usual case
  }
  const read = (name) => fs.readFileSync(path.join(tmp, name), name === 'printer' ? 'latin1' : 'utf8');
  const shots = read('screen').split(/^=== shot \d+ at \d+ ms\n/m).slice(1);
  const log = read('sound').trim();
  const times = [...read('screen').matchAll(/^=== shot \d+ at (\d+) ms$/gm)].map((m) => Number(m[1]) * 1000);
  const result = { shots, times, printer: read('printer'), tones: log ? log.split('\n').map((l) => l.split(' ').map(Number)) : [] };
  fs.rmSync(tmp, { recursive: true });
  return sound ? result : shots;
}

const mirror = (page) => page.evaluate(() => pcPage.mirrorText());

// Waits until the page's text mirror shows `expected`; on a timeout, says
// where it differs.
async function expectScreen(page, expected, what, timeout = 15000) {
  const end = Date.now() + timeout;
  let shown = '';
  while (Date.now() < end) {
    shown = await mirror(page);
    if (shown === expected) return;
    await page.waitForTimeout(50);
  }
  const want = expected.split('\n'), got = shown.split('\n');
  const row = want.findIndex((line, i) => line !== got[i]);
  assert.fail(`${what}: row ${row + 1} differs\n  page:     ${JSON.stringify(got[row])}\n  headless: ${JSON.stringify(want[row])}`);
}

async function type(page, keys) {
  for (const k of keys) await page.keyboard.press(k);
}

module.exports = { CHROMIUM, SAMPLE_BOOK, headless, mirror, expectScreen, type };
