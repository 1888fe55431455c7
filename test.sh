#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

# Formatting first: it takes seconds and says at once what a long build would hide.
./scripts/check-format

cmake --preset default -DLAUNCHER_WARNINGS_AS_ERRORS=ON
cmake --build --preset default -j2
# A case that fails is run once more before it counts: a few page-engine and desktop cases
# depend on event timing that two busy cores can stretch. A case that fails twice fails.
ctest --test-dir build -j2 --output-on-failure --repeat until-pass:2

# Further stages (sanitizer runs of selected suites and the like), each a script.
for stage in scripts/test-stages/*.sh; do
  [ -e "$stage" ] || continue
  echo "== $stage"
  bash "$stage"
done
