// vermo's books on the page: the sample book built into the programs'
// module, or a folder chosen from the disc, each a set of files by name
// (the browser's File objects, never read whole).  A run's files are read
// as the reader asks (console/web/host_files.cpp): each in one pass of the
// browser's stream from where the reader reads, in a worker of its own that
// reads on while the reader works, a bounded way ahead; so a file that
// BOOK.CFG does not name is never read, and a chapter of any size costs
// the few megabytes kept around the place being read.
'use strict';

const PIECE_BYTES = 1 << 20;    // the stream's chunks gathered into pieces of this size
const AHEAD_BYTES = 32 << 20;   // read ahead of the reader at most
const BEHIND_BYTES = 8 << 20;   // kept behind it (a move back, End's last page)

// A book: the label the start page gives it, its files by name and their
// sizes as they were chosen (the browser tells a removed file's as 0).
function makeBook(label, files) {
  return { label, files, sizes: new Map([...files].map(([name, f]) => [name, f.size])) };
}

// The chosen files of the folder itself (not of folders inside it).
function chosenBook(fileList) {
  const files = new Map();
  let folder = '';
  for (const f of fileList) {
    const parts = (f.webkitRelativePath || f.name).split('/');
    if (parts.length > 2 || !f.name) continue;
    if (parts.length === 2) folder = parts[0];
    files.set(f.name, f);
  }
  if (!files.size) return null;
  return makeBook(folder ? '“' + folder + '”' : 'the chosen files', files);
}

// The sample book, from the module's own file system.
const SAMPLE_BOOK = { label: 'the sample book' };
function sampleBook(fs, dir) {
  const files = new Map();
  for (const name of fs.readdir(dir)) {
    const path = dir + '/' + name;
    if (fs.isFile(fs.stat(path).mode)) files.set(name, new Blob([fs.readFile(path)]));
  }
  return makeBook(SAMPLE_BOOK.label, files);
}

// One pass over a file from `from` on: the browser's stream gathered into
// pieces, each handed to `post` as { pass, at, bytes }, then { pass, end }
// where the stream ended, or { pass, failed } where it could not be read.
// It pauses while it is more than AHEAD_BYTES past `consumed`, which the
// reader moves on.  Runs in the reading worker, or on the page where no
// worker starts; so it uses nothing from outside itself.
function readingPass(pass, blob, from, post, aheadBytes, pieceBytes) {
  const state = { consumed: from, stopped: false, resume: null };
  const go = async () => {
    let at = from;
    try {
      const reader = blob.slice(from).stream().getReader();
      // A piece no larger than what is left of the file, so that a small
      // file costs no more than its size.
      const fresh = () => new Uint8Array(Math.max(1, Math.min(pieceBytes, blob.size - at)));
      let piece = fresh(), filled = 0;
      const send = () => {
        post({ pass, at, bytes: piece.subarray(0, filled) }, [piece.buffer]);
        at += filled;
        piece = fresh();
        filled = 0;
      };
      for (;;) {
        while (!state.stopped && at - state.consumed > aheadBytes)
          await new Promise((resolve) => { state.resume = resolve; });
        if (state.stopped) { reader.cancel().catch(() => {}); return; }
        const { done, value } = await reader.read();
        if (done) break;
        for (let used = 0; used < value.length;) {
          const n = Math.min(value.length - used, piece.length - filled);
          piece.set(value.subarray(used, used + n), filled);
          filled += n;
          used += n;
          if (filled === piece.length) send();
        }
      }
      if (filled) send();
      post({ pass, end: at });
    } catch (err) {
      post({ pass, failed: at });
    }
  };
  go();
  return {
    consumed(offset) {
      state.consumed = Math.max(state.consumed, offset);
      if (state.resume) { state.resume(); state.resume = null; }
    },
    stop() {
      state.stopped = true;
      if (state.resume) { state.resume(); state.resume = null; }
    },
  };
}

