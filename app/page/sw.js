// The page's service worker: the whole page of one build in a cache named
// by the build's hash.  The build writes BUILD and FILES (every file of the
// page and the SHA-256 of its bytes) into the copy it installs
// (build_page.py); a build is cached only when every file fetched is that
// build's, so a server caught between two builds leaves the old one whole.
'use strict';

const BUILD = '@BUILD@';
const FILES = { /* @FILES@ */ };
const CACHE = `drovane-${BUILD}`;

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// What a page already downloaded (STAGED, offline.js) or an earlier build
// cached, where its bytes are this build's: nothing is downloaded twice.
const STAGED = 'drovane-fetched';

async function kept(name, digest) {
  for (const other of [STAGED, ...(await caches.keys()).filter((n) => n.startsWith('drovane-') && n !== STAGED)]) {
    if (other === CACHE || !(await caches.has(other))) continue;
    const response = await (await caches.open(other)).match(name);
    if (!response) continue;
    const body = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) === digest) return [body, response.headers];
  }
  return null;
}

async function download(name, digest) {
  const response = await fetch(new Request(name, { cache: 'reload' }));
  if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
  const body = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== digest) {
    throw new Error(`${name} on the server is not build ${BUILD}'s`);
  }
  return [body, response.headers];
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      for (const [name, digest] of Object.entries(FILES)) {
        const [body, headers] = await kept(name, digest) || await download(name, digest);
        await cache.put(name, new Response(body, { headers }));
      }
    } catch (e) {
      await caches.delete(CACHE);
      await caches.delete(STAGED);
      // The pages say why, and the build they run stays.
      for (const client of await self.clients.matchAll({ includeUncontrolled: true })) {
        client.postMessage({ drovane: 'not installed', build: BUILD, why: String(e && e.message ? e.message : e) });
      }
      throw e;
    }
    await caches.delete(STAGED);
    // Whole: it serves from now on (a page that runs the old build loads
    // anew at its next start, offline.js).
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('drovane-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  event.respondWith(caches.open(CACHE).then((c) => c.match(name)).then((r) => r || fetch(request)));
});
