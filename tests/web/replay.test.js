// A run recorded by the desktop build replays in the WebAssembly build under Node to the same end
// state and prints the same level lines, and a run the autoplayer recorded in the WebAssembly
// build replays so on the desktop: both builds compute every frame alike, so a run played on a
// phone replays on a desktop and the other way round.
//
// Run by `./run test` with the browser tests; needs the dev build's `facet` and the web build's
// replay player (`ninja -C build/web-build facet_replay`).
"use strict";
const {describe, it, before, after} = require("node:test");
const assert = require("node:assert/strict");
const {spawnSync} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const ROOT = path.resolve(__dirname, "../..");
const NATIVE = path.join(ROOT, "build/dev/facet");
const PLAYER = path.join(ROOT, "build/web-build/facet-replay.js");
const DATA = path.join(ROOT, "data");

function run(command, args) {
  const result = spawnSync(command, args, {encoding: "utf8", maxBuffer: 64 << 20, timeout: 240000});
  assert.equal(result.error, undefined, `${command} did not run: ${result.error}`);
  return result;
}

// What each recording exercises: the level lines of an autoplayed run with a careless player's
// swerves, offers and advertisements; frames of a scene without levels.
const RUNS = [
  {name: "two autoplayed levels, an average player", flags: ["--levels", "2", "--autoplay", "--seed", "7", "--skill", "average"]},
  {name: "a level with skipped ads and upgrades", flags: ["--levels", "1", "--autoplay", "--seed", "3", "--skill", "careless", "--ads", "skipped", "--upgrades"]},
  {name: "frames of the demo scene", flags: ["--scene", "DemoScene", "--frames", "400", "--seed", "5"]},
];

describe("a recorded run in the WebAssembly build", () => {
  let dir;
  before(() => {
    for (const file of [NATIVE, PLAYER]) assert.ok(fs.existsSync(file), `${file} is missing (./run test builds it)`);
    dir = fs.mkdtempSync(path.join(os.tmpdir(), "facet-replay-"));
  });
  after(() => fs.rmSync(dir, {recursive: true, force: true}));

  for (const {name, flags} of RUNS) {
    it(`ends as the desktop's recording did: ${name}`, () => {
      const file = path.join(dir, `${name.replace(/\W+/g, "-")}.json`);
      const recorded = run(NATIVE, ["sim", ...flags, "--record", file]);
      assert.equal(recorded.status, 0, recorded.stderr.slice(-2000));
      const endHash = JSON.parse(fs.readFileSync(file, "utf8")).end_hash;

      const replayed = run("node", ["--no-experimental-fetch", PLAYER, file, DATA]);
      assert.equal(replayed.status, 0, `the replay went another way (recorded end state ${endHash}):\n` +
                                           replayed.stderr.slice(-2000));
      assert.equal(replayed.stdout, recorded.stdout);
    });
  }
});

describe("a WebAssembly recording on the desktop", () => {
  let dir;
  before(() => {
    for (const file of [NATIVE, PLAYER]) assert.ok(fs.existsSync(file), `${file} is missing (./run test builds it)`);
    dir = fs.mkdtempSync(path.join(os.tmpdir(), "facet-web-recorded-"));
  });
  after(() => fs.rmSync(dir, {recursive: true, force: true}));

  // The autoplayer's steering, its careless swerves and the game's draws all run in WebAssembly
  // here: the input the desktop replays is what they decided.
  it("ends on the desktop as it did here: two autoplayed levels, a careless player", () => {
    const file = path.join(dir, "careless.json");
    const recorded = run("node", ["--no-experimental-fetch", PLAYER, "--record", file, DATA, "2", "13", "careless"]);
    assert.equal(recorded.status, 0, recorded.stderr.slice(-2000));
    const endHash = JSON.parse(fs.readFileSync(file, "utf8")).end_hash;

    const replayed = run(NATIVE, ["sim", "--replay", file]);
    assert.equal(replayed.status, 0, `the replay went another way (recorded end state ${endHash}):\n` +
                                         replayed.stderr.slice(-2000));
    assert.equal(replayed.stdout, recorded.stdout);
  });
});
