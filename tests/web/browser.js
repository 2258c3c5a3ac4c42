// Shared set-up of the browser tests and benchmarks: the site served on the loopback address,
// Debian's headless Chromium driven by playwright-core (no browser download), and a phone-sized
// page with touch.
"use strict";
const fs = require("fs");
const path = require("path");
const os = require("os");
const {chromium} = require("playwright-core");
const {startServer} = require("../../web/tools/serve.js");

const REPO = path.resolve(__dirname, "..", "..");
const SITE = process.env.FACET_WEB_SITE || path.join(REPO, "build", "web");
const OUT = process.env.FACET_WEB_TEST_OUT || path.join(REPO, "build", "web-test");

// A phone held upright: 390x844 CSS pixels at 3 device pixels each, touch, mobile viewport.
const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// The browser from $FACET_CHROMIUM, else the first of the usual names on PATH.
function findChromium() {
  if (process.env.FACET_CHROMIUM) return process.env.FACET_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser", "google-chrome", "google-chrome-stable"]) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error("no Chromium found: install Debian's chromium or set FACET_CHROMIUM");
}

// A persistent context needs its own fresh profile folder; it starts empty every run.
async function launchPhone(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "facet-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    // WebGL 2 through SwiftShader, on the CPU; no calls to the outside network.
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--disable-default-apps", "--disable-quic", "--no-first-run", "--mute-audio"],
    ...PHONE,
    ...options,
  });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {context, close};
}

async function startSite() {
  if (!fs.existsSync(path.join(SITE, "index.html"))) {
    throw new Error(`no web build in ${SITE}: run ./run web first`);
  }
  return startServer({root: SITE, port: 0});
}

// Collects what the page says on its console and every uncaught error.
function watchConsole(page) {
  const lines = [];
  page.on("console", (m) => lines.push({type: m.type(), text: m.text()}));
  page.on("pageerror", (e) => lines.push({type: "pageerror", text: String(e)}));
  return {
    lines,
    errors: () => lines.filter((l) => l.type === "error" || l.type === "pageerror"),
  };
}

// The game's own view of itself (Module.facetDebug() in index.html).
function debugState(page) {
  return page.evaluate(() => window.Module.facetDebug());
}

// Waits until the game has drawn `frames` frames.
async function waitForFrames(page, frames = 2, timeout = 30000) {
  await page.waitForFunction((n) => window.Module && window.Module.facetDebug().drawn >= n, frames, {timeout});
}

// Fingers on the glass through the browser's own touch input (as a phone's screen sends it).
// Points are [x, y] in CSS pixels; each call gives every finger now down, by id, and the browser
// sends one event per finger that changed: start() with a new id puts that finger down, move()
// without an id lifts that one, end() lifts them all.
async function touchscreen(context, page) {
  const cdp = await context.newCDPSession(page);
  const send = (type, fingers) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: fingers.map(({id, at: [x, y]}) => ({x, y, id})),
  });
  return {
    start: (...fingers) => send("touchStart", fingers),
    move: (...fingers) => send("touchMove", fingers),
    end: () => send("touchEnd", []),
    cancel: () => send("touchCancel", []),
  };
}

// The share of the picture held by each colour (4 bits a channel), largest first; decoded by
// the browser itself on a blank page of `context`.
async function colourShares(context, png) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async (dataUrl) => {
      const image = new Image();
      image.src = dataUrl;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const g = canvas.getContext("2d");
      g.drawImage(image, 0, 0);
      const {data} = g.getImageData(0, 0, image.width, image.height);
      const counts = new Map();
      for (let i = 0; i < data.length; i += 4) {
        const key = ((data[i] >> 4) << 8) | ((data[i + 1] >> 4) << 4) | (data[i + 2] >> 4);
        counts.set(key, (counts.get(key) || 0) + 1);
      }
      const total = data.length / 4;
      return [...counts].map(([key, n]) => ({colour: key.toString(16).padStart(3, "0"), share: n / total}))
          .sort((a, b) => b.share - a.share);
    }, "data:image/png;base64," + png.toString("base64"));
  } finally {
    await page.close();
  }
}

module.exports = {REPO, SITE, OUT, PHONE, findChromium, launchPhone, startSite, watchConsole, debugState,
                  waitForFrames, touchscreen, colourShares};
