#!/usr/bin/env bash
# Static analysis of the core libraries with the checks listed in .clang-tidy, over
# the compilation database of the default build (made by ./test.sh just before).
# Every finding is an error.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The libraries without Qt Widgets, one folder each under src/.
TIDY_FOLDERS="orblib|cacheformat|configuration|fileserver|http|update|resourcefetch"

if [ ! -f build/compile_commands.json ]; then
  echo "tidy: build/compile_commands.json is missing; configure with: cmake --preset default" >&2
  exit 1
fi
run-clang-tidy -p build -j2 -quiet "src/($TIDY_FOLDERS)/.*\.cpp\$"
