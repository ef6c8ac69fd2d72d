// The web page in Debian's chromium (headless), driven by playwright-core:
// the screens, tones, books and prints of the page against the headless
// runner's for the same keys.  Run by tests/web/run.sh with
//   SITE_URL  the served page,  HEADLESS  build/bin/headless.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { CHROMIUM, SAMPLE_BOOK, headless, mirror, expectScreen, type } = require('./support');

const SITE = process.env.SITE_URL;
const BOOK = path.join(__dirname, 'book');

let browser;
before(async () => {
  browser = await chromium.launch({ executablePath: CHROMIUM });
});
after(async () => { if (browser) await browser.close(); });

async function open(program) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  page.on('pageerror', (e) => { throw e; });
  await page.goto(SITE + '#' + program);
  return page;
}

// ---- first screens --------------------------------------------------------

test('each program shows its first screen as the headless runner does', async () => {
  const cases = [
    ['melodeck', 'shot'],
    ['fretlark', '+8000 shot'],
    ['vermo', '+1000 shot'],
  ];
  for (const [program, keys] of cases) {
    const page = await open(program);
    await expectScreen(page, headless(program, keys, { dir: SAMPLE_BOOK })[0], program + ' first screen');
    await page.close();
  }
});

test('the start page leads to each program and back', async () => {
  const page = await browser.newPage();
  await page.goto(SITE);
  assert.equal(await page.evaluate(() => pcPage.state), 'start');
  await page.click('a[href="#melodeck"]');
  await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck from the start page');
  await page.click('#back');
  assert.equal(await page.evaluate(() => pcPage.state), 'start');
  assert.equal(await page.isVisible('#start'), true);
  await page.close();
});

// ---- keys -----------------------------------------------------------------

test('keys typed give the headless runner\'s screens', async () => {
  // melodeck: no instructions, then a note; Q ends it with its farewell.
  {
    const shots = headless('melodeck', '"n" +1500 shot "3" +1000 shot "q" +1000 shot');
    const page = await open('melodeck');
    await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck question');
    await type(page, ['n']);
    await expectScreen(page, shots[0], 'melodeck main screen');
    await type(page, ['3']);
    await expectScreen(page, shots[1], 'melodeck after Me');
    await type(page, ['q']);
    await page.waitForFunction(() => pcPage.state === 'ended', null, { timeout: 15000 });
    assert.equal(await page.evaluate(() => pcPage.exitCode), 0);
    await expectScreen(page, shots[2], 'melodeck farewell');
    assert.equal(await page.isVisible('#again'), true, 'Run again is offered');
    await page.click('#again');
    await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck run again');
    await page.close();
  }
  // vermo: a chapter, a page down, the help screen (F1 kept from the browser).
  {
    const shots = headless('vermo', '+1000 Enter +1000 shot PgDn +500 shot F1 +500 shot', { dir: SAMPLE_BOOK });
    const page = await open('vermo');
    await expectScreen(page, headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0], 'vermo menu');
    await type(page, ['Enter']);
    await expectScreen(page, shots[0], 'vermo chapter');
    await type(page, ['PageDown']);
    await expectScreen(page, shots[1], 'vermo page down');
    await type(page, ['F1']);
    await expectScreen(page, shots[2], 'vermo help');
    await page.close();
  }
  // fretlark: the name typed (Backspace mends it) and the first page.
  {
    const shots = headless('fretlark', '+8000 "Anx" Backspace "n" Enter +3000 shot');
    const page = await open('fretlark');
    await expectScreen(page, headless('fretlark', '+8000 shot')[0], 'fretlark name prompt');
    await type(page, ['A', 'n', 'x', 'Backspace', 'n', 'Enter']);
    await expectScreen(page, shots[0], 'fretlark after the name');
    await page.close();
  }
});

// ---- sound ----------------------------------------------------------------

test('the tone log matches the headless runner\'s for the same keys', async () => {
  // The answer once the greeting's tune has ended.
  const { tones: want } = headless('melodeck', '+1000 "n" +1500 "3" +1000 "5" +1000', { sound: true });
  const page = await open('melodeck');
  await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck question');
  // A click starts audio, so that the player runs on the audio clock.
  await page.click('#field');
  await page.waitForFunction(() => pcPage.audio === 'running', null, { timeout: 5000 });
  await page.waitForTimeout(1000);
  await type(page, ['n']);
  await expectScreen(page, headless('melodeck', '"n" +1500 shot')[0], 'melodeck main screen');
  await page.waitForTimeout(1500);   // the tune after the answer ends
  await type(page, ['3']);
  await page.waitForTimeout(1000);
  await type(page, ['5']);
  let got = [];
  for (let end = Date.now() + 10000; Date.now() < end && got.length < want.length;) {
    await page.waitForTimeout(200);
    got = await page.evaluate(() => pcPage.tones);
  }
  assert.deepEqual(got.map((t) => t[1]), want.map((t) => t[1]), 'the same tones in the same order');
  // Each tone sounds as long as headless has it, to 1 ms (the
  // gaps between the notes are the user's).
  for (let i = 0; i + 1 < want.length; ++i) {
    if (want[i][1] === 0) continue;
    const length = (log) => log[i + 1][0] - log[i][0];
    assert.ok(Math.abs(length(got) - length(want)) <= 1000,
      `tone ${i} (${want[i][1]} Hz): ${length(got)} us on the page, ${length(want)} us headless`);
  }
  await page.close();
});

