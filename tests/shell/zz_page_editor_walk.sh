#!/usr/bin/env bash
# A user's walk through the report page editor of the second engine's
# designer in the real program: the seed template opened from the command
# line shows its report page; a click and a Shift-click select two texts and
# Delete removes both, Ctrl+Z brings them back; a rubber band drawn with Ctrl
# selects the third and Delete removes it; a double-click opens the text
# editor, Esc closes it, and moving the mouse afterwards changes nothing on
# the page; Esc clears a selection, so Delete then removes nothing; the field
# chooser of a text binds it to another field; a field dragged from the
# insert-fields window lands in the band as a new text; a sub-report made
# with the palette below the bands shows its page, a grid page, at a
# double-click and the designer goes on. Closed with Yes, the saved
# template holds exactly that.
#   zz_page_editor_walk.sh <kelvora> <seed folder>
set -euo pipefail
source "$(dirname "$0")/zz_walk_lib.sh" "$1" "$2"

# Where the seed's report page has its objects, from the paper's top left
# at 100 %: the texts of the master band (150 pixels wide, 20 high, their
# centres 111 pixels down) and the page number in the footer.
name_x=83
qty_x=243
price_x=403
texts_y=111
footer_y=198
# The palette's sub-report button, from the paper's top left.
palette_x=-106
subreport_button=111

open_designer
find_paper

# Click, Shift-click, Delete; Ctrl+Z.
click_paper "$name_x" "$texts_y"
xdotool keydown Shift_L
click_paper "$qty_x" "$texts_y"
xdotool keyup Shift_L
keys_to "$window" Delete
capture deleted_two
keys_to "$window" ctrl+z
capture undone

# A rubber band with Ctrl over the price text alone, then Delete.
xdotool keydown Control_L
drag_paper "$((price_x - 80))" "$((texts_y - 12))" "$((price_x + 80))" "$((texts_y + 12))"
xdotool keyup Control_L
keys_to "$window" Delete
capture deleted_price

# A double-click opens the text editor; after Esc the pointer drags nothing.
xdotool mousemove "$((px + name_x))" "$((py + texts_y))" click --repeat 2 --delay 80 1
wait_window '文本编辑器'
keys_to "$dialog" Escape
wait_window_gone '文本编辑器'
focus_window "$window"
xdotool mousemove "$((px + 600))" "$((py + 400))"
capture_settled before_moving
for step in 1 2 3 4 5 6; do
  xdotool mousemove "$((px + 600 - step * 40))" "$((py + 400 - step * 30))" sleep 0.05
done
xdotool mousemove "$((px + 600))" "$((py + 400))"
capture_settled after_moving
moved="$(compare -metric AE "$work/before_moving.png" "$work/after_moving.png" null: 2>&1 || true)"
[ "$moved" = "0" ] || fail "moving the mouse after the text editor closed changed $moved pixels"

# Esc leaves nothing selected: Delete removes nothing.
click_paper "$name_x" "$footer_y"
keys_to "$window" Escape Delete
capture escaped

# The chooser's button at the top right of the quantity text, then its
# first field.
xdotool mousemove "$((px + qty_x))" "$((py + texts_y))" sleep 0.3
click_paper "$((qty_x + 67))" "$((texts_y - 1))"
capture chooser
click_paper "$((qty_x - 55))" "$((texts_y + 15))"
capture chosen

# A field dragged from the insert-fields window into the band.
drag_price_field 560 105
capture dropped

# A sub-report below the bands, then a double-click on it.
xdotool mousemove "$((px + palette_x))" "$((py + subreport_button))" sleep 0.2 click 1
click_paper 200 450
xdotool mousemove "$((px + 230))" "$((py + 460))" sleep 0.3 click --repeat 2 --delay 80 1
capture_settled subreport_page
kill -0 "$pid" 2>/dev/null || fail "the program ended at the double-click on the sub-report"

close_saving
# The seed holds each field reference twice (report page and grid page).
expect_count 'Memo_price' 0
expect_count 'Memo_name' 1
expect_count 'Memo_qty' 1
expect_count 'Memo_page' 1
expect_count 'SubReportPage1' 1
expect_count 'A."name"' 3 utf-8
expect_count 'A."qty"' 1 utf-8
expect_count 'A."price"' 2 utf-8
echo "selected by click, Shift-click, rubber band and Esc; a field bound by the chooser and one dropped from the insert-fields window were saved; a sub-report's page shown at a double-click"
