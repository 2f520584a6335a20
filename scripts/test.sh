#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to every test run: installs what
# is missing, builds, runs the whole suite with CTest. Exits non-zero when a
# test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VERBOLO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
VERBOLO_WERROR=1 "$root/scripts/build.sh"
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
cd "$build"
ctest --output-on-failure --timeout 600 -j2 "$@"
