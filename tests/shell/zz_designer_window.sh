#!/usr/bin/env bash
# The real program started on the second engine's seed template from its
# command line, in the X server scripts/xvfb_test.sh provides: it must open
# the designer window, named "设计器 - test(test.rls)" (its caption, the
# template's title and its file), maximised over the screen. Exit code 77 (skip) when
# xdotool is missing.
#   zz_designer_window.sh <kelvora> <seed folder>
set -euo pipefail
kelvora="$1"
seed="$2"
for tool in xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: the test needs it"
    exit 77
  fi
done

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The program looks for its settings and templates beside itself.
mkdir -p "$work/bin/report/zivurozuzidev" "$work/config"
ln "$kelvora" "$work/bin/kelvora" 2>/dev/null || cp "$kelvora" "$work/bin/kelvora"
cp -r "$seed/language" "$work/bin/"
printf '[config]\n' > "$work/bin/config.ini"
cp "$seed/test.rls" "$seed/test.rls.data" "$work/bin/report/zivurozuzidev/"

XDG_CONFIG_HOME="$work/config" "$work/bin/kelvora" zivurozuzidev "$work/bin/report/zivurozuzidev/test.rls" \
  >"$work/kelvora.log" 2>&1 &
pid=$!

window="$(timeout 60 xdotool search --sync --name '^设计器 - test\(test\.rls\)$' | head -n 1)" || {
  echo "no designer window appeared"
  cat "$work/kelvora.log"
  exit 1
}
eval "$(xdotool getwindowgeometry --shell "$window")"
if [ "$WIDTH" -lt 1000 ] || [ "$HEIGHT" -lt 600 ]; then
  echo "the designer window is ${WIDTH}x${HEIGHT}, not maximised"
  exit 1
fi
echo "designer window $window shown at ${WIDTH}x${HEIGHT}"
