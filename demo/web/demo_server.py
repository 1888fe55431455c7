#!/usr/bin/env python3
"""The demo's web server on loopback: the launcher's news page with a login form and
a "start game" link to the game header, a version file, the game parameters and the
game's content folder under /cdn/ (made by demo/content/make-content.sh).

usage: demo_server.py PORT [CONTENT_DIR [CACHE_DIR]]

The game parameters hand the demo game what it needs to ask the launcher's resource
server for its files: the server's port (the game address's connectPort), the
content address and, when CACHE_DIR is given, the launcher's cache folder.

DEMO_LOADING_DELAY (seconds) holds back the hash key file so that the loading window
stays up long enough to be pictured in unattended runs.
"""
import html
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, quote, unquote, urlparse

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Demo news</title>
<style>
 body {{ margin: 0; font: 15px sans-serif; background: #f4f6fa; color: #223; }}
 .wrap {{ display: flex; gap: 24px; padding: 18px 24px; }}
 .news {{ flex: 2; }} .login {{ flex: 1; background: #fff; padding: 14px; border-radius: 8px; }}
 h1 {{ font-size: 20px; margin: 0 0 10px; }} li {{ margin: 6px 0; }}
 input {{ width: 100%; margin: 4px 0 10px; padding: 6px; box-sizing: border-box; }}
 a.start {{ display: block; text-align: center; background: #1e8a4c; color: #fff;
           padding: 10px; border-radius: 6px; text-decoration: none; font-weight: bold; }}
</style></head>
<body><div class="wrap">
 <div class="news"><h1>News</h1><ul>
  <li>Server maintenance finished - welcome back!</li>
  <li>New season starts this weekend.</li>
  <li>Double experience for all players until Sunday.</li>
 </ul></div>
 <div class="login"><h1>Log in</h1>
  {greeting}
  <form method="get" action="/">
   <label>Player <input name="user" value="{user}"></label>
   <label>Password <input name="password" type="password"></label>
   <button type="submit">Log in</button>
  </form>
  <p><a id="start-game" class="start" href="client://loadgame|{game}">Start game</a></p>
 </div>
</div></body></html>
"""


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        url = urlparse(self.path)
        if url.path == "/":
            user = parse_qs(url.query).get("user", ["demo"])[0]
            port = self.server.server_address[1]
            game = "http://127.0.0.1:%d/game?user=%s" % (port, quote(user, safe=""))
            greeting = "<p>Welcome, %s.</p>" % html.escape(user) if "user" in parse_qs(url.query) else ""
            self.reply(PAGE.format(user=html.escape(user, quote=True), game=game, greeting=greeting))
        elif url.path == "/news":
            self.reply("<!doctype html><h1>Demo news site</h1><p>Opened from the launcher.</p>")
        elif url.path == "/version.txt":
            self.reply("1.0.0", "text/plain")
        elif url.path == "/game":
            # The game parameters the loading dialog asks for; the content lies under /cdn/.
            port = self.server.server_address[1]
            cdn = "http://127.0.0.1:%d/cdn/" % port
            query = parse_qs(url.query)
            variables = [("user", query.get("user", ["demo"])[0])]
            if "connectPort" in query:
                variables.append(("port", query["connectPort"][0]))
            variables.append(("cdn", cdn))
            if self.server.cache_dir:
                variables.append(("root", self.server.cache_dir))
            flash_vars = "&".join("%s=%s" % (k, quote(v, safe="/:")) for k, v in variables)
            self.reply("<root><flashVars>%s</flashVars>"
                       "<cdnUrl>%s</cdnUrl>"
                       "<asynUrl>http://127.0.0.1:%d/notify</asynUrl></root>"
                       % (html.escape(flash_vars), cdn, port),
                       "text/xml")
        elif url.path == "/notify":
            self.reply("ok", "text/plain")
        elif url.path.startswith("/cdn/"):
            self.send_content(url.path[len("/cdn/"):])
        else:
            self.send_error(404)

    def send_content(self, name):
        root = self.server.content_dir
        if not root:
            self.send_error(404)
            return
        # Only files inside the content folder are served, whatever the name says.
        path = os.path.realpath(os.path.join(root, unquote(name)))
        if os.path.commonpath([path, root]) != root or not os.path.isfile(path):
            self.send_error(404)
            return
        if name == "hashkey.txt":
            time.sleep(float(os.environ.get("DEMO_LOADING_DELAY", "0") or 0))
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def reply(self, body, kind="text/html; charset=utf-8"):
        data = body.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, fmt, *args):
        sys.stderr.write("demo-server: " + (fmt % args) + "\n")


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 18080
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.content_dir = os.path.realpath(sys.argv[2]) if len(sys.argv) > 2 else ""
    server.cache_dir = os.path.join(os.path.realpath(sys.argv[3]), "") if len(sys.argv) > 3 else ""
    print("demo-server: serving on http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
