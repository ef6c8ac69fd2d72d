// The service worker that keeps the site for use offline (a page served
// over http; one opened from the disc has none).
'use strict';

if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
  navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' })
    .catch((err) => console.warn('no offline copy: ' + err.message));
}
