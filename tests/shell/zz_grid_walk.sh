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
  sleep 1
  [ "$(pixel $((grid_left + 100)) $((grid_top + 5)))" = "240,240,240" ] ||
    fail "the grid page's column headers are not where the grid page shows them"
}

open_designer
show_grid_page
import -window root "$shots/grid_page.png"
original="$(md5sum < "$template")"

# Type over C1 (the editor keeps the text and puts the caret at its end,
# so the old text is selected first), paste a Chinese title into A1.
xdotool mousemove $(cell 3 1) click 1
xdotool type "x"
xdotool key ctrl+a
xdotool type "Total"
xdotool key Return
printf '订单号' | xclip -selection clipboard
xdotool mousemove $(cell 1 1) click 1
xdotool type "x"
xdotool key ctrl+a ctrl+v Return
sleep 0.5
import -window root "$shots/typed.png"

# Escape in a cell's editor keeps the cell as it was; a double-click opens
# the memo editor of the cell, Escape closes it.
xdotool mousemove $(cell 3 1) click 1
xdotool type "y"
xdotool key Escape
xdotool mousemove $(cell 1 2) click --repeat 2 --delay 80 1
editor="$(timeout 20 xdotool search --sync --onlyvisible --name '^文本编辑器$' | head -n 1)" ||
  fail "a double-click opened no memo editor"
import -window root "$shots/memo_editor.png"
xdotool windowactivate --sync "$editor"
xdotool key Escape
sleep 0.5
xdotool windowactivate --sync "$window"
# Column A's right border dragged 40 pixels to the right in the header.
border=$((grid_left + 80 + 120))
xdotool mousemove "$border" $((grid_top + 10)) mousedown 1
for x in $(seq "$border" 10 $((border + 40))); do
  xdotool mousemove "$x" $((grid_top + 10))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.5
[ "$(pixel $((border + 40)) $((grid_top + 30)))" != "$(pixel $((border + 20)) $((grid_top + 30)))" ] ||
  fail "no column line where the dragged border was let go"
xdotool key ctrl+z
sleep 0.5
# A selection dragged from A2 past the grid's right edge ends at C2.
read -r x2 y2 <<<"$(cell 1 2)"
xdotool mousemove "$x2" "$y2" mousedown 1
for x in 400 600 900; do
  xdotool mousemove "$x" "$y2"
  sleep 0.05
done
xdotool mouseup 1
sleep 0.3
read -r x3 y3 <<<"$(cell 3 2)"
[ "$(pixel "$x3" $((y3 + 10)))" = "$selected" ] || fail "the dragged selection does not reach C2"
import -window root "$shots/dragged_selection.png"

# A1:B1 merged through the context menu (A1's text stays): cut, copy,
# cell properties, merge (paste stays disabled with text on the clipboard).
xdotool mousemove $(cell 1 1) click 1
xdotool mousemove $(cell 2 1) keydown shift click 1 keyup shift
xdotool mousemove $(cell 1 1) click 3
sleep 0.5
import -window root "$shots/context_menu.png"
xdotool key Down Down Down Down Return
sleep 0.5
import -window root "$shots/merged.png"
merged_line="$(pixel $((grid_left + 80 + 120)) $((grid_top + 24 + 12)))"
xdotool key ctrl+z
sleep 0.5
[ "$(pixel $((grid_left + 80 + 120)) $((grid_top + 24 + 12)))" != "$merged_line" ] ||
  fail "Ctrl+Z left the cells merged"
xdotool key ctrl+shift+z
sleep 0.5
[ "$(pixel $((grid_left + 80 + 120)) $((grid_top + 24 + 12)))" = "$merged_line" ] ||
  fail "Ctrl+Shift+Z did not merge the cells again"
import -window root "$shots/redone.png"
# The cell dialog from the context menu (cut, copy, cell properties); Tab
# walks its fields and Escape closes it.
xdotool mousemove $(cell 1 1) click 3
sleep 0.5
xdotool key Down Down Down Return
dialog="$(timeout 20 xdotool search --sync --onlyvisible --name '^单元格属性$' | head -n 1)" ||
  fail "the context menu opened no cell dialog"
xdotool windowactivate --sync "$dialog"
xdotool key Tab Tab Tab
import -window root "$shots/cell_dialog.png"
xdotool key Escape
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^单元格属性$' 2>/dev/null)" ] || fail "Escape left the cell dialog open"
xdotool windowactivate --sync "$window"

# The preview of the changed template; Esc closes it.
xdotool key ctrl+p
preview="$(timeout 30 xdotool search --sync --onlyvisible --name '^预览' | head -n 1)" || fail "no preview appeared"
sleep 2
import -window root "$shots/preview.png"
xdotool windowactivate --sync "$preview"
xdotool key Escape
sleep 1
xdotool windowactivate --sync "$window"
xdotool key ctrl+s
sleep 1
[ "$(md5sum < "$template")" != "$original" ] || fail "Ctrl+S wrote nothing"
xdotool key alt+F4
expect_program_end "the saved designer did not close without a question"
missing="$(holds 订单号 Total)"
[ -z "$missing" ] || fail "the saved template lacks: $missing"
[ -z "$(holds Totaly)" ] && fail "the cell kept text typed before Escape"
first="$(md5sum < "$template")"

# Opened again: the titles are there; unchanged it closes without a
# question; saved again it writes the same bytes.
open_designer
show_grid_page
import -window root "$shots/reopened.png"
# Scrolled and painted again, a title changed and the change undone (Save
# is enabled only for a changed template): a second save writes the same
# bytes.
xdotool mousemove $(cell 2 2)
for _ in 1 2 3; do xdotool click 5; sleep 0.1; done
for _ in 1 2 3; do xdotool click 4; sleep 0.1; done
xdotool mousemove $(cell 3 1) click 1
xdotool type "x"
xdotool key ctrl+a
xdotool type "Sum"
xdotool key Return ctrl+z
sleep 0.5
xdotool key ctrl+s
sleep 1
[ "$(md5sum < "$template")" = "$first" ] || fail "the second save wrote other bytes"
xdotool key alt+F4
expect_program_end "the reopened designer did not close without a question"

echo "grid page edited, merged, undone and redone, previewed and saved; reopened and saved again unchanged"
