#!/usr/bin/env bash
# The operators' kit and a game package made from the demo: both build, lintian finds
# no errors, the menu entry and the AppStream file validate, and the game package,
# unpacked into a temporary root, runs headless there (launcher page, then the demo's
# loading) with the SWF engine coming from inside the executable.
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR" -j2 --target Launcher launcher-tool launcher-depends packaging-docs \
  skin-generator

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "packages: FAILED: $*" >&2
  exit 1
}

echo "-- the operators' kit"
(cd "$BUILD_DIR" && cpack -G DEB -B "$work/kit" >/dev/null)
kit=$(ls "$work"/kit/*.deb)
dpkg-deb -x "$kit" "$work/kit-root"
for path in usr/lib/launcher/Launcher usr/bin/launcher-tool usr/share/man/man1/launcher-tool.1.gz \
  usr/share/bash-completion/completions/launcher-tool usr/share/doc/launcher/copyright \
  usr/share/metainfo/io.launcher.tool.metainfo.xml; do
  [ -e "$work/kit-root/$path" ] || fail "the kit lacks $path"
done
dpkg-deb -f "$kit" Depends | grep -q 'libqt6webenginecore6' || fail "the kit's dependencies were not computed"
appstreamcli validate --no-net "$work/kit-root/usr/share/metainfo/io.launcher.tool.metainfo.xml"

echo "-- a game package from the demo"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$BUILD_DIR/demo/skin-generator" --out "$work/skin" --port "$port" >/dev/null
launcher="$work/kit-root/usr/lib/launcher/Launcher"
"$work/kit-root/usr/bin/launcher-tool" pack "$launcher" "$work/skin" -o "$work/Launcher" >/dev/null
"$work/kit-root/usr/bin/launcher-tool" deb "$work/Launcher" --name demo-game --version 1.0 \
  --icon "$work/skin/config/logo.png" -o "$work/demo-game_1.0.deb" >/dev/null
dpkg-deb -x "$work/demo-game_1.0.deb" "$work/game-root"
desktop-file-validate "$work/game-root/usr/share/applications/demo-game.desktop"

echo "-- lintian"
lintian --fail-on error "$kit" "$work/demo-game_1.0.deb" ||
  fail "lintian reports errors"

echo "-- the game, unpacked into a temporary root, under Xvfb"
aes_key=$(grep -a '^aesKey=' "$work/skin/config/cg.txt" | head -1 | cut -d= -f2- | tr -d '\r')
demo/content/make-content.sh "$BUILD_DIR" "$work/content" "$aes_key" >/dev/null
python3 demo/web/demo_server.py "$port" "$work/content/cdn" 2>"$work/demo-server.log" &
server_pid=$!
for _ in $(seq 1 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done
log="$work/launcher.log"
: >"$log"
mkdir -p "$work/home/.cache"
status=0
env -u LAUNCHER_RUFFLE_DIR HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" \
  LAUNCHER_LOG="$log" LAUNCHER_AUTOMATION=1 LAUNCHER_SCREENSHOT_DIR="$work/pictures" \
  QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox" \
  timeout 180 xvfb-run -a -s "-screen 0 1280x800x24" "$work/game-root/opt/demo-game/demo-game" \
  >"$work/launcher.out" 2>&1 || status=$?
grep -q "RunLoadingThenGame: game address" "$log" || { cat "$work/launcher.out" "$log"; fail "the launcher page never started the game (exit $status)"; }
grep -q "loading: files ready, entering the game" "$log" || { cat "$log"; fail "loading did not finish (exit $status)"; }
grep -q "SWF engine 0\.[0-9.]* built into the executable" "$log" ||
  { cat "$log"; fail "the SWF engine did not come from inside the executable"; }
echo "packages: OK (kit $(basename "$kit"), game demo-game_1.0.deb; $(grep -o 'SWF engine [^,]*' "$log" | head -1))"
