#!/usr/bin/env python3
"""Loopback HTTP and HTTPS server of the Windows network tests.

Listens on 127.0.0.1 only, on two ports the system picks, and writes
"<http port> <https port>" into <state>/ports once both accept connections.
The HTTPS side uses the certificate and key in <state> (made by
loopback-fixture.sh at test time, self-signed). Every answer closes its
connection. Routes (all GET; query parameters in brackets):

  /body[ct, hex]            the bytes given in hex, with the content type
  /status/<code>            that status with a short text body
  /redirect[to, code]       a redirect (302 unless code says otherwise) to `to`
  /bytes[n, length, chunked, fill]  n bytes (byte i is i mod 256, or every
                            byte `fill` given in hex), announced with
                            Content-Length (length=0 leaves it out) or chunked
  /drip[n, every, chunk, fill]  n bytes in pieces of `chunk` bytes, one piece
                            every `every` ms (for time-outs and cancels)
  /png[w, h, rgba]          a w x h PNG of one colour (rgba in hex)
  /svg/<name>.svg           a small SVG document; 404 for missing.svg
  /hits[path]               how many requests the path (with its query) had
  /any other path[...]      a short text body; counted like every request
"""
import http.server
import os
import signal
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse
import zlib

hits = {}
hits_lock = threading.Lock()


def png(width, height, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    row = b"\x00" + rgba * width
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def pattern(n, fill=None):
    if fill is not None:
        return bytes.fromhex(fill) * n
    unit = bytes(range(256))
    return (unit * (n // 256 + 1))[:n]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/octet-stream", length=True, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Connection", "close")
        for name, value in extra:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with hits_lock:
            hits[self.path] = hits.get(self.path, 0) + 1
        url = urllib.parse.urlsplit(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(url.query, keep_blank_values=True).items()}
        route = url.path
        try:
            if route == "/body":
                self.send_body(200, bytes.fromhex(query.get("hex", "")), query.get("ct", "text/plain"))
            elif route.startswith("/status/"):
                code = int(route[len("/status/"):])
                self.send_body(code, b"status %d" % code, "text/plain")
            elif route == "/redirect":
                self.send_body(int(query.get("code", "302")), b"", "text/plain",
                               extra=[("Location", query["to"])])
            elif route == "/bytes":
                self.bytes(int(query.get("n", "0")), query.get("length", "1") != "0", query.get("chunked") == "1",
                           query.get("fill"))
            elif route == "/drip":
                self.drip(int(query.get("n", "1000")), int(query.get("every", "200")), int(query.get("chunk", "1")),
                          query.get("fill"))
            elif route == "/png":
                rgba = bytes.fromhex(query.get("rgba", "ff0000ff"))
                self.send_body(200, png(int(query.get("w", "8")), int(query.get("h", "8")), rgba), "image/png")
            elif route.startswith("/svg/"):
                if route.endswith("/missing.svg"):
                    self.send_body(404, b"missing", "text/plain")
                else:
                    self.send_body(200, b"<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                                        b"<rect width='8' height='8' fill='red'/></svg>", "image/svg+xml")
            elif route == "/hits":
                with hits_lock:
                    count = hits.get(query.get("path", ""), 0)
                self.send_body(200, str(count).encode(), "text/plain")
            else:
                self.send_body(200, b"ok", "text/plain")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass
        self.close_connection = True

    def bytes(self, n, length, chunked, fill):
        body = pattern(n, fill)
        if not chunked:
            self.send_body(200, body, length=length)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Connection", "close")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for start in range(0, n, 16384):
            piece = body[start:start + 16384]
            self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
        self.wfile.write(b"0\r\n\r\n")

    def drip(self, n, every_ms, chunk, fill):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Connection", "close")
        self.send_header("Content-Length", str(n))
        self.end_headers()
        self.wfile.flush()
        sent = 0
        while sent < n:
            piece = pattern(min(chunk, n - sent), fill)
            self.wfile.write(piece)
            self.wfile.flush()
            sent += len(piece)
            time.sleep(every_ms / 1000.0)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def handle_error(self, request, client_address):
        pass  # a client that went away (cancels, time-outs) is normal here


def main():
    state = sys.argv[1]
    plain = Server(("127.0.0.1", 0), Handler)
    secure = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(state, "cert.pem"), os.path.join(state, "key.pem"))
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    ports = "%d %d\n" % (plain.server_address[1], secure.server_address[1])
    with open(os.path.join(state, "ports.tmp"), "w") as f:
        f.write(ports)
    os.replace(os.path.join(state, "ports.tmp"), os.path.join(state, "ports"))
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    while not stop.wait(1.0):
        pass


if __name__ == "__main__":
    main()
