// The page as an app: installable, kept by its service worker so that it
// loads and runs with the network off after one visit, and a new build
// taking the kept copy's place at the next visit.  A copy of the site is
// served here, so that the test can stop the server and change the build.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { CHROMIUM, headless, expectScreen, type } = require('./support');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
                '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };

// A browser with a profile of its own (an incognito one installs nothing).
let context, profile, site, server, port;
before(async () => {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-profile-'));
  context = await chromium.launchPersistentContext(profile, { executablePath: CHROMIUM });
  site = fs.mkdtempSync(path.join(os.tmpdir(), 'web-offline-'));
  fs.cpSync(process.env.SITE_DIR, site, { recursive: true });
  await serve();
});
after(async () => {
  if (context) await context.close();
  await stopServing();
  for (const dir of [site, profile]) fs.rmSync(dir, { recursive: true, force: true });
});

// The copy of the site as static files, on the same port each time.
function serve() {
  server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/\/$/, '/index.html');
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(port || 0, '127.0.0.1', () => {
    port = server.address().port;
    resolve();
  }));
}

function stopServing() {
  if (!server) return Promise.resolve();
  const done = new Promise((resolve) => server.close(resolve));
  server.closeAllConnections();
  server = null;
  return done;
}

const keptVersions = (page) => page.evaluate(async () => (await caches.keys()).sort());

// Network off: the server stopped and chromium's network emulation offline.
async function offline(off) {
  if (off) await stopServing();
  else await serve();
  await context.setOffline(off);
}

test('after one visit the page loads and runs offline, and is installable', async () => {
  const page = await context.newPage();
  page.on('pageerror', (e) => { throw e; });
  await page.goto(`http://127.0.0.1:${port}/#melodeck`);
  await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck online');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'chromium finds nothing that keeps it from installing the page');
  // The installed app opens vermo's books: text files and EPUBs.
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'the manifest reads without an error');
  const handlers = JSON.parse(manifest.data).file_handlers;
  assert.deepEqual(handlers.map((h) => h.action), ['./#vermo']);
  assert.deepEqual(Object.keys(handlers[0].accept).sort(), ['application/epub+zip', 'text/markdown', 'text/plain']);

  await offline(true);
  await page.reload();
  await expectScreen(page, headless('melodeck', 'shot')[0], 'melodeck offline');
  await type(page, ['n']);
  await expectScreen(page, headless('melodeck', '"n" +1500 shot')[0], 'melodeck offline after a key');
  await page.goto(`http://127.0.0.1:${port}/#vermo`);
  await expectScreen(page, headless('vermo', '+1000 shot', { dir: path.join(__dirname, '..', '..', 'examples', 'book') })[0],
    'vermo offline');

  // A new build (another page and worker) replaces the kept copy at the
  // next visit, which the page then shows offline too.
  await offline(false);
  const old = await keptVersions(page);
  const index = path.join(site, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<h1>', '<h1>New build: '));
  const worker = path.join(site, 'service-worker.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'next'"));
  await page.goto(`http://127.0.0.1:${port}/`);
  let kept = old;
  for (const end = Date.now() + 15000; Date.now() < end && kept.join() !== 'pcprograms-next';) {
    await page.waitForTimeout(100);
    kept = await keptVersions(page);
  }
  assert.deepEqual(kept, ['pcprograms-next'], 'the new build\'s copy alone is kept');
  await offline(true);
  await page.reload();
  assert.match(await page.textContent('h1'), /^New build: /);
  await page.close();
});
