// vermo's UTF-8 chapters in other scripts on the page: each cell's text as
// the canvas drew it (in the system's fonts, a wide character over two
// cells) against the headless runner's screen, and a search typed in
// Cyrillic.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { CHROMIUM, headless, expectScreen, type } = require('./support');

const SITE = process.env.SITE_URL;
const BOOK = path.join(__dirname, '..', 'support', 'scripts_book');

let browser;
before(async () => {
  browser = await chromium.launch({ executablePath: CHROMIUM });
});
after(async () => { if (browser) await browser.close(); });

async function openBook() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  page.on('pageerror', (e) => { throw e; });
  await page.goto(SITE);
  await page.setInputFiles('#open-folder', BOOK);
  return page;
}

// What the canvas draws as text for a screen: every character but the
// blanks and the box lines, blocks and shades (drawn as strokes and fills).
const drawnText = (screen) => screen.replace(/[\u2500-\u259f\u00a0]/g, ' ');

// Waits until the canvas's cells show the text of `screen`.
async function expectCanvas(page, screen, what) {
  const want = drawnText(screen);
  let got = '';
  for (const end = Date.now() + 10000; Date.now() < end;) {
    got = await page.evaluate(() => pcPage.canvasText());
    if (got === want) return;
    await page.waitForTimeout(50);
  }
  const w = want.split('\n'), g = got.split('\n');
  const row = w.findIndex((line, i) => line !== g[i]);
  assert.fail(`${what}: the canvas's row ${row + 1} differs\n  canvas:   ${JSON.stringify(g[row])}\n  headless: ${JSON.stringify(w[row])}`);
}

// How many device pixel rows of the cell at (row, col), 0-based, hold ink
// darker than the viewer's grey, and the cell's height.
const inkHeight = (page, row, col) => page.evaluate(([r, c]) => {
  const canvas = document.getElementById('screen');
  const s = canvas.width / 736;   // the field's 80 x 25 cells of 9 x 16 and its border of 8
  const x = Math.round((8 + c * 9) * s), y = Math.round((8 + r * 16) * s);
  const w = Math.round((8 + (c + 1) * 9) * s) - x, h = Math.round((8 + (r + 1) * 16) * s) - y;
  const data = canvas.getContext('2d').getImageData(x, y, w, h).data;
  let top = h, bottom = -1;
  for (let i = 0; i < w * h; ++i) {
    if (data[4 * i] < 0x55) {
      top = Math.min(top, Math.floor(i / w));
      bottom = Math.max(bottom, Math.floor(i / w));
    }
  }
  return [bottom - top + 1, h];
}, [row, col]);

test('a Russian and a Chinese chapter: each cell\'s character on the canvas and in the text mirror', async () => {
  for (const [what, keys, sample] of [['the Russian chapter', ['Enter'], 'Рыбаки чинили сети'],
                                      ['the Chinese chapter', ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'], '渔夫们']]) {
    const script = keys.map((k) => k.replace('Arrow', '')).join(' ');
    const screen = headless('vermo', `+1000 ${script} +1000 shot`, { dir: BOOK })[0];
    assert.ok(screen.includes(sample), `the headless runner shows ${what}`);
    const page = await openBook();
    const menu = headless('vermo', '+1000 shot', { dir: BOOK })[0];
    assert.ok(menu.includes('中文的港口') && menu.includes('Четыре гавани'), 'the headless runner\'s menu in its scripts');
    await expectScreen(page, menu, 'the book\'s menu');
    await expectCanvas(page, menu, 'the book\'s menu');
    await type(page, keys);
    await expectScreen(page, screen, what);
    await expectCanvas(page, screen, what);
    if (what === 'the Russian chapter') {
      // The canvas's own font has Cyrillic: its letters at the size of the
      // code page's (У of "Утром" as tall as a capital).
      const [ink, cell] = await inkHeight(page, 2, 0);
      assert.ok(ink >= cell / 2, `У is ${ink} device pixels tall in a cell of ${cell}`);
    }
    await page.close();
  }
});

test('a search typed in Cyrillic reaches the reader whole and finds the word in any case', async () => {
  const shots = headless('vermo', '+1000 Enter +1000 "S" "вечер" +500 shot Enter +500 shot', { dir: BOOK });
  assert.ok(shots[0].includes('вечер'), 'the headless runner echoes the typed word');
  assert.match(shots[1], /continue search/);
  const page = await openBook();
  await expectScreen(page, headless('vermo', '+1000 shot', { dir: BOOK })[0], 'the book\'s menu');
  await type(page, ['Enter', 'S']);
  // Each letter as a keyboard with a Russian layout gives it: a keydown
  // whose key is the letter.
  for (const letter of 'вечер') {
    await page.dispatchEvent('#field', 'keydown', { key: letter, bubbles: true, cancelable: true });
  }
  await expectScreen(page, shots[0], 'the typed word');
  await expectCanvas(page, shots[0], 'the typed word');
  await type(page, ['Enter']);
  await expectScreen(page, shots[1], 'the word found');
  await page.close();
});

test('an input method\'s text reaches the search through the touch keys\' type-in box', async () => {
  const keys = '+1000 Down Down Down Enter +1000 "S" "渔夫" +500 shot Enter +500 shot';
  const shots = headless('vermo', keys, { dir: BOOK });
  assert.ok(shots[0].includes('渔夫'), 'the headless runner echoes the typed word');
  assert.match(shots[1], /continue search/);
  const page = await openBook();
  await expectScreen(page, headless('vermo', '+1000 shot', { dir: BOOK })[0], 'the book\'s menu');
  await type(page, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 'S']);
  await page.click('#keys-shown');
  await page.click('#type-key');
  // As an input method writes: a composition of the letters typed, then
  // its characters committed.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.imeSetComposition', { text: 'yufu', selectionStart: 4, selectionEnd: 4 });
  await cdp.send('Input.insertText', { text: '渔夫' });
  await expectScreen(page, shots[0], 'the composed word');
  await page.focus('#field');
  await type(page, ['Enter']);
  await expectScreen(page, shots[1], 'the word found');
  await page.close();
});
