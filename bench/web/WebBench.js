#!/usr/bin/env node
// The web build's figures against their goals: what a player downloads (page, script, wasm and
// data, gzip-compressed as a server sends them) and the time from opening the address to the
// first frame the game draws with its input live, over a slow mobile connection (150 ms round
// trip, 1.6 Mbit/s down) in headless Chromium, first visit (empty cache, no service worker).
//
// Then the frames as a phone runs them: a 390 x 844 page at device pixel ratio 1 (the software
// rasteriser would hold a ratio of 3 at a dozen frames a second by itself) with the CPU slowed
// 4x through the DevTools protocol. After a tap starts the level: the interval between animation
// frames (median, 95th percentile, how many over 33 ms once the first second is past) and the
// game's own work in each frame (the step and the draw submission, timed around the frame
// callback the page gives the browser); and, with the same slow-down and the slow connection,
// the time from navigation to the first frame with input live.
//
//   node bench/web/WebBench.js [--runs N]          (./run bench runs it when build/web exists)
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const {SITE, launchPhone, startSite, touchscreen} = require("../../tests/web/browser.js");

const SIZE_GOAL_KIB = 400;
const FIRST_FRAME_GOAL_S = 3;
const THROTTLE = 4;
const FRAME_VIEW = {viewport: {width: 390, height: 844}, deviceScaleFactor: 1};
const FRAME_SECONDS = 12;  // of play after the tap, the first of them left out of the interval goal
const FRAME_WORK_GOAL_MS = 8;
const LONG_FRAME_MS = 33;
const SLOW_MOBILE = {offline: false, latency: 150, downloadThroughput: (1.6e6 / 8), uploadThroughput: (750e3 / 8)};
const FILES = ["index.html", "facet.js", "facet.wasm", "facet.data"];

function sizes() {
  return FILES.map((name) => {
    const body = fs.readFileSync(path.join(SITE, name));
    return {name, raw: body.length, gzip: zlib.gzipSync(body, {level: 9}).length};
  });
}

async function firstFrameSeconds(url, {throttle = 1, view = {}} = {}) {
  const {context, close} = await launchPhone(view);
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", SLOW_MOBILE);
    if (throttle > 1) await cdp.send("Emulation.setCPUThrottlingRate", {rate: throttle});
    await page.goto(url, {waitUntil: "commit"});
    await page.waitForFunction(() => window.facetTimings && window.facetTimings.firstFrame !== null, null,
                               {timeout: 60000, polling: 20});
    return await page.evaluate(() => ({
      seconds: window.facetTimings.firstFrame / 1000,
      transferred: performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
          .reduce((sum, e) => sum + (e.transferSize || 0), 0),
    }));
  } finally {
    await close();
  }
}

// Runs in the page before its own scripts: every animation-frame callback is timed, with the
// frame's start time.
function probeFrames() {
  const request = window.requestAnimationFrame.bind(window);
  const frames = {starts: [], work: [], from: 0};
  window.facetFrames = frames;
  window.requestAnimationFrame = (callback) => request((now) => {
    const begin = performance.now();
    try {
      callback(now);
    } finally {
      frames.starts.push(now);
      frames.work.push(performance.now() - begin);
    }
  });
}

// Frames of a level started by a tap, the CPU slowed `throttle` times: intervals and work in ms.
async function throttledFrames(url, throttle) {
  const {context, close} = await launchPhone(FRAME_VIEW);
  try {
    const page = await context.newPage();
    await page.addInitScript(probeFrames);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", {rate: throttle});
    await page.goto(url, {waitUntil: "commit"});
    await page.waitForFunction(() => window.facetTimings && window.facetTimings.firstFrame !== null, null,
                               {timeout: 120000, polling: 50});
    const touch = await touchscreen(context, page);
    await touch.start({id: 0, at: [195, 600]});
    await touch.end();
    await page.evaluate(() => { window.facetFrames.from = window.facetFrames.starts.length; });
    await page.waitForTimeout(FRAME_SECONDS * 1000);
    const {starts, work} = await page.evaluate(() => {
      const f = window.facetFrames;
      return {starts: f.starts.slice(f.from), work: f.work.slice(f.from)};
    });
    const intervals = [];
    const settled = [];  // after the first second
    for (let i = 1; i < starts.length; i++) {
      intervals.push(starts[i] - starts[i - 1]);
      if (starts[i] - starts[0] > 1000) settled.push(starts[i] - starts[i - 1]);
    }
    return {intervals, settled, work};
  } finally {
    await close();
  }
}

const percentile = (values, p) => {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
};

const kib = (bytes) => (bytes / 1024).toFixed(1);
const row = (cells, widths) => cells.map((c, i) => String(c)[i ? "padStart" : "padEnd"](widths[i])).join("  ");

