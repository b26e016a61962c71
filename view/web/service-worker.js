// Keeps the page's files so that it starts without a network once it has
// loaded: every request for them is answered from the cache, and a new build
// (a new cache name) replaces the whole set at once.
"use strict";
const CACHE = "quilmorant-@VERSION@";
const FILES = [@FILES@];

self.addEventListener("install", (event) => {
    // From the server itself, not the browser's HTTP cache, which may hold
    // files of an older build.
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: "reload"})))));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
                        .then((names) => Promise.all(names.filter((n) => n.startsWith("quilmorant-") && n !== CACHE)
                                                         .map((n) => caches.delete(n))))
                        .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
    if (event.request.method !== "GET") return;
    event.respondWith(caches.open(CACHE)
                          .then((cache) => cache.match(event.request, {ignoreSearch: true}))
                          .then((kept) => kept || fetch(event.request)));
});
