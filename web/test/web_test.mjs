// The browser build tested in a real browser: Debian's headless Chromium driven through the
// DevTools protocol, in a phone's viewport (412x915 CSS pixels at a pixel ratio of 2.625, touch).
// Usage: node web_test.mjs URL BROWSER [SCREENSHOT.png]
// Prints one line per check and the measured figures; exits 1 at the first failed check.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";
import puppeteer from "puppeteer-core";

const [url, browserPath, screenshotPath] = process.argv.slice(2);
if (!url || !browserPath) {
  console.error("usage: node web_test.mjs URL BROWSER [SCREENSHOT.png]");
  process.exit(2);
}

function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
  if (!ok) throw new Error(what);
}

// The RGB(A) rows of a PNG (8-bit, colour types 2 and 6, as Chromium writes them).
function decodePng(buffer) {
  let offset = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("ascii", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = (value + predicted) & 255;
    }
  }
  return { width, height, channels, pixels };
}

// Distinct colours (quantised to 4 bits a channel) in a band of rows of the picture.
function coloursIn(png, fromRow, toRow) {
  const seen = new Set();
  for (let y = fromRow; y < toRow; y++) {
    for (let x = 0; x < png.width; x++) {
      const i = (y * png.width + x) * png.channels;
      seen.add(((png.pixels[i] >> 4) << 8) | ((png.pixels[i + 1] >> 4) << 4) | (png.pixels[i + 2] >> 4));
    }
  }
  return seen.size;
}

