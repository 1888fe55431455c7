#!/usr/bin/env bash
# The libraries depend on each other one way only (no cycle, no include against the links).
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 scripts/check-layers
