#!/usr/bin/env bash
# Builds the tests and the fuzz smoke programs with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs them. Run it before
# landing a change to a reader of outside input; it is not part of CI.
#
# The suite goes one label at a time (a library's tests, "fuzz" for the fuzz
# smoke programs, "layers"): each part builds only the programs its label
# runs, then runs them, so a part ends in minutes once the libraries beneath
# it are built, and a stopped run resumes where it stopped. Each part's ctest
# output goes to build-sanitize/logs/<label>.log; a tally per label ends the
# run.
#   scripts/sanitize.sh                         every label in turn
#   scripts/sanitize.sh zz_core zz_objects      those labels only
#   scripts/sanitize.sh zz_objects -- -R Dialog  arguments after -- go to ctest
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVORA_SANITIZE_DIR:-$root/build-sanitize}"
jobs="${KELVORA_JOBS:-3}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

labels=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  labels+=("$1")
  shift
done
[ "${1:-}" = "--" ] && shift
ctest_args=("$@")

# Warnings stay on but not fatal: the compiler's flow analysis reports false
# array-bounds faults inside Qt's headers once the sanitizers instrument them.
# Line tables only (-g1): reports still name files and lines, and the build
# takes a fraction of the disk full debug information would. gcc's
# "undefined" leaves out float-to-int conversions that overflow (a paper
# length or a gradient's box from a file), so they are asked for by name.
sanitizers="address,undefined,float-cast-overflow"
flags="-fsanitize=$sanitizers -fno-omit-frame-pointer -g1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DKELVORA_BENCH=OFF -DKELVORA_TESTS=ON -DKELVORA_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" >/dev/null

# The labels and their programs come from the layer table the configure step
# wrote: a library's tests are test_<its folder>; the shell's walks also start
# the program itself.
declare -A programs
order=()
while IFS='|' read -r lib dir _; do
  folder="${dir#src/}"
  programs[$lib]="test_${folder//\//_}"
  order+=("$lib")
done <"$build/layers.txt"
programs[shell]+=" kelvora"
programs[fuzz]="$(cd "$build" && ninja -t targets all | sed -n 's/^\(fuzz_[a-z0-9_]*\): phony$/\1/p' | grep -v '_autogen' | sort -u | tr '\n' ' ')"
programs[layers]=""
order+=(fuzz layers)
[ ${#labels[@]} -eq 0 ] && labels=("${order[@]}")
for label in "${labels[@]}"; do
  if [ -z "${programs[$label]+set}" ]; then
    echo "no such label: $label (labels: ${order[*]})" >&2
    exit 2
  fi
done

# Qt keeps some process-wide allocations until exit; leaks are not what this
# run looks for, memory errors and undefined behaviour are.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
# Every report stops the program, except those scripts/ubsan.supp lists (faults
# inside Qt's headers).
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp}"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/logs"
tally=()
status=0
for label in "${labels[@]}"; do
  echo "== $label" >&2
  # shellcheck disable=SC2086 # a label's programs are a word list
  if [ -n "${programs[$label]}" ] && ! cmake --build "$build" -j "$jobs" --target ${programs[$label]}; then
    tally+=("$label: not built")
    status=1
    continue
  fi
  log="$build/logs/$label.log"
  if ! (cd "$build" && ctest -j "$jobs" --output-on-failure -L "^${label}\$" "${ctest_args[@]}") >"$log" 2>&1; then
    status=1
  fi
  # ctest's own summary: how many ran and failed, and which did not run.
  ran="$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)"
  skipped="$(grep -c '(Skipped)' "$log" || true)"
  if [ -n "$ran" ]; then
    failed="${ran%% *}"
    total="${ran##* }"
    tally+=("$label: $((total - failed - skipped)) passed, $failed failed, $skipped skipped")
  else
    tally+=("$label: no tests ran (see $log)")
  fi
  grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|Subprocess aborted|SEGFAULT|Exception|Not Run)' "$log" >&2 || true
done
printf '%s\n' "${tally[@]}"
exit "$status"
