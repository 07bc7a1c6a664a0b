#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "${KELVORA_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)"
