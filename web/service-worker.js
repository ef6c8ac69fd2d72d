// Keeps the site for use offline: every file of one build, kept whole when
// the worker is installed (the build stamps VERSION and FILES in).  A visit
// takes the files from the network while there is one, so that it gets
// the newest build, and from the kept copy when the network fails.  A new
// build is a new worker, which keeps its own copy and drops the old.
'use strict';

const VERSION = '@VERSION@';
const FILES = [@FILES@];
const PREFIX = 'pcprograms-';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin) return;
  // Revalidated, never an older file from the browser's cache beside
  // newer ones.
  e.respondWith(fetch(url.href, { cache: 'no-cache' })
    .catch(() => caches.open(CACHE)
      .then((cache) => cache.match(url.href, { ignoreSearch: true }))
      .then((kept) => kept || Response.error())));
});
