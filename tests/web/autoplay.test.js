// The page's tool options: ?autoplay lets the game play itself with no finger on the glass, and
// ?level=N starts at level N on progress kept in memory, leaving the player's saved progress in
// the browser's storage as it was. And the canvas, whose size the page reads only after a resize,
// still follows one.
//
// Run by `./run test` after the native tests (node --test tests/web/); needs `./run web` first.
"use strict";
const {describe, it, before, after} = require("node:test");
const assert = require("node:assert/strict");
const {launchPhone, startSite, watchConsole, debugState, waitForFrames} = require("./browser.js");

describe("the page's autoplay and level options", () => {
  let site, phone;
  before(async () => {
    site = await startSite();
    phone = await launchPhone();
  });
  after(async () => {
    await phone?.close();
    await site?.close();
  });

  it("plays level N by itself and leaves the saved progress alone", async () => {
    const page = await phone.context.newPage();
    const console = watchConsole(page);
    // A player's saved progress, as the page keeps it.
    await page.addInitScript(() => {
      if (!sessionStorage.getItem("seeded")) {
        localStorage.setItem("facet-run/Level", "i:2");
        localStorage.setItem("facet-run/LevelPref", "i:1");
        sessionStorage.setItem("seeded", "1");
      }
    });
    await page.goto(`${site.url}/?autoplay&level=4`);
    await waitForFrames(page, 2, 60000);
    let state = await debugState(page);
    assert.equal(state.storage, "memory");
    assert.equal(state.prefs.Level, 4);
    assert.equal(state.prefs.LevelPref, 3);

    // No finger: the autoplayer taps the start screen and the vehicle rolls on.
    const start = await page.evaluate(() => window.Module.facetFind("Player").position.z);
    await page.waitForFunction((z) => window.Module.facetFind("Player").position.z > z + 2, start,
                               {timeout: 30000, polling: 100});
    state = await debugState(page);
    assert.ok(state.pointer.presses >= 1, `the autoplayer never pressed: ${JSON.stringify(state.pointer)}`);

    const saved = await page.evaluate(() => [localStorage.getItem("facet-run/Level"),
                                             localStorage.getItem("facet-run/LevelPref"),
                                             localStorage.getItem("facet-run/Launches")]);
    assert.deepEqual(saved, ["i:2", "i:1", null]);
    assert.deepEqual(console.errors(), []);
    await page.close();
  });

  it("follows the page to a new size", async () => {
    const page = await phone.context.newPage();
    await page.goto(`${site.url}/?autoplay`);
    await waitForFrames(page, 2, 60000);
    assert.equal((await debugState(page)).screen.cssWidth, 390);
    await page.setViewportSize({width: 360, height: 740});
    await page.waitForFunction(() => window.Module.facetDebug().screen.cssWidth === 360, null, {timeout: 10000});
    const state = await debugState(page);
    assert.equal(state.screen.cssHeight, 740);
    assert.equal(state.screen.width, 360 * 3);  // the phone's pixel ratio
    await page.close();
  });
});