test('the notes sound through Web Audio at their pitch and length', async () => {
  const page = await open('melodeck');
  await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck question');
  await page.waitForTimeout(1000);
  await type(page, ['n']);   // the key that lets audio start
  await expectScreen(page, headless('melodeck', '"n" +1500 shot')[0], 'melodeck main screen');
  await page.waitForTimeout(1500);   // the tune after the answer ends
  await page.waitForFunction(() => pcPage.audio === 'running', null, { timeout: 5000 });
  // What the audio worklet renders, as an analyser hears it.
  await page.evaluate(() => {
    window.heard = audio.ctx.createAnalyser();
    heard.fftSize = 32768;
    audio.node.connect(heard);
  });
  const before = await page.evaluate(() => pcPage.tones.length);
  await type(page, ['3']);
  await page.waitForTimeout(400);
  const { samples, rate, tones } = await page.evaluate(() => {
    const buf = new Float32Array(heard.fftSize);
    heard.getFloatTimeDomainData(buf);
    return { samples: [...buf], rate: audio.ctx.sampleRate, tones: pcPage.tones };
  });
  const note = tones.slice(before).find((t) => t[1] > 0);
  const end = tones.slice(before).find((t) => t[0] > note[0] && t[1] === 0);
  // The note from where it reaches half its loudness to where it falls
  // below it: the synthesiser's ramps at its two ends take alike.
  const half = Math.max(...samples.map(Math.abs)) / 2;
  const first = samples.findIndex((v) => Math.abs(v) > half);
  const last = samples.length - 1 - [...samples].reverse().findIndex((v) => Math.abs(v) > half);
  assert.ok(first >= 0, 'the note was heard');
  // The pitch from the whole periods between the first and last upward
  // zero crossings.
  const rising = [];
  for (let i = first + 1; i <= last; ++i) if (samples[i - 1] < 0 && samples[i] >= 0) rising.push(i);
  const hz = (rising.length - 1) / ((rising[rising.length - 1] - rising[0]) / rate);
  const seconds = (last - first) / rate;
  assert.ok(Math.abs(hz - note[1]) / note[1] < 0.03, `heard ${hz.toFixed(1)} Hz for the ${note[1]} Hz note`);
  const lengthMs = (end[0] - note[0]) / 1000;
  assert.ok(Math.abs(seconds * 1000 - lengthMs) <= 1, `heard ${(seconds * 1000).toFixed(2)} ms of a ${lengthMs} ms note`);
  assert.ok(await page.evaluate(() => pcPage.lateFrames) <= 48, 'the worklet played every change within 1 ms of its frame');
  await page.close();
});

// ---- timing ----------------------------------------------------------------

// The page's tones from index `from` on, once `count` of them have come.
async function tonesFrom(page, from, count, timeout = 15000) {
  await page.waitForFunction(([f, n]) => pcPage.tones.length >= f + n, [from, count], { timeout });
  return (await page.evaluate(() => pcPage.tones)).slice(from, from + count);
}

// Every tone of `got` starts and lasts as in `want` to 1 ms, counted from
// the first of each.
function sameTiming(got, want, what) {
  assert.deepEqual(got.map((t) => t[1]), want.map((t) => t[1]), `${what}: the same tones in the same order`);
  for (let i = 0; i < want.length; ++i) {
    const at = got[i][0] - got[0][0], wanted = want[i][0] - want[0][0];
    assert.ok(Math.abs(at - wanted) <= 1000, `${what}: tone ${i} (${want[i][1]} Hz) at ${at} us, headless ${wanted} us`);
  }
}

// sameTiming for each run of sound that follows a silence: while silent
// the program may work (draw a screen, read a chapter), which takes the
// page real time and the headless runner none, so a run may start up to
// `work` microseconds late, never early.
function sameSweeps(got, want, what, work) {
  assert.deepEqual(got.map((t) => t[1]), want.map((t) => t[1]), `${what}: the same tones in the same order`);
  const starts = want.map((t, i) => i).filter((i) => i === 0 || want[i - 1][1] === 0);
  starts.forEach((from, k) => {
    const to = k + 1 < starts.length ? starts[k + 1] : want.length;
    const late = (got[from][0] - got[0][0]) - (want[from][0] - want[0][0]);
    assert.ok(late >= -1000 && late <= work, `${what}: the run from tone ${from} starts ${late} us after the headless runner's`);
    sameTiming(got.slice(from, to), want.slice(from, to), `${what}, from tone ${from}`);
  });
}

