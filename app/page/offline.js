// The page installed and offline: it registers the service worker (sw.js,
// made by the build with the build's hash and its files' digests), which
// keeps the whole page of one build in a cache of that build's own.  A new
// build found on the server is fetched whole beside the old one and then
// serves the page; a page still running the old build notes that it was
// replaced, and loads anew at its next start (the Start again after the
// program ends, a watch, a replay, or a load), with a short notice.  So no
// page ever runs the files of two builds.
'use strict';

(() => {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const UPDATED = 'drovane.updated';
  const sw = navigator.serviceWorker;
  let hadController = !!sw.controller;
  let stale = false;
  let registration = null;

  sw.addEventListener('controllerchange', () => {
    // The first build taking over a page it did not load is no update.
    if (hadController) {
      stale = true;
      try { sessionStorage.setItem(UPDATED, '1'); } catch (_) { /* the notice is lost, not the update */ }
    }
    hadController = true;
  });

  let failed = '';
  sw.addEventListener('message', (e) => {
    if (e.data && e.data.drovane === 'not installed') {
      failed = `build ${e.data.build} was not installed: ${e.data.why}`;
      console.warn(`drovane: ${failed}`);
    }
  });

  // Every start of the program is a start of the page's build: a page
  // whose build was replaced loads anew instead.
  (window.drovaneStartHooks = window.drovaneStartHooks || []).push((create) => (options) => {
    if (stale) {
      location.reload();
      return new Promise(() => {});
    }
    return create(options);
  });

  // The worker's first install would download the module a second time
  // (on a slow network, the largest part of the page twice).  So a page
  // the worker does not serve yet puts the module it downloaded into the
  // STAGED cache as it comes in, and registers the worker only once it is
  // there: the worker takes it from that cache when its digest is the
  // build's (sw.js).  A page the worker serves registers at once.
  const STAGED = 'drovane-fetched';
  let asked = false;
  if (!sw.controller && 'caches' in window) {
    (window.drovaneModuleHooks = window.drovaneModuleHooks || []).push((response) => {
      caches.open(STAGED).then((c) => c.put('drovane.wasm', response)).catch(() => {}).then(register);
    });
  } else {
    register();
  }

  function register() {
    if (asked) return;
    asked = true;
    sw.register('sw.js', { updateViaCache: 'none' }).then((reg) => {
      registration = reg;
      // Every load looks for a new build at once (the browser's own look
      // after a navigation may come late, or not at all).
      if (reg.active) return reg.update().catch(() => {});
      return null;
    }).catch((e) => console.warn(`drovane: the page will not play offline: ${e && e.message ? e.message : e}`));
  }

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
    failed: () => failed,
  };
})();
