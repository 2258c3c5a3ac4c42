#!/usr/bin/env node
// Start-up judged by Lighthouse, a tool nobody here wrote: its mobile run (simulated slow 4G and a
// CPU 4x slower) against the web build served gzip-compressed, in Debian's headless Chromium.
// Prints the performance score, total blocking time, time to interactive, the largest possible
// input delay and the longest main-thread tasks, with BENCH lines for ./run bench.
//
//   node bench/web/Lighthouse.mjs          (./run bench runs it when build/web exists)
import {createRequire} from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";

const require = createRequire(import.meta.url);
const {findChromium, startSite} = require("../../tests/web/browser.js");

const LONGEST_TASK_GOAL_MS = 100;

function audit(lhr, id) {
  const a = lhr.audits[id];
  if (!a) throw new Error(`Lighthouse gave no "${id}" audit`);
  return a;
}

async function main() {
  const site = await startSite();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "facet-lighthouse-"));
  let chrome;
  try {
    chrome = await chromeLauncher.launch({
      chromePath: findChromium(),
      userDataDir: profile,
      chromeFlags: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                    "--ignore-gpu-blocklist", "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--disable-default-apps", "--no-first-run", "--mute-audio",
                    // Chromium's sandbox refuses to start as root (a container); Playwright does the same.
                    ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])],
    });
    // Throttled for real (the DevTools protocol), not simulated: the simulation needs a largest
    // contentful paint, which a page drawn in WebGL never reports.
    const result = await lighthouse(site.url, {port: chrome.port, output: "json", logLevel: "error",
                                               onlyCategories: ["performance"], throttlingMethod: "devtools"});
    const lhr = result.lhr;
    if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.code} ${lhr.runtimeError.message}`);
    const score = Math.round((lhr.categories.performance.score ?? 0) * 100);
    // A metric Lighthouse could not measure (a page that never goes quiet has no time to
    // interactive, and then no blocking time) reads as its reason.
    const metric = (id, unit = "s") => {
      const a = audit(lhr, id);
      if (a.scoreDisplayMode === "error" || a.numericValue === undefined) {
        return {text: `n/a (${(a.errorMessage || "").match(/\(([A-Z_]+)\)/)?.[1] || "error"})`, value: NaN};
      }
      return {text: unit === "s" ? `${(a.numericValue / 1000).toFixed(2)} s` : `${a.numericValue.toFixed(0)} ms`,
              value: a.numericValue};
    };
    const tbt = metric("total-blocking-time");
    const tti = metric("interactive");
    const fid = metric("max-potential-fid", "ms");
    // Every top-level main-thread task of the load, longest first (this one needs no quiet period).
    const tasks = (audit(lhr, "main-thread-tasks").details?.items ?? []).slice().sort((x, y) => y.duration - x.duration);
    const long = tasks.filter((t) => t.duration > 50);
    const longest = tasks.length ? tasks[0].duration : 0;

    console.log(`Lighthouse ${lhr.lighthouseVersion}, mobile (CPU 4x slower, slow 4G), ${lhr.finalDisplayedUrl}`);
    console.log(`  performance ${score}; total blocking time ${tbt.text}; interactive ${tti.text}; ` +
                `max potential input delay ${fid.text}`);
    console.log(`  ${long.length} tasks over 50 ms; the longest:`);
    for (const t of tasks.slice(0, 5)) console.log(`    ${t.duration.toFixed(0)} ms at ${(t.startTime / 1000).toFixed(2)} s`);
    const bench = (name, value, unit, goal, met) =>
      console.log(["BENCH", name, value, unit, goal, met === null ? "-" : met ? "yes" : "no"].join("\t"));
    bench("lighthouse mobile performance score", score, "", "-", null);
    bench("lighthouse total blocking time", (tbt.value / 1000).toFixed(2), "s", "-", null);
    bench("lighthouse longest main-thread task", longest.toFixed(0), "ms", `<= ${LONGEST_TASK_GOAL_MS}`,
          longest <= LONGEST_TASK_GOAL_MS);
  } finally {
    if (chrome) await chrome.kill();
    await site.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
