#!/usr/bin/env bash
# Installs, builds and runs every test; then the whole suite again under the sanitizers
# (scripts/test-sanitizers.sh). Ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure --parallel 2 --timeout 600)
# --- fuzzing: a smoke run of every libFuzzer target over its kept inputs (fuzz/README.md) ---
bash scripts/fuzz.sh
# --- end of fuzzing ---
bash scripts/test-sanitizers.sh
