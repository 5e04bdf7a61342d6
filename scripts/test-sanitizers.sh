#!/usr/bin/env bash
# Builds everything again into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole suite there, so memory errors (a use after free, an overflow) and undefined
# behaviour fail the run instead of passing unseen. -O1 without debug information, and only the
# test programs with what they run (no benchmarks, no gallery), keep this second build short;
# ccache serves it as it serves build/. Times: docs/PERFORMANCE.md.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths relative to the source root, so a clone in another folder reuses the ccache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
[ -f build-asan/CMakeCache.txt ] || cmake -S . -B build-asan "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Sanitize \
  -DCMAKE_CXX_FLAGS_SANITIZE="-O1 $sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$sanitize" \
  -DCMAKE_SHARED_LINKER_FLAGS_SANITIZE="$sanitize" \
  -DCMAKE_MODULE_LINKER_FLAGS_SANITIZE="$sanitize"
started=$SECONDS
cmake --build build-asan --target qv_test_programs --parallel "$(nproc)"
echo "sanitizer build: $((SECONDS - started)) s"
cd build-asan
# Leaks are not checked: Qt and the font libraries keep some memory until exit on purpose.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The sanitizer's report is the stack trace; QtTest's own (through gdb) takes minutes here.
export QTEST_DISABLE_STACKTRACE=1
started=$SECONDS
status=0
ctest --output-on-failure --parallel 2 --timeout 900 || status=$?
echo "sanitizer suite: $((SECONDS - started)) s"
exit $status
