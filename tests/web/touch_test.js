// The page on a touch screen (chromium's touch emulation of a phone): the
// PC's keys as buttons, the device's keyboard, a swipe on vermo's page and
// the screen fitted to a phone held either way.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { chromium } = require('playwright-core');
const { CHROMIUM, SAMPLE_BOOK, headless, expectScreen } = require('./support');

const SITE = process.env.SITE_URL;
const PORTRAIT = { width: 390, height: 844 };
const LANDSCAPE = { width: 844, height: 390 };

let browser;
before(async () => { browser = await chromium.launch({ executablePath: CHROMIUM }); });
after(async () => { if (browser) await browser.close(); });

async function phone(program, viewport = PORTRAIT) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  page.on('pageerror', (e) => { throw e; });
  await page.goto(SITE + '#' + program);
  return page;
}

const tap = (page, key) => page.tap(`#touch-keys [data-key="${key}"]`);

// A finger moving `dy` CSS pixels up (< 0) or down over the screen.
async function swipe(page, dy) {
  const box = await page.locator('#screen').boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height / 2 - dy / 2;
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, at) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: at === null ? [] : [{ x, y: at }] });
  await touch('touchStart', y);
  for (let i = 1; i <= 5; ++i) await touch('touchMove', y + (dy * i) / 5);
  await touch('touchEnd', null);
}

test('taps on the touch keys reach the same screens as the keys', async () => {
  const shots = headless('vermo', '+1000 Enter +1000 shot PgDn +500 shot F1 +500 shot Esc +500 shot Home +500 shot' +
    ' Down +500 Down +500 shot Up +500 shot', { dir: SAMPLE_BOOK });
  const page = await phone('vermo');
  assert.equal(await page.isVisible('#touch-keys'), true, 'shown where the pointer is coarse');
  await expectScreen(page, headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0], 'vermo menu');
  const keys = ['Enter', 'PageDown', 'F1', 'Escape', 'Home'];
  for (let i = 0; i < keys.length; ++i) {
    await tap(page, keys[i]);
    await expectScreen(page, shots[i], 'after a tap on ' + keys[i]);
  }
  // A swipe up is Down, a swipe down Up; a touch that hardly moves nothing.
  await page.waitForTimeout(500);   // the viewer drops keys typed before it waits
  const rowHeight = (await page.locator('#screen').boundingBox()).height / 26;
  for (const rows of [-3, -0.5, -3]) {
    await swipe(page, rows * rowHeight);
    await page.waitForTimeout(300);
  }
  await expectScreen(page, shots[5], 'after two swipes up');
  await swipe(page, 3 * rowHeight);
  await expectScreen(page, shots[6], 'after a swipe down');
  await page.context().close();
});

test('a tap right after a swipe is taken, vermo\'s colour keys are there, and every key is a finger\'s size', async () => {
  const dir = { dir: SAMPLE_BOOK };
  const page = await phone('vermo');
  await expectScreen(page, headless('vermo', '+1000 shot', dir)[0], 'vermo menu');
  // The page's own buttons and the touch keys, 48 x 48 CSS pixels at least;
  // F5-F10 on vermo's page alone.
  const small = await page.evaluate(() => [...document.querySelectorAll('#touch-keys button, #bar button')]
    .filter((b) => b.offsetParent).map((b) => [b.textContent, b.getBoundingClientRect()])
    .filter(([, r]) => r.width < 48 || r.height < 48).map(([t, r]) => `${t} ${r.width} x ${r.height}`));
  assert.deepEqual(small, []);
  await tap(page, 'Enter');
  await expectScreen(page, headless('vermo', '+1000 Enter +1000 shot', dir)[0], 'the chapter');
  await page.waitForTimeout(500);
  // A swipe up, and at once a tap on PgDn: both keys.
  const cdp = await page.context().newCDPSession(page);
  const key = await page.locator('#touch-keys [data-key="PageDown"]').boundingBox();
  await swipe(page, -3 * (await page.locator('#screen').boundingBox()).height / 26);
  const at = [{ x: key.x + key.width / 2, y: key.y + key.height / 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await expectScreen(page, headless('vermo', '+1000 Enter +1000 Down +100 PgDn +500 shot', dir)[0], 'the swipe and the tap');
  // The text, status and box colours.
  const colours = ['F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F10'];
  for (const f of colours) await tap(page, f);
  const script = '+1000 Enter +1000 Down +100 PgDn +500 ' + colours.map((f) => f + ' +100').join(' ') + ' +500 shot';
  await expectScreen(page, headless('vermo', script, dir)[0], 'after F5-F10');
  await page.context().close();
  const other = await phone('melodeck');
  assert.equal(await other.isVisible('#touch-keys [data-key="F5"]'), false, 'no colour keys on melodeck\'s page');
  await other.context().close();
});

test('the device\'s keyboard types a name through the same key mapping', async () => {
  const shots = headless('fretlark', '+8000 "Anx" Backspace "n" Enter +3000 shot');
  const page = await phone('fretlark');
  await expectScreen(page, headless('fretlark', '+8000 shot')[0], 'fretlark name prompt');
  await page.tap('#type-key');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'type-in', 'the device\'s keyboard is up');
  await page.keyboard.type('Anx');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('n');
  await tap(page, 'Enter');
  await expectScreen(page, shots[0], 'fretlark after the name');
  assert.equal(await page.inputValue('#type-in'), '');
  await page.context().close();
});

test('the screen fills a phone\'s width held upright, and its height held sideways', async () => {
  for (const viewport of [PORTRAIT, LANDSCAPE]) {
    const page = await phone('melodeck', viewport);
    await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck');
    const { canvas, field } = await page.evaluate(() => ({
      canvas: document.getElementById('screen').getBoundingClientRect().toJSON(),
      field: document.getElementById('field').getBoundingClientRect().toJSON(),
    }));
    const fits = Math.min(viewport.width, field.height * 736 / 416);
    assert.ok(canvas.width >= 0.95 * fits && canvas.right <= viewport.width + 0.5 && canvas.bottom <= field.bottom + 0.5,
      `${viewport.width} x ${viewport.height}: the screen is ${canvas.width} x ${canvas.height} at ${canvas.x}, ${canvas.y}` +
      ` in a field of ${field.width} x ${field.height}`);
    assert.ok(canvas.height >= 100, `the screen is ${canvas.height} high`);
    await page.context().close();
  }
});

test('a mouse and keyboard get the touch keys by the Keys button', async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(SITE + '#melodeck');
  assert.equal(await page.isVisible('#touch-keys'), false, 'hidden where the pointer is fine');
  await page.click('#keys-shown');
  assert.equal(await page.isVisible('#touch-keys'), true);
  await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck question');
  await page.click('#type-key');
  await page.keyboard.type('n');
  await expectScreen(page, headless('melodeck', '"n" +1500 shot')[0], 'melodeck after n from the typing field');
  await page.close();
});