// The worker's side: passes started, moved on and stopped by the page's
// messages.
function readingWorker(readingPass, aheadBytes, pieceBytes) {
  const passes = new Map();
  self.onmessage = (e) => {
    const m = e.data;
    if (m.blob) {
      passes.set(m.pass, readingPass(m.pass, m.blob, m.from, (msg, transfer) => {
        if (msg.end !== undefined || msg.failed !== undefined) passes.delete(m.pass);
        self.postMessage(msg, transfer || []);
      }, aheadBytes, pieceBytes));
    } else if (passes.has(m.pass)) {
      if (m.stop) { passes.get(m.pass).stop(); passes.delete(m.pass); } else passes.get(m.pass).consumed(m.consumed);
    }
  };
}

// The reading worker shared by the page's runs, or null where none starts
// (the passes then run on the page itself, as fast while the reader waits).
let readingWorkerPort = undefined;
const passEnded = (m) => m.end !== undefined || m.failed !== undefined;
const passHandlers = new Map();   // pass -> what its messages go to
function workerPort() {
  if (readingWorkerPort !== undefined) return readingWorkerPort;
  readingWorkerPort = null;
  try {
    const source = `(${readingWorker})(${readingPass}, ${AHEAD_BYTES}, ${PIECE_BYTES});`;
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.onmessage = (e) => {
      const h = passHandlers.get(e.data.pass);
      if (passEnded(e.data)) passHandlers.delete(e.data.pass);
      if (h) h(e.data);
    };
    // A worker that cannot run: its passes fail, and the page reads
    // without one from then on.
    worker.onerror = () => {
      readingWorkerPort = null;
      for (const [pass, h] of [...passHandlers]) {
        passHandlers.delete(pass);
        h({ pass, failed: -1, restart: true });
      }
    };
    readingWorkerPort = worker;
  } catch (err) {
    readingWorkerPort = null;
  }
  return readingWorkerPort;
}

let nextPass = 1;
// A pass over `blob` from `from` whose messages go to `handler`: in the
// worker, else on the page.  Returns its { consumed(offset), stop() }.
function startPass(blob, from, handler) {
  const pass = nextPass++;
  passHandlers.set(pass, handler);
  const port = workerPort();
  if (port) {
    port.postMessage({ pass, blob, from });
    return {
      consumed: (offset) => port.postMessage({ pass, consumed: offset }),
      stop: () => { passHandlers.delete(pass); port.postMessage({ pass, stop: true }); },
    };
  }
  const local = readingPass(pass, blob, from, (m) => {
    const h = passHandlers.get(pass);
    if (passEnded(m)) passHandlers.delete(pass);
    if (h) h(m);
  }, AHEAD_BYTES, PIECE_BYTES);
  return { consumed: (offset) => local.consumed(offset), stop: () => { passHandlers.delete(pass); local.stop(); } };
}

// The files one run has open.  `bookIn(dir)` is the book of a folder;
// `log` records each piece read, [name, offset, bytes].
class OpenFiles {
  constructor(bookIn, log) {
    this.bookIn = bookIn;
    this.log = log;
    // By handle, or null once closed: { name, blob, end, pieces, pass }:
    // the file's end as far as it can be read, the pieces kept (in order,
    // each following the one before) and the pass reading on after them.
    this.open = [];
  }

  hasFolder(dir) {
    return Boolean(this.bookIn(dir));
  }

  entries(dir) {
    const book = this.bookIn(dir);
    return book ? [...book.files.keys()] : [];
  }

  // A handle, or -1 when the book has no such file or the browser cannot
  // read it (a file changed or removed since it was chosen, which the
  // browser reads as an error or as fewer bytes than it had).
  async openFile(dir, name) {
    const book = this.bookIn(dir);
    const blob = book && book.files.get(name);
    if (!blob) return -1;
    const size = book.sizes.get(name);
    const file = { name, blob, end: size, pieces: [], pass: null, waiting: null };
    // The first piece read at once, the rest by a pass from its end: an
    // open costs one read's wait, as a key does.
    const want = Math.min(size, PIECE_BYTES);
    let head = null;
    try {
      head = new Uint8Array(await blob.slice(0, want).arrayBuffer());
    } catch (err) {
      return -1;
    }
    if (head.length < want) return -1;
    this.log.push([name, 0, head.length]);
    if (want < size) this.startAt(file, want);
    file.pieces = [{ at: 0, bytes: head }];
    this.open.push(file);
    return this.open.length - 1;
  }

