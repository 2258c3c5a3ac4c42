#!/usr/bin/env node
// The web build's figures against their goals: what a player downloads (page, script, wasm and
// data, gzip-compressed as a server sends them) and the time from opening the address to the
// first frame the game draws with its input live, over a slow mobile connection (150 ms round
// trip, 1.6 Mbit/s down) in headless Chromium, first visit (empty cache, no service worker).
//
//   node bench/web/WebBench.js [--runs N]          (./run bench runs it when build/web exists)
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const {SITE, launchPhone, startSite} = require("../../tests/web/browser.js");

const SIZE_GOAL_KIB = 512;
const FIRST_FRAME_GOAL_S = 3;
const SLOW_MOBILE = {offline: false, latency: 150, downloadThroughput: (1.6e6 / 8), uploadThroughput: (750e3 / 8)};
const FILES = ["index.html", "facet.js", "facet.wasm", "facet.data"];

function sizes() {
  return FILES.map((name) => {
    const body = fs.readFileSync(path.join(SITE, name));
    return {name, raw: body.length, gzip: zlib.gzipSync(body, {level: 9}).length};
  });
}

async function firstFrameSeconds(url) {
  const {context, close} = await launchPhone();
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", SLOW_MOBILE);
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
  try {
    for (let i = 0; i < runs; i++) samples.push(await firstFrameSeconds(site.url));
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
  const bench = (name, value, unit, goal, met) => console.log(["BENCH", name, value, unit, goal, met ? "yes" : "no"].join("\t"));
  bench("web download, gzip", (total / 1024).toFixed(1), "KiB", `<= ${SIZE_GOAL_KIB}`, total <= SIZE_GOAL_KIB * 1024);
  bench("web first frame, 1.6 Mbit/s, 150 ms RTT", median.toFixed(2), "s", `<= ${FIRST_FRAME_GOAL_S}`,
        median <= FIRST_FRAME_GOAL_S);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