// Starts audio with a click, so that the worklet plays what follows.
async function withAudio(page) {
  await page.click('#field');
  await page.waitForFunction(() => pcPage.audio === 'running', null, { timeout: 5000 });
}

test('vermo\'s sweeps, clicks and autoscroll keep the headless runner\'s time', async () => {
  const dir = { dir: SAMPLE_BOOK, sound: true };
  const startUp = headless('vermo', '+1000', dir).tones;
  const menu = headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0];
  const page = await open('vermo');
  sameTiming(await tonesFrom(page, 0, startUp.length), startUp, 'the start-up sweep');
  await expectScreen(page, menu, 'vermo menu');
  await withAudio(page);
  // The chapter's sweep, then its key click.
  const opened = headless('vermo', '+1000 Enter +1500', dir).tones.slice(startUp.length);
  let from = await page.evaluate(() => pcPage.tones.length);
  await type(page, ['Enter']);
  // The bar's sound, then, once the menu is drawn again and the chapter's
  // first page read, the chapter's sweep.
  sameSweeps(await tonesFrom(page, from, opened.length), opened, 'the chapter-open sweep', 20000);
  const clicked = headless('vermo', '+1000 Enter +1500 Down +500', dir).tones.slice(startUp.length + opened.length);
  await page.waitForTimeout(300);
  from = await page.evaluate(() => pcPage.tones.length);
  await type(page, ['ArrowDown']);
  sameTiming(await tonesFrom(page, from, clicked.length), clicked, 'the key click');
  // Autoscroll at four speeds: a line starts with its click (300 Hz
  // first), so the clicks' spacing is the lines' pace.
  const speeds = [['9', 2000], ['8', 2000], ['6', 2000], ['3', 3700]];
  const script = speeds.map(([d, ms]) => `shot "${d}" +${ms}`).join(' ') + ' shot';
  const want = headless('vermo', '+1000 Enter +1500 Down +500 ' + script, dir);
  const lineStarts = (tones, from, to) => tones.filter((t) => t[1] === 300 && t[0] >= from && t[0] < to).map((t) => t[0]);
  const spacing = (starts) => starts.slice(1).map((t, i) => t - starts[i]);
  const marks = [];
  for (const [digit, ms] of speeds) {
    marks.push(await page.evaluate(() => performance.now() * 1000));
    await type(page, [digit]);
    await page.waitForTimeout(ms);
  }
  marks.push(await page.evaluate(() => performance.now() * 1000));
  await type(page, ['Escape']);
  const got = await page.evaluate(() => pcPage.tones);
  const origin = await page.evaluate(() => performance.timeOrigin);
  for (let i = 0; i < speeds.length; ++i) {
    const wanted = spacing(lineStarts(want.tones, want.times[i], want.times[i + 1])).slice(1);
    const seen = spacing(lineStarts(got, marks[i], marks[i + 1])).slice(1);
    const line = wanted[0];
    assert.ok(wanted.every((x) => x === line), `headless keeps one pace at speed ${speeds[i][0]}`);
    assert.ok(seen.length >= 1, `speed ${speeds[i][0]}: lines on the page`);
    for (const x of seen) assert.ok(Math.abs(x - line) <= 1000, `speed ${speeds[i][0]}: a line took ${x} us, headless ${line} us`);
    const mean = seen.reduce((a, b) => a + b, 0) / seen.length;
    assert.ok(Math.abs(mean - line) / line <= 0.02, `speed ${speeds[i][0]}: ${(1e6 / mean).toFixed(2)} lines a second, headless ${(1e6 / line).toFixed(2)}`);
  }
  assert.ok(origin > 0);
  assert.ok(await page.evaluate(() => pcPage.lateFrames) <= 48, 'the worklet played every change within 1 ms of its frame');
  await page.close();
});

