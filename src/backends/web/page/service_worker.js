// Keeps the page's files for a visit without a network. The build writes the list of the
// site's files into this script with a hash of each one's content, so that a new build is a
// new script: the browser installs it on the next visit, which fetches the files whose content
// changed, checks each against its hash, and then lets go of the files the build no longer has.
// A file is answered from what is kept, and from the network only while it is not kept.
'use strict';

// Filled in by the build: each file of the site, by its name, and its content's SHA-256.
const siteFiles = {};
const cacheName = 'crescent-site';
const scope = self.registration.scope;

// Where a file's content is kept: its name and its hash, so that no build's file is ever taken
// for another's.
const keyOf = (name) => `${scope}${name}?sha256=${siteFiles[name]}`;

// The site file a request asks for, or nothing; the folder itself is index.html.
const fileOf = (request) => {
    if (request.method !== 'GET' || !request.url.startsWith(scope)) return null;
    const name = new URL(request.url).pathname.slice(new URL(scope).pathname.length) ||
        'index.html';
    return Object.hasOwn(siteFiles, name) ? name : null;
};

const hexOf = (buffer) =>
    Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');

const keep = async (cache, name) => {
    if (await cache.match(keyOf(name))) return;
    const response = await fetch(`${scope}${name}`, { cache: 'no-cache' });
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    const body = await response.clone().arrayBuffer();
    // A site changed half-way through is no build: the next visit tries again.
    if (hexOf(await crypto.subtle.digest('SHA-256', body)) !== siteFiles[name]) {
        throw new Error(`${name}: not the content this build made`);
    }
    await cache.put(keyOf(name), response);
};

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(cacheName);
        await Promise.all(Object.keys(siteFiles).map((name) => keep(cache, name)));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        const current = new Set(Object.keys(siteFiles).map(keyOf));
        const cache = await caches.open(cacheName);
        for (const request of await cache.keys()) {
            if (!current.has(request.url)) await cache.delete(request);
        }
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    const name = fileOf(event.request);
    if (name === null) return;
    event.respondWith((async () => {
        const kept = await caches.match(keyOf(name), { cacheName });
        return kept ?? fetch(event.request);
    })());
});
