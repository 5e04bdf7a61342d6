#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, address and undefined-behaviour sanitizers)
# and runs each one: first over its kept inputs in fuzz/corpus/<target>/ (seeds and every input
# that once crashed), then on new inputs.
#   scripts/fuzz.sh                 smoke run: FUZZ_SECONDS (default 5) seconds per target
#   scripts/fuzz.sh long            10^7 executions per target (FUZZ_RUNS to change), see fuzz/README.md
#   scripts/fuzz.sh [mode] NAME...  only these targets
# A crash leaves its input in build-fuzz/findings/; copy it into the target's corpus folder once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths relative to the source root, so a clone in another folder reuses the ccache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
mode=smoke
if [ "${1:-}" = long ] || [ "${1:-}" = smoke ]; then mode=$1; shift; fi
cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "fuzz: clang is not installed; skipped" >&2
  exit 0
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f build-fuzz/CMakeCache.txt ] || cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DQV_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz --target fuzz_all
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(ls fuzz/corpus))
mkdir -p build-fuzz/findings
export QT_QPA_PLATFORM=offscreen
# The archive target writes a scratch folder per input: on a memory file system it runs about
# fifteen times as fast.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
if [ "$mode" = long ]; then
  # No allocation stacks are kept in a long run: the sanitizer's store of them grows with nearly
  # every allocation made inside Qt (built without frame pointers) until libFuzzer's memory limit
  # stops the run. A finding is rerun with the default to see where its memory came from.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0}"
fi
for t in "${targets[@]}"; do
  scratch=$(mktemp -d)
  limit=(-max_total_time="${FUZZ_SECONDS:-5}")
  [ "$mode" = long ] && limit=(-runs="${FUZZ_RUNS:-10000000}")
  echo "fuzz: $t ($mode)"
  log=build-fuzz/findings/"$t".log
  status=0
  # The kept inputs first, each on its own, so a regression names the file that brought it back;
  # then new inputs, grown from them in a scratch folder.
  build-fuzz/bin/"$t" -runs=0 -timeout=10 fuzz/corpus/"$t" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    build-fuzz/bin/"$t" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/findings/"$t"- "$scratch" fuzz/corpus/"$t" >"$log" 2>&1 || status=$?
  fi
  rm -rf "$scratch"
  grep -E "^Done|^stat::(average_exec_per_sec|peak_rss_mb)|^SUMMARY" "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzz: $t failed (exit $status); the input is in build-fuzz/findings/, the log in $log" >&2
    exit 1
  fi
done
