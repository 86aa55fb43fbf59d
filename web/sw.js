// The page's service worker: every file of the build is cached at install, so the game starts
// with no network after the first visit. Requests go to the network first and refresh the
// cache, so a new build replaces the cached one at the next visit; offline, the cache answers.
const BUILD = "@BUILD@";
const CACHE = "pelmora-" + BUILD;
const FILES = ["./", "index.html", "page.js", "pelmora.js", "pelmora.wasm", "manifest.webmanifest",
               "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("pelmora-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((cache) => cache.put(request, copy));
        }
        return response;
      })
      .catch(() => caches.match(request, { ignoreSearch: true }).then((hit) => hit || caches.match("index.html"))));
});
