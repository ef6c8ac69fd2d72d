// vermo's books from the disc on the page: the files read as the reader
// asks, never a file that BOOK.CFG does not name, the reader's own message
// for a file the browser cannot read, a chapter cut short while open, and
// the start page's choice between the sample book and the disc's.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { CHROMIUM, SAMPLE_BOOK, headless, expectScreen, type } = require('./support');

const SITE = process.env.SITE_URL;
const BOOK = path.join(__dirname, 'book');

let browser, tmp;
before(async () => {
  browser = await chromium.launch({ executablePath: CHROMIUM });
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'web-books-'));
});
after(async () => {
  if (browser) await browser.close();
  fs.rmSync(tmp, { recursive: true, force: true });
});

// A folder in the temporary one holding `files`: name -> text, or a path
// to copy.
function folder(name, files) {
  const dir = path.join(tmp, name);
  fs.mkdirSync(dir);
  for (const [file, what] of Object.entries(files)) {
    if (what.startsWith('/')) fs.copyFileSync(what, path.join(dir, file));
    else fs.writeFileSync(path.join(dir, file), what);
  }
  return dir;
}

async function startPage() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  page.on('pageerror', (e) => { throw e; });
  await page.goto(SITE);
  return page;
}

const readsOf = (page, name) => page.evaluate((n) => pcPage.fileReads.filter((r) => r[0] === n), name);

test('a folder with a huge file beside the book opens without reading it', async () => {
  const dir = folder('huge', { 'BOOK.CFG': path.join(BOOK, 'BOOK.CFG'), 'tides.txt': path.join(BOOK, 'tides.txt') });
  fs.writeFileSync(path.join(dir, 'ARCHIVE.BIN'), '');
  fs.truncateSync(path.join(dir, 'ARCHIVE.BIN'), 6 * 2 ** 30);   // sparse: 6 GB that take no disc
  const page = await startPage();
  await page.setInputFiles('#open-folder', dir);
  await expectScreen(page, headless('vermo', '+1000 shot', { dir })[0], 'the book\'s menu');
  assert.deepEqual(await readsOf(page, 'ARCHIVE.BIN'), [], 'the file BOOK.CFG does not name is never read');
  assert.ok((await readsOf(page, 'BOOK.CFG')).length > 0);
  await page.close();
});

// A chapter changed or removed since it was chosen cannot be read (the
// browser reads a removed file as no bytes, without an error): the
// reader's own message, as for a missing one, and the menu after a key.
test('a chapter changed or removed since it was chosen gets the reader\'s message', async () => {
  const missing = folder('missing', { 'BOOK.CFG': path.join(BOOK, 'BOOK.CFG') });
  const shots = headless('vermo', '+1000 Enter +1000 shot Space +1000 shot', { dir: missing });
  assert.match(shots[0], /CANNOT READ FILE: TIDES\.TXT/);
  for (const [how, spoil] of [['changed', (f) => fs.writeFileSync(f, 'changed\r\n')], ['removed', fs.unlinkSync]]) {
    const dir = folder(how, { 'BOOK.CFG': path.join(BOOK, 'BOOK.CFG'), 'tides.txt': path.join(BOOK, 'tides.txt') });
    const page = await startPage();
    await page.setInputFiles('#open-folder', dir);
    await expectScreen(page, headless('vermo', '+1000 shot', { dir })[0], `the book's menu (${how})`);
    spoil(path.join(dir, 'tides.txt'));
    await type(page, ['Enter']);
    await expectScreen(page, shots[0], `the message for the ${how} chapter`);
    await type(page, ['Space']);
    await expectScreen(page, shots[1], `the menu again (${how})`);
    await page.close();
  }
});

