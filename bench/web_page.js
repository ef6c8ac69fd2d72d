// The web page's costs in Debian's chromium (headless), driven by
// playwright-core (tests/web/node_modules): run by bench/web_page.sh.
//   - download size: each file raw and gzip -9, the total, and the single
//     file that runs from the disc;
//   - the first screen: from the page's navigation to the program's first
//     paint, and to the first screen complete (the text mirror as the
//     headless runner has it), a fresh page each run;
//   - a program at a key wait: the main thread's busy share and the CPU of
//     all of chromium's processes, beside an empty page in the same browser;
//   - key latency: from a keydown to the paint it causes;
//   - timing against the headless runner's tone log: vermo's start-up and
//     chapter-open sweeps and key click (each tone's start off by, the
//     sweep's length, changes the worklet played late) and autoscroll's
//     lines a second at speeds 9, 8, 6 and 3 (5 s windows).
// Every figure as min and median of RUNS runs (default 5).
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'playwright-core'));

const SITE_DIR = process.env.SITE_DIR, SITE = process.env.SITE_URL, HEADLESS = process.env.HEADLESS;
const RUNS = Number(process.env.RUNS || 5);
const BOOK = path.join(__dirname, '..', 'examples', 'book');

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };
const fmt = (xs, unit, digits = 1) =>
  `min ${Math.min(...xs).toFixed(digits)}${unit}  median ${median(xs).toFixed(digits)}${unit}`;

function firstScreen(program, keys) {
  const tmp = fs.mkdtempSync('/tmp/web-bench-');
  try {
    execFileSync(HEADLESS, [program, '--keys', keys, '--screen', tmp + '/s', '--dir', BOOK, '--settle', '0'], { stdio: 'ignore' });
  } catch (e) { /* 124: still running */ }
  const text = fs.readFileSync(tmp + '/s', 'utf8').split(/^=== shot \d+ at \d+ ms\n/m)[1];
  fs.rmSync(tmp, { recursive: true });
  return text;
}

// CPU seconds of chromium's processes so far (user + system).
function chromiumCpu(browserPid) {
  const ticks = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
  let total = 0;
  const walk = (pid) => {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(f[11]) + Number(f[12])) / ticks;
      const kids = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim();
      for (const k of kids ? kids.split(' ') : []) walk(k);
    } catch (e) { /* gone */ }
  };
  walk(browserPid);
  return total;
}

function sizes() {
  console.log('download size (gzip -9):');
  let raw = 0, packed = 0;
  const files = fs.readdirSync(SITE_DIR, { recursive: true }).sort()
    .filter((f) => fs.statSync(path.join(SITE_DIR, f)).isFile());
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(SITE_DIR, f));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    packed += gz;
    console.log(`  ${f.padEnd(18)} ${String(bytes.length).padStart(8)} B  ${String(gz).padStart(8)} B`);
  }
  console.log(`  ${'total'.padEnd(18)} ${String(raw).padStart(8)} B  ${String(packed).padStart(8)} B` +
              ` (${(packed / 1024).toFixed(0)} KiB compressed)`);
  const single = path.join(SITE_DIR, '..', 'pcprograms.html');
  const bytes = fs.readFileSync(single);
  console.log(`  the page as one file, pcprograms.html: ${bytes.length} B (${(bytes.length / 1024).toFixed(0)} KiB;` +
              ` ${zlib.gzipSync(bytes, { level: 9 }).length} B with gzip -9)`);
}

