#!/usr/bin/env bash
# AddressSanitizer + UndefinedBehaviorSanitizer run of the core suites (the libraries
# without Qt Widgets). Builds only those test targets in build-asan and runs each
# suite's tests with ctest; any report fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."

# "<test folder under tests/> <test targets of that folder...>" per suite.
ASAN_SUITES=(
  "orblib orblib_tests"
  "workbuffers workbuffers_tests"
  "configuration configuration_tests"
  "transforms transforms_tests"
  "http http_tests"
  "fileserver fileserver_tests launcher-tool"
  "update update_tests update_tool_tests"
)

targets=()
for suite in "${ASAN_SUITES[@]}"; do
  read -r _ suite_targets <<<"$suite"
  read -r -a list <<<"$suite_targets"
  targets+=("${list[@]}")
done

cmake --preset asan >/dev/null
cmake --build --preset asan --target "${targets[@]}" -j2

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1 ${UBSAN_OPTIONS:-}"
for suite in "${ASAN_SUITES[@]}"; do
  read -r folder _ <<<"$suite"
  ctest --test-dir "build-asan/tests/$folder" -j2 --output-on-failure
done
