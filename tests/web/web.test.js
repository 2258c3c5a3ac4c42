// The web build in a phone-sized headless Chromium with touch: it loads and draws without a
// console error (the same scene with the world's own samples and without, and the world drawn
// smaller under text as sharp as ever), fingers and the mouse reach the game, a tap starts the
// level and a drag steers, progress survives a reload, the site installs and plays offline, and
// a browser that refuses storage still plays.
//
// Run by `./run test` after the native tests (node --test tests/web/); needs `./run web` first.
"use strict";
const {describe, it, before, after} = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const path = require("path");
const {OUT, launchPhone, startSite, watchConsole, debugState, waitForFrames, touchscreen, colourShares} =
    require("./browser.js");

// Polls the game's state until `test` holds; fails with the last state seen.
async function until(page, test, what, timeout = 10000) {
  const deadline = Date.now() + timeout;
  let state;
  while (Date.now() < deadline) {
    state = await debugState(page);
    if (test(state)) return state;
    await page.waitForTimeout(30);
  }
  assert.fail(`the game never showed ${what}; last state: ${JSON.stringify(state)}`);
}

// Lets a few frames pass, so that anything still on its way (a copied mouse event) arrives.
async function settle(page) {
  const drawn = (await debugState(page)).drawn;
  await until(page, (s) => s.drawn >= drawn + 5, "five more frames");
  await page.waitForTimeout(100);
}

// The share of pixels of two same-sized pictures that differ by more than 40 in some channel,
// decoded by the browser on a blank page of `context`.
async function differingShare(context, pngA, pngB) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async (urls) => {
      const pixels = await Promise.all(urls.map(async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const g = new OffscreenCanvas(image.width, image.height).getContext("2d");
        g.drawImage(image, 0, 0);
        return g.getImageData(0, 0, image.width, image.height).data;
      }));
      let differ = 0;
      for (let i = 0; i < pixels[0].length; i += 4) {
        for (let k = 0; k < 3; k++) {
          if (Math.abs(pixels[0][i + k] - pixels[1][i + k]) > 40) {
            ++differ;
            break;
          }
        }
      }
      return differ / (pixels[0].length / 4);
    }, [pngA, pngB].map((png) => "data:image/png;base64," + png.toString("base64")));
  } finally {
    await page.close();
  }
}

// A point in CSS pixels from the top left, as the game sees it: backing pixels from the bottom left.
function gamePoint(state, [x, y]) {
  const scale = state.screen.width / state.screen.cssWidth;
  return {x: x * scale, y: state.screen.height - y * scale};
}

// A phone browser's rule for sound, which headless Chromium does not keep: a page's audio starts
// held, and may be resumed only from the end of a touch (or a click, a key) onwards.
function phoneAutoplayRule() {
  const Real = window.AudioContext;
  if (!Real) return;
  let allowed = false;
  for (const type of ["touchend", "click", "keydown"]) addEventListener(type, () => { allowed = true; }, true);
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      super.suspend();
    }
    resume() { return allowed ? super.resume() : Promise.resolve(); }
  };
}

// The state of the page's sound output ("running", "suspended", ...), or "none".
function soundState(page) {
  return page.evaluate(() => (Module.facetAudio ? Module.facetAudio.ctx.state : "none"));
}

function assertPointerAt(state, cssPoint) {
  const want = gamePoint(state, cssPoint);
  assert.ok(Math.abs(state.pointer.x - want.x) <= 3 && Math.abs(state.pointer.y - want.y) <= 3,
            `pointer at (${state.pointer.x}, ${state.pointer.y}), expected (${want.x}, ${want.y})`);
}

