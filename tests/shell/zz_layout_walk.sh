#!/usr/bin/env bash
# A user's walk through layout editing in the second engine's designer, in
# the real program: the seed's report page is emptied (Ctrl+A, Delete) and
# laid out again from the object palette (a title band, a text, a line and a
# rectangle), a field is dragged in from the insert-fields window, the text
# moved and the rectangle resized with the grid on, the text copied and
# pasted at a point inside the band, two steps undone and one redone, the
# line deleted; the template is saved on closing and, opened again, shows
# the page exactly as it was left and holds the objects expected.
#   zz_layout_walk.sh <kelvora> <seed folder>
set -euo pipefail
source "$(dirname "$0")/zz_walk_lib.sh" "$1" "$2"

# The palette stands left of the paper; its buttons' places from the
# paper's top left.
palette_x=-106
band_button=-29
text_button=-1
shape_button=83

# Opens the shape group's menu and takes its entry $1 (1 = the line).
pick_shape() {
  xdotool mousemove "$((px + palette_x))" "$((py + shape_button))" sleep 0.2 click 1
  for _ in $(seq "$1"); do keys_to "$window" Down; done
  keys_to "$window" Return
}

# The paper alone, without the pointer's hover marks, into $work/$1.png.
capture_page() {
  keys_to "$window" Escape
  xdotool mousemove 5 "$((py + 300))"
  capture_settled screen
  convert "$work/screen.png" -crop "600x500+$px+$py" +repage "$work/$1.png"
}

open_designer
find_paper
click_paper 500 600
keys_to "$window" ctrl+a Delete
capture emptied

# A band: the kind chooser opens with the first kind (the title) chosen.
xdotool mousemove "$((px + palette_x))" "$((py + band_button))" sleep 0.2 click 1
click_paper 100 73
wait_window '插入新栏目'
keys_to "$dialog" Return
wait_window_gone '插入新栏目'
focus_window "$window"
# The band's body starts some 20 pixels below the title strip drawn above
# it; a text in it, a line and a rectangle below it.
xdotool mousemove "$((px + palette_x))" "$((py + text_button))" sleep 0.2 click 1
click_paper 50 80
pick_shape 1
drag_paper 60 200 260 200
pick_shape 6
click_paper 300 200
capture inserted

# A field from the insert-fields window into the band.
drag_price_field 400 80
capture dropped

# The text moved right by 37 pixels (the grid takes whole steps), the
# rectangle's lower right handle dragged out.
drag_paper 60 84 97 84
click_paper 320 205
capture rectangle
drag_paper 391 224 431 250
capture moved

# Copy the text, paste it with the pointer inside the band; undo the paste
# and the resize, redo the resize.
click_paper 97 84
keys_to "$window" ctrl+c
xdotool mousemove "$((px + 200))" "$((py + 82))"
keys_to "$window" ctrl+v
capture pasted
keys_to "$window" ctrl+z ctrl+z
capture undone
keys_to "$window" ctrl+shift+z
capture redone

# The line goes.
click_paper 160 199
keys_to "$window" Delete
capture_page laid_out

close_saving
expect_count 'TRMBandReportTitle' 1
expect_count 'TRMLineView' 0
expect_count 'TRMShapeView' 1
expect_count 'A."price"' 2 utf-8

open_designer
find_paper
# The page is drawn at once, the objects as the designer gets to them.
reopened_alike() {
  capture_page reopened
  changed="$(compare -metric AE "$work/laid_out.png" "$work/reopened.png" null: 2>&1 || true)"
  [ "$changed" = "0" ]
}
poll 20 reopened_alike || fail "the reopened page differs from the one saved in $changed pixels"
close_unchanged "the unchanged designer did not close"
echo "a page laid out from the palette, edited, copied, undone, redone and saved reopens the same"
