// The page around the programs' module: the start page, one run of a
// program at a time (a fresh instance of the module each), its canvas and
// text mirror, its keys, its sound through the audio worklet, the book
// from the disc and the print downloads.  window.pcPage tells tests what
// the page did.
'use strict';

// The programs are those the start page links to (made from the build's
// list), and the page's title is its own at load.
const PROGRAMS = Array.from(document.querySelectorAll('#start .programs > li > a[href^="#"]'),
                            (a) => a.getAttribute('href').slice(1));
const PAGE_TITLE = document.title;
const CANVAS_W = 736, CANVAS_H = 416;   // the 80 x 25 cells of 9 x 16 and the border
const SOUND_HINT = 'click or press a key for sound';

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const ctx = canvas.getContext('2d', { alpha: false });
const field = $('field');

// What tests read: the state, the exit code, the tones, the prints.
const pcPage = window.pcPage = {
  state: 'start', program: null, book: null, exitCode: null, tones: [], prints: [], fileReads: [], audio: 'off',
  lateFrames: 0,   // the most frames by which the worklet played a change late
  announcements: [],   // [time, text] of what the live region said
  mirrorText() {
    return [...$('mirror').children].map((row) => row.textContent + '\n').join('');
  },
  // The text the canvas drew in each cell, a row a line: a blank for a
  // cell with none (a blank, or box lines and blocks drawn as strokes),
  // nothing for the second cell of a wide character.
  canvasText() {
    const rows = [];
    for (let r = 0; r < 25; ++r) {
      rows.push(canvasCells.slice(r * COLS, (r + 1) * COLS).map((t) => (t === null ? '' : t || ' ')).join('') + '\n');
    }
    return rows.join('');
  },
};

let run = null;          // the program running, or ended and still shown
let userBook = null;     // the book from the disc (web/book_files.js)
let scale = 0;           // device pixels per canvas unit (0 until the first fit)
let compiled = null;     // the module's compiled code, shared by every run

// ---- the screen -----------------------------------------------------------

// The program's paint operations, carried out as they come (web/canvas.js).
function draw(ops, texts) { paintOps(ctx, ops, scale, texts); }

// The field at the largest whole number of device pixels per canvas pixel
// that fits the window, so that every cell has the same size.  A window
// too small for one, or one it would leave a quarter empty (a phone's),
// gets the fraction that fills it, drawn crisp as well (web/canvas.js).

function fit() {
  const dpr = window.devicePixelRatio || 1;
  const box = field.getBoundingClientRect();
  const room = Math.min((box.width || window.innerWidth) * dpr / CANVAS_W,
                        (box.height || window.innerHeight * 0.8) * dpr / CANVAS_H);
  const whole = Math.floor(room);
  const s = whole >= 1 && whole >= room * 0.75 ? whole : room;
  if (s === scale && canvas.width === Math.round(CANVAS_W * s)) return place();
  scale = s;
  // What the canvas shows, kept across the resize (which blanks it) until
  // the program paints it again; an ended program's last screen for good.
  const kept = document.createElement('canvas');
  kept.width = canvas.width;
  kept.height = canvas.height;
  kept.getContext('2d').drawImage(canvas, 0, 0);
  canvas.width = Math.round(CANVAS_W * s);
  canvas.height = Math.round(CANVAS_H * s);
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(kept, 0, 0, canvas.width, canvas.height);
  canvas.style.width = canvas.width / dpr + 'px';
  canvas.style.height = canvas.height / dpr + 'px';
  place();
  if (run) {
    run.repaint = true;   // a resized canvas is blank: the program paints it whole
    run.wake();
  }
}

