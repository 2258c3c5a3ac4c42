// The web build's live services against a real server on this machine (tests/support/
// live_server.py, plain http on loopback, CORS headers as a real host sends them): the remote
// document fetched by the page counts from the next level built and is kept in the page's
// storage, a bad one changes nothing, and the collector gets every event once across a refused
// batch and a reload, and none with the player's consent off.
//
// Run by `./run test` after the native tests (node --test tests/web/); needs `./run web` first.
"use strict";
const {describe, it, before, after} = require("node:test");
const assert = require("node:assert/strict");
const {spawn} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const {REPO, launchPhone, startSite, watchConsole, waitForFrames} = require("./browser.js");

const GOOD = '{"FinalVarilPowers":{"finalVarilPowers":[7,8,9]}}';
const BAD = '{"FinalVarilPowers":"soon"}';  // not the record the key takes

// The test server in a folder of its own; resolves to {url(name), folder, stop()}.
function startLiveServer() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "facet-live-"));
  const server = spawn("python3", [path.join(REPO, "tests", "support", "live_server.py"), folder],
                       {stdio: ["ignore", "pipe", "inherit"]});
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.stdout.once("data", (chunk) => {
      const port = parseInt(String(chunk), 10);
      resolve({
        folder,
        url: (name) => `http://127.0.0.1:${port}/${name}`,
        stop: () => {
          server.kill("SIGKILL");
          fs.rmSync(folder, {recursive: true, force: true});
        },
      });
    });
  });
}

// Every event the collector took, from every batch, in the order taken.
function received(server) {
  const file = path.join(server.folder, "received.jsonl");
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, "utf8").split("\n").filter(Boolean).flatMap((line) => JSON.parse(line));
}

function liveState(page) {
  return page.evaluate(() => JSON.parse(window.Module.UTF8ToString(window.Module._facet_live_state())));
}

// The queue counts its waits in game time, which a loaded machine's slow frames stretch: the
// ceiling is generous, and a passing wait ends as soon as its test holds.
async function until(test, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  let last;
  while (Date.now() < deadline) {
    last = await test();
    if (last) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`never: ${what}`);
}

async function open(page, site, query) {
  await page.goto(site.url + "?verbose&" + query);
  await waitForFrames(page, 2);
}

describe("the web build's live services", () => {
  let site, server;

  before(async () => {
    site = await startSite();
    server = await startLiveServer();
    fs.writeFileSync(path.join(server.folder, "good.json"), GOOD);
    fs.writeFileSync(path.join(server.folder, "bad.json"), BAD);
  });

  after(() => {
    server.stop();
    return site.close();
  });

  it("a fetched document counts from the next level built and is kept; a bad one changes nothing", async () => {
    const phone = await launchPhone();
    try {
      const page = await phone.context.newPage();
      const console_ = watchConsole(page);
      // The level on screen was built before the answer came: it keeps the shipped values.
      await open(page, site, "remote=" + encodeURIComponent(server.url("good.json")));
      await until(async () => !(await liveState(page)).fetching, "the fetch ended");
      assert.deepEqual((await liveState(page)).remote, {});
      // The answer is checked and kept by the game's next frame, not the moment it arrives.
      await until(() => page.evaluate(() => localStorage.getItem("facet-run-live/remote-config") !== null),
                  "the document kept");
      assert.ok(console_.lines.some((l) => l.text.includes("fetching " + server.url("good.json"))));

      // The next level built, at the next visit, takes the kept copy; a bad document then
      // changes neither the values nor the copy.
      await open(page, site, "remote=" + encodeURIComponent(server.url("bad.json")));
      assert.equal((await liveState(page)).remote.FinalVarilPowers, '{"finalVarilPowers":[7,8,9]}');
      await until(async () => !(await liveState(page)).fetching, "the fetch ended");
      await until(() => console_.errors().some((l) => l.text.includes("rejected " + server.url("bad.json"))),
                  "the bad document rejected");
      const kept = await page.evaluate(() => localStorage.getItem("facet-run-live/remote-config"));
      assert.equal(kept, GOOD);

      // A server that is not there, and an address off this machine in the page's address.
      await open(page, site, "remote=" + encodeURIComponent("http://127.0.0.1:9/none.json"));
      await until(async () => !(await liveState(page)).fetching, "the failed fetch ended");
      await open(page, site, "remote=" + encodeURIComponent("https://example.org/doc.json"));
      assert.ok(console_.errors().some((l) => l.text.includes("not an address on this machine")));
      assert.equal((await liveState(page)).fetching, false);
      assert.equal((await liveState(page)).remote.FinalVarilPowers, '{"finalVarilPowers":[7,8,9]}');
    } finally {
      await phone.close();
    }
  });

  it("the collector gets every event once across a refused batch and a reload, none without consent",
     async () => {
    const phone = await launchPhone();
    try {
      const page = await phone.context.newPage();
      const query = "analytics=" + encodeURIComponent(server.url("collect"));
      const refuse = path.join(server.folder, "refuse");
      fs.writeFileSync(refuse, "1000");
      await open(page, site, query);
      await until(() => fs.readFileSync(refuse, "utf8") !== "1000", "a batch refused");
      const first = await liveState(page);
      assert.ok(first.queued > 0);
      assert.equal(received(server).length, 0);

      // Reloaded with the events still queued: the next visit sends them and its own.
      fs.writeFileSync(refuse, "1");
      await open(page, site, query);
      await until(async () => (await liveState(page)).queued === 0 && fs.readFileSync(refuse, "utf8") === "0",
                  "the queue emptied");
      const events = received(server);
      const sessions = new Map();
      for (const e of events) sessions.set(e.session, [...(sessions.get(e.session) || []), e.seq]);
      assert.equal(sessions.size, 2, JSON.stringify(events));
      for (const [session, seqs] of sessions) {
        assert.deepEqual(seqs, seqs.map((_, i) => i + 1), `session ${session}: each event once, none lost`);
      }
      assert.ok(events.some((e) => e.name === "GameLaunched"));

      // Consent off: what waits goes, and nothing more is queued or sent.
      fs.writeFileSync(refuse, "1000");
      await open(page, site, query);
      await until(async () => (await liveState(page)).queued > 0, "events queued");
      await page.evaluate(() => localStorage.setItem("facet-run/AnalyticsConsent", "i:2"));
      fs.writeFileSync(refuse, "0");
      await open(page, site, query);
      assert.equal((await liveState(page)).queued, 0);
      await page.waitForTimeout(2500);  // past the moment a batch would go (2 s after the start)
      assert.equal((await liveState(page)).queued, 0);
      assert.equal(received(server).length, events.length);
    } finally {
      await phone.close();
    }
  });
});