  // Up to `size` bytes at `offset` from the pieces at hand, when they hold
  // that offset (or the file ends there), else null: a read that needs no
  // wait.  It may give fewer than `size`, up to a piece's end.
  kept(handle, size, offset) {
    const file = this.open[handle];
    if (!file) return null;
    if (offset >= file.end) return new Uint8Array(0);
    const pieces = file.pieces;
    let i = pieces.length - 1;
    while (i >= 0 && pieces[i].at > offset) --i;
    if (i < 0) return null;
    const piece = pieces[i];
    const from = offset - piece.at;
    if (from >= piece.bytes.length) return null;
    // The reader has moved on to here: the pieces far behind go, and the
    // pass may read on.
    let drop = 0;
    while (drop < i && pieces[drop].at + pieces[drop].bytes.length < offset - BEHIND_BYTES) ++drop;
    if (drop) pieces.splice(0, drop);
    if (file.pass && piece.at > file.consumed) {   // once a piece, as the reader enters it
      file.consumed = piece.at;
      file.pass.consumed(piece.at);
    }
    return piece.bytes.subarray(from, Math.min(from + size, piece.bytes.length));
  }

  // The same after waiting for the bytes at `offset`: from the pass under
  // way when it reaches there soon, else from a pass begun there.  A read
  // that fails ends the file there, as a file cut short.
  async read(handle, size, offset) {
    const file = this.open[handle];
    if (!file) return null;
    const bytes = this.kept(handle, size, offset);
    if (bytes) return bytes;
    const last = file.pieces[file.pieces.length - 1];
    const next = last ? last.at + last.bytes.length : file.passFrom;
    const soon = file.pass && offset >= (file.pieces.length ? file.pieces[0].at : file.passFrom) &&
      offset < next + AHEAD_BYTES;
    if (!soon) this.startAt(file, offset);
    else file.pass.consumed(offset);   // a pass paused ahead of the reader reads on to here
    await this.arrival(file, offset);
    return this.kept(handle, size, offset);
  }

  // Resolves once a piece holding `offset` has come, or the pass has ended.
  arrival(file, offset) {
    return new Promise((resolve) => {
      file.waiting = { offset, resolve };
      this.settle(file);
    });
  }

  settle(file) {
    const w = file.waiting;
    if (!w) return;
    const last = file.pieces[file.pieces.length - 1];
    if (!file.pass || w.offset >= file.end || (last && last.at + last.bytes.length > w.offset)) {
      file.waiting = null;
      w.resolve();
    }
  }

  // A new pass from `offset`, the pieces of the last one dropped.
  startAt(file, offset) {
    this.stop(file);
    file.pieces = [];
    file.passFrom = offset;
    file.consumed = offset;
    file.pass = startPass(file.blob, offset, (m) => {
      if (m.bytes) {
        this.log.push([file.name, m.at, m.bytes.length]);
        file.pieces.push({ at: m.at, bytes: m.bytes });
      } else {
        file.pass = null;
        const stop = m.failed !== undefined ? m.failed : m.end;
        // Where it failed or came short, the file ends (the end the reader
        // meets on the other hosts); a worker that could not run, the page
        // reads again itself.
        if (m.restart) return this.startAt(file, offset);
        if (stop >= 0 && stop < file.end) file.end = Math.max(stop, this.lastEnd(file));
      }
      this.settle(file);
    });
  }

  // Where the pieces kept end, the least the file's end can be.
  lastEnd(file) {
    const last = file.pieces[file.pieces.length - 1];
    return last ? last.at + last.bytes.length : 0;
  }

  stop(file) {
    if (file.pass) file.pass.stop();
    file.pass = null;
  }

  close(handle) {
    const file = this.open[handle];
    if (file) this.stop(file);
    this.open[handle] = null;
  }
}
