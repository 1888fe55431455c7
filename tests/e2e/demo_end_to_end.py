#!/usr/bin/env python3
"""The packed demo end to end, as a player runs it, twice.

usage: demo_end_to_end.py SOURCE_DIR BUILD_DIR

Packs the demo (skin, content with the demo game as its game frame), starts the demo
web server on loopback and runs the packaged launcher unattended under Xvfb: the
page's start link, loading, the game window playing the demo game, which asks the
launcher's resource server for its pictures and texts. The first run must fetch
every resource from the content server and leave it in the cache with its head
scrambled; the second run must answer every resource from the cache, with no fetch
reaching the content server. Every wait is bounded.
"""
import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import time

SCRAMBLE = (0x5A3C96E1, 0xC3A5F00F, 0x1E2D4B78, 0x87B4D269)
RUN_TIMEOUT_S = 400
SERVER_START_S = 20
REPORT = re.compile(r"movie call: .*<string>5</string><string>resources</string>"
                    r"<string>(\d+)</string><string>(\d+)</string><string>(\d+)</string>")
CONTENT_FETCH = re.compile(r'"GET /cdn/(pictures|text)/')

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def unscramble(head):
    words = len(head) // 4
    out = bytearray(head)
    for i in range(words):
        (value,) = struct.unpack_from("<I", head, i * 4)
        struct.pack_into("<I", out, i * 4, value ^ SCRAMBLE[i % 4])
    return bytes(out)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


def run_launcher(launcher, work, label):
    log = os.path.join(work, "launcher-%s.log" % label)
    open(log, "w").close()
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("DISPLAY", None)
    env.update({
        "LAUNCHER_LOG": log,
        "LAUNCHER_AUTOMATION": "1",
        "LAUNCHER_SCREENSHOT_DIR": os.path.join(work, "pictures-" + label),
        "QTWEBENGINE_DISABLE_SANDBOX": "1",
        "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu --no-sandbox",
    })
    try:
        status = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", launcher],
                                env=env, timeout=RUN_TIMEOUT_S, stdout=subprocess.DEVNULL,
                                stderr=subprocess.STDOUT).returncode
    except subprocess.TimeoutExpired:
        status = "timed out"
    with open(log, encoding="utf-8", errors="replace") as f:
        text = f.read()
    print("--- launcher log, %s run (exit %s)\n%s" % (label, status, text), flush=True)
    return text


def check_game_report(text, label):
    reports = REPORT.findall(text)
    if not check(reports, "%s run: the demo game never reported its resources" % label):
        return 0
    received, failed, total = (int(v) for v in reports[-1])
    check(total >= 20, "%s run: the demo game asks for %d resources, want 20 or more" % (label, total))
    check(received == total and failed == 0,
          "%s run: the demo game received %d of %d resources (%d failed)" % (label, received, total, failed))
    return total


def main():
    source, build = (os.path.realpath(p) for p in sys.argv[1:3])
    with tempfile.TemporaryDirectory(prefix="demo-e2e-") as work:
        port = free_port()
        demo = os.path.join(work, "demo")
        skin = os.path.join(demo, "skin")
        subprocess.run([os.path.join(build, "demo", "skin-generator"), "--out", skin, "--port",
                        str(port)], check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        launcher = os.path.join(demo, "Launcher")
        subprocess.run([os.path.join(build, "tools", "launcher-tool", "launcher-tool"), "pack",
                        os.path.join(build, "src", "app", "Launcher"), skin, "-o", launcher], check=True)
        with open(os.path.join(skin, "config", "cg.txt"), encoding="utf-8-sig") as f:
            settings = dict(line.strip().split("=", 1) for line in f if re.match(r"^\w+=", line))
        content = os.path.join(demo, "content")
        subprocess.run([os.path.join(source, "demo", "content", "make-content.sh"), build, content,
                        settings["aesKey"]], check=True)
        cdn = os.path.join(content, "cdn")
        cache = os.path.join(demo, settings["spid"])

        server_log = os.path.join(work, "demo-server.log")
        with open(server_log, "w") as log:
            server = subprocess.Popen([sys.executable, os.path.join(source, "demo", "web", "demo_server.py"),
                                       str(port), cdn, cache], stderr=log, stdout=subprocess.DEVNULL)
        try:
            if not check(wait_for_port(port, SERVER_START_S), "the demo web server did not start"):
                return 1

            first = run_launcher(launcher, work, "first")
            check("automation: pressed the page's start game link" in first, "first run: the start link was not pressed")
            check("RunLoadingThenGame: game address" in first, "first run: loading never started")
            total = check_game_report(first, "first")
            # The resource server's own lines: one request and one answer per fetch.
            check(first.count("gets file ") == total and first.count("get file from remote") == total,
                  "first run: the resource server fetched %d / answered %d files, want %d each"
                  % (first.count("gets file "), first.count("get file from remote"), total))
            with open(server_log, encoding="utf-8", errors="replace") as f:
                fetched_first = len(CONTENT_FETCH.findall(f.read()))
            check(fetched_first == total,
                  "first run: the content server saw %d resource requests, want %d" % (fetched_first, total))

            # Every resource lies in the cache, its head scrambled, its tail plain.
            checked = 0
            for folder in ("pictures", "text"):
                for name in sorted(os.listdir(os.path.join(cdn, folder))):
                    with open(os.path.join(cdn, folder, name), "rb") as f:
                        plain = f.read()
                    cached_path = os.path.join(cache, folder, name)
                    if not check(os.path.isfile(cached_path), "not cached: %s/%s" % (folder, name)):
                        continue
                    with open(cached_path, "rb") as f:
                        cached = f.read()
                    head = min(len(plain), 256)
                    check(len(cached) == len(plain) and cached[head:] == plain[head:],
                          "cached %s/%s: size or plain tail differs" % (folder, name))
                    check(cached[:head] != plain[:head] and unscramble(cached[:head]) == plain[:head],
                          "cached %s/%s: head not scrambled as the cache stores it" % (folder, name))
                    checked += 1
            check(checked == total, "cache: %d resources checked, want %d" % (checked, total))

            second = run_launcher(launcher, work, "second")
            check_game_report(second, "second")
            check("gets file " not in second, "second run: the resource server fetched files again")
            with open(server_log, encoding="utf-8", errors="replace") as f:
                fetched_both = len(CONTENT_FETCH.findall(f.read()))
            check(fetched_both == fetched_first,
                  "second run: %d resource requests reached the content server" % (fetched_both - fetched_first))
        finally:
            server.terminate()
            server.wait(10)
    print("end to end: %s" % ("FAILED" if failures else "OK"), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
