#!/usr/bin/env bash
# The real program started on the second engine's seed template from its
# command line, in the X server scripts/xvfb_test.sh provides: it must build
# the report and show it in a window named "预览 - test" (the template's title) whose page area
# is drawn (not the grey of an empty page view). Exit code 77 (skip) when
# xdotool or ImageMagick's import is missing.
#   zz_preview_window.sh <kelvora> <seed folder>
set -euo pipefail
kelvora="$1"
seed="$2"
for tool in xdotool import identify; do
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

window="$(timeout 60 xdotool search --sync --name '^预览 - test$' | head -n 1)" || {
  echo "no preview window appeared"
  cat "$work/kelvora.log"
  exit 1
}
# The report builds into the window from a timer: wait until its middle is
# no longer the empty grey, or give up after 30 s.
eval "$(xdotool getwindowgeometry --shell "$window")"
crop="$((WIDTH / 2))x$((HEIGHT / 4))+$((WIDTH / 4))+$((HEIGHT / 8))"
for _ in $(seq 60); do
  import -window "$window" -crop "$crop" "$work/page.png"
  mean="$(identify -format '%[fx:mean]' "$work/page.png")"
  if awk -v m="$mean" 'BEGIN { exit !(m > 0.6) }'; then
    echo "preview window $window shows the page (mean brightness $mean)"
    exit 0
  fi
  sleep 0.5
done
echo "the preview window's page area stayed grey (mean brightness $mean)"
exit 1
