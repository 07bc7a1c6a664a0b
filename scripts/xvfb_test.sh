#!/usr/bin/env bash
# Runs a test program in a private X server on Qt's xcb platform. Exit code 77
# (CTest's skip) when there is no xvfb-run to start one.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found: the test needs a real X server"
  exit 77
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
