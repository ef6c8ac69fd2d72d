// The page as one file (build-web/pcprograms.html) opened from the disc, a
// file:// address with nothing beside it: each program, its sound and a
// book chosen from the disc.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');
const { CHROMIUM, SAMPLE_BOOK, headless, expectScreen, type } = require('./support');

const FILE = pathToFileURL(path.join(process.env.SITE_DIR, '..', 'pcprograms.html')).href;
const BOOK = path.join(__dirname, 'book');

let browser;
before(async () => { browser = await chromium.launch({ executablePath: CHROMIUM }); });
after(async () => { if (browser) await browser.close(); });

// The page at `hash`, failing the test on any error of its own or any
// request that leaves the file.
async function open(hash) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  page.on('pageerror', (e) => { throw e; });
  page.on('requestfailed', (r) => { throw new Error('request failed: ' + r.url()); });
  await page.goto(FILE + hash);
  return page;
}

test('each program runs from the one file: its first screen and a key', async () => {
  const cases = [
    ['melodeck', 'shot', 'n', '"n" +1500 shot'],
    ['fretlark', '+8000 shot', 'A', '+8000 "A" +500 shot'],
    ['vermo', '+1000 shot', 'Enter', '+1000 Enter +1000 shot'],
  ];
  for (const [program, first, key, after] of cases) {
    const page = await open('#' + program);
    await expectScreen(page, headless(program, first, { dir: SAMPLE_BOOK })[0], program + ' first screen');
    await type(page, [key]);
    await expectScreen(page, headless(program, after, { dir: SAMPLE_BOOK })[0], program + ' after ' + key);
    await page.close();
  }
});

test('the one file sounds, opens a book from the disc and prints', async () => {
  const page = await open('');
  await page.setInputFiles('#open-files', ['BOOK.CFG', 'tides.txt'].map((f) => path.join(BOOK, f)));
  await expectScreen(page, headless('vermo', '+1000 shot', { dir: BOOK })[0], 'the book\'s menu');
  await page.click('#field');
  await page.waitForFunction(() => pcPage.audio === 'running', null, { timeout: 5000 });
  await type(page, ['Enter']);
  await expectScreen(page, headless('vermo', '+1000 Enter +1000 shot', { dir: BOOK })[0], 'its chapter');
  const printed = headless('vermo', '+1000 Enter +1000 "p" +500 "y" +3000', { dir: BOOK, sound: true }).printer;
  const download = page.waitForEvent('download');
  await type(page, ['p']);
  await page.waitForTimeout(500);
  await type(page, ['y']);
  const file = await download;
  let text = '';
  for await (const chunk of await file.createReadStream()) text += chunk.toString('utf8');
  assert.equal(text, printed);
  await page.close();
});
