#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target kelvora
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting with the offscreen platform (no window will be visible)."
  export QT_QPA_PLATFORM=offscreen
fi
exec "${KELVORA_BUILD_DIR:-$root/build}/bin/kelvora" "$@"
