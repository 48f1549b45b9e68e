#!/usr/bin/python3
"""A scripted HTTP/1.1 server on 127.0.0.1 for the tests of HTTP clients.

Prints "PORT <n>" on its first line once it listens on the port the system picked, then serves
until it is terminated. Every request except those to /_records is recorded (method, target,
headers in arrival order, the raw header block and the body); GET /_records returns the list as
JSON (bytes as hex) and DELETE /_records empties it.

Routes (query parameters in brackets):
  /bytes/N [delay=s]        N bytes of the pattern, with Content-Length
  /chunked/N [trailer=t]    N bytes of the pattern, chunked, no Content-Length; the header line
                            `trailer` ("Name: value") in the trailer after the last chunk
  /status/CODE [body=text]  answer CODE with `body` (default "error page") as text/plain
  /json [body=text]         `body` as application/json
  /form [body=text]         `body` as application/x-www-form-urlencoded
  /redirect [to=target&code=302]  answer `code` with Location `to`
  /loop                     302 to itself, forever
  /to-localhost [path=/bytes/10]  302 to the same port under the host name "localhost"
  /early-hints/N            103 Early Hints, then 200 with N bytes
  /odd-header/N             200 with N bytes and a header line "HTTP-X: 5"
  /trickle/N [chunk=k&delay=s]   N bytes in pieces of k, one every `delay` seconds
  /cut/N [total=T]          announces T bytes, sends N, then closes the connection
  /reset                    announces a body, then resets the connection before any of it
  /ignore-range/N           200 with all N bytes whatever Range asks
  /range-at/START/N         206 "bytes START-(N-1)/N" whatever Range asks
  /echo                     200 with the request body (any method)
  /ranged/N                 N bytes of the pattern; "Range: bytes=a-" answered with 206 from a,
                            or 416 when a lies at or past the end
  /upper-length/N           200 with N bytes, the length in a header "CONTENT-LENGTH"
  /flood/N [code=200&chunked=0]  answer `code` with N zero bytes sent in pieces of 1 MiB, with
                            Content-Length or (chunked=1) chunked; stops when the client goes
  /file/sized/PATH          the local file /PATH with Content-Length; Range is ignored
  /file/chunked/PATH        the same chunked in pieces of 4096 bytes, without Content-Length
The pattern: byte i of a body is (i * 7 + 3) mod 251.
"""
import binascii
import json
import socket
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

RECORDS = []
RECORDS_LOCK = threading.Lock()


def pattern(start, count):
    return bytes(((i * 7 + 3) % 251) for i in range(start, start + count))