test('fretlark\'s Correct sweeps keep the headless runner\'s tones, with no gaps', async () => {
  const steps = ['+8000', '"A" Enter +500', 'Space +500', 'Space +500', 'Space +500', 'Space +500', '"6" +4000',
                 'Space +4000', 'Space +4000'];
  const keysOf = { '"A" Enter': ['A', 'Enter'], Space: ['Space'], '"6"': ['6'] };
  const script = steps.join(' ');
  const before = headless('fretlark', script, { sound: true }).tones.length;
  const want = headless('fretlark', script + ' "2" +4000', { sound: true }).tones.slice(before);
  const page = await open('fretlark');
  await withAudio(page);
  for (let i = 0; i < steps.length; ++i) {
    const shot = headless('fretlark', steps.slice(0, i + 1).join(' ') + ' shot')[0];
    await expectScreen(page, shot, `fretlark step ${i + 1}`);
    if (i + 1 < steps.length) await type(page, keysOf[steps[i + 1].replace(/ \+\d+$/, '')]);
  }
  const from = await page.evaluate(() => pcPage.tones.length);
  await type(page, ['2']);
  // The same tones, no silence headless lacks; each sweep's tones start
  // and last as headless's.  (A sweep starts at the player's next tick,
  // whose phase against the key is the browser's, as the PC's was.)
  const got = await tonesFrom(page, from, want.length);
  assert.deepEqual(got.map((t) => t[1]), want.map((t) => t[1]), 'the same tones, no other silences');
  const sweeps = (log) => {
    const out = [[]];
    for (const t of log) { out[out.length - 1].push(t); if (t[1] === 0) out.push([]); }
    return out.filter((s) => s.length > 1);
  };
  const [mine, theirs] = [sweeps(got), sweeps(want)];
  assert.equal(mine.length, theirs.length);
  mine.forEach((s, i) => sameTiming(s, theirs[i], `the Correct screen's sweep ${i + 1}`));
  assert.ok(await page.evaluate(() => pcPage.lateFrames) <= 48, 'the worklet played every change within 1 ms of its frame');
  await page.close();
});

// ---- screen readers ------------------------------------------------------------

// The live region's text and the screen region's rows, as Chromium's
// accessibility tree has them.
async function spokenTree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const prop = (n, name) => (n.properties || []).find((p) => p.name === name)?.value.value;
  const text = (n) => n.role?.value === 'StaticText' ? n.name.value
    : (n.childIds || []).map((id) => byId.get(id)).filter(Boolean).map(text).join('');
  const live = nodes.filter((n) => prop(n, 'live') === 'polite' && prop(n, 'atomic') === true);
  const region = nodes.find((n) => n.role?.value === 'region' && n.name?.value === 'The screen\'s text, row by row');
  return {
    live: live.length ? text(live[0]).trim() : null,
    region: region && { live: prop(region, 'live'), focusable: prop(region, 'focusable'),
                        rows: (region.childIds || []).map((id) => text(byId.get(id))) },
  };
}

// Waits until the live region says something that `ok` accepts.
async function expectSpoken(page, ok, what) {
  let said = null;
  for (const end = Date.now() + 5000; Date.now() < end;) {
    said = (await spokenTree(page)).live;
    if (said !== null && ok(said.replace(/\u00a0$/, ''))) return said;
    await page.waitForTimeout(100);
  }
  assert.fail(`${what}: the screen reader hears ${JSON.stringify(said)}`);
}

test('a screen reader hears what a key changed, autoscroll\'s start and stop, and can read the whole screen', async () => {
  const page = await open('vermo');
  await expectScreen(page, headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0], 'vermo menu');
  const plain = (row) => row.replace(/[\u2500-\u259f]/g, ' ').replace(/\s+/g, ' ').trim();
  // The whole screen: a focusable region of 25 rows, not live.
  const { region } = await spokenTree(page);
  assert.ok(region, 'the screen region is in the tree');
  assert.equal(region.live, undefined);
  assert.equal(region.focusable, true);
  assert.deepEqual(region.rows.map(plain), (await mirror(page)).split('\n').slice(0, 25).map(plain));
  // The menu's bar moves: its new entry.
  await type(page, ['ArrowDown']);
  await expectSpoken(page, (s) => s === 'A guide to the reader\'s keys', 'the bar moved');
  // A line down in a chapter: the new line.
  const moved = headless('vermo', '+1000 Down +500 Enter +1500 Down +500 shot', { dir: SAMPLE_BOOK })[0].split('\n');
  await type(page, ['Enter']);
  await expectSpoken(page, (s) => s.startsWith('A GUIDE TO THE READER'), 'the chapter opened');
  await type(page, ['ArrowDown']);
  await expectSpoken(page, (s) => s === plain(moved[23]), 'a line down');
  // A search: its prompt, then what it found.
  await type(page, ['s']);
  await expectSpoken(page, (s) => s === 'What are you looking for?', 'the search\'s prompt');
  await page.keyboard.type('nothing like this');
  await type(page, ['Enter']);
  await expectSpoken(page, (s) => s.startsWith('Nothing found.'), 'the search\'s result');
  await type(page, ['Space']);
  // Autoscroll: its start, then nothing until it stops.
  await page.waitForTimeout(1000);
  const from = await page.evaluate(() => pcPage.announcements.length);
  await type(page, ['Home', '8']);
  await expectSpoken(page, (s) => s === 'The screen moves on by itself', 'autoscroll\'s start');
  await page.waitForTimeout(2000);
  await type(page, ['Space']);
  await expectSpoken(page, (s) => s.startsWith('Stopped'), 'autoscroll\'s stop');
  const said = (await page.evaluate(() => pcPage.announcements)).slice(from);
  assert.deepEqual(said.map(([, s]) => s.split('.')[0]), ['The screen moves on by itself', 'Stopped'],
    'while it scrolls, nothing else');
  const all = await page.evaluate(() => pcPage.announcements.map(([t]) => t));
  const gaps = all.slice(1).map((t, i) => Math.round(t - all[i]));
  assert.ok(gaps.every((g) => g >= 395), `announcements 0.4 s apart at least: ${gaps} ms`);
  await page.close();
});

