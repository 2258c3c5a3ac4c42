#!/usr/bin/env node
// The web build's figures against their goals: what a player downloads (page, script, wasm and
// data, gzip-compressed as a server sends them) and the time from opening the address to the
// first frame the game draws with its input live, over a slow mobile connection (150 ms round
// trip, 1.6 Mbit/s down) in headless Chromium, first visit (empty cache, no service worker).
//
// Then the frames as a phone runs them: a 390 x 844 page at device pixel ratio 1 (the software
// rasteriser would hold a ratio of 3 at a dozen frames a second by itself) with the CPU slowed
// 4x through the DevTools protocol: level 1 after a tap, then level 6 (the first with an arena)
// and level 16 (the longest) autoplayed by the page (?autoplay&level=N) from start to end, and
// level 6 once more at full speed. For each: the interval between animation frames (median, 95th
// percentile, how many over 33 ms once the first second is past) and the game's own work in each
// frame (timed around the frame callback the page gives the browser; the game's own split of it
// into the fixed steps and the draw, from Module.facetFrameWork()), and the triangles each frame
// drew (the software rasteriser's time follows them). Last, with the same slow-down
// and the slow connection: the time from navigation to the first frame with input live, and the
// main thread's long tasks before it and in the seconds after it.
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
// Autoplayed to their ends: the first level with an arena, and the longest level.
const AUTOPLAYED = [{level: 6, what: "level 6 (an arena)"}, {level: 16, what: "level 16 (the longest)"}];
const LEVEL_TIMEOUT_S = 240;
const AFTER_FIRST_FRAME_S = 6;  // watched for long tasks after the first frame
const LONG_TASK_GOAL_MS = 100;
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
// frame's start time, and every long task of the main thread is kept.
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
  window.facetLongTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.facetLongTasks.push({start: e.startTime, duration: e.duration});
    }).observe({type: "longtask", buffered: true});
  } catch {}
}

// The frames of one run, the CPU slowed `throttle` times: level 1 started by a tap and played for
// FRAME_SECONDS, or a level the page autoplays (?autoplay&level=N) from its start to its end
// (the level number moves on). Intervals and work in ms.
async function playFrames(url, {throttle, level = 0}) {
  const {context, close} = await launchPhone(FRAME_VIEW);
  try {
    const page = await context.newPage();
    await page.addInitScript(probeFrames);
    const cdp = await context.newCDPSession(page);
    if (throttle > 1) await cdp.send("Emulation.setCPUThrottlingRate", {rate: throttle});
    await page.goto(level ? `${url}?autoplay&level=${level}` : url, {waitUntil: "commit"});
    await page.waitForFunction(() => window.facetTimings && window.facetTimings.firstFrame !== null, null,
                               {timeout: 120000, polling: 50});
    if (level) {
      await page.evaluate(() => {
        window.facetFrames.from = window.facetFrames.starts.length;
        window.Module.facetFrameWork();  // what came before this point is start-up
      });
      await page.waitForFunction((n) => window.Module.facetDebug().prefs.Level > n, level,
                                 {timeout: LEVEL_TIMEOUT_S * 1000, polling: 500});
    } else {
      const touch = await touchscreen(context, page);
      await touch.start({id: 0, at: [195, 600]});
      await touch.end();
      await page.evaluate(() => {
        window.facetFrames.from = window.facetFrames.starts.length;
        window.Module.facetFrameWork();
      });
      await page.waitForTimeout(FRAME_SECONDS * 1000);
    }
    const {starts, work, game} = await page.evaluate(() => {
      const f = window.facetFrames;
      return {starts: f.starts.slice(f.from), work: f.work.slice(f.from), game: window.Module.facetFrameWork()};
    });
    const intervals = [];
    const settled = [];  // after the first second
    const late = [];  // of those, each over LONG_FRAME_MS: [s after the first frame, ms]
    for (let i = 1; i < starts.length; i++) {
      const interval = starts[i] - starts[i - 1], at = starts[i] - starts[0];
      intervals.push(interval);
      if (at <= 1000) continue;
      settled.push(interval);
      if (interval > LONG_FRAME_MS) late.push([at / 1000, interval]);
    }
    const draw = game.build.map((b, i) => b + game.submit[i]);
    // One fixed step's work, from the frames that ran exactly one.
    const oneStep = game.step.filter((ms, i) => game.steps[i] === 1);
    const steps = game.steps.reduce((sum, n) => sum + n, 0) / Math.max(1, game.steps.length);
    return {intervals, settled, late, work, step: game.step, draw, oneStep, steps, triangles: game.triangles || [],
            seconds: (starts[starts.length - 1] - starts[0]) / 1000};
  } finally {
    await close();
  }
}

