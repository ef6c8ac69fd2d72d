// The page's own files that it loads as it goes (the programs' module, the
// synthesiser and its audio worklet): fetched beside the page, or taken
// from the page itself when it is the single file that runs from the disc
// (tools/web_single_file.py puts them in window.pcEmbedded).
'use strict';

const EMBEDDED = window.pcEmbedded || null;

// The file's bytes, as an ArrayBuffer.
function assetBytes(name) {
  if (EMBEDDED) return Promise.resolve(Uint8Array.from(atob(EMBEDDED[name]), (c) => c.charCodeAt(0)).buffer);
  return fetch(name).then((response) => {
    if (!response.ok) throw new Error(name + ': ' + response.status);
    return response.arrayBuffer();
  });
}

// The compiled module `name`, streamed when it is fetched.
function assetModule(name) {
  if (!EMBEDDED && WebAssembly.compileStreaming) return WebAssembly.compileStreaming(fetch(name));
  return assetBytes(name).then((bytes) => WebAssembly.compile(bytes));
}

// An address a script can be loaded from (a worklet's module).  A page
// from the disc has no origin of its own, and a worklet takes no blob:
// address from it, but a data: one.
function assetURL(name) {
  if (!EMBEDDED) return name;
  const utf8 = new TextEncoder().encode(EMBEDDED[name]);
  return 'data:text/javascript;base64,' + btoa(Array.from(utf8, (c) => String.fromCharCode(c)).join(''));
}
