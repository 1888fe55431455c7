#!/usr/bin/env bash
# ThreadSanitizer run of the suites whose code runs on several threads. Builds only
# those test targets in build-tsan and runs each suite's tests with ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."

# "<test folder under tests/> <test target>" per suite.
TSAN_SUITES=(
  "orblib orblib_tests"
  "workbuffers workbuffers_tests"
  "http http_tests"
  "fileserver fileserver_tests"
)

targets=()
for suite in "${TSAN_SUITES[@]}"; do
  read -r _ target <<<"$suite"
  targets+=("$target")
done

cmake --preset tsan >/dev/null
cmake --build --preset tsan --target "${targets[@]}" -j2

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
for suite in "${TSAN_SUITES[@]}"; do
  read -r folder _ <<<"$suite"
  ctest --test-dir "build-tsan/tests/$folder" -j2 --output-on-failure
done