test('a screen that moves by itself is announced once, slow autoscroll line by line', async () => {
  const moving = 'The screen moves on by itself';
  const saidSince = async (page, from) => (await page.evaluate(() => pcPage.announcements)).slice(from).map(([, s]) => s);
  const page = await open('vermo');
  await expectScreen(page, headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0], 'vermo menu');
  await type(page, ['Enter']);
  await expectSpoken(page, (s) => s.startsWith('ABOUT THIS BOOK'), 'the chapter opened');
  // [digit, seconds]: a line every 2.5 s is read as it comes; every 1.2 s
  // or 0.3 s it is a movement: the first line (the key's answer), the
  // movement once, and where it stopped.
  for (const [digit, seconds] of [['2', 3.5], ['3', 4], ['5', 2]]) {
    await type(page, ['Home', 'ArrowDown']);   // the lines that come next are none blank
    await page.waitForTimeout(1500);
    const from = await page.evaluate(() => pcPage.announcements.length);
    await type(page, [digit]);
    await page.waitForTimeout(seconds * 1000);
    if (digit === '2') {
      const said = await saidSince(page, from);
      assert.ok(said.length >= 2 && !said.includes(moving), `speed 2 reads each line: ${JSON.stringify(said)}`);
      await type(page, ['Space']);
      continue;
    }
    await expectSpoken(page, (s) => s === moving, `speed ${digit} moves`);
    await type(page, ['Space']);
    await expectSpoken(page, (s) => s.startsWith('Stopped. '), `speed ${digit} stopped`);
    const said = await saidSince(page, from);
    assert.deepEqual(said.slice(-2).map((s) => s.split('.')[0]), [moving, 'Stopped'], `speed ${digit}: ${JSON.stringify(said)}`);
    assert.ok(said.length <= 3, `speed ${digit}: ${JSON.stringify(said)}`);
  }
  await page.close();
  // fretlark's song: its screen, then its moving marker as one movement.
  const tutor = await open('fretlark');
  await expectScreen(tutor, headless('fretlark', '+8000 shot')[0], 'fretlark name prompt');
  await type(tutor, ['A', 'Enter']);
  for (let i = 0; i < 4; ++i) { await tutor.waitForTimeout(600); await type(tutor, ['Space']); }
  await tutor.waitForTimeout(600);
  await type(tutor, ['5']);
  let from = 0;
  for (let i = 0; i < 6 && !(await mirror(tutor)).includes('PRESS B AT ANY TIME'); ++i) {
    await tutor.waitForTimeout(600);
    from = await tutor.evaluate(() => pcPage.announcements.length);
    await type(tutor, ['Space']);
    await tutor.waitForTimeout(300);
  }
  await expectSpoken(tutor, (s) => s === moving, 'the song moves');
  await tutor.waitForTimeout(3000);
  const said = await saidSince(tutor, from);
  assert.deepEqual(said.slice(1), [moving], `the song: ${JSON.stringify(said)}`);
  await tutor.close();
});

test('Tab moves from the screen to its text, row by row, and Shift-Tab back', async () => {
  const page = await open('vermo');
  const menu = headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0];
  await expectScreen(page, menu, 'vermo menu');
  const focused = () => page.evaluate(() => document.activeElement.id);
  // With the touch keys shown as well, which come after the text.
  for (const keys of [false, true]) {
    if (keys) await page.click('#keys-shown');
    await page.focus('#field');
    await type(page, ['Tab']);
    assert.equal(await focused(), 'mirror', `Tab from the screen${keys ? ' with the touch keys' : ''}`);
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    await cdp.detach();
    const region = nodes.find((n) => n.role?.value === 'region' && n.name?.value === 'The screen\'s text, row by row');
    assert.equal(region.properties.find((p) => p.name === 'focused')?.value.value, true, 'the region has the focus');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), 'field', 'Shift-Tab back to the screen');
  }
  await type(page, ['ArrowDown']);
  await expectScreen(page, headless('vermo', '+1000 Down +500 shot', { dir: SAMPLE_BOOK })[0], 'the keys reach the program again');
  await page.close();
});

