#!/usr/bin/env bash
# Configures (once) and builds everything into build/, programs in build/bin.
# VERBOLO_WERROR=1 (set by the test command) turns compiler warnings into
# errors, so that a change that adds a warning fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VERBOLO_BUILD_DIR:-$root/build}"
werror=OFF
if [ "${VERBOLO_WERROR:-0}" = 1 ]; then werror=ON; fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERBOLO_WERROR=$werror
else
  cmake "$build" -DVERBOLO_WERROR=$werror > /dev/null
fi
cmake --build "$build"
