#!/usr/bin/env bash
# Installs, builds and runs every test; ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
ctest --output-on-failure --parallel 2 --timeout 600
# --- fuzzing: a smoke run of every libFuzzer target over its kept inputs (fuzz/README.md) ---
cd ..
bash scripts/fuzz.sh
# --- end of fuzzing ---