async function main() {
  sizes();
  const server = await chromium.launchServer({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' });
  const browserPid = server.process().pid;
  const browser = await chromium.connect(server.wsEndpoint());

  console.log(`first screen, ${RUNS} fresh pages each (from navigation):`);
  for (const [program, keys] of [['melodeck', 'shot'], ['vermo', '+1000 shot'], ['fretlark', 'shot']]) {
    const want = firstScreen(program, keys);
    const paint = [], whole = [];
    for (let i = 0; i < RUNS; ++i) {
      const page = await browser.newPage();
      await page.addInitScript(() => {
        window.benchFirst = null;
        document.addEventListener('DOMContentLoaded', () => {
          const wrapped = window.draw;
          window.draw = (ops) => { if (window.benchFirst === null) window.benchFirst = performance.now(); wrapped(ops); };
        });
      });
      await page.goto(SITE + '#' + program);
      await page.waitForFunction((w) => pcPage.mirrorText() === w, want, { polling: 'raf', timeout: 20000 });
      const done = await page.evaluate(() => performance.now());
      paint.push(await page.evaluate(() => window.benchFirst));
      whole.push(done);
      await page.close();
    }
    console.log(`  ${program.padEnd(9)} first paint ${fmt(paint, ' ms', 0)};  first screen complete ${fmt(whole, ' ms', 0)}`);
  }

  console.log('at a key wait, 3 s windows (main thread busy share; chromium CPU, all processes):');
  const idle = async (setup, label, quiet = 1500) => {
    const page = await browser.newPage();
    await setup(page);
    await page.waitForTimeout(quiet);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const busy = [], cpu = [];
    for (let i = 0; i < RUNS; ++i) {
      const t0 = await task(), c0 = chromiumCpu(browserPid), w0 = Date.now();
      await page.waitForTimeout(3000);
      const wall = (Date.now() - w0) / 1000;
      busy.push(100 * ((await task()) - t0) / wall);
      cpu.push(100 * (chromiumCpu(browserPid) - c0) / wall);
    }
    console.log(`  ${label.padEnd(44)} busy ${fmt(busy, '%', 2)};  CPU ${fmt(cpu, '%', 1)}`);
    await page.close();
  };
  const atScreen = (program, keys, extra = async () => {}) => async (page) => {
    await page.goto(SITE + '#' + program);
    await page.waitForFunction((w) => pcPage.mirrorText() === w, firstScreen(program, keys), { timeout: 20000 });
    await extra(page);
  };
  await idle(async (page) => { await page.goto('about:blank'); }, 'an empty page (the peer)');
  await idle(atScreen('vermo', '+1000 shot'), 'vermo menu (key read), no audio');
  await idle(atScreen('melodeck', 'shot'), 'melodeck question (poll loop), no audio');
  await idle(atScreen('vermo', '+1000 shot', async (page) => {
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => pcPage.audio === 'running');
  }), 'vermo menu (key read), audio running', 500);
  await idle(atScreen('vermo', '+1000 shot', async (page) => {
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => pcPage.audio === 'running');
  }), 'vermo menu, audio suspended after 5 s quiet', 6000);
  await idle(atScreen('melodeck', 'shot', async (page) => {
    await page.keyboard.press('n');
    await page.waitForFunction(() => pcPage.audio === 'running');
  }), 'melodeck main screen (play loop), audio on', 500);

  // vermo sounds its click before it moves the bar (about 23 ms, as on
  // the terminal); melodeck paints the key at once and sounds it after.
  console.log(`key latency, keydown to its paint, ${RUNS * 4} keys (a frame at 60 Hz: 16.7 ms):`);
  for (const [program, keys, key] of [['vermo', '+1000 shot', 'ArrowDown'], ['melodeck', 'shot', 'x']]) {
    const page = await browser.newPage();
    await atScreen(program, keys)(page);
    if (program === 'melodeck') {
      await page.keyboard.press('n');
      await page.waitForTimeout(1500);
    }
    const lat = [];
    for (let i = 0; i < RUNS * 4; ++i) {
      await page.waitForTimeout(300);
      lat.push(await page.evaluate((k) => new Promise((resolve) => {
        const wrapped = window.draw;
        let t0 = 0;
        window.draw = (ops) => { window.draw = wrapped; wrapped(ops); resolve(performance.now() - t0); };
        setTimeout(() => { window.draw = wrapped; resolve(-1); }, 2000);   // no paint came
        t0 = performance.now();
        document.getElementById('field').dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }));
      }), program === 'melodeck' ? String(1 + (i % 8)) : (i % 2 ? 'ArrowUp' : key)));
    }
    const painted = lat.filter((x) => x >= 0);
    console.log(`  ${program.padEnd(9)} ${fmt(painted, ' ms', 2)}  (${lat.length - painted.length} keys without a paint)`);
    await page.close();
  }
  await timing(browser);
  await browser.close();
  await server.close();
}

