#!/usr/bin/env bash
# Builds the tests and the fuzz smoke programs with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs them. Run it before
# landing a change to a reader of outside input; it is not part of CI.
# Extra arguments go to ctest (e.g. -R fuzz_smoke or -L vd_model).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVORA_SANITIZE_DIR:-$root/build-sanitize}"
jobs="${KELVORA_JOBS:-3}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# Warnings stay on but not fatal: the compiler's flow analysis reports false
# array-bounds faults inside Qt's headers once the sanitizers instrument them.
# Line tables only (-g1): reports still name files and lines, and the build
# takes a fraction of the disk full debug information would.
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -g1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DKELVORA_BENCH=OFF -DKELVORA_TESTS=ON -DKELVORA_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$jobs"
# Qt keeps some process-wide allocations until exit; leaks are not what this
# run looks for, memory errors and undefined behaviour are.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
# Every report stops the program, except those scripts/ubsan.supp lists (faults
# inside Qt's headers).
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp}"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest -j "$jobs" --output-on-failure "$@"
