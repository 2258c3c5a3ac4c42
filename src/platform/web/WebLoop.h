// The browser's frame loop: a WebGL 2 context on the page's canvas, touch and mouse as the one
// finger, and the world run in fixed 1/60 s steps as real time calls for, drawn once per
// animation frame of the browser.
//
// Touch comes straight from the page's touch events (the first finger down is the finger; the
// others are ignored until it lifts), with the browser's own handling prevented: no scrolling,
// zooming, pull-to-refresh or copied mouse events. The mouse stands in for the finger on a
// desktop browser. The canvas's backing store follows its CSS size times the device pixel ratio
// (capped), and world.screen() and the input follow the backing store.
//
// The world is drawn with the renderer's own four samples (the context has none of its own) until
// the frames run late (window::DetailWatch), then without them for the rest of the page's life;
// if they still run late, the world is drawn smaller and stretched over the canvas, a step at a
// time. The screen layer stays at the canvas's full size, and the input maps to the canvas as
// ever: on a device that cannot keep up, smooth frames come before smooth or sharp edges.
//
// Only this folder includes emscripten headers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace facet {
class World;
}

namespace facet::web {

struct LoopOptions {
  std::string canvas = "#canvas";  // CSS selector of the canvas
  double maxPixelRatio = 3;        // phones report up to 4; beyond 3 the GPU only pays more
  // The web build bundles the font here in the page's virtual file system (web/tools/stage-files.cmake).
  std::string fontFile = "/fonts/DejaVuSans-Bold.ttf";
  // Builds the world's first scene, once the context is made and the renderer's programs are
  // with the GPU, which compiles them meanwhile; empty: the world comes with its scene.
  std::function<void(World&)> buildScene;
  // Called before each fixed step (an autoplayer queues its input here); empty: none.
  std::function<void(World&)> beforeStep;
  // Start-up work done a part at a time in the time the browser has free between the frames
  // after the first (after the font's), until it returns false; empty: none.
  std::function<bool()> startupPart;
};

// Makes the context, builds the scene (options.buildScene), readies the renderer, wires the input
// and hands the loop to the browser. On success it does not come back (the page keeps `world`
// running; it must outlive main); it returns 1 when no WebGL 2 context could be made, after
// telling the page.
int Run(World& world, const LoopOptions& options = {});

// The loop's state as one JSON object, for the page's debug hook Module.facetDebug(): frames
// stepped and drawn, the last frame's draw counts and the world's samples and scale (and when
// the watch gave detail up), the pointer as the game saw it, the screen, the scene, where progress is kept
// and every saved value.
std::string DebugState();

// The object of that name in the scene (active or not) as one JSON object: whether it was found,
// whether it is active in the hierarchy and its world position. Module.facetFind(name) reads it.
std::string DebugObject(std::string_view name);

// Sets the world's samples (0: none) at the canvas's size, or the scale of each side it is drawn
// at (1: the canvas's size; a scale below 1 has no samples), for the rest of the page's life,
// whatever the frames do and whatever step the watch had taken:
// for looking at the picture and for measuring one way against the other; the watch looks no
// more. Module._facet_set_samples(n) and Module._facet_set_scale(x) call them.
void FixSamples(int samples);
void FixScale(float scale);
// Whether batches of many instances are drawn as copies of their mesh (Renderer::SetCopies), for
// the rest of the page's life: for comparing the two ways' pictures and costs.
// Module._facet_set_copies(on) calls it.
void FixCopies(bool on);

// The game's own work in each frame drawn since the last call, as one JSON object of lists in
// milliseconds: the fixed steps, gathering the frame and submitting it to GL (what the browser
// does with the GL calls afterwards is not in it), and how many fixed steps each frame ran.
// Module.facetFrameWork() reads it.
std::string TakeFrameWork();

}  // namespace facet::web