// The headless runner's tone log for vermo with `keys`, [us, hz] each.
function headlessTones(keys) {
  const tmp = fs.mkdtempSync('/tmp/web-bench-');
  try {
    execFileSync(HEADLESS, ['vermo', '--keys', keys, '--sound', tmp + '/t', '--dir', BOOK, '--settle', '0'], { stdio: 'ignore' });
  } catch (e) { /* 124: still running */ }
  const log = fs.readFileSync(tmp + '/t', 'utf8').trim().split('\n').map((l) => l.split(' ').map(Number));
  fs.rmSync(tmp, { recursive: true });
  return log;
}

async function timing(browser) {
  const startUp = headlessTones('+1000');
  const opened = headlessTones('+1000 Enter +1500').slice(startUp.length);
  const click = headlessTones('+1000 Enter +1500 Down +500').slice(startUp.length + opened.length);
  const span = (t) => (t[t.length - 1][0] - t[0][0]) / 1000;
  // The most a tone's start is off, counted from the first of each.
  const off = (got, want) => Math.max(...want.map((w, i) => Math.abs((got[i][0] - got[0][0]) - (w[0] - want[0][0])) / 1000));
  const rows = { 'start-up sweep': [[], []], 'chapter-open sweep': [[], []], 'key click': [[], []] };
  const late = [], differ = [];
  const lines = { 9: [], 8: [], 6: [], 3: [] };
  for (let run = 0; run < RUNS; ++run) {
    const page = await browser.newPage();
    await page.goto(SITE + '#vermo');
    const tonesFrom = async (from, n) => {
      await page.waitForFunction(([f, k]) => pcPage.tones.length >= f + k, [from, n], { timeout: 20000 });
      return (await page.evaluate(() => pcPage.tones)).slice(from, from + n);
    };
    const measure = async (name, want, from) => {
      const got = await tonesFrom(from, want.length);
      differ.push(got.filter((t, i) => t[1] !== want[i][1]).length);
      rows[name][0].push(off(got, want));
      rows[name][1].push(span(got));
    };
    await measure('start-up sweep', startUp, 0);
    await page.waitForTimeout(1000);
    await page.click('#field');
    await page.waitForFunction(() => pcPage.audio === 'running');
    let n = await page.evaluate(() => pcPage.tones.length);
    await page.keyboard.press('Enter');
    await measure('chapter-open sweep', opened, n);
    await page.waitForTimeout(500);
    n = await page.evaluate(() => pcPage.tones.length);
    await page.keyboard.press('ArrowDown');
    await measure('key click', click, n);
    for (const speed of Object.keys(lines).sort((a, b) => b - a)) {
      await page.keyboard.press(String(speed));
      await page.waitForTimeout(1500);   // the first lines, and the switch
      const t0 = await page.evaluate(() => performance.now() * 1000);
      await page.waitForTimeout(5000);
      const t1 = await page.evaluate(() => performance.now() * 1000);
      const starts = (await page.evaluate(() => pcPage.tones)).filter((t) => t[1] === 300 && t[0] >= t0 && t[0] < t1);
      lines[speed].push(starts.length > 1 ? (starts.length - 1) * 1e6 / (starts[starts.length - 1][0] - starts[0][0]) : 0);
    }
    late.push(await page.evaluate(() => pcPage.lateFrames));
    await page.close();
  }
  console.log(`timing against the headless runner (vermo, ${RUNS} runs; audio from the chapter on):`);
  for (const [name, want] of [['start-up sweep', startUp], ['chapter-open sweep', opened], ['key click', click]]) {
    console.log(`  ${name.padEnd(19)} headless ${span(want).toFixed(1)} ms; page ${fmt(rows[name][1], ' ms', 1)};` +
                `  a tone's start off by at most ${fmt(rows[name][0], ' ms', 2)}`);
  }
  console.log(`  tones other than headless's: ${fmt(differ, '', 0)};  changes the worklet played late: ${fmt(late, ' frames', 0)}`);
  // Headless: a line is ten waits of the speed's slice and the 23 ms click.
  const slice = { 9: 2, 8: 4, 6: 15, 3: 120 };
  for (const speed of Object.keys(lines).sort((a, b) => b - a)) {
    const want = 1000 / (10 * slice[speed] + 23);
    const ratio = lines[speed].map((x) => x / want);
    console.log(`  autoscroll speed ${speed}: headless ${want.toFixed(2)} lines/s; page ${fmt(lines[speed], ' lines/s', 2)}` +
                ` (page/headless ${fmt(ratio, '', 4)})`);
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
