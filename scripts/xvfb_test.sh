#!/usr/bin/env bash
# Runs a test program in a private X server on Qt's xcb platform. Exit code 77
# (CTest's skip) when there is no Xvfb to start one.
set -euo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not found: the test needs a real X server"
  exit 77
fi
# The server claims its display itself; one that finds it taken ends, and the
# next number is tried. Test programs started side by side thus never share
# a display, as they may when each picks a number no lock file in /tmp
# claims yet and starts a server on it afterwards.
work="$(mktemp -d)"
server=
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
display=99
while :; do
  : >"$work/display"
  Xvfb ":$display" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/server.log" &
  server=$!
  until [ -s "$work/display" ] || ! kill -0 "$server" 2>/dev/null; do
    sleep 0.1
  done
  [ -s "$work/display" ] && break
  wait "$server" 2>/dev/null || true
  server=
  display=$((display + 1))
  if [ "$display" -ge 1099 ]; then
    cat "$work/server.log" >&2
    echo "no free display for an X server" >&2
    exit 1
  fi
done
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
"$@"
