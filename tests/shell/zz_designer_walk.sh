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
source "$(dirname "$0")/zz_walk_lib.sh" "$1" "$2" xprop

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

close_unchanged "the designer did not close without a question"
before="$(page_order)"
[ "$before" = "Page1 Page2" ] || { echo "the seed's pages are \"$before\""; exit 1; }

open_designer
# Finds the tab strip below the menu bar and toolbars in the window's top
# as shown now: tab_top, its top row, tab_y, a row inside the tabs, and
# edges, the tabs' borders.
find_tabs() {
  local found
  import -window "$window" -crop 800x200+0+0 "$work/top.png"
  found="$(python3 "$locate" tabs "$work/top.png" 2>/dev/null)" || return 1
  read -r tab_top edges_found <<<"$found"
  read -r -a edges <<<"$edges_found"
  tab_y=$((tab_top + 6))
}
# The tab strip found twice in a row at the same place other than $1.
tabs_settled_apart_from() {
  find_tabs || return 1
  local first=$tab_top
  find_tabs && [ "$tab_top" = "$first" ] && [ "$tab_top" != "$1" ]
}
poll 100 tabs_settled_apart_from none || fail "no tab strip found in the window's top 200 rows"
centre() { echo $(((edges[$1] + edges[$1 + 1]) / 2)); }
focus_window "$window"
xdotool mousemove --window "$window" "$(centre 3)" "$tab_y" click 1
# The grid page's editor brings toolbars of its own: the tabs move down.
poll 100 tabs_settled_apart_from "$tab_top" || fail "the tabs did not move below the grid page's toolbars"
xdotool mousemove --window "$window" "$(centre 3)" "$tab_y" mousedown 1
for x in $(seq "$(centre 3)" -10 "$(centre 2)"); do
  xdotool mousemove --window "$window" "$x" "$tab_y"
  sleep 0.05
done
xdotool mousemove --window "$window" "$(centre 2)" "$tab_y" mouseup 1
close_saving
after="$(page_order)"
[ "$after" = "Page2 Page1" ] || { echo "the saved pages are \"$after\", not the dragged order"; exit 1; }

echo "designer opened, nothing over its menus, closed unchanged; a dragged tab saved on Yes as \"$after\""