test('each digit in melodeck says the note it played', async () => {
  const page = await open('melodeck');
  await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck question');
  await type(page, ['n']);
  await expectScreen(page, headless('melodeck', '"n" +1500 shot')[0], 'melodeck main screen');
  await page.waitForTimeout(1500);   // the start-up notes and their announcement are over
  const names = ['Do', 'Ra', 'Me', 'Fa', 'So', 'La', 'Te', 'Do'];
  // Every note, then Do as 8, the same key twice and a jump back.
  for (const digit of '1234567811' + '3') {
    const n = Number(digit);
    const want = `${names[n - 1]}. ${n === 8 ? 1 : n}`;
    const from = await page.evaluate(() => pcPage.announcements.length);
    await type(page, [digit]);
    await expectSpoken(page, (s) => s === want, `after ${digit}`);
    await page.waitForTimeout(700);
    const said = (await page.evaluate(() => pcPage.announcements)).slice(from).map(([, s]) => s);
    assert.deepEqual(said, [want], `after ${digit}, once`);
  }
  await page.close();
});

// ---- the canvas --------------------------------------------------------------

test('frames are continuous lines of one colour at every scale', async () => {
  // [device pixel ratio, window width, device pixels per canvas pixel]:
  // whole numbers where they fill the window, else the fraction that does.
  // (null: a fraction the window's height sets.)
  const cases = [[1, 800, 1], [2, 800, 2], [1.5, 736, 1.5], [1.25, 1280, null], [3, 500, 2]];
  const menu = headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0];
  for (const [dpr, width, want] of cases) {
    const context = await browser.newContext({ deviceScaleFactor: dpr, viewport: { width, height: 720 } });
    const page = await context.newPage();
    await page.goto(SITE + '#vermo');
    await expectScreen(page, menu, 'vermo menu');
    await page.waitForTimeout(100);
    // The title box's top (row 3, columns 6-36: a double line) and its
    // left side (rows 4-9, column 5): every device pixel column across
    // the top, and every row down the side, is the same, of the frame's
    // green and the box's blue alone.
    const got = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const s = canvas.width / 736, px = (v) => Math.round(v * s);
      const image = (x0, y0, x1, y1) => {
        const d = canvas.getContext('2d').getImageData(px(x0), px(y0), px(x1) - px(x0), px(y1) - px(y0));
        const at = (x, y) => { const i = 4 * (y * d.width + x); return (d.data[i] << 16) | (d.data[i + 1] << 8) | d.data[i + 2]; };
        return { w: d.width, h: d.height, at };
      };
      const strip = (img, across) => {
        const lines = [];
        for (let i = 0; i < (across ? img.w : img.h); ++i) {
          const line = [];
          for (let j = 0; j < (across ? img.h : img.w); ++j) line.push(across ? img.at(i, j) : img.at(j, i));
          lines.push(line.join(','));
        }
        return lines;
      };
      return { s, top: strip(image(8 + 5 * 9, 8 + 2 * 16, 8 + 36 * 9, 8 + 3 * 16), true),
               side: strip(image(8 + 4 * 9, 8 + 3 * 16, 8 + 5 * 9, 8 + 9 * 16), false) };
    });
    const what = `device pixel ratio ${dpr}, window ${width}`;
    if (want !== null) assert.ok(Math.abs(got.s - want) < 0.01, `${what}: ${got.s} device pixels a canvas pixel`);
    for (const [name, lines] of [['top', got.top], ['side', got.side]]) {
      const odd = lines.findIndex((l) => l !== lines[0]);
      assert.equal(odd, -1, `${what}: the box's ${name} differs at device pixel ${odd} of ${lines.length}`);
      const colours = new Set(lines[0].split(',').map(Number));
      assert.deepEqual([...colours].sort((x, y) => x - y), [0x0000aa, 0x55ff55], `${what}: the box's ${name} in two colours`);
    }
    await context.close();
  }
});

