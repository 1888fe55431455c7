#!/usr/bin/env bash
# Runs the launcher on the bundled demo: draws the demo skin, packs it into a launcher,
# builds the demo game's content, starts the demo web server on loopback and runs the
# packaged launcher.
# Without a display it runs under a virtual one, unattended: it saves a picture of each
# window into $LAUNCHER_SCREENSHOT_DIR (default build/demo/screenshots), presses the
# page's "start game" link and reports how the demo game got its resources.
#
# --movie-launcher (or DEMO_MOVIE_LAUNCHER=1) packs the demo launcher movie and
# BoPlaySwf=1, so the launcher starts as a movie; its Enter leads on to the rest.
# DEMO_README_IMAGES=1 copies the pictures into docs/images/ for the README.
set -euo pipefail
cd "$(dirname "$0")"

MOVIE_LAUNCHER=${DEMO_MOVIE_LAUNCHER:-0}
launcher_args=()
for arg in "$@"; do
  if [ "$arg" = --movie-launcher ]; then MOVIE_LAUNCHER=1; else launcher_args+=("$arg"); fi
done

BUILD_DIR=${BUILD_DIR:-build}
DEMO_DIR="$BUILD_DIR/demo"

./scripts/install-deps

if [ "$BUILD_DIR" = build ]; then
  cmake --preset default
else
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j2 --target Launcher launcher-tool skin-generator demo_movies

PORT=${DEMO_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
rm -rf "$DEMO_DIR/skin"
skin_args=(--out "$DEMO_DIR/skin" --port "$PORT")
if [ "$MOVIE_LAUNCHER" = 1 ]; then
  skin_args+=(--launcher-movie "$BUILD_DIR/demo/movies/LauncherMovie.swf")
fi
"$DEMO_DIR/skin-generator" "${skin_args[@]}"
"$BUILD_DIR/tools/launcher-tool/launcher-tool" pack "$BUILD_DIR/src/app/Launcher" "$DEMO_DIR/skin" \
  -o "$DEMO_DIR/Launcher"

# The game's content folder, encrypted with the skin's own frame key.
AES_KEY=$(grep -a '^aesKey=' "$DEMO_DIR/skin/config/cg.txt" | head -1 | cut -d= -f2- | tr -d '\r')
demo/content/make-content.sh "$BUILD_DIR" "$DEMO_DIR/content" "$AES_KEY"

# Unattended runs hold the hash key back a moment so the loading window gets pictured.
if [ -z "${DISPLAY:-}" ]; then export DEMO_LOADING_DELAY=${DEMO_LOADING_DELAY:-2}; fi
# The launcher keeps its cache beside itself, in the folder named by spid.
CACHE_DIR="$DEMO_DIR/$(grep -a '^spid=' "$DEMO_DIR/skin/config/cg.txt" | head -1 | cut -d= -f2- | tr -d '\r')"
python3 demo/web/demo_server.py "$PORT" "$DEMO_DIR/content/cdn" "$CACHE_DIR" 2>"$DEMO_DIR/demo-server.log" &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $PORT), 0.2)" 2>/dev/null && break
  sleep 0.1
done

export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"
export LAUNCHER_LOG=${LAUNCHER_LOG:-$DEMO_DIR/launcher.log}
: >"$LAUNCHER_LOG"

if [ -n "${DISPLAY:-}" ]; then
  echo "Demo server on http://127.0.0.1:$PORT/ - starting the launcher"
  "$DEMO_DIR/Launcher" "${launcher_args[@]}"
  exit 0
fi

export LAUNCHER_AUTOMATION=1
export LAUNCHER_SCREENSHOT_DIR=${LAUNCHER_SCREENSHOT_DIR:-$DEMO_DIR/screenshots}
rm -rf "$LAUNCHER_SCREENSHOT_DIR"
echo "No display: running the launcher unattended under Xvfb (pictures in $LAUNCHER_SCREENSHOT_DIR)"
status=0
timeout 240 xvfb-run -a -s "-screen 0 1280x800x24" "$DEMO_DIR/Launcher" "${launcher_args[@]}" || status=$?

echo "--- launcher log ($LAUNCHER_LOG)"
cat "$LAUNCHER_LOG"
echo "--- pictures"
ls -1 "$LAUNCHER_SCREENSHOT_DIR" 2>/dev/null || true
# DEMO_README_IMAGES=1 refreshes the README's pictures from this run.
if [ "${DEMO_README_IMAGES:-0}" = 1 ]; then
  for pair in 'movie-launcher:movie-launcher' 'launcher:launcher' 'UpdateDlg:loading' '*-playing:game'; do
    # Pictures are named NN-<window>.png.
    shot=$(ls "$LAUNCHER_SCREENSHOT_DIR"/[0-9][0-9]-${pair%%:*}.png 2>/dev/null | head -1 || true)
    if [ -n "$shot" ]; then cp "$shot" "docs/images/${pair##*:}.png"; fi
  done
fi
if [ "$MOVIE_LAUNCHER" = 1 ]; then
  if grep -q "automation: entering the launcher from the launcher movie" "$LAUNCHER_LOG"; then
    echo "OK: the launcher movie played and its Enter handed over to the launcher window"
  else
    echo "FAILED: the launcher movie never drew (exit status $status)" >&2
    exit 1
  fi
fi
if grep -q "RunLoadingThenGame: game address" "$LAUNCHER_LOG"; then
  echo "OK: the page's start game link reached RunLoadingThenGame with: $(grep -o 'RunLoadingThenGame: game address .*' "$LAUNCHER_LOG" | head -1 | sed 's/RunLoadingThenGame: game address //')"
else
  echo "FAILED: the launcher never reached RunLoadingThenGame (exit status $status)" >&2
  exit 1
fi
if grep -q "loading: files ready, entering the game" "$LAUNCHER_LOG"; then
  echo "OK: loading finished (game parameters, hash key, dictionary and game frame in the cache)"
else
  echo "FAILED: loading did not finish; see the loading lines in the log above (exit status $status)" >&2
  exit 1
fi
if grep -q "screenshot saved: .*CGameDialog" "$LAUNCHER_LOG" &&
  grep -q "movie started on the SWF engine" "$LAUNCHER_LOG"; then
  echo "OK: the game window opened and played the game frame: $(grep -o '[^ ]*CGameDialog[^ ]*[.]png' "$LAUNCHER_LOG" | head -1)"
else
  echo "FAILED: the game window was not pictured playing its movie (exit status $status)" >&2
  exit 1
fi
# The demo game reports JsCallClient("5", "resources", received, failed, total) once
# every answer is in; the resource server logs each file it has to fetch.
report=$(grep -o '<string>resources</string><string>[0-9]*</string><string>[0-9]*</string><string>[0-9]*</string>' \
  "$LAUNCHER_LOG" | tail -1 | grep -o '[0-9]\+' | paste -sd, || true)
if [ -z "$report" ]; then
  echo "FAILED: the demo game never reported its resources; see the log above (exit status $status)" >&2
  exit 1
fi
IFS=, read -r received failed total <<<"$report"
fetched=$(grep -c 'gets file ' "$LAUNCHER_LOG" || true)
content_requests=$(grep -c 'GET /cdn/\(pictures\|text\)/' "$DEMO_DIR/demo-server.log" || true)
echo "OK: the demo game received $received of its $total resources through the resource server ($failed failed):"
echo "    $fetched fetched from the content server ($content_requests requests reached it), $((received - fetched)) answered from the cache"
echo "    cache folder: $CACHE_DIR (run ./run.sh again to see every resource come from the cache)"
if [ "$received" != "$total" ]; then exit 1; fi
exit "$status"
