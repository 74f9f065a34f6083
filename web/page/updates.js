// From the disk, installed, offline: the page opened from a file points to the single file; served, it is a web app whose new versions wait to be taken.

// Set when the page reloads itself for a new version: the tab keeps the record, so nothing
// is lost and the page goes unasked.
export let leaving = false;

// The site's page loads its module's .wasm beside it, which a browser does not fetch for a
// page opened from the disk; glandiax.html holds everything and works there.
export function fromDisk() {
  return location.protocol === 'file:' && document.querySelector('script[src]') !== null;
}

export function pointToSingleFile() {
  document.getElementById('glx').hidden = true;
  document.getElementById('from-disk').hidden = false;
  return Promise.resolve();
}

// The served site is an installable web app (its manifest is named here, as a page from
// the disk may not read it) and keeps its files through its service worker. A new
// version installs beside the one running and waits: the page offers it, and takes it
// only when asked (a reload, which restores the consultations from the tab).
export function offerUpdates() {
  if (!/^https?:$/.test(location.protocol) || document.querySelector('script[src]') === null)
    return;
  var manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.appendChild(manifest);
  if (!('serviceWorker' in navigator)) return;
  var updateEl = document.getElementById('update');
  var offer = function (worker) {
    updateEl.hidden = false;
    updateEl.disabled = false;
    updateEl.onclick = function () {
      leaving = true;
      worker.postMessage('glandiax-update');
    };
  };
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    if (leaving) location.reload();
  });
  navigator.serviceWorker.register('sw.js').then(function (reg) {
    if (reg.waiting && navigator.serviceWorker.controller) offer(reg.waiting);
    checkForVersions(reg);
    reg.addEventListener('updatefound', function () {
      var worker = reg.installing;
      worker.addEventListener('statechange', function () {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
      });
    });
  }, function () { /* no worker: the page works as before, online */ });
}

// A page left open all day asks the server for a new version whenever it is shown again
// and every hour: the browser by itself looks only when a page is loaded. Offline, or
// with the server gone, there is nothing to ask, and nothing to say.
var CHECK_MS = 60 * 60 * 1000;

function checkForVersions(reg) {
  var check = function () { reg.update().catch(function () {}); };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') check();
  });
  setInterval(check, CHECK_MS);
}
