// The page's service worker: keeps this version's files, so that the page
// loads and runs without a connection once it has been opened. The files
// with content-hashed names come from that copy; index.html and the
// manifest are asked of the network first (a revalidation, as cheap as a
// 304) and taken from the copy when there is none. A new version installs
// its own copy and drops the old one.

'use strict';

// scripts/publish-web.js writes this version's name and files here.
const kPage = {version: 'unpublished', files: [], immutable: []};

// Caches are shared by the whole origin: each folder's page keeps its own.
const kScope = self.registration.scope;
const kPrefix = `kaleidra ${kScope} `;
const kCache = kPrefix + kPage.version;
const kImmutable = new Set(kPage.immutable);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    await cache.addAll(kPage.files);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function fromCopy(request) {
  const cache = await caches.open(kCache);
  return cache.match(request, {ignoreSearch: true, ignoreVary: true});
}

async function networkFirst(request, fallback) {
  try {
    return await fetch(request);
  } catch (error) {
    const kept = await fromCopy(fallback);
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(kScope)) return;
  const name = request.url.slice(kScope.length).split(/[?#]/)[0];
  if (kImmutable.has(name)) {
    event.respondWith((async () => (await fromCopy(request)) || fetch(request))());
  } else if (request.mode === 'navigate' || name === '' || name === 'index.html') {
    event.respondWith(networkFirst(request, new URL('index.html', kScope).href));
  } else if (kPage.files.includes(name)) {
    event.respondWith(networkFirst(request, request));
  }
});