class RecordingReader:
    """Wraps the request stream and keeps the header lines as read."""

    def __init__(self, stream):
        self.stream = stream
        self.lines = []
        self.recording = False

    def readline(self, *args):
        line = self.stream.readline(*args)
        if self.recording:
            self.lines.append(line)
        return line

    def __getattr__(self, name):
        return getattr(self.stream, name)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "loopback-test"

    def version_string(self):
        return self.server_version

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        self.rfile = RecordingReader(self.rfile)

    def parse_request(self):
        self.rfile.lines = []
        self.rfile.recording = True
        try:
            return super().parse_request()
        finally:
            self.rfile.recording = False

    # ---- helpers -------------------------------------------------------------------------

    def read_body(self):
        length = self.headers.get("Content-Length")
        if length is not None:
            return self.rfile.read(int(length))
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        return b""

    def record(self, body):
        entry = {
            "method": self.command,
            "target": self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "rawHeaders": binascii.hexlify(b"".join(self.rfile.lines)).decode(),
            "body": binascii.hexlify(body).decode(),
        }
        with RECORDS_LOCK:
            RECORDS.append(entry)

    def send_bytes(self, code, body, content_type="application/octet-stream", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_chunked(self, data, trailer=None):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        try:
            for offset in range(0, len(data), 4096):
                piece = data[offset:offset + 4096]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n" + (trailer.encode() + b"\r\n" if trailer else b"") + b"\r\n")
        except OSError:
            self.close_connection = True  # the client went away half-way

    def cut(self, reset):
        self.wfile.flush()
        time.sleep(0.2)
        if reset:
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True

    # ---- dispatch ------------------------------------------------------------------------

    def do_GET(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_PUT(self):
        self.dispatch()

    def do_DELETE(self):
        self.dispatch()

    def dispatch(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        parts = [p for p in url.path.split("/") if p]
        body = self.read_body()
        if parts[:1] == ["_records"]:
            with RECORDS_LOCK:
                if self.command == "DELETE":
                    RECORDS.clear()
                text = json.dumps(RECORDS).encode()
            self.send_bytes(200, text, "application/json")
            return
        self.record(body)
        route = parts[0] if parts else ""
        # A number may carry a file extension ("/bytes/30.png"), which is ignored.
        number = lambda i: int(parts[i].split(".")[0])
        if route == "bytes":
            count = number(1)
            self.send_response(200)
            self.send_header("Content-Length", str(count))
            self.end_headers()
            if self.command != "HEAD":
                time.sleep(float(query.get("delay", "0")))
                self.wfile.write(pattern(0, count))
        elif route == "chunked":
            self.send_chunked(pattern(0, number(1)), query.get("trailer"))
        elif route == "file":
            with open("/" + urllib.parse.unquote("/".join(parts[2:])), "rb") as served:
                data = served.read()
            if parts[1] == "chunked":
                self.send_chunked(data)
            else:
                self.send_bytes(200, data)
        elif route == "status":
            self.send_bytes(number(1), query.get("body", "error page").encode(), "text/plain")
        elif route == "json":
            self.send_bytes(200, query.get("body", "{}").encode(), "application/json; charset=utf-8")
        elif route == "form":
            self.send_bytes(200, query.get("body", "").encode(), "application/x-www-form-urlencoded")
        elif route == "redirect":
            self.send_bytes(int(query.get("code", "302")), b"moved", "text/plain",
                            [("Location", query.get("to", "/bytes/10")), ("X-Hop", "redirect")])
        elif route == "loop":
            self.send_bytes(302, b"again", "text/plain", [("Location", "/loop")])
        elif route == "to-localhost":
            port = self.server.server_address[1]
            target = "http://localhost:%d%s" % (port, query.get("path", "/bytes/10"))
            self.send_bytes(302, b"moved", "text/plain", [("Location", target)])
        elif route == "early-hints":
            self.wfile.write(b"HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n")
            self.wfile.flush()
            self.send_bytes(200, pattern(0, number(1)))
        elif route == "odd-header":
            self.send_bytes(200, pattern(0, number(1)), extra=[("HTTP-X", "5")])
        elif route == "trickle":
            count = number(1)
            chunk = int(query.get("chunk", "100"))
            delay = float(query.get("delay", "0.1"))
            self.send_response(200)
            self.send_header("Content-Length", str(count))
            self.end_headers()
            try:
                for offset in range(0, count, chunk):
                    self.wfile.write(pattern(offset, min(chunk, count - offset)))
                    self.wfile.flush()
                    time.sleep(delay)
            except OSError:
                self.close_connection = True
        elif route == "cut":
            count = number(1)
            self.send_response(200)
            self.send_header("Content-Length", query.get("total", str(count * 2)))
            self.end_headers()
            self.wfile.write(pattern(0, count))
            self.cut(reset=False)
        elif route == "reset":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.cut(reset=True)
        elif route == "ignore-range":
            self.send_bytes(200, pattern(0, number(1)))
        elif route == "range-at":
            start, total = number(1), number(2)
            self.send_bytes(206, pattern(start, total - start), extra=[
                ("Content-Range", "bytes %d-%d/%d" % (start, total - 1, total))])
        elif route == "echo":
            self.send_bytes(200, body)
        elif route == "ranged":
            total = number(1)
            asked = self.headers.get("Range", "")
            if not asked.startswith("bytes=") or not asked.endswith("-"):
                self.send_bytes(200, pattern(0, total))
            elif int(asked[6:-1]) >= total:
                self.send_bytes(416, b"not satisfiable", "text/plain",
                                [("Content-Range", "bytes */%d" % total)])
            else:
                start = int(asked[6:-1])
                self.send_bytes(206, pattern(start, total - start), extra=[
                    ("Content-Range", "bytes %d-%d/%d" % (start, total - 1, total))])
        elif route == "upper-length":
            count = number(1)
            self.send_response(200)
            self.send_header("CONTENT-LENGTH", str(count))
            self.end_headers()
            self.wfile.write(pattern(0, count))
        elif route == "flood":
            self.flood(number(1), int(query.get("code", "200")), query.get("chunked") == "1")
        else:
            self.send_bytes(404, b"not found", "text/plain")

    def flood(self, count, code, chunked):
        self.send_response(code)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(count))
        self.end_headers()
        piece = bytes(1 << 20)
        try:
            while count > 0:
                part = piece[:min(count, len(piece))]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part) if chunked else part)
                count -= len(part)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except OSError:
            self.close_connection = True  # the client stopped the transfer


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
