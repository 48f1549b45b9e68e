#!/usr/bin/python3
"""A stand-in for the cloud API over HTTPS on 127.0.0.1, answering from a scenario.

    fake_cloud_api.py --cert PEM --key PEM --scenario JSON --log FILE --control DIR

Prints "PORT <n>" on its first line once it listens on the port the system picked, then serves
until it is terminated. Every request is appended to the log as one JSON line when it arrives:
{"method", "path", "query", "headers" (lower-case names), "body"}.

The scenario (a JSON file):
  "routes":     {"<METHOD> <path>": [answer, ...]}   the answers of a route in order, the last
                                                     one repeated; a route not listed gets 404
                A route's list may also hold cases, {"when": {"query": {...}, "body": {...},
                "control": "name"}, "answers": [answer, ...]}: the first case whose query
                parameters and body fields (form or JSON) all equal the given values, and whose
                control file (when named) exists in the control folder, answers, with its own
                answers in order, the last repeated; the route's plain answers are the fallback
  "refused":    ["token", ...]     a request whose "authorization" is "Bearer <token>" of the
                                   list gets 401 with an empty body, and no answer of its route
  "holdUntil":  N                  the first N requests wait until N requests have arrived, so
                                   that they overlap
An answer: {"status": 200, "contentType": "...", "body": "text" | "json": value | "file": PATH,
            "chunked": true, "headers": {"name": "value"}, "waitFor": "name", "trickle": SECONDS};
with "waitFor" it is sent once the file of that name exists in the control folder; with
"trickle" its body goes one byte every SECONDS seconds, as a server that hangs sends it. "{port}" in a header value or in
a text of a "json" body stands for the server's own port (for redirects and addresses to
itself). With "file" the body is that file's content, read when the answer is sent (a Range
header is ignored); with "chunked" as well it is sent with Transfer-Encoding: chunked in pieces
of 16 KiB and without Content-Length, so that the client learns its length only at its end.
"""
import argparse
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
ARRIVED = threading.Condition(LOCK)
STATE = {"arrived": 0, "next": {}}
# How long a held answer waits at most for its release: 30 s, stretched as the tests' own limits
# are (FYRNE_TEST_TIME_SCALE, raised for instrumented builds).
HOLD_LIMIT = 30 * max(1, int(os.environ.get("FYRNE_TEST_TIME_SCALE") or "1"))
# The size of the pieces of a chunked answer.
CHUNK_SIZE = 16 * 1024


def fields_of(record):
    """The request's body fields: a JSON object's members, else the form's first values."""
    if "json" in record["headers"].get("content-type", ""):
        try:
            body = json.loads(record["body"] or "null")
        except ValueError:
            return {}
        return body if isinstance(body, dict) else {}
    return {name: values[0] for name, values in urllib.parse.parse_qs(record["body"], keep_blank_values=True).items()}


def same(actual, expected):
    """Equal values, or a text and a number or flag that read the same (forms carry only texts)."""
    if actual == expected:
        return True
    if isinstance(actual, str) and not isinstance(expected, (dict, list)):
        return actual == (json.dumps(expected) if isinstance(expected, bool) else str(expected))
    return False


def matches(when, record, control):
    query = {name: values[0] for name, values in urllib.parse.parse_qs(record["query"], keep_blank_values=True).items()}
    body = fields_of(record)
    if "control" in when and not os.path.exists(os.path.join(control, when["control"])):
        return False
    return all(name in query and same(query[name], value) for name, value in when.get("query", {}).items()) and all(
        name in body and same(body[name], value) for name, value in when.get("body", {}).items()
    )


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("content-length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        target = urllib.parse.urlsplit(self.path)
        record = {
            "method": self.command,
            "path": target.path,
            "query": target.query,
            "headers": {name.lower(): value for name, value in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        }
        config = self.server.config
        with LOCK:
            with open(config.log, "a", encoding="utf-8") as log:
                log.write(json.dumps(record) + "\n")
            STATE["arrived"] += 1
            ARRIVED.notify_all()
            held = STATE["arrived"] <= self.server.scenario.get("holdUntil", 0)
            answer = None if self.refused(record) else self.next_answer(record)
        if held:
            with LOCK:
                ARRIVED.wait_for(lambda: STATE["arrived"] >= self.server.scenario["holdUntil"], timeout=HOLD_LIMIT)
        if answer is None:
            answer = {"status": 401} if self.refused(record) else {"status": 404}
        if "waitFor" in answer:
            flag = os.path.join(config.control, answer["waitFor"])
            deadline = time.monotonic() + HOLD_LIMIT
            while not os.path.exists(flag) and time.monotonic() < deadline:
                time.sleep(0.01)
        self.send(answer)

    def refused(self, record):
        header = record["headers"].get("authorization", "")
        return any(header == "Bearer " + token for token in self.server.scenario.get("refused", []))

    def next_answer(self, record):
        key = record["method"] + " " + record["path"]
        entries = self.server.scenario.get("routes", {}).get(key) or []
        answers = [entry for entry in entries if "when" not in entry]
        for number, case in enumerate(entry for entry in entries if "when" in entry):
            if matches(case["when"], record, self.server.config.control):
                key, answers = "{} #{}".format(key, number), case.get("answers", [])
                break
        if not answers:
            return None
        index = STATE["next"].get(key, 0)
        STATE["next"][key] = index + 1
        return answers[min(index, len(answers) - 1)]

    def send(self, answer):
        if "json" in answer:
            own_port = str(self.server.server_address[1])
            payload = json.dumps(answer["json"]).replace("{port}", own_port).encode("utf-8")
        elif "file" in answer:
            with open(answer["file"], "rb") as served:
                payload = served.read()
        else:
            payload = answer.get("body", "").encode("utf-8")
        chunked = bool(answer.get("chunked"))
        try:
            self.send_response(answer["status"])
            if "contentType" in answer:
                self.send_header("Content-Type", answer["contentType"])
            for name, value in answer.get("headers", {}).items():
                self.send_header(name, value.replace("{port}", str(self.server.server_address[1])))
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            if "trickle" in answer:
                for start in range(len(payload)):
                    self.wfile.write(payload[start:start + 1])
                    self.wfile.flush()
                    time.sleep(answer["trickle"])
                return
            if not chunked:
                self.wfile.write(payload)
                return
            for start in range(0, len(payload), CHUNK_SIZE):
                piece = payload[start:start + CHUNK_SIZE]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
                self.wfile.flush()
            self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client gave up (a canceled request)

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any
    do_DELETE = handle_any


def main():
    parser = argparse.ArgumentParser()
    for name in ("--cert", "--key", "--scenario", "--log", "--control"):
        parser.add_argument(name, required=True)
    config = parser.parse_args()

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.config = config
    with open(config.scenario, encoding="utf-8") as scenario:
        server.scenario = json.load(scenario)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(config.cert, config.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
