// The page around the game: the canvas at the device's pixel ratio with its safe area, pointer
// and key input, the save's IndexedDB record, the page's lifecycle, the save's export and
// import, and the service worker. The game itself is pelmora.js + pelmora.wasm.
"use strict";

const canvas = document.getElementById("game");
const messageBox = document.getElementById("message");
const started = performance.now();
// What the page's tests read: frames drawn and when the first one was.
const pelmora = (window.pelmora = { frames: 0, firstFrameMs: null, errors: [], ready: false });

function say(text, seconds = 4) {
  messageBox.textContent = text;
  messageBox.style.display = "block";
  clearTimeout(say.timer);
  say.timer = setTimeout(() => (messageBox.style.display = "none"), seconds * 1000);
}

// The save: one record ("progress") of the object store "save"; one transaction per Save.
const DB_NAME = "pelmora", STORE = "save", RECORD = "progress";
function openDatabase() {
  return new Promise((resolve) => {
    if (!window.indexedDB) return resolve(null);
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
  });
}
function readRecord(db, key) {
  return new Promise((resolve) => {
    if (!db) return resolve(undefined);
    const request = db.transaction(STORE, "readonly").objectStore(STORE).get(key);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(undefined);
  });
}
function putRecord(db, key, value) {
  return new Promise((resolve) => {
    const tx = db.transaction(STORE, "readwrite");
    tx.objectStore(STORE).put(value, key);
    tx.oncomplete = () => resolve(true);
    tx.onerror = tx.onabort = () => resolve(false);
  });
}

function stamp() {
  return new Date().toISOString().replace(/[-:]/g, "").replace("T", "-").slice(0, 15);
}

// Pixels drawn per CSS pixel: the device's pixel ratio, unless frames come too slowly for it.
let pixelRatio = 1;
let renderScale = 1;
function resize() {
  pixelRatio = Math.max(1, (window.devicePixelRatio || 1) * renderScale);
  const rect = canvas.getBoundingClientRect();
  const width = Math.max(1, Math.round(rect.width * pixelRatio));
  const height = Math.max(1, Math.round(rect.height * pixelRatio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const safe = getComputedStyle(document.getElementById("safe"));
  const inset = (side) => (parseFloat(safe["padding" + side]) || 0) * pixelRatio;
  if (Module.calledRun) Module._pelmora_resize(width, height, inset("Left"), inset("Top"), inset("Right"), inset("Bottom"));
}

// On a GPU too slow for the screen's pixels (software GL, an old phone) the game keeps its
// frame rate by drawing fewer of them, which the browser scales up: every 120 frames, when one
// in ten took longer than 20 ms, a quarter fewer pixels a side, down to one per CSS pixel.
const frameIntervals = [];
let lastFrameAt = null;
function watchFrameRate() {
  const now = performance.now();
  if (lastFrameAt !== null && !document.hidden) frameIntervals.push(now - lastFrameAt);
  lastFrameAt = now;
  if (frameIntervals.length < 120) return;
  const sorted = frameIntervals.splice(0).sort((a, b) => a - b);
  const slow = sorted[Math.floor(sorted.length * 0.9)] > 20;
  if (slow && pixelRatio > 1) {
    renderScale = Math.max(1 / (window.devicePixelRatio || 1), renderScale * 0.75);
    resize();
    console.log("pelmora: drawing " + pixelRatio.toFixed(2) + " pixels per CSS pixel to keep the frame rate");
  }
  pelmora.pixelRatio = pixelRatio;
}

function pointerAt(event) {
  const rect = canvas.getBoundingClientRect();
  return [(event.clientX - rect.left) * pixelRatio, (event.clientY - rect.top) * pixelRatio];
}

function wireInput() {
  // Pointer events cover touch, pen and mouse; each tap is a press and a release, so quick
  // repeated taps on the boost button count one by one. No zoom, scroll or context menu.
  canvas.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    canvas.focus();
    canvas.setPointerCapture?.(event.pointerId);
    Module._pelmora_pointer(1, ...pointerAt(event));
  });
  canvas.addEventListener("pointerup", (event) => {
    event.preventDefault();
    Module._pelmora_pointer(0, ...pointerAt(event));
  });
  canvas.addEventListener("pointercancel", () => Module._pelmora_pointer(0, -1, -1));
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  document.addEventListener("touchmove", (event) => event.preventDefault(), { passive: false });
  document.addEventListener("dblclick", (event) => event.preventDefault());
  const keys = { d: 68, i: 73, a: 65, m: 77, c: 67, n: 78, s: 83, " ": 32, Enter: 10 };
  window.addEventListener("keydown", (event) => {
    const key = keys[event.key.length === 1 ? event.key.toLowerCase() : event.key];
    if (key === undefined || event.ctrlKey || event.metaKey || event.altKey) return;
    // Holding space repeats taps at the key repeat rate; the purchases take one press each.
    if (event.repeat && key !== 32) return;
    event.preventDefault();
    Module._pelmora_key(key);
  });
  document.addEventListener("visibilitychange", () => {
    lastFrameAt = null;
    Module._pelmora_hidden(document.hidden ? 1 : 0);
  });
  window.addEventListener("resize", resize);
  window.visualViewport?.addEventListener("resize", resize);
}

