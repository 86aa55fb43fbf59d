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

// The page is cross-origin isolated: it loads nothing from other origins, and isolated, its clock
// has steps of 5 microseconds instead of 100, so that its frame times read true. A server that
// does not say so itself (tools/web_server.py does) gets it said here from the second visit on.
function isolated(response) {
  if (response.type !== "basic" && response.type !== "default") return response;
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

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
      .catch(() => caches.match(request, { ignoreSearch: true }).then((hit) => hit || caches.match("index.html")))
      .then((answer) => (answer ? isolated(answer) : answer)));
});