// A chapter cut short while it is open ends where the page could read it,
// as a file cut short does on the other hosts: End shows its last lines
// read and the status line, not a blank page.
test('a chapter cut short while open ends where it could be read', async () => {
  const lines = [];
  for (let i = 1; i <= 800000; ++i) lines.push(`Line ${String(i).padStart(7)} of a chapter that will be cut short.`);
  const text = lines.join('\r\n') + '\r\n';
  const dir = folder('cut', {
    'BOOK.CFG': fs.readFileSync(path.join(BOOK, 'BOOK.CFG'), 'latin1').replace('TIDES.TXT', 'CUT.TXT'),
    'CUT.TXT': text,
  });
  const size = text.length;
  const page = await startPage();
  await page.setInputFiles('#open-files', ['BOOK.CFG', 'CUT.TXT'].map((f) => path.join(dir, f)));
  await expectScreen(page, headless('vermo', '+1000 shot', { dir })[0], 'the book\'s menu');
  await type(page, ['Enter']);
  await page.waitForFunction(() => /Line +1 of/.test(pcPage.mirrorText()));
  fs.truncateSync(path.join(dir, 'CUT.TXT'), 1000);
  await type(page, ['End']);
  await page.waitForFunction(() => {
    const rows = pcPage.mirrorText().split('\n');
    return !/^Line +1 of/.test(rows[0]) && /Use arrows/.test(rows[24]);
  }, null, { timeout: 30000 });
  const rows = (await page.evaluate(() => pcPage.mirrorText())).split('\n');
  const shown = rows.slice(0, 24).map((r) => /^Line +(\d+) of/.exec(r)).filter(Boolean).map((m) => Number(m[1]));
  assert.ok(shown.length >= 20, `End shows the chapter's lines:\n${rows.join('\n')}`);
  const last = shown[shown.length - 1];
  assert.ok(last > 24 && last < lines.length, `the last line shown, ${last}, is one before the cut`);
  assert.deepEqual(shown, shown.map((_, i) => shown[0] + i), 'the lines in their order');
  const read = (await readsOf(page, 'CUT.TXT')).reduce((n, r) => n + r[2], 0);
  assert.ok(read < size, `${read} bytes read of ${size}`);
  await page.close();
});

test('a long chapter is read in pieces and Ends and searches', async () => {
  const lines = [];
  for (let i = 1; i <= 400000; ++i) lines.push(`Line ${i} of the long chapter, one of many.`);
  const dir = folder('long', {
    'BOOK.CFG': fs.readFileSync(path.join(BOOK, 'BOOK.CFG'), 'latin1').replace('TIDES.TXT', 'LONG.TXT'),
    'LONG.TXT': lines.join('\r\n') + '\r\n',
  });
  const size = fs.statSync(path.join(dir, 'LONG.TXT')).size;
  const shots = headless('vermo', '+1000 Enter +1000 End +2000 shot "s" "lanterns" Enter +3000 shot', { dir });
  const page = await startPage();
  await page.setInputFiles('#open-files', ['BOOK.CFG', 'LONG.TXT'].map((f) => path.join(dir, f)));
  await expectScreen(page, headless('vermo', '+1000 shot', { dir })[0], 'the book\'s menu');
  await type(page, ['Enter']);
  await page.waitForTimeout(500);
  await type(page, ['End']);
  await expectScreen(page, shots[0], 'the chapter\'s end', 30000);
  await type(page, ['s']);
  await page.keyboard.type('lanterns');
  await type(page, ['Enter']);
  await expectScreen(page, shots[1], 'a search that finds nothing', 30000);
  const reads = await readsOf(page, 'LONG.TXT');
  const largest = Math.max(...reads.map((r) => r[2]));
  assert.ok(reads.length >= 3 && largest < size / 2, `${reads.length} reads of up to ${largest} bytes of ${size}`);
  await page.close();
});

test('the start page says which book vermo opens, and its entry stays the sample book', async () => {
  const page = await startPage();
  assert.match(await page.innerText('#book-note'), /^vermo opens the sample book\.$/);
  await page.setInputFiles('#open-folder', BOOK);
  const discMenu = headless('vermo', '+1000 shot', { dir: BOOK })[0];
  await expectScreen(page, discMenu, 'the disc book\'s menu');
  assert.equal(await page.evaluate(() => pcPage.book), '“book”');
  await page.click('#back');
  assert.match(await page.innerText('#book-note'), /The book from your disc: vermo on “book”/);
  await page.click('a[href="#vermo"]');
  await expectScreen(page, headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0], 'the sample book\'s menu');
  assert.equal(await page.evaluate(() => pcPage.book), 'the sample book');
  await page.click('#back');
  await page.click('#open-disc');
  await expectScreen(page, discMenu, 'the disc book again');
  await page.close();
});