test('the canvas is shown pixel for pixel at fractional device pixel ratios', async () => {
  const main = headless('melodeck', '"n" +1500 shot')[0];
  // [device pixel ratio, window width, height]
  for (const [dpr, width, height] of [[1, 1280, 768], [1.25, 1280, 768], [1.5, 1000, 800], [1.75, 1111, 777], [2, 1280, 768]]) {
    const context = await browser.newContext({ deviceScaleFactor: dpr, viewport: { width, height } });
    const page = await context.newPage();
    await page.goto(SITE + '#melodeck');
    await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck question');
    await type(page, ['n']);
    await expectScreen(page, main, 'melodeck main screen');
    await page.waitForTimeout(1500);
    const png = (await page.screenshot({ scale: 'device' })).toString('base64');
    // The device pixels the canvas covers against the canvas's own pixels
    // (where the screenshot has it, to a pixel); its outermost ring of
    // pixels (the border's edge, which the browser may blend with the
    // page) left out.
    const differ = await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const shot = document.createElement('canvas');
      shot.width = img.width;
      shot.height = img.height;
      shot.getContext('2d').drawImage(img, 0, 0);
      const canvas = document.getElementById('screen'), box = canvas.getBoundingClientRect();
      const x0 = Math.round(box.left * devicePixelRatio), y0 = Math.round(box.top * devicePixelRatio);
      const w = Math.min(canvas.width, img.width - x0 - 1) - 2, h = Math.min(canvas.height, img.height - y0 - 1) - 2;
      const drawn = canvas.getContext('2d').getImageData(1, 1, w, h).data;
      let least = Infinity;
      for (const dy of [-1, 0, 1]) {
        for (const dx of [-1, 0, 1]) {
          const shown = shot.getContext('2d').getImageData(x0 + dx + 1, Math.max(0, y0 + dy) + 1, w, h).data;
          let n = 0;
          for (let i = 0; i < drawn.length; i += 4) if (shown[i] !== drawn[i] || shown[i + 1] !== drawn[i + 1] || shown[i + 2] !== drawn[i + 2]) ++n;
          least = Math.min(least, n);
        }
      }
      return least;
    }, png);
    assert.equal(differ, 0, `device pixel ratio ${dpr}, window ${width} x ${height}: device pixels unlike the canvas's`);
    await context.close();
  }
});

// The CP437 characters that the painter draws as text (box lines, blocks
// and shades are rectangles).
const GLYPHS = '☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼!"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ' +
  '[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■';

test('every glyph lies whole inside its cell at every scale', async () => {
  const page = await open('melodeck');
  // Each glyph in a cell of its own with blank cells around it, painted by
  // the page's painter with the cells' clip and again without it: ink the
  // clip cuts off (an underscore below the cell, an accent above it) makes
  // the two differ.
  const cut = await page.evaluate(([glyphs, scales]) => {
    const out = [];
    for (const scale of scales) {
      const ops = [];
      [...glyphs].forEach((ch, i) => {
        const x = 8 + 9 * (2 * (i % 40)), y = 8 + 16 * (2 * Math.floor(i / 40));
        ops.push(0, 0, x, y, 9, 16, 0, 1, 0, x, y, 9, 16, 0, 3, 0xffffff, x + 4.5, y + 12.5, ch.codePointAt(0), 0, 0);
      });
      const image = (clip) => {
        const canvas = document.createElement('canvas');
        canvas.width = Math.round(736 * scale);
        canvas.height = Math.round(416 * scale);
        const c = canvas.getContext('2d');
        if (!clip) c.clip = () => {};
        c.fillStyle = '#000';
        c.fillRect(0, 0, canvas.width, canvas.height);
        paintOps(c, new Float32Array(ops), scale);
        return { data: c.getImageData(0, 0, canvas.width, canvas.height).data, width: canvas.width };
      };
      const [clipped, whole] = [image(true), image(false)];
      const px = (v) => Math.round(v * scale);
      [...glyphs].forEach((ch, i) => {
        // The glyph's cell and the blank cells around it.
        const x = 8 + 9 * (2 * (i % 40) - 1), y = 8 + 16 * (2 * Math.floor(i / 40) - 1);
        let lost = 0, lit = 0;
        for (let r = Math.max(0, px(y)); r < px(y + 48); ++r) {
          for (let c = Math.max(0, px(x)); c < px(x + 27); ++c) {
            const k = 4 * (r * clipped.width + c) + 1;
            if (clipped.data[k] !== whole.data[k]) ++lost;
            if (clipped.data[k]) ++lit;
          }
        }
        if (lost || !lit) out.push(`${ch} at ${scale}: ${lost} device pixels cut off, ${lit} shown`);
      });
    }
    return out;
  }, [GLYPHS, [1, 1.25, 1.5, 1200 / 736, 1.75, 2, 2.5, 3]]);
  assert.deepEqual(cut, []);
  await page.close();
});

test('vermo\'s help line shows its underscores at every scale', async () => {
  const help = headless('vermo', '+1000 Enter +1000 F1 +500 shot', { dir: SAMPLE_BOOK })[0];
  const row = help.split('\n')[2];
  const columns = [...row].flatMap((ch, i) => (ch === '_' ? [i] : []));
  assert.equal(columns.length, 62);
  // [device pixel ratio, window width, height]: scale 1, the fractions of
  // a 1200-px canvas and of 1280 x 800, and whole scales 2 and 3.
  for (const [dpr, width, height] of [[1, 800, 720], [1, 1200, 900], [1, 1280, 800], [2, 800, 720], [1.5, 1000, 800], [3, 500, 400]]) {
    const context = await browser.newContext({ deviceScaleFactor: dpr, viewport: { width, height } });
    const page = await context.newPage();
    await page.goto(SITE + '#vermo');
    await expectScreen(page, headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0], 'vermo menu');
    await type(page, ['Enter']);
    await page.waitForTimeout(1000);
    await type(page, ['F1']);
    await expectScreen(page, help, 'vermo help');
    await page.waitForTimeout(100);
    // Each underscore's cell holds pixels of another colour than the cell's
    // top left one (its background).
    const blank = await page.evaluate((cols) => {
      const canvas = document.getElementById('screen');
      const s = canvas.width / 736, px = (v) => Math.round(v * s);
      const c = canvas.getContext('2d');
      return cols.filter((col) => {
        const x = px(8 + 9 * col), y = px(8 + 16 * 2);
        const d = c.getImageData(x, y, px(8 + 9 * col + 9) - x, px(8 + 16 * 3) - y).data;
        for (let i = 4; i < d.length; i += 4) if (d[i] !== d[0] || d[i + 1] !== d[1] || d[i + 2] !== d[2]) return false;
        return true;
      });
    }, columns);
    assert.deepEqual(blank, [], `device pixel ratio ${dpr}, window ${width} x ${height}: the columns of blank underscores`);
    await context.close();
  }
});