function wireMenu(db) {
  const menu = document.getElementById("menu");
  document.getElementById("menu-button").addEventListener("click", () => menu.classList.toggle("open"));
  document.getElementById("export").addEventListener("click", async () => {
    menu.classList.remove("open");
    const text = Module.pelmoraExport();
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "application/json" }));
    link.download = "pelmora-save-" + stamp() + ".json";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
  const file = document.getElementById("import-file");
  document.getElementById("import").addEventListener("click", () => { menu.classList.remove("open"); file.click(); });
  file.addEventListener("change", async () => {
    const chosen = file.files[0];
    file.value = "";
    if (!chosen) return;
    const result = Module.pelmoraImport(await chosen.text(), chosen.name);
    if (!result.ok) return say(result.message, 8);
    if (!db) return say("This browser keeps no saves (no IndexedDB)", 8);
    // The game is stopped before the record is replaced, so nothing saves over the import.
    await putRecord(db, "before-import-" + stamp(), (await readRecord(db, RECORD)) ?? "");
    if (!(await putRecord(db, RECORD, result.record))) return say("The import could not be saved", 8);
    location.reload();
  });
}

async function start() {
  // Asks the browser not to clear the save when space runs short (granted to installed pages).
  navigator.storage?.persist?.().catch(() => {});
  const db = await openDatabase();
  const loaded = await readRecord(db, RECORD);
  let setAsideDone = Promise.resolve();
  if (!db) say("This browser keeps no saves here (private window?): progress lasts until the tab closes", 8);
  window.Module = {
    canvas,
    pelmoraSave: typeof loaded === "string" ? loaded : loaded === undefined ? "" : "\u0000",
    // Each Save: the whole record in one transaction, queued after any earlier one.
    pelmoraPutSave(text) {
      if (!db) return false;
      const tx = db.transaction(STORE, "readwrite");
      tx.objectStore(STORE).put(text, RECORD);
      tx.onabort = tx.onerror = () => say("Progress is not being saved: the browser refused the write", 8);
      return true;
    },
    // A record the game could not read is kept under a name of its own before anything saves.
    pelmoraSetAside(why) {
      if (db) setAsideDone = putRecord(db, "unreadable-" + stamp(), loaded);
      say(why, 8);
    },
    pelmoraFrameDrawn() {
      pelmora.frames++;
      watchFrameRate();
      if (pelmora.firstFrameMs === null) {
        pelmora.firstFrameMs = performance.now() - started;
        document.getElementById("loading").remove();
      }
    },
    print: (text) => console.log(text),
    printErr: (text) => { console.warn(text); if (text.startsWith("pelmora:")) say(text.slice(9), 8); },
    onRuntimeInitialized() {
      pelmora.ready = true;
      resize();
    },
    preRun: [],
  };
  Module.pelmoraExport = () => {
    const raw = Module._pelmora_export();
    const text = Module.UTF8ToString(raw);
    Module._free(raw);
    return text;
  };
  Module.pelmoraImport = (text, name) => {
    const bytes = new TextEncoder().encode(text);
    const input = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, input);
    Module.HEAPU8[input + bytes.length] = 0;
    const namePtr = Module._malloc(name.length * 4 + 1);
    Module.stringToUTF8(name, namePtr, name.length * 4 + 1);
    const raw = Module._pelmora_import(input, namePtr);
    Module._free(input);
    Module._free(namePtr);
    const answer = Module.UTF8ToString(raw);
    Module._free(raw);
    return answer.startsWith("ok:") ? { ok: true, record: answer.slice(3) } : { ok: false, message: answer.slice(6) };
  };
  pelmora.dump = () => {
    const raw = Module._pelmora_dump();
    const text = Module.UTF8ToString(raw);
    Module._free(raw);
    return JSON.parse(text);
  };
  // A HUD button's rect in CSS pixels from the top left (0 add dragon .. 4 play), or null.
  pelmora.buttonRect = (which) => {
    const raw = Module._pelmora_button_rect(which);
    const text = Module.UTF8ToString(raw);
    Module._free(raw);
    if (!text) return null;
    const [x, y, width, height] = text.split(" ").map((v) => Number(v) / pixelRatio);
    return { x, y, width, height };
  };
  wireInput();
  wireMenu(db);
  const script = document.createElement("script");
  script.src = "pelmora.js";
  script.onerror = () => say("The game could not be loaded", 30);
  document.body.appendChild(script);
}

window.addEventListener("error", (event) => pelmora.errors.push(String(event.message)));
if ("serviceWorker" in navigator && location.protocol !== "file:") {
  navigator.serviceWorker.register("sw.js").catch((error) => console.warn("no offline cache: " + error));
}
start();
