#!/usr/bin/env python3
"""Runs `launcher-tool serve` and talks to it as a movie would, written from
docs/protocol.md alone: policy probe, handshake, a fetch, a cache hit, a failure,
a refused name, then a clean stop on SIGTERM."""
import http.server
import json
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

TOOL = sys.argv[1]
WAIT = 10.0
MAGIC = 0xCCEECCFF


class Content(http.server.BaseHTTPRequestHandler):
    files = {}
    hits = {}

    def do_GET(self):
        name = self.path.lstrip("/")
        Content.hits[name] = Content.hits.get(name, 0) + 1
        body = Content.files.get(name)
        if body is None:
            page = b"missing"
            self.send_response(404)
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def string(text):
    data = text.encode()
    return struct.pack("<H", len(data)) + data + b"\0"


def frame(body):
    return struct.pack("<II", MAGIC, len(body)) + body


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise AssertionError("server closed the connection")
        data += chunk
    return data


def read_string(body, at):
    (length,) = struct.unpack_from("<H", body, at)
    return body[at + 2:at + 2 + length].decode(), at + 3 + length


def read_answer(sock):
    magic, length = struct.unpack("<II", read_exact(sock, 8))
    assert magic == MAGIC, hex(magic)
    body = read_exact(sock, length)
    assert body[0] == 2, body[0]
    echo = struct.unpack_from("<III", body, 1)
    text, at = read_string(body, 13)
    failed = body[at]
    (size,) = struct.unpack_from("<I", body, at + 1)
    at += 5
    if failed:
        address, at = read_string(body, at)
        return echo, text, True, size, address
    content = body[at:]
    assert len(content) == size
    return echo, text, False, size, content


def request(sock, echo1, text, name):
    body = bytes([2]) + struct.pack("<III", echo1, 0, 0) + string(text) + string(name)
    sock.sendall(frame(body))
    return read_answer(sock)


def main():
    if not os.path.exists(TOOL):
        print("launcher-tool is not built here; skipped")
        sys.exit(77)
    content = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Content)
    threading.Thread(target=content.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % content.server_address[1]
    Content.files["ui/a.swf"] = bytes(range(256)) * 3

    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "cache")
        dict_path = os.path.join(work, "hashdict.txt")
        with open(dict_path, "wb") as out:
            name = b"ui/a.swf"
            out.write(bytes([len(name)]) + name + struct.pack("<I", zlib.crc32(Content.files["ui/a.swf"])))
        server = subprocess.Popen(
            [TOOL, "serve", "--port", str(24000 + os.getpid() % 20000), "--root", root, "--base", base,
             "--dict", dict_path],
            stdout=subprocess.PIPE, text=True)
        try:
            info = json.loads(server.stdout.readline())
            port = info["port"]

            with socket.create_connection(("127.0.0.1", port), timeout=WAIT) as probe:
                probe.sendall(b"<policy-file-request/>\0")
                answer = read_exact(probe, 111)
                assert answer[:2] == b"\x6c\x00" and answer[-1:] == b"\0", answer
                assert b"<cross-domain-policy>" in answer

            with socket.create_connection(("127.0.0.1", port), timeout=WAIT) as movie:
                movie.sendall(struct.pack("<I", info["clientHandshake"]))
                assert struct.unpack("<I", read_exact(movie, 4))[0] == info["serverHandshake"]

                echo, text, failed, size, data = request(movie, 1, "first", "ui/a.swf")
                assert (echo[0], text, failed, data) == (1, "first", False, Content.files["ui/a.swf"])
                cached = os.path.join(root, "ui", "a.swf")
                for _ in range(500):
                    if os.path.exists(cached) and os.path.getsize(cached) == size:
                        break
                    threading.Event().wait(0.01)
                echo, text, failed, size, data = request(movie, 2, "again", "ui/a.swf")
                assert (echo[0], failed, data) == (2, False, Content.files["ui/a.swf"])
                assert Content.hits["ui/a.swf"] == 1, Content.hits

                echo, text, failed, size, address = request(movie, 3, "", "none.txt")
                assert (failed, size, address) == (True, len(b"missing"), base + "none.txt")

                echo, text, failed, size, address = request(movie, 4, "", "../escape.txt")
                assert (failed, size, address) == (True, 0, base + "../escape.txt")

            wrong = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
            wrong.sendall(b"XXXX")
            assert wrong.recv(16) == b"", "a wrong handshake must be closed without an answer"
            wrong.close()
        finally:
            server.send_signal(signal.SIGTERM)
            code = server.wait(timeout=WAIT)
            content.shutdown()
    assert code == 0, code
    print("serve protocol test passed")


if __name__ == "__main__":
    main()
