// The page installed and offline: it registers the service worker (sw.js,
// made by the build with the build's hash and its files' digests), which
// keeps the whole page of one build in a cache of that build's own.  A new
// build found on the server is fetched whole beside the old one and takes
// over at the page's next start (a load, or "Start again"), with a short
// notice; a page of the old build that a new one took over from another tab
// loads anew before it starts again, so that no page ever mixes the files of
// two builds.
'use strict';

(() => {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const UPDATED = 'drovane.updated';
  const sw = navigator.serviceWorker;
  let hadController = !!sw.controller;
  let applying = false;
  let stale = false;
  let registration = null;

  sw.addEventListener('controllerchange', () => {
    if (applying) location.reload();
    else if (hadController) stale = true; // another tab's update took this page over
    hadController = true;
  });

  // Lets the waiting build take over, then loads the page anew from it.
  function apply() {
    if (applying || !registration || !registration.waiting || !sw.controller) return false;
    applying = true;
    try { sessionStorage.setItem(UPDATED, '1'); } catch (_) { /* the notice is lost, not the update */ }
    registration.waiting.postMessage('take over');
    return true;
  }

  // Every start of the program is a start of the page's build: the new
  // build's, if one is waiting.
  const create = window.createDrovane;
  window.createDrovane = (options) => {
    if (stale) {
      location.reload();
      return new Promise(() => {});
    }
    if (apply()) return new Promise(() => {});
    return create(options);
  };

  sw.register('sw.js', { updateViaCache: 'none' }).then((reg) => {
    registration = reg;
    // A build fetched on an earlier visit waits: this load is its start.
    apply();
  }).catch((e) => console.warn(`drovane: the page will not play offline: ${e && e.message ? e.message : e}`));

  function notice() {
    let updated = false;
    try {
      updated = sessionStorage.getItem(UPDATED) === '1';
      sessionStorage.removeItem(UPDATED);
    } catch (_) { /* no notice */ }
    if (!updated) return;
    const box = document.createElement('div');
    box.id = 'drovane-updated';
    box.setAttribute('role', 'status');
    box.textContent = 'Drovane was updated: this is its new version.';
    document.body.append(box);
    setTimeout(() => box.remove(), 6000);
  }
  if (document.body) notice();
  else document.addEventListener('DOMContentLoaded', notice);

  window.DrovaneOffline = {
    registration: () => registration,
    stale: () => stale,
  };
})();