async function main() {
  let runs = 3;
  const args = process.argv.slice(2);
  if (args[0] === "--runs" && /^\d+$/.test(args[1] || "") && +args[1] > 0) runs = +args[1];
  else if (args.length) {
    console.error("usage: WebBench.js [--runs N]");
    process.exit(2);
  }
  if (!fs.existsSync(path.join(SITE, "index.html"))) {
    console.error(`no web build in ${SITE}: run ./run web first`);
    process.exit(1);
  }

  const files = sizes();
  const total = files.reduce((sum, f) => sum + f.gzip, 0);
  const site = await startSite();
  const samples = [];
  let frames, throttledFirst;
  try {
    for (let i = 0; i < runs; i++) samples.push(await firstFrameSeconds(site.url));
    frames = await throttledFrames(site.url, THROTTLE);
    throttledFirst = await firstFrameSeconds(site.url, {throttle: THROTTLE, view: FRAME_VIEW});
  } finally {
    await site.close();
  }
  const times = samples.map((s) => s.seconds).sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];

  const widths = [44, 12, 12, 6];
  console.log(row(["web build", "measured", "goal", "met"], widths));
  for (const f of files) console.log(row([`  ${f.name} (raw ${kib(f.raw)} KiB), gzip`, `${kib(f.gzip)} KiB`, "", ""], widths));
  console.log(row(["download, gzip: page + script + wasm + data", `${kib(total)} KiB`, `<= ${SIZE_GOAL_KIB} KiB`,
                   total <= SIZE_GOAL_KIB * 1024 ? "yes" : "NO"], widths));
  console.log(row([`first frame, 1.6 Mbit/s, 150 ms RTT (median/${runs})`, `${median.toFixed(2)} s`,
                   `<= ${FIRST_FRAME_GOAL_S} s`, median <= FIRST_FRAME_GOAL_S ? "yes" : "NO"], widths));
  console.log(row(["  runs", times.map((t) => t.toFixed(2)).join(" "), "", ""], widths));
  console.log(row(["  transferred on the first visit", `${kib(samples[0].transferred)} KiB`, "", ""], widths));
  // The lines ./run bench gathers into its table.
  const bench = (name, value, unit, goal, met) =>
    console.log(["BENCH", name, value, unit, goal, met === null ? "-" : met ? "yes" : "no"].join("\t"));
  bench("web download, gzip", (total / 1024).toFixed(1), "KiB", `<= ${SIZE_GOAL_KIB}`, total <= SIZE_GOAL_KIB * 1024);
  bench("web first frame, 1.6 Mbit/s, 150 ms RTT", median.toFixed(2), "s", `<= ${FIRST_FRAME_GOAL_S}`,
        median <= FIRST_FRAME_GOAL_S);

  const long = frames.settled.filter((ms) => ms > LONG_FRAME_MS).length;
  const workP95 = percentile(frames.work, 0.95);
  console.log(row([`frames, CPU ${THROTTLE}x slower, 390x844 at DPR 1, ${FRAME_SECONDS} s after a tap`, "", "", ""],
                  widths));
  console.log(row(["  interval p50 / p95", `${percentile(frames.intervals, 0.5).toFixed(1)} / ` +
                   `${percentile(frames.intervals, 0.95).toFixed(1)} ms`, "", ""], widths));
  console.log(row([`  intervals over ${LONG_FRAME_MS} ms after the first second`,
                   `${long} of ${frames.settled.length}`, "0", long === 0 ? "yes" : "NO"], widths));
  console.log(row(["  game's own work p50 / p95", `${percentile(frames.work, 0.5).toFixed(1)} / ` +
                   `${workP95.toFixed(1)} ms`, `<= ${FRAME_WORK_GOAL_MS} ms`,
                   workP95 <= FRAME_WORK_GOAL_MS ? "yes" : "NO"], widths));
  console.log(row([`  first frame, CPU ${THROTTLE}x slower, slow connection`, `${throttledFirst.seconds.toFixed(2)} s`,
                   `<= ${FIRST_FRAME_GOAL_S} s`, throttledFirst.seconds <= FIRST_FRAME_GOAL_S ? "yes" : "NO"], widths));
  const slow = `CPU ${THROTTLE}x`;
  bench(`web frame interval p50, ${slow}`, percentile(frames.intervals, 0.5).toFixed(1), "ms", "-", null);
  bench(`web frame interval p95, ${slow}`, percentile(frames.intervals, 0.95).toFixed(1), "ms", "-", null);
  bench(`web frames over ${LONG_FRAME_MS} ms after the first second, ${slow}`, long, "frames", "<= 0", long === 0);
  bench(`web game work per frame p95, ${slow}`, workP95.toFixed(2), "ms", `<= ${FRAME_WORK_GOAL_MS}`,
        workP95 <= FRAME_WORK_GOAL_MS);
  bench(`web first frame, ${slow}, 1.6 Mbit/s, 150 ms RTT`, throttledFirst.seconds.toFixed(2), "s",
        `<= ${FIRST_FRAME_GOAL_S}`, throttledFirst.seconds <= FIRST_FRAME_GOAL_S);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