// ---- files and printing ----------------------------------------------------

test('vermo opens a book chosen from the disc and searches it', async () => {
  const shots = headless('vermo', '+1000 shot Enter +500 shot "s" "lantern" Enter +1000 shot', { dir: BOOK });
  const page = await browser.newPage();
  await page.goto(SITE);
  const files = ['BOOK.CFG', 'tides.txt'].map((f) => path.join(BOOK, f));
  await page.setInputFiles('#open-files', files);
  await expectScreen(page, shots[0], 'the book\'s menu');
  await type(page, ['Enter']);
  await expectScreen(page, shots[1], 'its chapter');
  await type(page, ['s']);
  await page.keyboard.type('lantern');
  await type(page, ['Enter']);
  await expectScreen(page, shots[2], 'the search\'s match');
  await page.close();
});

test('a print becomes a PRINTER.TXT download of the chapter', async () => {
  const printed = headless('vermo', '+1000 Enter +1000 "p" +500 "y" +3000', { dir: SAMPLE_BOOK, sound: true }).printer;
  const page = await open('vermo');
  await expectScreen(page, headless('vermo', '+1000 shot', { dir: SAMPLE_BOOK })[0], 'vermo menu');
  await type(page, ['Enter']);
  await expectScreen(page, headless('vermo', '+1000 Enter +1000 shot', { dir: SAMPLE_BOOK })[0], 'vermo chapter');
  const download = page.waitForEvent('download');
  await type(page, ['p']);
  await page.waitForTimeout(500);
  await type(page, ['y']);
  const file = await download;
  assert.equal(file.suggestedFilename(), 'PRINTER.TXT');
  const stream = await file.createReadStream();
  let text = '';
  for await (const chunk of stream) text += chunk.toString('utf8');
  assert.equal(text, printed);
  await page.close();
});

// ---- cost -----------------------------------------------------------------

// The page's main-thread work over `seconds`, as a share of the time.
async function busyShare(page, seconds) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskTime = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await taskTime();
  await page.waitForTimeout(seconds * 1000);
  return ((await taskTime()) - before) / seconds;
}

test('a program waiting for a key uses next to no CPU', async () => {
  // vermo's menu waits in a key read; melodeck's question polls, which
  // after a quiet second waits for a key alone as a key read does.
  for (const [program, keys] of [['vermo', '+1000 shot'], ['melodeck', 'shot']]) {
    const page = await open(program);
    await expectScreen(page, headless(program, keys, { dir: SAMPLE_BOOK })[0], program + ' at its wait');
    await page.waitForTimeout(1500);   // past the busy second after the last change
    const share = await busyShare(page, 3);
    assert.ok(share < 0.0025, `${program}: the main thread was busy ${(share * 100).toFixed(2)}% of the time`);
    await page.close();
  }
});

// ---- the server -------------------------------------------------------------

test('./run web\'s server sends the files compressed and refuses a bad PORT', async () => {
  const page = await browser.newPage();
  const encodings = {};
  page.on('response', async (r) => { encodings[new URL(r.url()).pathname] = (await r.allHeaders())['content-encoding']; });
  await page.goto(SITE + '#melodeck');
  await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck over gzip');
  for (const file of ['/', '/page.js', '/programs.js', '/programs.wasm']) assert.equal(encodings[file], 'gzip', file);
  await page.close();
  const web = path.join(__dirname, '..', '..', 'tools', 'web.sh');
  for (const port of ['abc', '99999', '0', '-1']) {
    let failure = null;
    try {
      execFileSync(web, ['serve'], { env: { ...process.env, PORT: port }, stdio: 'pipe', timeout: 10000 });
    } catch (e) { failure = e; }
    assert.equal(failure && failure.status, 2, `PORT=${port}`);
    assert.match(failure.stderr.toString(), /PORT must be a number from 1 to 65535/);
  }
});
