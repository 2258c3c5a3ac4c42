#!/usr/bin/env node
// Draws the game's icons from one description of a cut gem: the PNGs the manifest names (192,
// 512, a full-bleed maskable 512, a 180 touch icon) and an SVG with the same shapes. The output
// is committed under web/icons/; run this again after changing the shapes:
//   node web/tools/make-icons.js
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const BACKGROUND = "#14213d";
// Points in a unit square, y down.
const T1 = [0.36, 0.27], T2 = [0.64, 0.27];
const G0 = [0.17, 0.43], G1 = [0.39, 0.43], G2 = [0.61, 0.43], G3 = [0.83, 0.43];
const C = [0.5, 0.81];
const FACETS = [
  {color: "#7fdbff", points: [T1, G0, G1]},
  {color: "#c4f3ff", points: [T1, T2, G2, G1]},
  {color: "#48c6ef", points: [T2, G3, G2]},
  {color: "#2aa7d8", points: [G0, C, G1]},
  {color: "#63d3f7", points: [G1, C, G2]},
  {color: "#1780b8", points: [G2, C, G3]},
  // a glint above the right shoulder
  {color: "#ffffff", points: [[0.77, 0.13], [0.79, 0.2], [0.86, 0.22], [0.79, 0.24], [0.77, 0.31],
                              [0.75, 0.24], [0.68, 0.22], [0.75, 0.2]]},
];

function rgb(hex) {
  const v = parseInt(hex.slice(1), 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
}

function inside(points, x, y) {  // even-odd rule
  let hit = false;
  for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
    const [xi, yi] = points[i], [xj, yj] = points[j];
    if ((yi > y) !== (yj > y) && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) hit = !hit;
  }
  return hit;
}

function inRoundedSquare(x, y, radius) {
  const cx = Math.min(Math.max(x, radius), 1 - radius), cy = Math.min(Math.max(y, radius), 1 - radius);
  return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius;
}

// shape: {radius: corner radius or 0 for full bleed, scale: gem size about the centre}
function draw(size, shape) {
  const samples = 4;
  const facets = FACETS.map((f) => ({
    color: rgb(f.color),
    points: f.points.map(([x, y]) => [0.5 + (x - 0.5) * shape.scale, 0.5 + (y - 0.5) * shape.scale]),
  }));
  const background = rgb(BACKGROUND);
  const pixels = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const x = (px + (sx + 0.5) / samples) / size, y = (py + (sy + 0.5) / samples) / size;
          if (shape.radius > 0 && !inRoundedSquare(x, y, shape.radius)) continue;
          let color = background;
          for (const f of facets) if (inside(f.points, x, y)) color = f.color;
          r += color[0]; g += color[1]; b += color[2]; a += 255;
        }
      }
      const n = samples * samples, o = (py * size + px) * 4;
      // Colours weighted by coverage, then un-premultiplied for PNG.
      pixels[o + 3] = Math.round(a / n);
      const covered = a / 255;
      if (covered > 0) {
        pixels[o] = Math.round(r / covered);
        pixels[o + 1] = Math.round(g / covered);
        pixels[o + 2] = Math.round(b / covered);
      }
    }
  }
  return png(size, pixels);
}

const CRC_TABLE = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = CRC_TABLE[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const length = Buffer.alloc(4), crc = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
function png(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const rows = Buffer.alloc((size * 4 + 1) * size);
  for (let y = 0; y < size; y++) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(rows, {level: 9})),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

function svg() {
  const poly = (f) =>
    `  <polygon fill="${f.color}" points="${f.points.map(([x, y]) => `${x * 100},${y * 100}`).join(" ")}"/>`;
  return [
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">`,
    `  <rect width="100" height="100" rx="20" fill="${BACKGROUND}"/>`,
    ...FACETS.map(poly),
    `</svg>`,
    "",
  ].join("\n");
}

const out = path.join(__dirname, "..", "icons");
fs.mkdirSync(out, {recursive: true});
const rounded = {radius: 0.2, scale: 1};
const bleed = {radius: 0, scale: 0.8};  // maskable: the gem inside the safe circle
fs.writeFileSync(path.join(out, "icon-192.png"), draw(192, rounded));
fs.writeFileSync(path.join(out, "icon-512.png"), draw(512, rounded));
fs.writeFileSync(path.join(out, "icon-maskable-512.png"), draw(512, bleed));
fs.writeFileSync(path.join(out, "apple-touch-icon.png"), draw(180, {radius: 0, scale: 0.9}));
fs.writeFileSync(path.join(out, "icon.svg"), svg());
