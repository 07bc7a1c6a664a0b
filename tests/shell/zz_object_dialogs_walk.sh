#!/usr/bin/env bash
# A user's walk through the object dialogs of the second engine's designer,
# in the real program: on the seed's report page a double-click opens the
# text editor, a Chinese text is pasted in and a number format added
# through the format button; the toolbar's highlight button gives the text a
# condition with italics; the context menu's frame item shows its left
# frame; a picture object from the palette is given a PNG file in its
# dialog. Ctrl+Z takes the picture back, Ctrl+Shift+Z brings it again. The
# template is saved on closing and, opened again, shows the page exactly as
# it was left and holds the text, format and condition.
#   zz_object_dialogs_walk.sh <kelvora> <seed folder>
set -euo pipefail
source "$(dirname "$0")/zz_walk_lib.sh" "$1" "$2" xclip xwininfo

# Places from the paper's top left (the seed's first text, the palette's
# picture button) and from a dialog's client area.
name_x=83
texts_y=111
palette_x=-106
picture_button=55
# The highlight button of the text toolbar, on the screen.
highlight_x=335
highlight_y=85

# The client area's top left of the dialog in $dialog, in $dx and $dy.
dialog_origin() {
  dx="$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ { print $NF }')"
  dy="$(xwininfo -id "$dialog" | awk '/Absolute upper-left Y/ { print $NF }')"
}
click_dialog() {
  xdotool mousemove "$((dx + $1))" "$((dy + $2))" sleep 0.2 click 1
  sleep 0.4
}

capture_page() {
  keys_to "$window" Escape
  xdotool mousemove 5 "$((py + 300))"
  capture_settled screen
  convert "$work/screen.png" -crop "600x400+$px+$py" +repage "$work/$1.png"
}

convert -size 40x30 xc:red "$work/red.png"
open_designer
find_paper

# The text editor: a Chinese text pasted over the old one, then a number
# format through the format dialog (its custom entry), then OK.
xdotool mousemove "$((px + name_x))" "$((py + texts_y))" click --repeat 2 --delay 80 1
wait_window '文本编辑器'
dialog_origin
memo_dialog="$dialog"
printf '品名：[A."qty"]' | xclip -selection clipboard -i
keys_to "$dialog" ctrl+a ctrl+v
click_dialog 117 18
wait_window '显示格式'
dialog_origin
click_dialog 28 34
click_dialog 160 75
click_dialog 200 160
type_to "$dialog" '#,##0.00'
capture format
keys_to "$dialog" Return
wait_window_gone '显示格式'
capture memo_text
keys_to "$memo_dialog" ctrl+Return
wait_window_gone '文本编辑器'
focus_window "$window"

# The text toolbar's highlight button: a condition, italics.
click_paper "$name_x" "$texts_y"
xdotool mousemove "$highlight_x" "$highlight_y" sleep 0.2 click 1
wait_window '条件高亮度'
dialog_origin
click_dialog 200 50
type_to "$dialog" 'Value > 100'
click_dialog 30 149
capture highlight
keys_to "$dialog" Return
wait_window_gone '条件高亮度'
focus_window "$window"

# The context menu's frame item: the left frame.
xdotool mousemove "$((px + name_x))" "$((py + texts_y))" sleep 0.2 click 3
# The program takes events in the order they came: the click lands in the
# menu the right click opened, whether its window is mapped yet or not.
xdotool mousemove "$((px + name_x + 25))" "$((py + texts_y + 94))" sleep 0.2 click 1
wait_window '边框属性'
dialog_origin
click_dialog 30 50
capture frame
keys_to "$dialog" Return
wait_window_gone '边框属性'
focus_window "$window"

# A picture from the palette, given a PNG file in its dialog.
xdotool mousemove "$((px + palette_x))" "$((py + picture_button))" sleep 0.2 click 1
click_paper 400 300
xdotool mousemove "$((px + 420))" "$((py + 310))" click --repeat 2 --delay 80 1
wait_window '图片'
picture_dialog="$dialog"
dialog_origin
click_dialog 49 24
wait_window '打开'
type_to "$dialog" "$work/red.png"
keys_to "$dialog" Return
wait_window_gone '打开'
dialog="$picture_dialog"
capture picture
keys_to "$dialog" Return
wait_window_gone '图片'
focus_window "$window"

# The picture's step undone and redone.
keys_to "$window" ctrl+z
capture_page undone
keys_to "$window" ctrl+shift+z
capture_page edited

close_saving
expect_count '品名：' 1 utf-8
expect_count '#N#,##0.00' 1 utf-8
expect_count 'Value > 100' 1
expect_count 'TRMPictureView' 1

open_designer
find_paper
reopened_alike() {
  capture_page reopened
  changed="$(compare -metric AE "$work/edited.png" "$work/reopened.png" null: 2>&1 || true)"
  [ "$changed" = "0" ]
}
poll 20 reopened_alike || fail "the reopened page differs from the one saved in $changed pixels"
undone_changed="$(compare -metric AE "$work/edited.png" "$work/undone.png" null: 2>&1 || true)"
[ "$undone_changed" != "0" ] || fail "undoing the picture changed nothing on the page"
close_unchanged "the unchanged designer did not close"
echo "a text, its format, highlight and frame and a picture edited in their dialogs, undone, redone, saved and reopened the same"
