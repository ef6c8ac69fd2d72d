// vermo's books on the page: the sample book built into the programs'
// module, or a folder chosen from the disc, each a set of files by name
// (the browser's File objects, never read whole).  A run's files are read
// in slices as the reader asks (console/web/host_files.cpp), so a file
// that BOOK.CFG does not name is never read, and a chapter of any size
// costs a slice of memory.
'use strict';

const SLICE_BYTES = 8 << 20;   // read from a file at a time

// A book: the label the start page gives it and its files by name.
function makeBook(label, files) {
  return { label, files };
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

// The files one run has open.  `bookIn(dir)` is the book of a folder;
// `log` records each slice read, [name, offset, bytes].
class OpenFiles {
  constructor(bookIn, log) {
    this.bookIn = bookIn;
    this.log = log;
    // By handle: { name, blob, at, bytes } (the slice last read) and the
    // one being read ahead, or null once closed.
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
  // read it (a file changed or removed since it was chosen).
  async openFile(dir, name) {
    const book = this.bookIn(dir);
    const blob = book && book.files.get(name);
    if (!blob) return -1;
    const file = { name, blob, at: 0, bytes: new Uint8Array(0), ahead: null };
    if (!(await this.readSlice(file, 0))) return -1;
    this.open.push(file);
    return this.open.length - 1;
  }

  // Up to `size` bytes at `offset` from the slice last read, when it holds
  // that offset (or the file ends there), else null: a read that needs no
  // wait.  It may give fewer than `size`, up to the slice's end.
  kept(handle, size, offset) {
    const file = this.open[handle];
    if (!file) return null;
    if (offset >= file.blob.size) return new Uint8Array(0);
    const end = Math.min(offset + size, file.at + file.bytes.length);
    if (offset < file.at || offset >= end) return null;
    return file.bytes.subarray(offset - file.at, end - file.at);
  }

  // The same after reading the slice at `offset`; null when the browser
  // could not read it.
  async read(handle, size, offset) {
    const file = this.open[handle];
    if (!file || !(await this.readSlice(file, offset, Math.max(size, SLICE_BYTES)))) return null;
    return this.kept(handle, size, offset);
  }

  // Reads the slice at `offset` into `file`, or takes the one read ahead
  // there; then reads the next ahead while the reader works on this one
  // (a chapter is mostly read on to its end).  False when it failed.
  async readSlice(file, offset, size = SLICE_BYTES) {
    const ahead = file.ahead;
    file.ahead = null;
    const bytes = await (ahead && ahead.at === offset && ahead.size >= size ? ahead.bytes
      : this.sliceOf(file, offset, size));
    if (!bytes) return false;
    file.bytes = bytes;
    file.at = offset;
    const next = offset + bytes.length;
    if (bytes.length > 0 && next < file.blob.size)
      file.ahead = { at: next, size: SLICE_BYTES, bytes: this.sliceOf(file, next, SLICE_BYTES) };
    return true;
  }

  // The bytes of a slice, or null when the browser cannot read them.
  async sliceOf(file, offset, size) {
    try {
      const bytes = new Uint8Array(await file.blob.slice(offset, offset + size).arrayBuffer());
      this.log.push([file.name, offset, bytes.length]);
      return bytes;
    } catch (err) {
      return null;
    }
  }

  close(handle) {
    this.open[handle] = null;
  }
}
