// vermo on a chapter of 10,000,000 lines (about 670 MB) chosen from the
// disc in Debian's chromium (headless), beside the native build (the
// headless runner, the same reader on this machine's files with waits
// that cost nothing) and beside the page's floor, one pass of the
// browser's File.stream() over the same file on the same page (nothing
// read from it, only its bytes counted): End from the chapter's first
// page, and a search from its top that finds nothing, so reads the whole
// chapter; and the time
// from choosing a folder to the book's menu with a file of 6 GB beside the
// book, against the same folder without it.  Run by
// bench/web_book.sh; every figure as min and median of RUNS runs (default 5).
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'playwright-core'));

const SITE = process.env.SITE_URL, HEADLESS = process.env.HEADLESS, DIR = process.env.BOOK_DIR;
const RUNS = Number(process.env.RUNS || 5);
const LINES = 10000000;
const MISSING = 'lanterns';

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };
const fmt = (xs) => `min ${Math.min(...xs).toFixed(0)} ms  median ${median(xs).toFixed(0)} ms`;

// The book: the test book's BOOK.CFG naming one chapter of LINES lines.
function makeBook() {
  const chapter = path.join(DIR, 'LONG.TXT');
  if (fs.existsSync(chapter) && fs.statSync(chapter).size > 660e6) return;
  fs.mkdirSync(DIR, { recursive: true });
  const cfg = fs.readFileSync(path.join(__dirname, '..', 'tests', 'web', 'book', 'BOOK.CFG'), 'latin1');
  fs.writeFileSync(path.join(DIR, 'BOOK.CFG'), cfg.replace('TIDES.TXT', 'LONG.TXT'), 'latin1');
  const fd = fs.openSync(chapter, 'w');
  for (let at = 1; at <= LINES;) {
    const block = [];
    for (let i = 0; i < 100000 && at <= LINES; ++i, ++at)
      block.push(`Line ${String(at).padStart(11)} of the long chapter, written to time the reader.\r\n`);
    fs.writeSync(fd, block.join(''));
  }
  fs.closeSync(fd);
}

// The headless runner's wall time and its last screen for `keys` in `dir`.
function native(keys, dir = DIR) {
  const out = path.join(DIR, 'screen');
  const t0 = process.hrtime.bigint();
  try {
    execFileSync(HEADLESS, ['vermo', '--dir', dir, '--keys', keys, '--screen', out, '--settle', '0'], { stdio: 'ignore' });
  } catch (e) { /* 124: still running at the end */ }
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  const shots = fs.readFileSync(out, 'utf8').split(/^=== shot \d+ at \d+ ms\n/m).slice(1);
  return { ms, screen: shots[shots.length - 1] };
}

const OPEN = '+1000 Enter +1000 shot';
const END = OPEN + ' End +1000 shot';
const SEARCH = OPEN + ` "s" "${MISSING}" Enter +1000 shot`;

// Two folders holding the test book, one with a (sparse) file of 6 GB
// that BOOK.CFG does not name beside it.
function makeFolders() {
  const book = path.join(__dirname, '..', 'tests', 'web', 'book');
  const dirs = { plain: path.join(DIR, 'plain'), archive: path.join(DIR, 'archive') };
  for (const dir of Object.values(dirs)) {
    fs.mkdirSync(dir, { recursive: true });
    for (const f of ['BOOK.CFG', 'tides.txt']) fs.copyFileSync(path.join(book, f), path.join(dir, f));
  }
  fs.writeFileSync(path.join(dirs.archive, 'ARCHIVE.BIN'), '');
  fs.truncateSync(path.join(dirs.archive, 'ARCHIVE.BIN'), 6 * 2 ** 30);
  return dirs;
}

// Milliseconds from choosing `dir` to its menu on the page, RUNS times.
async function openTimes(browser, dir, menu, shows) {
  const times = [];
  for (let i = 0; i < RUNS; ++i) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto(SITE);
    const t0 = Date.now();
    await page.setInputFiles('#open-folder', dir);
    await shows(page, menu);
    times.push(Date.now() - t0);
    await page.close();
  }
  return times;
}

