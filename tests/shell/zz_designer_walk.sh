#!/usr/bin/env bash
# A user's walk through the second engine's designer in the real program,
# under a window manager in the X server scripts/xvfb_test.sh provides: the
# program opens the seed template from its command line in the designer,
# maximised; no window of the program stands over the designer's menus and toolbars;
# closing the unchanged designer through the window manager asks nothing,
# and the program then ends with code 0; opened again, a page tab dragged
# onto the one before it changes the report, closing asks whether to save,
# Yes saves the new page order into the template and the program ends with
# 0. Exit code 77 (skip) when a tool is missing.
#   zz_designer_walk.sh <kelvora> <seed folder>
set -euo pipefail
kelvora="$1"
seed="$2"
for tool in xdotool xprop xwininfo openbox import convert python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: the test needs it"
    exit 77
  fi
done

work="$(mktemp -d)"
pid=""
wm=""
cleanup() {
  for p in "$pid" "$wm"; do
    if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
      kill "$p"
      wait "$p" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/bin/report/zivurozuzidev" "$work/config"
ln "$kelvora" "$work/bin/kelvora" 2>/dev/null || cp "$kelvora" "$work/bin/kelvora"
cp -r "$seed/language" "$work/bin/"
printf '[config]\n' > "$work/bin/config.ini"
cp "$seed/test.rls" "$seed/test.rls.data" "$work/bin/report/zivurozuzidev/"

openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

template="$work/bin/report/zivurozuzidev/test.rls"
# Starts the program on the template and waits for its designer window.
open_designer() {
  XDG_CONFIG_HOME="$work/config" "$work/bin/kelvora" zivurozuzidev "$template" >"$work/kelvora.log" 2>&1 &
  pid=$!
  window="$(timeout 60 xdotool search --sync --onlyvisible --name '^设计器 - test\(test\.rls\)$' | head -n 1)" || {
    echo "no designer window appeared"
    cat "$work/kelvora.log"
    exit 1
  }
  sleep 1
}
# Waits for the program to end; fails unless it ends with code 0.
expect_program_end() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$1"
    exit 1
  fi
  local status=0
  wait "$pid" || status=$?
  pid=""
  if [ "$status" -ne 0 ]; then
    echo "the program ended with code $status"
    cat "$work/kelvora.log"
    exit 1
  fi
}
# The pages in the order the template stores their names.
page_order() {
  python3 - "$template" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
names = [n for n in ('Page1', 'Page2') if n.encode('utf-16-le') in data]
print(' '.join(sorted(names, key=lambda n: data.index(n.encode('utf-16-le')))))
PY
}

open_designer
eval "$(xdotool getwindowgeometry --shell "$window")"
if [ "$WIDTH" -lt 1000 ] || [ "$HEIGHT" -lt 600 ]; then
  echo "the designer window is ${WIDTH}x${HEIGHT}, not maximised"
  exit 1
fi
designer_x=$X
designer_y=$Y
designer_w=$WIDTH
band_bottom=$((Y + 80))

# Windows stacked above the designer must keep clear of its top band.
above=0
for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
  if [ "$((w))" -eq "$window" ]; then
    above=1
    continue
  fi
  [ "$above" -eq 1 ] || continue
  eval "$(xdotool getwindowgeometry --shell "$((w))")"
  if [ "$Y" -lt "$band_bottom" ] && [ "$((Y + HEIGHT))" -gt "$designer_y" ] &&
     [ "$X" -lt "$((designer_x + designer_w))" ] && [ "$((X + WIDTH))" -gt "$designer_x" ]; then
    echo "window $((w)) ($(xdotool getwindowname "$((w))")) stands over the designer's menus and toolbars"
    exit 1
  fi
done

xdotool windowactivate --sync "$window"
xdotool key alt+F4
expect_program_end "the designer did not close without a question"
before="$(page_order)"
[ "$before" = "Page1 Page2" ] || { echo "the seed's pages are \"$before\""; exit 1; }

open_designer
# The tab strip below the menu bar and toolbars: the first row of the
# window's top whose dark pixels form five or more runs at least 25 pixels
# apart, where the same columns are still dark 16 rows further down (the
# tabs' borders; text rows have runs closer together, the toolbars'
# pictures end sooner) and the first of them is the window's left edge.
dark_columns() {
  convert "$work/top.png" -crop "800x1+0+$1" txt:- | awk -F'[ ,:()]+' 'NR > 1 && $3 + 0 < 190 { printf "%s ", $1 }'
}
# Finds it in the window's top as shown now: tab_y, a row inside the tabs,
# and edges, the tabs' borders.
find_tabs() {
  import -window "$window" -crop 800x200+0+0 "$work/top.png"
  tab_top=""
  for row in $(convert "$work/top.png" txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $3 + 0 < 190 { print $2, $1 }' | sort -n -k1,1 -k2,2 |
    awk '
      function verdict() { if (runs >= 5 && gap >= 25) print row }
      { if ($1 != row) { if (row != "") verdict(); row = $1; runs = 0; last = -10; start = -1; gap = 1000 }
        if ($2 != last + 1) { if (start >= 0 && $2 - start < gap) gap = $2 - start; start = $2; runs++ }
        last = $2 }
      END { if (row != "") verdict() }'); do
    read -r -a upper <<<"$(dark_columns $((row + 2)))"
    read -r -a lower <<<"$(dark_columns $((row + 16)))"
    shared=0
    for x in "${upper[@]}"; do
      for y in "${lower[@]}"; do [ "$x" = "$y" ] && shared=$((shared + 1)) && break; done
    done
    # The first tab starts at the window's left edge; toolbar separators do not.
    if [ "$shared" -ge 5 ] && [ "${upper[0]:-99}" -lt 5 ]; then
      tab_top=$row
      break
    fi
  done
  if [ -z "$tab_top" ]; then
    echo "no tab strip found in the window's top 200 rows"
    exit 1
  fi
  tab_y=$((tab_top + 6))
  read -r -a edges <<<"$(convert "$work/top.png" -crop "800x1+0+$((tab_top + 2))" txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $3 + 0 < 190 { printf "%s ", $1 }')"
  if [ "${#edges[@]}" -lt 5 ]; then
    echo "found ${#edges[@]} tab edges: ${edges[*]}"
    exit 1
  fi
}
find_tabs
centre() { echo $(((edges[$1] + edges[$1 + 1]) / 2)); }
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" "$(centre 3)" "$tab_y" click 1
sleep 0.5
# The grid page's editor brings toolbars of its own: the tabs move down.
find_tabs
xdotool mousemove --window "$window" "$(centre 3)" "$tab_y" mousedown 1
for x in $(seq "$(centre 3)" -10 "$(centre 2)"); do
  xdotool mousemove --window "$window" "$x" "$tab_y"
  sleep 0.05
done
xdotool mousemove --window "$window" "$(centre 2)" "$tab_y" mouseup 1
sleep 0.5
xdotool key alt+F4
question="$(timeout 20 xdotool search --sync --onlyvisible --name '^确认$' | head -n 1)" || {
  echo "closing the changed designer asked nothing"
  exit 1
}
xdotool windowactivate --sync "$question"
xdotool key Return
expect_program_end "the designer did not close after Yes"
after="$(page_order)"
[ "$after" = "Page2 Page1" ] || { echo "the saved pages are \"$after\", not the dragged order"; exit 1; }

echo "designer opened, nothing over its menus, closed unchanged; a dragged tab saved on Yes as \"$after\""
