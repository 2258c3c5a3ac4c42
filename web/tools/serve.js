#!/usr/bin/env node
// A small static server for the web build, on the loopback address only. It compresses what it
// sends with gzip when the browser asks for it (as any real host of the game would), so what
// travels here is what a player downloads.
//
//   node web/tools/serve.js [--root build/web] [--port 8080]      (--port 0: any free port)
//
// The tests and benchmarks start it in-process: require("./serve.js").startServer({root, port}).
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
};
const COMPRESSIBLE = new Set([".html", ".js", ".wasm", ".data", ".webmanifest", ".json", ".svg"]);

// Resolves a request path inside root, or null when it would leave it.
function resolve(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split("?")[0]);
  } catch {
    return null;
  }
  const file = path.resolve(root, "." + path.posix.normalize("/" + decoded));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

function startServer({root, port = 0, host = "127.0.0.1", quiet = true} = {}) {
  root = path.resolve(root);
  const gzipped = new Map();  // file -> {mtimeMs, body}
  const server = http.createServer((request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, {Allow: "GET, HEAD"}).end();
      return;
    }
    let file = resolve(root, request.url);
    if (file && fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    if (!file || !fs.existsSync(file)) {
      response.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
      return;
    }
    const stat = fs.statSync(file);
    const ext = path.extname(file);
    const headers = {
      "Content-Type": TYPES[ext] || "application/octet-stream",
      // Always revalidated: a new build shows at the next load; offline play is the worker's job.
      "Cache-Control": "no-cache",
      "Last-Modified": stat.mtime.toUTCString(),
      Vary: "Accept-Encoding",
    };
    let body = fs.readFileSync(file);
    if (COMPRESSIBLE.has(ext) && /\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
      let entry = gzipped.get(file);
      if (!entry || entry.mtimeMs !== stat.mtimeMs) {
        entry = {mtimeMs: stat.mtimeMs, body: zlib.gzipSync(body, {level: 9})};
        gzipped.set(file, entry);
      }
      body = entry.body;
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === "HEAD" ? undefined : body);
    if (!quiet) console.log(`${request.method} ${request.url} ${body.length}`);
  });
  return new Promise((resolvePromise, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      const address = server.address();
      resolvePromise({
        url: `http://${host}:${address.port}/`,
        port: address.port,
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();  // kept-alive browser connections would hold it open
        }),
        server,
      });
    });
  });
}

module.exports = {startServer};

if (require.main === module) {
  const args = process.argv.slice(2);
  let root = path.join(__dirname, "..", "..", "build", "web");
  let port = 8080;
  for (let i = 0; i < args.length; i++) {
    const [flag, inline] = args[i].split("=", 2);
    const value = inline !== undefined ? inline : args[++i];
    if (flag === "--root") root = value;
    else if (flag === "--port" && /^\d+$/.test(value || "") && +value < 65536) port = +value;
    else {
      console.error(`serve: unknown or bad flag '${args[i]}' (use --root DIR, --port N)`);
      process.exit(2);
    }
  }
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve: no web build in ${root}; run ./run web first`);
    process.exit(1);
  }
  startServer({root, port, quiet: false}).then(
    (s) => console.log(`Serving ${path.resolve(root)} at ${s.url} (Ctrl-C stops)`),
    (e) => {
      console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
      process.exit(1);
    });
}