// The canvas's edges on whole device pixels: the browser shows its box on
// the device pixels its edges round to, so that a box that begins between
// two (the field centres it, at a fractional device pixel ratio) would have
// one device pixel more or fewer than the canvas and be stretched to it,
// a cell's colour spilling into its neighbour's.  Moved by the fraction.
function place() {
  const dpr = window.devicePixelRatio || 1;
  canvas.style.left = canvas.style.top = '0px';
  const box = canvas.getBoundingClientRect();
  canvas.style.left = (Math.round(box.left * dpr) - box.left * dpr) / dpr + 'px';
  canvas.style.top = (Math.round(box.top * dpr) - box.top * dpr) / dpr + 'px';
}
// The field changes its size with the window, the touch keys and the
// screen's text shown while it has the focus.
if (window.ResizeObserver) new ResizeObserver(() => place()).observe(field);

// The screen's text for screen readers (web/announcer.js).
const announcer = new Announcer($('mirror'), $('announce'),
                                (text) => pcPage.announcements.push([performance.now(), text]));

// ---- sound ----------------------------------------------------------------

let audio = null;   // { ctx, node } once a gesture has started it

function audioRunning() {
  return audio && audio.node && audio.ctx.state === 'running';
}

// Browsers start audio only after a gesture: the first key or click.
async function startAudio() {
  if (audio) {
    if (audio.ctx.state === 'suspended') audio.ctx.resume();
    return;
  }
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextClass) return;
  audio = { ctx: new AudioContextClass(), node: null };
  try {
    if (!audio.ctx.audioWorklet) throw new Error('this browser has no audio worklet');
    const [, bytes] = await Promise.all([audio.ctx.audioWorklet.addModule(assetURL('synth-worklet.js')),
                                         assetBytes('synth.wasm')]);
    const node = new AudioWorkletNode(audio.ctx, 'speaker', {
      numberOfInputs: 0, outputChannelCount: [1], processorOptions: { wasm: bytes },
    });
    node.connect(audio.ctx.destination);
    node.port.onmessage = (e) => { pcPage.lateFrames = Math.max(pcPage.lateFrames, e.data.late); };
    audio.node = node;
    await audio.ctx.resume();
    pcPage.audio = audio.ctx.state;
    keepAwake();
    status('');
  } catch (err) {
    pcPage.audio = 'failed';
    status('No sound: ' + err.message);
  }
}

// A quiet context is suspended, so that a page at rest costs the audio
// thread nothing either (as the terminal stops its stream); a sound, the
// program's wish for one, a key or a click resume it.
const QUIET_MS = 5000;
let quietTimer = null;

function keepAwake() {
  clearTimeout(quietTimer);
  quietTimer = setTimeout(() => {
    if (audioRunning()) audio.ctx.suspend().then(() => { pcPage.audio = audio.ctx.state; });
  }, QUIET_MS);
}

// Resolves once audio runs again (at once when it runs or cannot).
function wakeAudio() {
  if (!audio || !audio.node || audio.ctx.state !== 'suspended') return Promise.resolve();
  keepAwake();
  return audio.ctx.resume().then(() => { pcPage.audio = audio.ctx.state; keepAwake(); });
}

function silence() {
  if (audio && audio.node) audio.node.port.postMessage('reset');
}

// ---- a run of a program ---------------------------------------------------

function status(text) { $('status').textContent = text; }