describe("the web build on a phone", () => {
  let site, phone, page, console_;

  before(async () => {
    site = await startSite();
    phone = await launchPhone();
    await phone.context.addInitScript(phoneAutoplayRule);
    page = await phone.context.newPage();
    console_ = watchConsole(page);
    await page.goto(site.url);
    await waitForFrames(page, 3);
  });

  after(async () => {
    await phone?.close();
    await site?.close();
  });

  it("fills the screen in portrait and draws the scene, with no console error", async () => {
    // The font bakes over the first frames; the text shows once it has.
    await page.waitForFunction(() => window.Module.facetDebug().renderer.font, null, {timeout: 30000})
        .catch(() => {});
    const state = await debugState(page);
    assert.equal(state.running, true);
    assert.equal(state.renderer.font, true, "the bundled font did not load: no text can show");
    // Backing store at the device's pixels: 390x844 CSS pixels at 3x.
    assert.deepEqual([state.screen.width, state.screen.height], [1170, 2532]);
    const layout = await page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
      width: innerWidth,
      height: innerHeight,
      touchAction: getComputedStyle(document.getElementById("canvas")).touchAction,
      loading: getComputedStyle(document.getElementById("loading")).display,
    }));
    assert.deepEqual(layout, {scrollWidth: 390, scrollHeight: 844, width: 390, height: 844, touchAction: "none",
                              loading: "none"});

    fs.mkdirSync(OUT, {recursive: true});
    const png = await page.screenshot({path: path.join(OUT, "phone.png")});
    const shares = await colourShares(phone.context, png);
    // A blank or cleared-only canvas is one colour; the scene has sky, road and boxes.
    assert.ok(shares[0].share < 0.9, `one colour covers ${Math.round(shares[0].share * 100)}% of the screen`);
    const visible = shares.filter((s) => s.share > 0.005);
    assert.ok(visible.length >= 3, `only ${visible.length} colours show: ${JSON.stringify(visible)}`);

    // Where the browser can time the GPU, the detail watch reads its time for the frames drawn.
    const timer = await page.evaluate(
        () => !!document.createElement("canvas").getContext("webgl2").getExtension("EXT_disjoint_timer_query_webgl2"));
    assert.equal(state.renderer.gpuClock, timer);
    if (timer) assert.ok(state.renderer.gpuTimes > 0, `no GPU time came in: ${JSON.stringify(state.renderer)}`);

    assert.deepEqual(console_.errors(), []);
  });

  // Fixes how the world is drawn through a page hook (_facet_set_samples, _facet_set_scale) and
  // waits for two frames drawn that way; resolves to the debug state then.
  async function drawWith(page, hook, value) {
    const drawn = await page.evaluate(([h, v]) => {
      window.Module[h](v);
      return window.Module.facetDebug().drawn;
    }, [hook, value]);
    return until(page, (s) => s.drawn >= drawn + 2, `two frames after ${hook}(${value})`);
  }

  it("draws the same scene with the world's own samples and without them", async () => {
    // The page starts with four samples and may give them up on its own once frames run late
    // (a software GPU at three pixels a point does): the hook fixes them either way.
    const shots = {};
    const clip = {x: 0, y: 300, width: 390, height: 400};  // road, vehicle and text
    for (const samples of [4, 0]) {
      const state = await drawWith(page, "_facet_set_samples", samples);
      assert.equal(state.renderer.samples, samples);
      shots[samples] = await page.screenshot({path: path.join(OUT, `phone-samples-${samples}.png`), clip});
    }
    // The resolve puts the world where it was drawn (a blank or shifted one differs all over):
    // only edges, and what moved between the pictures, differ.
    const moved = await differingShare(phone.context, shots[4], shots[0]);
    assert.ok(moved < 0.05, `${Math.round(moved * 100)}% of the picture changed with the samples`);
    assert.deepEqual(console_.lines.filter((l) => /GL_INVALID|refused/.test(l.text)), []);
  });

  it("draws the world smaller and stretched when asked, with the text as sharp as ever", async () => {
    // The page draws the world at 0.67 of each side once the frames still run late without the
    // samples; the hook fixes the scale. The screen layer is drawn after the stretch, at full size.
    const shots = {};
    const world = {x: 0, y: 300, width: 390, height: 400};  // road, vehicle and world labels
    const text = {x: 0, y: 690, width: 390, height: 154};   // the buttons' words and the banner
    await page.evaluate(() => window.Module._facet_set_samples(0));
    for (const scale of [1, 0.67]) {
      const state = await drawWith(page, "_facet_set_scale", scale);
      assert.ok(Math.abs(state.renderer.scale - scale) < 1e-6, `drawn at ${state.renderer.scale}`);
      assert.equal(state.renderer.samples, 0);
      shots[scale] = {
        world: await page.screenshot({path: path.join(OUT, `phone-scale-${scale}.png`)}),
        worldClip: await page.screenshot({clip: world}),
        text: await page.screenshot({clip: text}),
      };
    }
    await page.evaluate(() => window.Module._facet_set_scale(1));
    // Stretched over the whole canvas, where it was drawn (a blank, shifted or unstretched world
    // differs all over): only edges, softened, and what moved between the pictures differ.
    const world67 = await differingShare(phone.context, shots[1].worldClip, shots[0.67].worldClip);
    assert.ok(world67 < 0.08, `${Math.round(world67 * 100)}% of the world changed at 0.67`);
    const shares = await colourShares(phone.context, shots[0.67].world);
    assert.ok(shares[0].share < 0.9, `one colour covers ${Math.round(shares[0].share * 100)}% of the screen`);
    // Text drawn at the smaller scale would lose its edges; drawn after the stretch it keeps them.
    const text67 = await differingShare(phone.context, shots[1].text, shots[0.67].text);
    assert.ok(text67 < 0.005, `${(text67 * 100).toFixed(2)}% of the buttons and banner changed at 0.67`);
    assert.deepEqual(console_.lines.filter((l) => /GL_INVALID|refused/.test(l.text)), []);
  });

  it("draws the same scene with many instances in copies of their mesh as with instanced draws", async () => {
    // Copies read each instance from a block of words; a word read from the wrong place moves,
    // recolours or loses whole meshes, which differs far beyond what moves between the pictures.
    const shots = {};
    const clip = {x: 0, y: 300, width: 390, height: 400};
    for (const on of [1, 0]) {
      const state = await drawWith(page, "_facet_set_copies", on);
      assert.equal(state.renderer.copies, on === 1);
      if (on) assert.ok(state.renderer.copied > 0, `no instances drawn in copies: ${JSON.stringify(state.renderer)}`);
      else assert.equal(state.renderer.copied, 0);
      shots[on] = await page.screenshot({path: path.join(OUT, `phone-copies-${on}.png`), clip});
    }
    await page.evaluate(() => window.Module._facet_set_copies(1));
    const moved = await differingShare(phone.context, shots[1], shots[0]);
    assert.ok(moved < 0.02, `${(moved * 100).toFixed(1)}% of the picture changed with the copies`);
    assert.deepEqual(console_.lines.filter((l) => /GL_INVALID|refused|copies/.test(l.text)), []);
  });

  it("holds its sound until the first touch", async () => {
    assert.equal(await soundState(page), "suspended");
    const state = await debugState(page);
    assert.equal(state.sound.voices, 0);
    assert.equal(state.sound.music, 0);  // the menu music waits too
  });

  it("has a manifest for installing: standalone, portrait, icons of the sizes it names", async () => {
    const manifest = await page.evaluate(async () => {
      const href = document.querySelector('link[rel="manifest"]').href;
      const m = await (await fetch(href)).json();
      for (const icon of m.icons) {
        const bytes = new Uint8Array(await (await fetch(new URL(icon.src, href))).arrayBuffer());
        // A PNG's width and height sit in its header chunk, bytes 16-23.
        const view = new DataView(bytes.buffer);
        icon.actual = icon.type === "image/png" ? `${view.getUint32(16)}x${view.getUint32(20)}` : icon.sizes;
        icon.bytes = bytes.length;
      }
      return m;
    });
    assert.equal(manifest.display, "standalone");
    assert.equal(manifest.orientation, "portrait");
    assert.ok(manifest.icons.some((i) => i.sizes === "192x192") && manifest.icons.some((i) => i.sizes === "512x512"));
    for (const icon of manifest.icons) {
      assert.ok(icon.bytes > 0, `${icon.src} is empty`);
      assert.equal(icon.actual, icon.sizes, `${icon.src} is not the size the manifest names`);
    }
  });

  it("takes a press, a drag and a release of one finger, each once, without scrolling", async () => {
    const touch = await touchscreen(phone.context, page);
    const before = (await debugState(page)).pointer;
    // Whether the game kept each touch event from the browser (scrolling, zooming, copied mouse
    // events), as seen once the event has bubbled up from the canvas.
    await page.evaluate(() => {
      window.touchDefaults = [];
      for (const type of ["touchstart", "touchmove", "touchend"]) {
        window.addEventListener(type, (e) => window.touchDefaults.push(`${type}:${e.defaultPrevented}`));
      }
    });

    await touch.start({id: 0, at: [195, 600]});
    let state = await until(page, (s) => s.pointer.held, "the finger down");
    assertPointerAt(state, [195, 600]);

    await touch.move({id: 0, at: [250, 450]});
    await touch.move({id: 0, at: [300, 300]});
    state = await until(page, (s) => s.pointer.x > gamePoint(s, [299, 0]).x, "the drag");
    assertPointerAt(state, [300, 300]);

    await touch.end();
    state = await until(page, (s) => !s.pointer.held, "the finger up");
    await settle(page);
    state = await debugState(page);
    // Exactly one press: a browser left to itself copies a tap into mouse events, a second press.
    assert.equal(state.pointer.presses, before.presses + 1);
    assert.equal(state.pointer.releases, before.releases + 1);
    assert.equal(state.pointer.held, false);
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
    assert.deepEqual(await page.evaluate(() => [...new Set(window.touchDefaults)]),
                     ["touchstart:true", "touchmove:true", "touchend:true"]);
  });

  it("follows the first finger and ignores a second one until the first lifts", async () => {
    const touch = await touchscreen(phone.context, page);
    const before = (await debugState(page)).pointer;
    const first = {id: 0, at: [100, 500]};

    await touch.start(first);
    await until(page, (s) => s.pointer.held, "the first finger down");
    await touch.start(first, {id: 1, at: [300, 200]});
    await touch.move(first, {id: 1, at: [340, 260]});
    await touch.move(first);  // the second finger lifts
    await settle(page);
    let state = await debugState(page);
    assert.equal(state.pointer.held, true);
    assertPointerAt(state, [100, 500]);

    await touch.end();
    state = await until(page, (s) => !s.pointer.held, "the first finger up");
    assert.equal(state.pointer.presses, before.presses + 1);
    assert.equal(state.pointer.releases, before.releases + 1);
  });

  it("lets a held mouse button stand in for the finger", async () => {
    const before = (await debugState(page)).pointer;
    await page.mouse.move(80, 400);
    await settle(page);
    assert.equal((await debugState(page)).pointer.presses, before.presses, "a hovering mouse is no finger");

    await page.mouse.down();
    await until(page, (s) => s.pointer.held, "the button down");
    await page.mouse.move(260, 420, {steps: 4});
    let state = await until(page, (s) => s.pointer.x > gamePoint(s, [259, 0]).x, "the mouse drag");
    assertPointerAt(state, [260, 420]);
    await page.mouse.up();
    state = await until(page, (s) => !s.pointer.held, "the button up");
    assert.equal(state.pointer.presses, before.presses + 1);
  });

  // The game's own loop: it runs once the level scene has its vehicle (the object "Player").
  it("starts the level on a tap and steers the vehicle with a drag", async (t) => {
    const find = () => page.evaluate(() => window.Module.facetFind("Player"));
    if (!(await find()).found) {
      t.skip("the level scene has no vehicle yet");
      return;
    }
    const touch = await touchscreen(phone.context, page);
    const start = (await find()).position;
    await touch.start({id: 0, at: [195, 600]});
    await touch.end();
    await page.waitForFunction((z) => window.Module.facetFind("Player").position.z > z + 0.5, start.z,
                               {timeout: 10000});

    // Earlier tests' fingers may have steered the vehicle to one side: drag toward the other.
    const before = (await find()).position;
    const way = before.x > 0 ? -1 : 1;
    await touch.start({id: 0, at: [195 - way * 45, 600]});
    for (let step = 1; step <= 9; step++) await touch.move({id: 0, at: [195 - way * 45 + way * 10 * step, 600]});
    await page.waitForFunction(([x, w]) => (window.Module.facetFind("Player").position.x - x) * w > 0.2,
                               [before.x, way], {timeout: 10000});
    await touch.end();
    fs.mkdirSync(OUT, {recursive: true});
    await page.screenshot({path: path.join(OUT, "phone-playing.png")});
    assert.deepEqual(console_.errors(), []);
  });

  // The run under way: prints press dozens of times a second, each a light tap.
  it("asks for a new buzz only once the last one has ended", async () => {
    await page.evaluate(() => {
      const vibrate = navigator.vibrate.bind(navigator);
      window.buzzes = [];
      navigator.vibrate = (ms) => {
        window.buzzes.push({at: performance.now(), ms});
        return vibrate(ms);
      };
    });
    await page.waitForFunction(() => window.buzzes.length >= 5, null, {timeout: 15000});
    const buzzes = await page.evaluate(() => window.buzzes);
    for (let i = 1; i < buzzes.length; i++) {
      const gap = buzzes[i].at - buzzes[i - 1].at;
      assert.ok(gap >= buzzes[i - 1].ms, `a buzz asked for ${gap.toFixed(1)} ms into a ${buzzes[i - 1].ms} ms one`);
    }
  });

  // After the earlier tests' touches the page may sound: the start screen's music and the run.
  it("plays once touched, and holds its sound while the page is hidden", async () => {
    await page.waitForFunction(() => Module.facetAudio.ctx.state === "running", null, {timeout: 10000});
    await until(page, (s) => s.sound.voices > 0 || s.sound.music > 0, "a sound playing");
    // What reaches the browser: every clip one buffer, made once; a voice a source of its clip's
    // buffer at the voice's level; the music (when it plays) a loop of its own.
    await page.waitForFunction(() => Module.facetAudio.voices.some((v) => v !== null), null, {timeout: 10000});
    const heard = await page.evaluate(() => {
      const a = Module.facetAudio;
      const known = (source) => a.buffers.indexOf(source.buffer) >= 0;
      const playing = a.voices.filter((v) => v !== null);
      return {
        clips: a.buffers.length,
        empty: a.buffers.filter((b) => !b || !(b.duration > 0)).length,
        voices: playing.every((v) => known(v.source) && v.gain.gain.value > 0 && v.gain.gain.value <= 1),
        music: a.music === null || (a.music.loop && known(a.music)),
      };
    });
    assert.ok(heard.clips > 1, `${heard.clips} clips in the page`);
    assert.deepEqual({...heard, clips: undefined}, {clips: undefined, empty: 0, voices: true, music: true});
    const hide = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", {configurable: true, get: () => h});
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await hide(true);
    await page.waitForFunction(() => Module.facetAudio.ctx.state === "suspended", null, {timeout: 5000});
    await hide(false);
    await page.waitForFunction(() => Module.facetAudio.ctx.state === "running", null, {timeout: 5000});
    assert.deepEqual(console_.errors(), []);
  });

  it("keeps progress in browser storage across a reload", async () => {
    const launches = (await debugState(page)).prefs.Launches;
    assert.ok(launches >= 1);
    await page.reload();
    await waitForFrames(page, 2);
    const state = await debugState(page);
    assert.equal(state.storage, "localStorage");
    assert.equal(state.prefs.Launches, launches + 1);
    assert.equal(await page.evaluate(() => localStorage.getItem("facet-run/Launches")), `i:${launches + 1}`);
    assert.deepEqual(console_.errors(), []);
  });

  it("keeps the diagnostic lines off the console unless the address asks for them", async () => {
    const diagnostic = () => console_.lines.filter((l) => l.text.startsWith("web: scene"));
    assert.deepEqual(diagnostic(), [], "shown without ?verbose");
    await page.goto(site.url + "?verbose");
    await waitForFrames(page, 2);
    assert.equal(diagnostic().length, 1);
    assert.equal(diagnostic()[0].type, "log");
    await page.goto(site.url);
    await waitForFrames(page, 2);
    assert.deepEqual(console_.errors(), []);
  });

  // Last: it stops the server.
  it("installs a service worker that caches the whole site and plays offline", async () => {
    await page.waitForFunction(() => window.facetServiceWorker === "registered", null, {timeout: 15000});
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cached = await page.evaluate(async () => {
      const names = (await caches.keys()).filter((n) => n.startsWith("facet-run-"));
      const cache = await caches.open(names[0]);
      return {names, paths: (await cache.keys()).map((r) => new URL(r.url).pathname).sort()};
    });
    assert.equal(cached.names.length, 1, `caches: ${cached.names}`);
    for (const file of ["/", "/index.html", "/facet.js", "/facet.wasm", "/facet.data", "/manifest.webmanifest",
                        "/icons/icon-192.png", "/icons/icon-512.png"]) {
      assert.ok(cached.paths.includes(file), `${file} is not cached: ${cached.paths}`);
    }

    // A failed answer passes through and is never kept.
    const missing = await page.evaluate(async () => {
      const status = (await fetch("no-such-file.js")).status;
      const cache = await caches.open((await caches.keys()).find((n) => n.startsWith("facet-run-")));
      return {status, kept: !!(await cache.match("no-such-file.js"))};
    });
    assert.deepEqual(missing, {status: 404, kept: false});
    console_.lines.length = 0;  // the browser logs that 404 as an error

    const launches = (await debugState(page)).prefs.Launches;
    await site.close();
    site = null;
    await page.reload();
    await waitForFrames(page, 2);
    const state = await debugState(page);
    assert.equal(state.prefs.Launches, launches + 1);
    assert.deepEqual(console_.errors(), []);
  });
});

