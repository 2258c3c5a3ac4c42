#!/usr/bin/env python3
"""A loopback server for the live-service tests: documents and a collector.

    live_server.py DIR [--tls CERT KEY]

Listens on 127.0.0.1 on a free port and prints the port on its first line. GET /NAME answers with
DIR/NAME (read at each request, so a test can change it), or with one of the misbehaviours:
/hang (never answers), /fail (500), /big (10 MB), /half (a document cut short of its length).
POST /collect appends the body, one line, to DIR/received.jsonl and answers 200 -- unless
DIR/refuse holds a count above 0: then it lowers the count and answers 503. POST /collect-hang
takes the body, appends a line to DIR/hanging and never answers (nor keeps the batch).

Every answer allows any page to read it (CORS), and OPTIONS answers the browser's preflight of a
JSON POST, as a real host of documents or a collector for the web build does.
"""
import http.server
import os
import socketserver
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        name = self.path.lstrip("/")
        if name == "hang":
            time.sleep(30)
            return
        if name == "fail":
            return self.answer(500, b'{"error":"down"}')
        if name == "big":
            return self.answer(200, b'{"pad":"' + b"x" * (10 << 20) + b'"}')
        if name == "half":
            return self.answer(200, b'{"InterFirstLevel":', length=100)
        path = os.path.join(self.server.folder, os.path.basename(name))
        if not os.path.isfile(path):
            return self.answer(404, b"{}")
        with open(path, "rb") as f:
            self.answer(200, f.read())

    def do_OPTIONS(self):
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Methods", "GET, POST")
        self.send_header("Access-Control-Allow-Headers", "Content-Type")
        self.send_header("Access-Control-Max-Age", "600")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/collect-hang":
            with open(os.path.join(self.server.folder, "hanging"), "a") as f:
                f.write("batch\n")
            time.sleep(30)
            return
        refuse = os.path.join(self.server.folder, "refuse")
        if os.path.isfile(refuse):
            with open(refuse) as f:
                count = int(f.read().strip() or "0")
            if count > 0:
                with open(refuse, "w") as f:
                    f.write(str(count - 1))
                return self.answer(503, b"{}")
        with open(os.path.join(self.server.folder, "received.jsonl"), "ab") as f:
            f.write(body.replace(b"\n", b" ") + b"\n")
        self.answer(200, b"{}")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that gave up (a time-out, a refused certificate) is what the tests ask for


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = sys.argv[1]
    if len(sys.argv) == 5 and sys.argv[2] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
