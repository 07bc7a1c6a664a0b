# What the user walks through the second engine's designer share (sourced by
# tests/shell/zz_*_walk.sh): a program folder with the seed's language folder
# and template, a window manager, starting the program on a template and
# waiting for its designer, waiting for its end, captures and the parts of
# the page found in them. Each walk runs in the X server scripts/xvfb_test.sh
# provides; a missing tool makes it exit 77 (skip).
#   source zz_walk_lib.sh <kelvora> <seed folder> [more tools]

walk_kelvora="$1"
walk_seed="$2"
shift 2
for tool in xdotool xwininfo openbox import convert identify compare python3 "$@"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: the test needs it"
    exit 77
  fi
done

locate="$(dirname "${BASH_SOURCE[0]}")/zz_walk_locate.py"
work="$(mktemp -d)"
pid=""
wm=""
walk_cleanup() {
  for p in "$pid" "$wm"; do
    if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
      kill "$p"
      wait "$p" 2>/dev/null || true
    fi
  done
  if [ -n "${KEEP_WALK_CAPTURES:-}" ]; then
    echo "captures kept in $work"
  else
    rm -rf "$work"
  fi
}
trap walk_cleanup EXIT

mkdir -p "$work/bin/report/zivurozuzidev" "$work/config"
ln "$walk_kelvora" "$work/bin/kelvora" 2>/dev/null || cp "$walk_kelvora" "$work/bin/kelvora"
cp -r "$walk_seed/language" "$work/bin/"
printf '[config]\n' > "$work/bin/config.ini"
cp "$walk_seed/test.rls" "$walk_seed/test.rls.data" "$work/bin/report/zivurozuzidev/"
template="$work/bin/report/zivurozuzidev/test.rls"

openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

fail() {
  echo "$1"
  [ -f "$work/kelvora.log" ] && cat "$work/kelvora.log"
  exit 1
}

# Starts the program on the template and waits for its designer window.
open_designer() {
  XDG_CONFIG_HOME="$work/config" "$work/bin/kelvora" zivurozuzidev "$template" >"$work/kelvora.log" 2>&1 &
  pid=$!
  window="$(timeout 60 xdotool search --sync --onlyvisible --name '^设计器 - test\(test\.rls\)$' | head -n 1)" ||
    fail "no designer window appeared"
  sleep 1.5
  xdotool windowactivate --sync "$window"
}

# Waits for a window whose whole title is $1; its id in $dialog.
wait_window() {
  dialog="$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)" || fail "no window \"$1\" appeared"
  sleep 0.5
}

# Waits until no window titled $1 is shown.
wait_window_gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  fail "the window \"$1\" stayed open"
}

# Waits for the program to end; fails unless it ends with code 0.
expect_program_end() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && fail "$1"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program ended with code $status"
}

# Closes the designer through the window manager and answers the save
# question with Yes; the program must end with 0.
close_saving() {
  xdotool windowactivate --sync "$window"
  xdotool key alt+F4
  wait_window '确认'
  xdotool windowactivate --sync "$dialog"
  xdotool key Return
  expect_program_end "the designer did not close after Yes"
}

# Captures the screen into $work/$1.png.
capture() {
  sleep 0.4
  import -window root "$work/$1.png"
}

# The paper's top left on the screen, in $px and $py.
find_paper() {
  capture paper
  read -r px py <<<"$(python3 "$locate" paper "$work/paper.png")" || fail "no page shown"
}

# Moves to and clicks a point of the paper; extra xdotool words go before the click.
click_paper() {
  xdotool mousemove "$((px + $1))" "$((py + $2))" sleep 0.2 click 1
  sleep 0.3
}

# Presses at one point of the paper, moves to another in steps and releases.
drag_paper() {
  local x0=$((px + $1)) y0=$((py + $2)) x1=$((px + $3)) y1=$((py + $4))
  xdotool mousemove "$x0" "$y0" sleep 0.2 mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove "$((x0 + (x1 - x0) * i / 8))" "$((y0 + (y1 - y0) * i / 8))" sleep 0.05
  done
  xdotool mouseup 1
  sleep 0.4
}

# Drags the field "price" from the insert-fields window to a point of the
# paper. The window's lines are its caption, the sources (the selected "A"
# in white on blue, not found as ink), then the fields of "A" in the order
# name, price, qty.
drag_price_field() {
  capture fields
  local dock top bottom dock_x field_y
  mapfile -t dock < <(python3 "$locate" dock "$work/fields.png")
  [ "${#dock[@]}" -ge 5 ] || fail "the insert-fields window shows ${#dock[@]} lines: ${dock[*]}"
  dock_x=$((dock[0] + 20))
  read -r top bottom <<<"${dock[${#dock[@]} - 2]}"
  field_y=$(((top + bottom) / 2))
  xdotool mousemove "$dock_x" "$field_y" sleep 0.2 mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove "$((dock_x + (px + $1 - dock_x) * step / 10))" "$((field_y + (py + $2 - field_y) * step / 10))" sleep 0.08
  done
  xdotool mouseup 1
  sleep 0.4
}

# How often the template holds a text: names as UTF-16, the texts of text
# objects mostly as UTF-8 ($2 utf-16-le, the default, or utf-8).
count_in_template() {
  python3 - "$template" "$1" "${2:-utf-16-le}" <<'PY'
import sys
print(open(sys.argv[1], 'rb').read().count(sys.argv[2].encode(sys.argv[3])))
PY
}

# Fails unless the template holds the text $1 exactly $2 times ($3: encoding).
expect_count() {
  local n
  n="$(count_in_template "$1" "${3:-utf-16-le}")"
  [ "$n" -eq "$2" ] || fail "the saved template holds \"$1\" $n times, not $2"
}
