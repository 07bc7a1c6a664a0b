#!/usr/bin/env bash
# Builds the libFuzzer targets (AddressSanitizer and UndefinedBehaviorSanitizer
# on) with the clang that scripts/install-deps.sh installs, into build-fuzz/.
# With a target name it then fuzzes that target for the given seconds (default
# 300), starting from fuzz/corpus/<name>/ with the words of fuzz/<name>.dict
# where there is one; new inputs go to build-fuzz/found/<name>/ and a
# crashing input to build-fuzz/crash-<name>-*. Further arguments go to
# libFuzzer as they are.
#   scripts/fuzz.sh                     build only
#   scripts/fuzz.sh metafile_reader 60  build, then fuzz one target a minute
#   scripts/fuzz.sh zz_script_run 36000 -runs=1000000   a million inputs
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVORA_FUZZ_DIR:-$root/build-fuzz}"
jobs="${KELVORA_JOBS:-3}"
# Debian 12's default clang (14) cannot build the tree (sized deallocation,
# captured structured bindings, std::source_location); 16 can.
cxx="${KELVORA_FUZZ_CXX:-clang++-16}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DKELVORA_FUZZ=ON -DKELVORA_TESTS=OFF \
  -DKELVORA_BENCH=OFF -DKELVORA_WERROR=OFF >/dev/null
target="${1:-}"
if [ -z "$target" ]; then
  cmake --build "$build" -j "$jobs"
  exit 0
fi
cmake --build "$build" -j "$jobs" --target "fuzz_$target"
seconds="${2:-300}"
found="$build/found/$target"
mkdir -p "$found"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp}"
export QT_QPA_PLATFORM=offscreen
# A target's dictionary of the words its input is made of, where it has one.
dict=()
if [ -f "$root/fuzz/$target.dict" ]; then
  dict=(-dict="$root/fuzz/$target.dict")
fi
cd "$build"
exec "./fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
  -artifact_prefix="$build/crash-$target-" -print_final_stats=1 "${dict[@]}" "${@:3}" \
  "$found" "$root/fuzz/corpus/$target"