describe("browsers that hold something back", () => {
  let site;
  before(async () => {
    site = await startSite();
  });
  after(async () => {
    await site?.close();
  });

  // A fresh phone whose pages run `script` before anything of their own.
  async function phoneWith(script) {
    const phone = await launchPhone();
    await phone.context.addInitScript(script);
    return phone;
  }

  it("plays on without storage, with progress in memory, and tells the player", async () => {
    // As in a private mode that forbids it: touching localStorage throws.
    const phone = await phoneWith(() => {
      Object.defineProperty(window, "localStorage", {
        get() {
          throw new DOMException("The operation is insecure.", "SecurityError");
        },
      });
    });
    try {
      const page = await phone.context.newPage();
      const console_ = watchConsole(page);
      await page.goto(site.url);
      await waitForFrames(page, 2);
      let state = await debugState(page);
      assert.equal(state.storage, "memory");
      assert.equal(state.prefs.Launches, 1);
      const notice = page.locator("#notice");
      assert.ok(await notice.isVisible());
      assert.match(await notice.textContent(), /not keeping saves/);

      await page.reload();
      await waitForFrames(page, 2);
      state = await debugState(page);
      assert.equal(state.prefs.Launches, 1, "nothing was kept, so this is a first launch again");
      assert.deepEqual(console_.errors(), []);
    } finally {
      await phone.close();
    }
  });

  it("tells the player when there is no WebGL 2", async () => {
    const phone = await phoneWith(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return type === "webgl2" ? null : getContext.call(this, type, ...rest);
      };
    });
    try {
      const page = await phone.context.newPage();
      await page.goto(site.url);
      const failed = page.locator("#failed");
      await failed.waitFor({state: "visible", timeout: 30000});
      assert.match(await failed.textContent(), /needs WebGL 2/);
      assert.equal(await page.locator("#loading").isVisible(), false);
    } finally {
      await phone.close();
    }
  });
});
