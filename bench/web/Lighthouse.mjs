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
                    "--disable-sync", "--disable-default-apps", "--no-first-run", "--mute-audio"],
    });
    const result = await lighthouse(site.url, {port: chrome.port, output: "json", logLevel: "error",
                                               onlyCategories: ["performance"]});
    const lhr = result.lhr;
    if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.code} ${lhr.runtimeError.message}`);
    const score = Math.round((lhr.categories.performance.score ?? 0) * 100);
    const tbt = audit(lhr, "total-blocking-time").numericValue;
    const tti = audit(lhr, "interactive").numericValue;
    const fid = audit(lhr, "max-potential-fid").numericValue;
    const tasks = (audit(lhr, "long-tasks").details?.items ?? []).slice().sort((a, b) => b.duration - a.duration);
    const longest = tasks.length ? tasks[0].duration : 0;

    console.log(`Lighthouse ${lhr.lighthouseVersion}, mobile, ${lhr.finalDisplayedUrl}`);
    console.log(`  performance ${score}; total blocking time ${(tbt / 1000).toFixed(2)} s; interactive ` +
                `${(tti / 1000).toFixed(2)} s; max potential input delay ${fid.toFixed(0)} ms`);
    console.log(`  ${tasks.length} long tasks; the longest:`);
    for (const t of tasks.slice(0, 5)) {
      console.log(`    ${t.duration.toFixed(0)} ms at ${(t.startTime / 1000).toFixed(2)} s  ${t.url || ""}`);
    }
    const bench = (name, value, unit, goal, met) =>
      console.log(["BENCH", name, value, unit, goal, met === null ? "-" : met ? "yes" : "no"].join("\t"));
    bench("lighthouse mobile performance score", score, "", "-", null);
    bench("lighthouse total blocking time", (tbt / 1000).toFixed(2), "s", "-", null);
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