// The page's side of the module (console/web/web_platform.cpp).
function pageInterface(r) {
  return {
    audioSeconds: () => (audioRunning() ? audio.ctx.currentTime : -1),
    audioRate: () => (audio ? audio.ctx.sampleRate : 48000),
    draw: (ops, texts) => { if (r === run) draw(ops, texts); },
    mirror: (row, text) => { if (r === run) announcer.row(row, text); },
    mark: (row, text) => { if (r === run) announcer.mark(row, text); },
    nextKey: () => (r.keys.length ? r.keys.shift() : -1),
    takeRepaint: () => { const was = r.repaint; r.repaint = false; return was ? 1 : 0; },
    sound: (frame, divisor) => {
      if (r === run && audioRunning()) {
        audio.node.port.postMessage([frame, divisor]);
        keepAwake();
      }
    },
    audioWanted: () => { if (r === run) wakeAudio(); },
    tone: (us, hz) => { if (r === run) pcPage.tones.push([us, hz]); },
    download: (name, bytes) => { if (r === run) download(name, bytes); },
    ended: (code) => { if (r === run) ended(code); },
    folderLists: (dir) => r.files.hasFolder(dir),
    fileEntries: (dir) => r.files.entries(dir),
    fileOpen: (dir, name) => r.files.openFile(dir, name),
    fileKept: (file, size, offset) => r.files.kept(file, size, offset),
    fileRead: (file, size, offset) => r.files.read(file, size, offset),
    fileClose: (file) => r.files.close(file),
    // A wait of the program: a timer (ms < 0: none), ended early by a key
    // (or a repaint) when wakeOnKey.  A run that was left never wakes.
    wait: (ms, wakeOnKey) => new Promise((resolve) => {
      if (r.stopped) return;
      if (wakeOnKey && (r.keys.length || r.repaint)) return resolve();
      let timer = null;
      const done = () => {
        clearTimeout(timer);
        r.waiter = null;
        if (!r.stopped) resolve();
      };
      if (ms >= 0) timer = setTimeout(done, ms);
      if (wakeOnKey) r.waiter = done;
    }),
  };
}

function compiledModule() {
  if (!compiled) compiled = assetModule('programs.wasm');
  return compiled;
}

function stopRun() {
  if (!run) return;
  run.stopped = true;
  run = null;
  silence();
}

// Runs `name`; vermo on `book` (the sample book when none).
function start(name, book = null) {
  stopRun();
  $('start').hidden = true;
  $('run').hidden = false;
  $('again').hidden = true;
  $('run').dataset.program = name;
  document.title = name;
  announcer.reset();
  fit();
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  Object.assign(pcPage, { state: 'running', program: name, exitCode: null, tones: [], prints: [], fileReads: [], announcements: [] });
  status(audioRunning() ? '' : SOUND_HINT);

  const r = { name, book, keys: [], waiter: null, repaint: true, stopped: false, module: null };
  r.wake = () => { if (r.waiter) r.waiter(); };
  run = r;
  const settings = {
    arguments: name !== 'vermo' ? [name] : book ? [name, '/disc', ...(book.file ? [book.file] : [])] : [name, '/book'],
    page: pageInterface(r),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    instantiateWasm: (imports, receive) => {
      compiledModule().then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receive(instance));
      return {};
    },
    onAbort: (what) => { if (r === run) { status('The program failed: ' + what); ended(-1); } },
  };
  let sample = null;
  r.files = new OpenFiles((dir) => (dir === '/disc' ? book
    : dir === '/book' ? (sample = sample || sampleBook(settings.FS, dir)) : null), pcPage.fileReads);
  pcPage.book = name === 'vermo' ? (book || SAMPLE_BOOK).label : null;
  createProgram(settings).then((m) => { r.module = m; },
            (err) => { if (r === run) { status('The page could not load the programs: ' + err); ended(-1); } });
  field.focus();
}

function ended(code) {
  pcPage.state = 'ended';
  pcPage.exitCode = code;
  silence();
  $('again').hidden = false;
  $('again').focus();
}

function showStart() {
  stopRun();
  pcPage.state = 'start';
  pcPage.program = null;
  document.title = PAGE_TITLE;
  $('run').hidden = true;
  $('start').hidden = false;
}

function route() {
  const name = decodeURIComponent(location.hash.slice(1));
  if (PROGRAMS.includes(name)) start(name);
  else showStart();
}

// ---- keys -----------------------------------------------------------------

function modifiers(e) {
  return (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.metaKey ? 4 : 0) | (e.shiftKey ? 8 : 0);
}

