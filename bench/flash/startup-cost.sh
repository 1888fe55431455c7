#!/usr/bin/env bash
# What carrying the SWF engine inside the Launcher costs: the stripped executable's size
# and the time from starting the packed launcher to its window being shown, with and
# without the engine built in (same sources, same demo skin), under one Xvfb display.
# Usage: bench/flash/startup-cost.sh [RUNS]   (default 7; the median is printed)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
runs=${1:-7}
cmake --build "$BUILD_DIR" -j2 --target Launcher launcher_without_engine launcher-tool skin-generator \
  >/dev/null
command -v xdotool >/dev/null || { echo "startup-cost: needs xdotool" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Port 9 (discard): the page fails to load at once, the window shows all the same.
"$BUILD_DIR/demo/skin-generator" --out "$work/skin" --port 9 >/dev/null
declare -A built=([Launcher]="$BUILD_DIR/src/app/Launcher"
  [launcher_without_engine]="$BUILD_DIR/bench/flash/launcher_without_engine")
for variant in Launcher launcher_without_engine; do
  exe=${built[$variant]}
  mkdir -p "$work/$variant"
  strip -o "$work/$variant/bare" "$exe"
  "$BUILD_DIR/tools/launcher-tool/launcher-tool" pack "$work/$variant/bare" "$work/skin" \
    -o "$work/$variant/Launcher" >/dev/null
done

cat >"$work/measure.sh" <<'INNER'
set -euo pipefail
work=$1 runs=$2
for variant in Launcher launcher_without_engine; do
  times=()
  for _ in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    LAUNCHER_MOVIE_RUNTIME= "$work/$variant/Launcher" >/dev/null 2>&1 &
    pid=$!
    if ! timeout 60 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null; then
      echo "$variant: no window within 60 s" >&2
      exit 1
    fi
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    times+=($(((end - start) / 1000000)))
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  size=$(stat -c %s "$work/$variant/bare")
  printf '%-24s stripped %6.1f MiB   window shown: median %5d ms (runs: %s)\n' "$variant" \
    "$(echo "$size / 1048576" | bc -l)" "${sorted[$((runs / 2))]}" "${times[*]}"
done
INNER
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"
echo "load: $(uptime)"
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/measure.sh" "$work" "$runs"
