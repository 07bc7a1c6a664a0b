# What the user walks through the second engine's designer share (sourced by
# tests/shell/zz_*_walk.sh): a program folder with the seed's language folder
# and template, a window manager, starting the program on a template and
# waiting for its designer, keys that wait for their window to hold the
# focus, closing through the window manager, waiting for the program's end,
# captures of a settled screen and the parts of the page found in them.
# Every wait is for a condition, polled, so a busy machine makes a walk
# slower, never failed. Each walk runs in the X server scripts/xvfb_test.sh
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

fail() {
  echo "$1"
  [ -f "$work/kelvora.log" ] && cat "$work/kelvora.log"
  exit 1
}

# Runs the command "${@:2}" every tenth of a second until it succeeds, at
# most $1 times; its status is the last run's.
poll() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The window manager is up once it names its window on the root window;
# before that a new window gets no focus and no frame.
wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
# One that ended before that (seen on a machine whose every core is busy) is
# started again.
wm_running_or_restarted() {
  wm_running && return 0
  if ! kill -0 "$wm" 2>/dev/null; then
    openbox >>"$work/openbox.log" 2>&1 &
    wm=$!
  fi
  return 1
}
openbox >"$work/openbox.log" 2>&1 &
wm=$!
poll 3000 wm_running_or_restarted || fail "the window manager did not start: $(tail -n 3 "$work/openbox.log" | tr '\n' ' ')"

# Window $1 is the window manager's active window and holds the keyboard
# focus.
has_focus() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] &&
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
# Activates window $1 and waits until it holds the focus; false when it
# never does (a modal window of its own keeps the focus from it).
try_focus() {
  for _ in $(seq 20); do
    timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    poll 20 has_focus "$1" && return 0
  done
  return 1
}
# Gives window $1 the focus: a key sent to a window before the window
# manager focused it reaches no window.
focus_window() {
  try_focus "$1" || fail "the window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) did not take the focus"
}
# Sends the keys "${@:2}" to window $1 once it holds the focus.
keys_to() {
  focus_window "$1"
  shift
  xdotool key "$@"
}
# Types the text $2 into window $1 once it holds the focus.
type_to() {
  focus_window "$1"
  xdotool type "$2"
}

# The program has ended.
program_ended() {
  ! kill -0 "$pid" 2>/dev/null
}
# A shown window's title matches the pattern $1; the first such window's id
# in $found. A search that met a window closing under it ends with an X
# error and answers nothing.
window_found() {
  local ids
  ids="$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" || return 1
  found="${ids%%$'\n'*}"
  [ -n "$found" ]
}
# No shown window's title matches the pattern $1, by a search that ended
# cleanly (it finds nothing and says nothing).
none_found() {
  local said
  if said="$(xdotool search --onlyvisible --name "$1" 2>&1 >/dev/null)"; then
    return 1
  fi
  [ -z "$said" ]
}
question_shown() {
  window_found '^确认$'
}
# Closes window $1 through the window manager (Alt+F4) until the command
# "${@:2}" holds. A close that changed nothing in ten seconds is sent again:
# the key may have come before the window held the focus. A second close
# never reaches a window a question has blocked meanwhile.
close_window() {
  local target=$1
  shift
  for _ in 1 2 3 4 5 6; do
    "$@" && return 0
    try_focus "$target" || continue
    "$@" && return 0
    xdotool key alt+F4
    poll 100 "$@" && return 0
  done
  return 1
}

# Starts the program on the template and waits for its designer window,
# shown and focused.
open_designer() {
  XDG_CONFIG_HOME="$work/config" "$work/bin/kelvora" zivurozuzidev "$template" >"$work/kelvora.log" 2>&1 &
  pid=$!
  poll 1200 window_found '^设计器 - test\(test\.rls\)$' || fail "no designer window appeared"
  window=$found
  focus_window "$window"
}

# Waits for a window whose whole title is $1 to show and take the focus; its
# id in $dialog.
wait_window() {
  poll 600 window_found "^$1\$" || fail "no window \"$1\" appeared"
  dialog=$found
  focus_window "$dialog"
}

# Waits until no window titled $1 is shown.
wait_window_gone() {
  poll 600 none_found "^$1\$" || fail "the window \"$1\" stayed open"
}

# Waits for the program to end; fails unless it ends with code 0.
expect_program_end() {
  poll 600 program_ended || fail "$1"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program ended with code $status"
}

# Closes the designer through the window manager and answers the save
# question with Yes; the program must end with 0.
close_saving() {
  close_window "$window" question_shown || fail "closing the changed designer asked nothing"
  wait_window '确认'
  keys_to "$dialog" Return
  expect_program_end "the designer did not close after Yes"
}
# Closes the designer, which asks nothing; the program must end with 0.
close_unchanged() {
  close_window "$window" program_ended || fail "$1"
  expect_program_end "$1"
}

# Captures the screen into $work/$1.png.
capture() {
  import -window root "$work/$1.png"
}
# Captures the screen into $work/$1.png once it has settled: two captures
# in a row alike (a caret that blinks throughout ends the wait after 20).
capture_settled() {
  capture "$1"
  for _ in $(seq 20); do
    capture "$1.next"
    if [ "$(compare -metric AE "$work/$1.png" "$work/$1.next.png" null: 2>&1 || true)" = "0" ]; then
      rm -f "$work/$1.next.png"
      return 0
    fi
    mv "$work/$1.next.png" "$work/$1.png"
  done
  rm -f "$work/$1.next.png"
}

# The paper's top left on the screen, in $px and $py, once it is drawn.
paper_found() {
  capture paper
  read -r px py <<<"$(python3 "$locate" paper "$work/paper.png" 2>/dev/null)"
  [ -n "$py" ]
}
find_paper() {
  poll 100 paper_found || fail "no page shown"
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
dock_found() {
  capture fields
  mapfile -t dock < <(python3 "$locate" dock "$work/fields.png")
  [ "${#dock[@]}" -ge 5 ]
}
drag_price_field() {
  local top bottom dock_x field_y
  poll 100 dock_found || fail "the insert-fields window shows ${#dock[@]} lines: ${dock[*]}"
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
