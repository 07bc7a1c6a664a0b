#!/usr/bin/env bash
# Runs a test program as scripts/xvfb_test.sh does, with a window manager
# (openbox) in the X server: the stacking, focus and frames of windows are
# then a window manager's, as on a user's desktop. Exit code 77 (CTest's
# skip) when xvfb-run or openbox is missing.
set -euo pipefail
if [ "${1:-}" = "--inside" ]; then
  shift
  openbox >/dev/null 2>&1 &
  wm=$!
  trap 'kill "$wm" 2>/dev/null || true' EXIT
  # The window manager is up once it names its window on the root window.
  # One that ended before that (seen on a loaded machine) is started again.
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    if ! kill -0 "$wm" 2>/dev/null; then
      openbox >/dev/null 2>&1 &
      wm=$!
    fi
    sleep 0.1
  done
  "$@"
  exit
fi
for tool in xvfb-run openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: the test needs a real X server with a window manager"
    exit 77
  fi
done
exec "$(dirname "$0")/xvfb_test.sh" "$0" --inside "$@"