// Writes text into the module's buffer for its key mapping.
function toModule(m, text) {
  m.stringToUTF8(text, m._web_text_buffer(), m._web_text_capacity());
}

function pushKey(code) {
  run.keys.push(code);
  announcer.key();
  run.wake();
}

// A browser key (its `key` and modifier flags) given to the program as
// the PC's key; false when it is none of the programs' (the browser keeps
// it).  The keyboard, the touch keys and the device's keyboard
// (web/touch_keys.js) all come here.
function giveKey(key, mods) {
  startAudio();
  if (!run || !run.module || pcPage.state !== 'running') return false;
  toModule(run.module, key);
  const code = run.module._web_key(mods);
  if (code < 0) return false;
  // After a quiet spell the key waits for audio to resume (a moment), so
  // that the sound it makes is heard whole.
  const r = run;
  if (audio && audio.node && audio.ctx.state === 'suspended') {
    let given = false;
    const give = () => { if (!given && r === run) { given = true; pushKey(code); } };
    wakeAudio().then(give);
    setTimeout(give, 200);
  } else {
    pushKey(code);
  }
  return true;
}

field.addEventListener('keydown', (e) => {
  if (e.isComposing) startAudio();
  else if (giveKey(e.key, modifiers(e))) e.preventDefault();
});

field.addEventListener('paste', (e) => {
  if (!run || !run.module || pcPage.state !== 'running') return;
  e.preventDefault();
  const m = run.module;
  toModule(m, e.clipboardData.getData('text'));
  const n = m._web_paste();
  const at = m._web_pasted() >> 2;
  for (let i = 0; i < n; ++i) run.keys.push(m.HEAP32[at + i] | 512);
  announcer.key();
  run.wake();
});

field.addEventListener('pointerdown', () => { startAudio(); wakeAudio(); field.focus(); });

// ---- files ----------------------------------------------------------------

// A book chosen from the disc opens at once (its files are read as the
// reader asks); the start page offers it again, while its vermo entry
// stays the sample book's.
function openBook(files) {
  openChosen(chosenBook(files));
}
function openChosen(book) {
  if (!book) return;
  userBook = book;
  $('disc-book').textContent = book.label;
  $('disc-again').hidden = false;
  if (location.hash !== '#vermo') history.pushState(null, '', '#vermo');
  start('vermo', book);
}
$('open-disc').addEventListener('click', () => {
  history.pushState(null, '', '#vermo');
  start('vermo', userBook);
});

for (const id of ['open-folder', 'open-files']) {
  $(id).addEventListener('change', (e) => { openBook(e.target.files); e.target.value = ''; });
}

// A book file or folder dropped anywhere on the page opens as one chosen.
document.addEventListener('dragover', (e) => {
  if ([...e.dataTransfer.types].includes('Files')) {
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  }
});
document.addEventListener('drop', (e) => {
  if (![...e.dataTransfer.types].includes('Files')) return;
  e.preventDefault();
  droppedBook(e.dataTransfer).then(openChosen, (err) => status('The dropped book could not be read: ' + err));
});

// The installed web app opens the files the system hands it (its manifest's
// file_handlers).
if ('launchQueue' in window) {
  window.launchQueue.setConsumer(async (params) => {
    if (!params.files || !params.files.length) return;
    openBook(await Promise.all(params.files.map((handle) => handle.getFile())));
  });
}

// A print job as a file the browser downloads.
function download(name, bytes) {
  const text = new TextDecoder().decode(bytes);
  pcPage.prints.push(text);
  const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  status('Printed: ' + name + ' downloaded');
}

// ---- the page -------------------------------------------------------------

$('back').addEventListener('click', () => {
  if (location.hash) history.pushState(null, '', location.pathname + location.search);
  showStart();
});
$('again').addEventListener('click', () => { if (pcPage.program) start(pcPage.program, run && run.book); });
window.addEventListener('hashchange', route);
window.addEventListener('resize', fit);
route();
