#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a running Verbolo: installs
# what is missing, builds, starts the local translation service when it is
# built and not answering yet, then starts Verbolo. Without a display it
# starts Verbolo on a virtual X server (Xvfb) and says so.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VERBOLO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

if [ -x "$build/bin/VerboloService" ]; then
  if ! (exec 3<>/dev/tcp/127.0.0.1/8711) 2>/dev/null; then
    echo "run: starting VerboloService on 127.0.0.1:8711 (log: $build/VerboloService.log)"
    nohup "$build/bin/VerboloService" >"$build/VerboloService.log" 2>&1 &
    # Ready once it answers; it starts its translation chains on first use.
    for _ in $(seq 1 50); do
      if (exec 3<>/dev/tcp/127.0.0.1/8711) 2>/dev/null; then break; fi
      sleep 0.1
    done
    if ! (exec 3<>/dev/tcp/127.0.0.1/8711) 2>/dev/null; then
      echo "run: VerboloService did not start; see $build/VerboloService.log" >&2
    fi
  fi
fi

if [ "$(id -u)" -eq 0 ]; then
  # Qt WebEngine refuses to start as root with its sandbox on.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Verbolo on Xvfb (xvfb-run)."
  echo "run: take a look with: DISPLAY=\$(ls /tmp/.X11-unix | sed 's/X/:/' | head -1) import -window root shot.png"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/Verbolo"
fi
exec "$build/bin/Verbolo"
