#!/usr/bin/env bash
# A user's walk through the grid page of the second engine's seed template
# in the real program, under a window manager in the X server
# scripts/xvfb_test.sh provides (1600 x 1000): the designer opens the
# template from the command line; a click on the grid page's tab shows the
# grid; a title typed over a cell and a Chinese one pasted into another
# (xdotool types no Chinese), a typed text dropped by Escape, a double-click
# opening the memo editor, a column border dragged and undone, a selection
# dragged past the grid's edge, two cells
# merged through the context menu, Ctrl+Z and Ctrl+Shift+Z, the cell dialog
# opened from the context menu and closed by Escape; Ctrl+P
# previews the report and Esc closes the preview; Ctrl+S saves, and closing
# asks nothing. Opened again, scrolled with the wheel and a change undone,
# saving again writes the same bytes, and closing asks nothing.
# Screenshots stay in $KELVORA_WALK_SHOTS when it is set. Exit code 77
# (skip) when a tool is missing.
#   zz_grid_walk.sh <kelvora> <seed folder>
set -euo pipefail
source "$(dirname "$0")/zz_walk_lib.sh" "$1" "$2" xclip

shots="${KELVORA_WALK_SHOTS:-$work/shots}"
mkdir -p "$shots"
# A failure leaves the screen as it was beside the program's output.
fail() {
  echo "$1"
  import -window root "$shots/failed.png" 2>/dev/null || true
  cat "$work/kelvora.log" 2>/dev/null || true
  exit 1
}
# The colour of a screen pixel as "r,g,b".
pixel() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "1x1+$1+$2" txt:- | awk -F'[()]' 'NR > 1 { split($2, c, ","); printf "%d,%d,%d", c[1], c[2], c[3] }'
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
pixel_is_not() { [ "$(pixel "$1" "$2")" != "$3" ]; }
# The two pixels differ.
pixels_differ() { [ "$(pixel "$1" "$2")" != "$(pixel "$3" "$4")" ]; }
# Which of the texts asked for the template lacks (names are stored as
# UTF-16, cell texts as UTF-8).
holds() {
  python3 - "$template" "$@" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
missing = [t for t in sys.argv[2:] if t.encode('utf-16-le') not in data and t.encode('utf-8') not in data]
print(' '.join(missing))
PY
}

# The page tabs stand below the toolbars; the grid page's is the fourth
# (script, data, band page, grid page). The grid fills the work area from
# its header strip at the top left.
page2_tab="198 145"
grid_left=193
grid_top=190
# The fill of selected cells other than the current one.
selected="206,215,231"
cell() { # column (1 = A) and row: a point inside the cell's left part
  local x=$((grid_left + 80 + 8)) y=$((grid_top + 24 + ($2 - 1) * 25 + 10))
  [ "$1" -ge 2 ] && x=$((x + 120))
  [ "$1" -ge 3 ] && x=$((x + 66))
  echo "$x $y"
}
show_grid_page() {
  xdotool mousemove $page2_tab click 1
  poll 100 pixel_is $((grid_left + 100)) $((grid_top + 5)) "240,240,240" ||
    fail "the grid page's column headers are not where the grid page shows them"
}
# The template's bytes changed from $1 (its md5 sum before).
template_changed() { [ "$(md5sum < "$template")" != "$1" ]; }
# The template was written since its time stamp was $1.
template_written() { [ "$(stat -c %y "$template")" != "$1" ]; }

open_designer
show_grid_page
capture grid_page
cp "$work/grid_page.png" "$shots/"
original="$(md5sum < "$template")"

# Type over C1 (the editor keeps the text and puts the caret at its end,
# so the old text is selected first), paste a Chinese title into A1.
xdotool mousemove $(cell 3 1) click 1
type_to "$window" "x"
keys_to "$window" ctrl+a
type_to "$window" "Total"
keys_to "$window" Return
printf '订单号' | xclip -selection clipboard
xdotool mousemove $(cell 1 1) click 1
type_to "$window" "x"
keys_to "$window" ctrl+a ctrl+v Return
capture typed
cp "$work/typed.png" "$shots/"

# Escape in a cell's editor keeps the cell as it was; a double-click opens
# the memo editor of the cell, Escape closes it.
xdotool mousemove $(cell 3 1) click 1
type_to "$window" "y"
keys_to "$window" Escape
xdotool mousemove $(cell 1 2) click --repeat 2 --delay 80 1
wait_window '文本编辑器'
capture memo_editor
cp "$work/memo_editor.png" "$shots/"
keys_to "$dialog" Escape
wait_window_gone '文本编辑器'
focus_window "$window"
# Column A's right border dragged 40 pixels to the right in the header.
border=$((grid_left + 80 + 120))
xdotool mousemove "$border" $((grid_top + 10)) mousedown 1
for x in $(seq "$border" 10 $((border + 40))); do
  xdotool mousemove "$x" $((grid_top + 10))
  sleep 0.05
