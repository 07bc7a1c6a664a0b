#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # the fuzz build (scripts/fuzz.sh): Debian 12's default clang 14 cannot build the tree
  clang-16 libclang-rt-16-dev llvm-16
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqscintilla2-qt6-dev
  qt6-declarative-dev libgl-dev
  # Qt's own texts in Chinese (buttons, file and font dialogs)
  qt6-translations-l10n
  zlib1g-dev libsqlite3-dev libjpeg-dev libpng-dev nlohmann-json3-dev libfontconfig-dev libcups2-dev
  libharfbuzz-dev libicu-dev liblcms2-dev libzint-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts of the substitution table
  fonts-liberation2 fonts-arphic-uming fonts-wqy-zenhei fonts-dejavu fontconfig
  # validators of our outputs
  qpdf poppler-utils zxing-cpp-tools gnumeric libreoffice-calc-nogui libreoffice-draw-nogui libreoffice-writer-nogui libwmf-bin python3-fonttools tidy libtiff-tools
  # a real X server and Qt's xcb platform (in libqt6gui6) for the end-to-end designer test
  xvfb xauth libqt6gui6 qt6-qpa-plugins
  # finding and capturing the real program's windows in that server
  xdotool imagemagick
  # a window manager for the user walks in that server, and its window lists
  openbox x11-utils
  # typing Chinese into the walked program (xdotool type drops it)
  xclip
  # the stacks of a program the random walk (scripts/random_walk.py) crashed or hung
  gdb
  # a private print server with a PDF queue for the printing tests
  cups-daemon cups-client printer-driver-cups-pdf
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