async function main() {
  makeBook();
  const folders = makeFolders();
  console.log(`chapter of ${LINES.toLocaleString('en')} lines, ${(fs.statSync(path.join(DIR, 'LONG.TXT')).size / 1e6).toFixed(0)} MB`);
  const nativeEnd = [], nativeSearch = [];
  let screens = null;
  for (let i = 0; i < RUNS; ++i) {
    const open = native(OPEN), end = native(END), search = native(SEARCH);
    nativeEnd.push(end.ms - open.ms);
    nativeSearch.push(search.ms - open.ms);
    screens = { open: open.screen, end: end.screen, search: search.screen };
  }

  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' });
  const pageEnd = [], pageSearch = [], floor = [];
  const shows = (page, screen) => page.waitForFunction((s) => pcPage.mirrorText() === s, screen,
                                                      { polling: 5, timeout: 600000 });
  for (let i = 0; i < RUNS; ++i) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto(SITE);
    await page.setInputFiles('#open-files', ['BOOK.CFG', 'LONG.TXT'].map((f) => path.join(DIR, f)));
    // The floor: the chosen chapter's bytes through one stream, counted.
    const input = await page.$('#floor-file') || await page.evaluateHandle(() => {
      const i = document.createElement('input');
      i.type = 'file';
      i.id = 'floor-file';
      i.hidden = true;
      document.body.appendChild(i);
      return i;
    });
    await input.setInputFiles(path.join(DIR, 'LONG.TXT'));
    floor.push(await page.evaluate(async () => {
      const t0 = performance.now();
      const reader = document.getElementById('floor-file').files[0].stream().getReader();
      let n = 0;
      for (let r = await reader.read(); !r.done; r = await reader.read()) n += r.value.length;
      if (n === 0) throw new Error('the floor read nothing');
      return performance.now() - t0;
    }));
    await page.waitForTimeout(1000);
    await page.keyboard.press('Enter');
    await shows(page, screens.open);
    await page.waitForTimeout(500);
    let t0 = Date.now();
    await page.keyboard.press('End');
    await shows(page, screens.end);
    pageEnd.push(Date.now() - t0);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(500);
    await page.keyboard.press('Enter');
    await shows(page, screens.open);
    await page.waitForTimeout(500);
    await page.keyboard.press('s');
    await page.keyboard.type(MISSING);
    t0 = Date.now();
    await page.keyboard.press('Enter');
    await shows(page, screens.search);
    pageSearch.push(Date.now() - t0);
    await page.close();
  }
  const menu = native('+1000 shot', folders.plain).screen;
  const plainOpen = await openTimes(browser, folders.plain, menu, shows);
  const archiveOpen = await openTimes(browser, folders.archive, menu, shows);
  await browser.close();

  const ratio = (a, b) => `${(median(a) / median(b)).toFixed(2)}x the native median (min ${(Math.min(...a) / Math.min(...b)).toFixed(2)}x)`;
  const over = (a) => `${(median(a) / median(floor)).toFixed(2)}x the floor's median (min ${(Math.min(...a) / Math.min(...floor)).toFixed(2)}x)`;
  console.log(`the floor, one stream() pass: ${fmt(floor)}`);
  console.log(`End:               native ${fmt(nativeEnd)}   page ${fmt(pageEnd)}   ${over(pageEnd)}, ${ratio(pageEnd, nativeEnd)}`);
  console.log(`a failed search:   native ${fmt(nativeSearch)}   page ${fmt(pageSearch)}   ${over(pageSearch)}, ${ratio(pageSearch, nativeSearch)}`);
  console.log(`the menu, 6 GB beside the book: ${fmt(archiveOpen)}   without it ${fmt(plainOpen)}   ` +
              `${(median(archiveOpen) / median(plainOpen)).toFixed(2)}x (min ${(Math.min(...archiveOpen) / Math.min(...plainOpen)).toFixed(2)}x)`);
}

main().catch((e) => { console.error(e); process.exit(1); });