const profile = mkdtempSync(join(tmpdir(), "pelmora-chromium-"));
const args = [
  "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic", "--mute-audio",
  "--autoplay-policy=no-user-gesture-required",
];
// Chromium will not start as root with its sandbox on; users' runs keep it.
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: browserPath, headless: "shell", args, userDataDir: profile });
let failed = false;
try {
  const page = await browser.newPage();
  const consoleErrors = [];
  page.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
  page.on("pageerror", (e) => consoleErrors.push(String(e)));
  await page.emulate({
    viewport: { width: 412, height: 915, deviceScaleFactor: Number(process.env.PELMORA_WEB_DPR || 2.625), isMobile: true, hasTouch: true },
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36",
  });
  const dump = () => page.evaluate(() => window.pelmora.dump());
  const waitFor = (predicate, arg, timeout = 30000) => page.waitForFunction(predicate, { timeout, polling: 100 }, arg);
  async function tap(which) {
    const rect = await page.evaluate((w) => window.pelmora.buttonRect(w), which);
    if (!rect) return false;
    await page.touchscreen.tap(rect.x + rect.width / 2, rect.y + rect.height / 2);
    return true;
  }
  const kDragon = 0, kPlay = 4;

  // First visit: the game loads and draws.
  await page.goto(url, { waitUntil: "load" });
  await waitFor(() => window.pelmora && window.pelmora.frames > 0);
  const firstFrameMs = await page.evaluate(() => window.pelmora.firstFrameMs);
  check(consoleErrors.length === 0, "the page loads with no console error", consoleErrors.join(" | "));
  check(true, "the first frame is drawn", `after ${Math.round(firstFrameMs)} ms`);
  // Isolated, the page's clock has steps of 5 us instead of 100: a frame of 16.67 ms reads as
  // such rather than as 16.6 or 16.8.
  check(await page.evaluate(() => window.crossOriginIsolated), "the page is cross-origin isolated");

  // PLAY, then the Dragon button, by touch.
  await waitFor(() => window.pelmora.buttonRect(4) !== null);
  check(await tap(kPlay), "PLAY is on the screen and tapped");
  await waitFor(() => window.pelmora.dump().gameState === "Game");
  // Once the first dragon's price is earned, its button lights up.
  await waitFor(() => window.pelmora.dump().buttons["add-dragon"].state === "active" && window.pelmora.buttonRect(0) !== null,
                null, 90000);
  const before = await dump();
  check(await tap(kDragon), "the Dragon button is on the screen and tapped");
  await waitFor((n) => window.pelmora.dump().dragons.length > n, before.dragons.length);
  const bought = await dump();
  check(bought.dragons.length === before.dragons.length + 1, "a tap on the Dragon button buys a dragon",
        `${before.dragons.length} -> ${bought.dragons.length} dragons, money ${before.money} -> ${bought.money}`);
  await waitFor((m) => window.pelmora.dump().money > m, bought.money, 60000);
  const grown = await dump();
  check(grown.money > bought.money, "money grows", `${bought.money} -> ${grown.money}`);

  // The late part of a frame budget: frame times measured in the page over two seconds.
  const frameTimes = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    let last = performance.now();
    const step = (now) => {
      times.push(now - last);
      last = now;
      if (times.length < 120) requestAnimationFrame(step); else resolve(times);
    };
    requestAnimationFrame(step);
  }));
  frameTimes.sort((a, b) => a - b);
  const p99 = frameTimes[Math.min(frameTimes.length - 1, Math.floor(frameTimes.length * 0.99))];

  // A reload keeps the dragons and the money (saved at once, to IndexedDB).
  const saved = await dump();
  await page.reload({ waitUntil: "load" });
  await waitFor(() => window.pelmora && window.pelmora.frames > 0);
  await waitFor(() => window.pelmora.buttonRect(4) !== null);
  await tap(kPlay);
  await waitFor(() => window.pelmora.dump().gameState === "Game");
  const reloaded = await dump();
  check(reloaded.dragons.length === saved.dragons.length, "a reload shows the same dragons",
        `${saved.dragons.length} before, ${reloaded.dragons.length} after`);
  check(reloaded.money >= saved.money - 1e-9 && reloaded.money <= saved.money * 1.5 + 50, "a reload shows the same money",
        `${saved.money} before, ${reloaded.money} after`);

  // Offline: the service worker serves the second load.
  await waitFor(() => navigator.serviceWorker.controller !== null);
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load" });
  await waitFor(() => window.pelmora && window.pelmora.frames > 0);
  check(true, "the page works offline on a later load");
  await page.setOfflineMode(false);

  // The picture: not blank, the HUD drawn over the village.
  await waitFor(() => window.pelmora.buttonRect(4) !== null);
  await tap(kPlay);
  await waitFor(() => window.pelmora.dump().gameState === "Game");
  await new Promise((r) => setTimeout(r, 500));
  const shot = await page.screenshot({ type: "png" });
  if (screenshotPath) writeFileSync(screenshotPath, shot);
  const png = decodePng(shot);
  const whole = coloursIn(png, 0, png.height);
  const rect = await page.evaluate(() => window.pelmora.buttonRect(0));
  const scale = png.height / 915;
  const buttonBand = coloursIn(png, Math.floor(rect.y * scale), Math.floor((rect.y + rect.height) * scale));
  check(whole >= 40, "the screenshot is not blank", `${whole} colours`);
  check(buttonBand >= 12, "the screenshot shows the HUD's buttons", `${buttonBand} colours in the buttons' band`);

  // The save's record in IndexedDB, as the page keeps it; every record's key.
  const record = (key) => page.evaluate((k) => new Promise((resolve, reject) => {
    const open = indexedDB.open("pelmora", 1);
    open.onsuccess = () => {
      const get = open.result.transaction("save").objectStore("save").get(k);
      get.onsuccess = () => resolve(get.result ?? null);
      get.onerror = reject;
    };
  }), key);
  const recordKeys = () => page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open("pelmora", 1);
    open.onsuccess = () => {
      const keys = open.result.transaction("save").objectStore("save").getAllKeys();
      keys.onsuccess = () => resolve(keys.result.map(String));
      keys.onerror = reject;
    };
  }));
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  // Puts `text` in place of the save's record, as an import or a damaged store would.
  const putSave = (text) => page.evaluate((t) => new Promise((resolve, reject) => {
    const open = indexedDB.open("pelmora", 1);
    open.onsuccess = () => {
      const tx = open.result.transaction("save", "readwrite");
      tx.objectStore("save").put(t, "progress");
      tx.oncomplete = resolve;
      tx.onerror = reject;
    };
  }), text);
  const message = () => page.evaluate(() => {
    const box = document.getElementById("message");
    return box.style.display === "block" ? box.textContent : "";
  });
  const files = mkdtempSync(join(tmpdir(), "pelmora-files-"));
  try {
    // Export from the page's menu: a file in the format of `pelmora save export`.
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: files });
    const exportedState = await dump();
    await page.tap("#menu-button");
    await page.tap("#export");
    let exportName = null;
    for (let i = 0; i < 100 && !exportName; i++) {
      exportName = readdirSync(files).find((n) => n.endsWith(".json")) ?? null;
      if (!exportName) await sleep(100);
    }
    check(exportName !== null, "the menu exports the save as a file", exportName ?? "no file after 10 s");
    const exported = JSON.parse(readFileSync(join(files, exportName), "utf8"));
    check(exported.format === "pelmora-save" && typeof exported.values?.Currency === "string",
          "the exported file holds the save", `format ${exported.format}, money ${exported.values?.Currency}`);

    // A broken file is refused with a message and the save stays as it was.
    const kept = await record("progress");
    const broken = join(files, "broken.json");
    writeFileSync(broken, '{"format": "pelmora-save", "version": 1, "values": {"Currency": [1, 2');
    await (await page.$("#import-file")).uploadFile(broken);
    await waitFor(() => document.getElementById("message").style.display === "block", null, 10000);
    const refusal = await message();
    // The game plays on meanwhile: a payment rewrites the money, the save's time and the
    // statistics, and nothing else.
    const playing = new Set(["Currency", "LAST_SAVE_TIME", "STATISTICS"]);
    const sameSave = (a, b) => {
      const [x, y] = [JSON.parse(a), JSON.parse(b)];
      return [...new Set([...Object.keys(x), ...Object.keys(y)])].every((k) => playing.has(k) || x[k] === y[k]);
    };
    check(refusal.length > 0 && sameSave(await record("progress"), kept) && (await dump()).gameState === "Game" &&
          !(await recordKeys()).some((k) => k.startsWith("before-import-")),
          "a broken import is refused and changes nothing", refusal);

    // A sound file replaces the save: the page reloads on it, the old record kept aside.
    exported.values.Currency = "123456";
    const changed = join(files, "changed.json");
    writeFileSync(changed, JSON.stringify(exported));
    const reloadedOnImport = page.waitForNavigation({ waitUntil: "load" });
    await (await page.$("#import-file")).uploadFile(changed);
    await reloadedOnImport;
    await waitFor(() => window.pelmora && window.pelmora.frames > 0 && window.pelmora.buttonRect(4) !== null);
    await tap(kPlay);
    await waitFor(() => window.pelmora.dump().gameState === "Game");
    const imported = await dump();
    const asideKeys = await recordKeys();
    check(imported.money >= 123456 && imported.dragons.length === exportedState.dragons.length &&
          asideKeys.some((k) => k.startsWith("before-import-")),
          "an import replaces the save and keeps the old one aside",
          `money ${imported.money}, ${imported.dragons.length} dragons, records ${asideKeys.join(", ")}`);

    // A record the game cannot read is kept under a name of its own; the game starts anew.
    const garbage = "this is no save of ours";
    await putSave(garbage);
    await page.reload({ waitUntil: "load" });
    await waitFor(() => window.pelmora && window.pelmora.frames > 0);
    const told = await message();
    await sleep(500);
    const keys = await recordKeys();
    const asideKey = keys.find((k) => k.startsWith("unreadable-"));
    check(asideKey !== undefined && (await record(asideKey)) === garbage && told.length > 0,
          "an unreadable save is kept aside, never overwritten", `${told} (records ${keys.join(", ")})`);
  } finally {
    rmSync(files, { recursive: true, force: true });
  }

  // A late game (the last arena, 33 tier-5 dragons), put in place as an imported save would be.
  const late = JSON.parse(readFileSync(join(dirname(fileURLToPath(import.meta.url)), "late_game.json"), "utf8"));
  await putSave(JSON.stringify(late.values));
  await page.reload({ waitUntil: "load" });
  await waitFor(() => window.pelmora && window.pelmora.frames > 0 && window.pelmora.buttonRect(4) !== null);
  await tap(kPlay);
  await waitFor(() => window.pelmora.dump().gameState === "Game");
  const lateDump = await dump();
  check(lateDump.dragons.length === 33 && lateDump.dragons.every((d) => d.level === 5),
        "the late game's save loads", `${lateDump.dragons.length} dragons`);
  await new Promise((r) => setTimeout(r, 4000));
  await page.evaluate(() => Module._free(Module._pelmora_slowest_frame()));
  const lateFrames = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    let last = performance.now();
    const step = (now) => {
      times.push(now - last);
      last = now;
      if (times.length < 300) requestAnimationFrame(step); else resolve(times);
    };
    requestAnimationFrame(step);
  }));
  lateFrames.sort((a, b) => a - b);
  const lateP99 = lateFrames[Math.floor(lateFrames.length * 0.99)];
  const slowest = await page.evaluate(() => {
    const raw = Module._pelmora_slowest_frame();
    const text = Module.UTF8ToString(raw);
    Module._free(raw);
    return text.split(" ").map(Number);
  });
  const drawnRatio = await page.evaluate(() => window.pelmora.pixelRatio ?? window.devicePixelRatio);
  const memory = await page.evaluate(() => (window.Module && Module.HEAPU8 ? Module.HEAPU8.length : 0));
  console.log(`figures: first frame ${Math.round(firstFrameMs)} ms after navigation; early frame p99 ${p99.toFixed(1)} ms; ` +
              `late game frame p99 ${lateP99.toFixed(1)} ms over ${lateFrames.length} frames at ${drawnRatio.toFixed(2)} ` +
              `pixels per CSS pixel (slowest frame: game ${slowest[0]} ms, particles ${slowest[1]} ms, ` +
              `drawing ${slowest[2]} ms); WebAssembly heap ${(memory / 1048576).toFixed(1)} MiB`);
} catch (error) {
  failed = true;
  console.log(`FAIL ${error.message}`);
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
