// Facet Run's service worker: keeps the whole site in a cache so the game starts without a
// network after the first visit. The build writes the version (a hash of the cached files), so
// each new build is a new cache; the old one is dropped once no page of the old build is open.
"use strict";

const VERSION = "@FACET_SITE_VERSION@";
const CACHE = `facet-run-${VERSION}`;
const FILES = [
  "./",
@FACET_SITE_FILES@];

self.addEventListener("install", (event) => {
  // addAll fails whole if any file fails: a half-cached site is never installed. Each file is
  // revalidated with the server, so the page's own download is reused but never a stale copy.
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: "no-cache"})))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("facet-run-") && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();  // the first visit's page is served from the cache from now on
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // A page address with a query (?scene=...) is still the page.
    const cached = await cache.match(request, {ignoreSearch: request.mode === "navigate"});
    if (cached) return cached;
    const response = await fetch(request);
    // Only whole, successful answers from this site are kept; a failure is passed on, never stored.
    if (response.ok && response.status === 200 && response.type === "basic") {
      await cache.put(request, response.clone());
    }
    return response;
  })());
});