// The start-up with the CPU slowed and the slow connection: navigation to the first frame, and
// the main thread's long tasks before it and in the seconds after it.
async function startUp(url, throttle) {
  const {context, close} = await launchPhone(FRAME_VIEW);
  try {
    const page = await context.newPage();
    await page.addInitScript(probeFrames);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", SLOW_MOBILE);
    await cdp.send("Emulation.setCPUThrottlingRate", {rate: throttle});
    await page.goto(url, {waitUntil: "commit"});
    await page.waitForFunction(() => window.facetTimings && window.facetTimings.firstFrame !== null, null,
                               {timeout: 60000, polling: 20});
    await page.waitForTimeout(AFTER_FIRST_FRAME_S * 1000);
    return await page.evaluate(() => {
      const first = window.facetTimings.firstFrame;
      // The task that draws the first frame goes on past it (the browser's rendering update
      // after the frame callback, some milliseconds at 4x): what of a task lies before the first
      // frame counts before it, what lies after counts after it, since that is how long input
      // waits once the game shows.
      const longest = (parts) => parts.filter((ms) => ms > 0).sort((a, b) => b - a);
      const tasks = window.facetLongTasks;
      return {
        seconds: first / 1000,
        before: longest(tasks.map((t) => Math.min(t.start + t.duration, first) - t.start)),
        after: longest(tasks.map((t) => t.start + t.duration - Math.max(t.start, first))),
      };
    });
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
  const plays = [];
  let start;
  try {
    for (let i = 0; i < runs; i++) samples.push(await firstFrameSeconds(site.url));
    plays.push({what: "level 1 after a tap", slow: THROTTLE, ...await playFrames(site.url, {throttle: THROTTLE})});
    for (const {level, what} of AUTOPLAYED) {
      plays.push({what: `${what}, autoplayed`, slow: THROTTLE, ...await playFrames(site.url, {throttle: THROTTLE, level})});
    }
    // The same level without the slow-down: what the software rasteriser alone allows here.
    plays.push({what: `${AUTOPLAYED[0].what}, autoplayed`, slow: 1,
                ...await playFrames(site.url, {throttle: 1, level: AUTOPLAYED[0].level})});
    start = await startUp(site.url, THROTTLE);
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

  const ms = (v) => v.toFixed(1);
  for (const play of plays) {
    const slow = play.slow > 1 ? `CPU ${play.slow}x` : "CPU 1x";
    const goals = play.slow > 1;  // the goals hold on the slowed CPU
    const long = play.late.length;
    const workP95 = percentile(play.work, 0.95);
    console.log(row([`frames of ${play.what}, ${slow}, 390x844 at DPR 1 (${play.seconds.toFixed(0)} s)`, "", "", ""],
                    widths));
    console.log(row(["  interval p50 / p95", `${ms(percentile(play.intervals, 0.5))} / ` +
                     `${ms(percentile(play.intervals, 0.95))} ms`, "", ""], widths));
    console.log(row([`  intervals over ${LONG_FRAME_MS} ms after the first second`, `${long} of ${play.settled.length}`,
                     goals ? "0" : "", goals ? (long === 0 ? "yes" : "NO") : ""], widths));
    // Where they fall (the detail's first steps, a finale, the level's end) says what made them.
    if (play.late.length) {
      const shown = play.late.slice(0, 12).map(([at, t]) => `${at.toFixed(1)}:${t.toFixed(0)}`).join(" ");
      console.log(row(["    at s after the first frame: ms", shown + (play.late.length > 12 ? " ..." : ""), "", ""],
                      widths));
    }
    console.log(row(["  game's own work p50 / p95", `${ms(percentile(play.work, 0.5))} / ${ms(workP95)} ms`,
                     goals ? `<= ${FRAME_WORK_GOAL_MS} ms` : "", goals ? (workP95 <= FRAME_WORK_GOAL_MS ? "yes" : "NO") : ""],
                    widths));
    console.log(row(["    of it the steps p50 / p95", `${ms(percentile(play.step, 0.5))} / ` +
                     `${ms(percentile(play.step, 0.95))} ms`, "", ""], widths));
    console.log(row([`    fixed steps a frame (mean ${play.steps.toFixed(2)}); one step p50 / p95`,
                     `${ms(percentile(play.oneStep, 0.5))} / ${ms(percentile(play.oneStep, 0.95))} ms`, "", ""],
                    widths));
    console.log(row(["    the draw (gather + GL calls) p50 / p95", `${ms(percentile(play.draw, 0.5))} / ` +
                     `${ms(percentile(play.draw, 0.95))} ms`, "", ""], widths));
    console.log(row(["  triangles drawn a frame p50 / p95", `${percentile(play.triangles, 0.5)} / ` +
                     `${percentile(play.triangles, 0.95)}`, "", ""], widths));
    const name = `web ${play.what}, ${slow}`;
    bench(`${name}: frame interval p50`, ms(percentile(play.intervals, 0.5)), "ms", "-", null);
    bench(`${name}: frame interval p95`, ms(percentile(play.intervals, 0.95)), "ms", "-", null);
    bench(`${name}: frames over ${LONG_FRAME_MS} ms after 1 s`, long, "frames", goals ? "<= 0" : "-",
          goals ? long === 0 : null);
    bench(`${name}: triangles a frame p95`, percentile(play.triangles, 0.95), "triangles", "-", null);
    bench(`${name}: game work p95`, workP95.toFixed(2), "ms", goals ? `<= ${FRAME_WORK_GOAL_MS}` : "-",
          goals ? workP95 <= FRAME_WORK_GOAL_MS : null);
  }
  const [after1 = 0, after2 = 0] = start.after;
  const [before1 = 0] = start.before;
  console.log(row([`start-up, CPU ${THROTTLE}x slower, slow connection`, "", "", ""], widths));
  console.log(row(["  first frame", `${start.seconds.toFixed(2)} s`, `<= ${FIRST_FRAME_GOAL_S} s`,
                   start.seconds <= FIRST_FRAME_GOAL_S ? "yes" : "NO"], widths));
  console.log(row(["  longest task before the first frame", `${before1.toFixed(0)} ms`, "", ""], widths));
  console.log(row([`  longest / second-longest task in ${AFTER_FIRST_FRAME_S} s after it`,
                   `${after1.toFixed(0)} / ${after2.toFixed(0)} ms`, `<= ${LONG_TASK_GOAL_MS} ms`,
                   after1 <= LONG_TASK_GOAL_MS ? "yes" : "NO"], widths));
  const slow = `CPU ${THROTTLE}x`;
  bench(`web first frame, ${slow}, 1.6 Mbit/s, 150 ms RTT`, start.seconds.toFixed(2), "s",
        `<= ${FIRST_FRAME_GOAL_S}`, start.seconds <= FIRST_FRAME_GOAL_S);
  bench(`web longest task before the first frame, ${slow}`, before1.toFixed(0), "ms", "-", null);
  bench(`web longest task after the first frame, ${slow}`, after1.toFixed(0), "ms", `<= ${LONG_TASK_GOAL_MS}`,
        after1 <= LONG_TASK_GOAL_MS);
  bench(`web second-longest task after the first frame, ${slow}`, after2.toFixed(0), "ms", "-", null);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