done
xdotool mouseup 1
poll 100 pixels_differ $((border + 40)) $((grid_top + 30)) $((border + 20)) $((grid_top + 30)) ||
  fail "no column line where the dragged border was let go"
keys_to "$window" ctrl+z
# A selection dragged from A2 past the grid's right edge ends at C2.
read -r x2 y2 <<<"$(cell 1 2)"
xdotool mousemove "$x2" "$y2" mousedown 1
for x in 400 600 900; do
  xdotool mousemove "$x" "$y2"
  sleep 0.05
done
xdotool mouseup 1
read -r x3 y3 <<<"$(cell 3 2)"
poll 100 pixel_is "$x3" $((y3 + 10)) "$selected" || fail "the dragged selection does not reach C2"
capture dragged_selection
cp "$work/dragged_selection.png" "$shots/"

# A1:B1 merged through the context menu (A1's text stays): cut, copy,
# cell properties, merge (paste stays disabled with text on the clipboard).
xdotool mousemove $(cell 1 1) click 1
xdotool mousemove $(cell 2 1) keydown shift click 1 keyup shift
line_x=$((grid_left + 80 + 120))
line_y=$((grid_top + 24 + 12))
apart_line="$(pixel "$line_x" "$line_y")"
xdotool mousemove $(cell 1 1) click 3
capture context_menu
cp "$work/context_menu.png" "$shots/"
keys_to "$window" Down Down Down Down Return
poll 100 pixel_is_not "$line_x" "$line_y" "$apart_line" || fail "merging left the line between the cells"
capture merged
cp "$work/merged.png" "$shots/"
merged_line="$(pixel "$line_x" "$line_y")"
keys_to "$window" ctrl+z
poll 100 pixel_is_not "$line_x" "$line_y" "$merged_line" || fail "Ctrl+Z left the cells merged"
keys_to "$window" ctrl+shift+z
poll 100 pixel_is "$line_x" "$line_y" "$merged_line" || fail "Ctrl+Shift+Z did not merge the cells again"
capture redone
cp "$work/redone.png" "$shots/"
# The cell dialog from the context menu (cut, copy, cell properties); Tab
# walks its fields and Escape closes it.
xdotool mousemove $(cell 1 1) click 3
keys_to "$window" Down Down Down Return
wait_window '单元格属性'
keys_to "$dialog" Tab Tab Tab
capture cell_dialog
cp "$work/cell_dialog.png" "$shots/"
keys_to "$dialog" Escape
wait_window_gone '单元格属性'
focus_window "$window"

# The preview of the changed template; Esc closes it.
keys_to "$window" ctrl+p
poll 600 window_found '^预览' || fail "no preview appeared"
preview=$found
focus_window "$preview"
capture preview
cp "$work/preview.png" "$shots/"
keys_to "$preview" Escape
poll 600 none_found '^预览' || fail "Esc left the preview open"
keys_to "$window" ctrl+s
poll 600 template_changed "$original" || fail "Ctrl+S wrote nothing"
close_unchanged "the saved designer did not close without a question"
missing="$(holds 订单号 Total)"
[ -z "$missing" ] || fail "the saved template lacks: $missing"
[ -z "$(holds Totaly)" ] && fail "the cell kept text typed before Escape"
first="$(md5sum < "$template")"

# Opened again: the titles are there; unchanged it closes without a
# question; saved again it writes the same bytes.
open_designer
show_grid_page
capture reopened
cp "$work/reopened.png" "$shots/"
# Scrolled and painted again, a title changed and the change undone (Save
# is enabled only for a changed template): a second save writes the same
# bytes.
xdotool mousemove $(cell 2 2)
for _ in 1 2 3; do xdotool click 5; sleep 0.1; done
for _ in 1 2 3; do xdotool click 4; sleep 0.1; done
xdotool mousemove $(cell 3 1) click 1
type_to "$window" "x"
keys_to "$window" ctrl+a
type_to "$window" "Sum"
keys_to "$window" Return ctrl+z
stamp="$(stat -c %y "$template")"
keys_to "$window" ctrl+s
poll 600 template_written "$stamp" || fail "the second Ctrl+S wrote nothing"
[ "$(md5sum < "$template")" = "$first" ] || fail "the second save wrote other bytes"
close_unchanged "the reopened designer did not close without a question"

echo "grid page edited, merged, undone and redone, previewed and saved; reopened and saved again unchanged"
