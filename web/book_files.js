// vermo's books on the page: the sample book built into the programs'
// module, or a folder chosen from the disc, each a set of files by name
// (the browser's File objects, never read whole).  A run's files are read
// in slices as the reader asks (console/web/host_files.cpp), so a file
// that BOOK.CFG does not name is never read, and a chapter of any size
// costs a slice of memory.
'use strict';

const SLICE_BYTES = 4 << 20;   // read from a file at a time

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
    this.open = [];   // by handle: { name, blob, at, bytes } (the slice last read), or null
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
    const file = { name, blob, at: 0, bytes: new Uint8Array(0) };
    if (!(await this.readSlice(file, 0))) return -1;
    this.open.push(file);
    return this.open.length - 1;
  }

  // Up to `size` bytes at `offset` (none at the end), or null when the
  // browser could not read them.
  async read(handle, size, offset) {
    const file = this.open[handle];
    if (!file) return null;
    const end = Math.min(offset + size, file.blob.size);
    if (offset < file.at || end > file.at + file.bytes.length) {
      if (offset >= file.blob.size) return new Uint8Array(0);
      if (!(await this.readSlice(file, offset, Math.max(size, SLICE_BYTES)))) return null;
    }
    return file.bytes.subarray(offset - file.at, end - file.at);
  }

  async readSlice(file, offset, size = SLICE_BYTES) {
    try {
      file.bytes = new Uint8Array(await file.blob.slice(offset, offset + size).arrayBuffer());
      file.at = offset;
      this.log.push([file.name, offset, file.bytes.length]);
      return true;
    } catch (err) {
      return false;
    }
  }

  close(handle) {
    this.open[handle] = null;
  }
}
