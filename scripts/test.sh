#!/usr/bin/env bash
# Installs, builds and runs every test, builds the Debian package and checks it with lintian
# (scripts/package.sh), then a smoke run of the fuzz targets. Ends with ctest's summary, then runs the whole suite again under the address and undefined-behaviour sanitizers
# (scripts/test-sanitizers.sh, a second build folder). QV_SANITIZERS=0 leaves that out of a quick
# local run; CI always has it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure --parallel 2 --timeout 600)
# --- the Debian package, built and checked by lintian ---
bash scripts/package.sh
# --- fuzzing: a smoke run of every libFuzzer target over its kept inputs (fuzz/README.md) ---
bash scripts/fuzz.sh
# --- end of fuzzing ---
if [ "${QV_SANITIZERS:-1}" != 0 ]; then
  bash scripts/test-sanitizers.sh
fi
