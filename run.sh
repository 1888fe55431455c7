#!/usr/bin/env bash
# Runs the launcher on the bundled demo: draws the demo skin, packs it into a launcher,
# starts the demo web server on loopback and runs the packaged launcher.
# Without a display it runs under a virtual one, unattended: it saves a picture of each
# window into $LAUNCHER_SCREENSHOT_DIR (default build/demo/screenshots), presses the
# page's "start game" link, goes through loading to the game window and reports how far
# the run got.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
DEMO_DIR="$BUILD_DIR/demo"

./scripts/install-deps

if [ "$BUILD_DIR" = build ]; then
  cmake --preset default
else
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j2 --target Launcher launcher-tool skin-generator

PORT=${DEMO_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
rm -rf "$DEMO_DIR/skin"
"$DEMO_DIR/skin-generator" --out "$DEMO_DIR/skin" --port "$PORT"
"$BUILD_DIR/tools/launcher-tool/launcher-tool" pack "$BUILD_DIR/src/app/Launcher" "$DEMO_DIR/skin" \
  -o "$DEMO_DIR/Launcher"

# The game's content folder, encrypted with the skin's own frame key.
AES_KEY=$(grep -a '^aesKey=' "$DEMO_DIR/skin/config/cg.txt" | head -1 | cut -d= -f2- | tr -d '\r')
demo/content/make-content.sh "$BUILD_DIR" "$DEMO_DIR/content" "$AES_KEY"

# Unattended runs hold the hash key back a moment so the loading window gets pictured.
if [ -z "${DISPLAY:-}" ]; then export DEMO_LOADING_DELAY=${DEMO_LOADING_DELAY:-2}; fi
python3 demo/web/demo_server.py "$PORT" "$DEMO_DIR/content/cdn" 2>"$DEMO_DIR/demo-server.log" &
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
  "$DEMO_DIR/Launcher" "$@"
  exit 0
fi

export LAUNCHER_AUTOMATION=1
export LAUNCHER_SCREENSHOT_DIR=${LAUNCHER_SCREENSHOT_DIR:-$DEMO_DIR/screenshots}
rm -rf "$LAUNCHER_SCREENSHOT_DIR"
echo "No display: running the launcher unattended under Xvfb (pictures in $LAUNCHER_SCREENSHOT_DIR)"
status=0
timeout 180 xvfb-run -a -s "-screen 0 1280x800x24" "$DEMO_DIR/Launcher" "$@" || status=$?

echo "--- launcher log ($LAUNCHER_LOG)"
cat "$LAUNCHER_LOG"
echo "--- pictures"
ls -1 "$LAUNCHER_SCREENSHOT_DIR" 2>/dev/null || true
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
  echo "OK: the game window opened and played the game frame: $(grep -o '[^ ]*CGameDialog.png' "$LAUNCHER_LOG" | head -1)"
else
  echo "FAILED: the game window was not pictured playing its movie (exit status $status)" >&2
  exit 1
fi
exit "$status"
