#!/usr/bin/env bash
# The Debian package as a user gets it: builds verbolo_*.deb from the build
# folder with CPack, installs it with apt-get, starts each installed program
# from /usr/bin on a virtual X server until its window shows, translates a
# French sentence through the installed service, then removes the package
# and checks that nothing of it is left in /usr.
#
# Usage: package-test.sh BUILD_DIR. Needs root (it installs into /usr); as
# any other user it says so and exits 77, which CTest reports as skipped.
set -euo pipefail
build="$(cd "${1:?usage: package-test.sh BUILD_DIR}" && pwd)"
if [ "$(id -u)" -ne 0 ]; then
  echo "package-test: skipped: installing the package needs root."
  exit 77
fi
for tool in cpack apt-get Xvfb xdotool xwininfo xprop curl desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "package-test: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d /tmp/verbolo-package.XXXXXX)"
pids=()
xvfb_pid=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if dpkg-query -W -f='${Status}' verbolo 2>/dev/null | grep -q 'ok installed'; then
    apt-get -o DPkg::Lock::Timeout=300 purge -y -qq verbolo >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "package-test: $(date +%T) $*"; }
fail() { echo "package-test: FAILED: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' verbolo 2>/dev/null | grep -q 'ok installed'; then
  fail "a verbolo package is installed already; remove it first (apt-get purge verbolo)"
fi

step "building the package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$work"/out/verbolo_*.deb)"
dpkg-deb -f "$deb" Depends Recommends
# Qt's libraries as dpkg-shlibdeps finds them, with no pin to one Qt build.
depends="$(dpkg-deb -f "$deb" Depends)"
case "$depends" in *qt6-base-abi*) fail "the package is pinned to one Qt build: $depends" ;; esac
case "$depends" in *libqt6widgets6*) ;; *) fail "Qt's libraries are missing from Depends: $depends" ;; esac

step "installing $(basename "$deb")"
cp "$deb" "$work/"
(cd "$work" && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq "./$(basename "$deb")" \
   >"$work/apt.log" 2>&1) || { cat "$work/apt.log" >&2; fail "apt-get install"; }
dpkg-query -L verbolo | sort >"$work/files"

for f in /usr/bin/Verbolo /usr/bin/Observer /usr/bin/Runeview /usr/bin/VerboloService \
         /usr/lib/verbolo/libverbolo_webengine.so /usr/share/verbolo/ManualEN.doc /usr/share/verbolo/ManuelFR.doc \
         /usr/share/metainfo/org.verbolo.Verbolo.metainfo.xml /usr/lib/systemd/user/verbolo-service.service \
         /usr/share/man/man1/Verbolo.1.gz; do
  [ -e "$f" ] || fail "$f is not installed"
done
for id in Verbolo Observer Runeview; do
  desktop-file-validate "/usr/share/applications/org.verbolo.$id.desktop" || fail "org.verbolo.$id.desktop"
  [ -f "/usr/share/icons/hicolor/scalable/apps/org.verbolo.$id.svg" ] || fail "icon of $id"
done
appstreamcli validate --no-net "/usr/share/metainfo/org.verbolo.Verbolo.metainfo.xml" >/dev/null || fail "metainfo"
grep -q "^ExecStart=/usr/bin/VerboloService$" /usr/lib/systemd/user/verbolo-service.service || fail "systemd unit"
grep -q "^Exec=/usr/bin/Verbolo --dbus-activated$" /usr/share/dbus-1/services/org.verbolo.Verbolo.service ||
  fail "D-Bus service file"

# The user's folders, so that nothing lands in the real home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME"
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu

step "starting /usr/bin/VerboloService on a free port"
/usr/bin/VerboloService --port 0 2>"$work/service.log" &
pids+=($!)
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's#.*listening on http://127.0.0.1:\([0-9]*\)/.*#\1#p' "$work/service.log")"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/service.log" >&2; fail "the service did not start"; }
curl -sf "http://127.0.0.1:$port/" >/dev/null || fail "the service does not answer on port $port"

step "translating a French sentence through the installed service"
answer="$(curl -sf -H 'Content-Type: text/xml; charset=utf-8' -H 'SOAPAction: "urn:xmethodsBabelFish#BabelFish"' \
  --data-binary '<?xml version="1.0" encoding="UTF-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><m:BabelFish xmlns:m="urn:xmethodsBabelFish"><translationmode>fr_en</translationmode><sourcedata>Le chat noir mange une pomme.</sourcedata></m:BabelFish></soap:Body></soap:Envelope>' \
  "http://127.0.0.1:$port/soap/babelfish")" || fail "the SOAP call failed"
echo "$answer" | grep -q "The black cat eats an apple." || fail "unexpected answer: $answer"
echo "package-test: translated: The black cat eats an apple."

# Every address of the programs points at this service.
{
  echo "[Services]"
  echo "TextService1=http://127.0.0.1:$port/sd/BabelFishService.wsdl"
  echo "TextService2=http://127.0.0.1:$port/vx_engine/wsdl.vep?translate.wsdl"
  echo "TextService3=http://127.0.0.1:$port/sd/2001/BabelFishService.wsdl"
  for i in 1 2 3 4 5 6 7; do echo "Site$i=127.0.0.1:$port"; done
  echo "HomePage=http://127.0.0.1:$port/"
  echo "BrowserDevTools=http://127.0.0.1:1"
} >"$XDG_CONFIG_HOME/Verbolo.ini"
# Runeview shows the last result from the user's data folder.
mkdir -p "$XDG_DATA_HOME/verbolo"
printf '<META content="text/html; charset=iso-8859-1" http-equiv=Content-type>\r\nThe black cat eats an apple.' \
  >"$XDG_DATA_HOME/verbolo/Result.htm"

step "starting a virtual X server"
exec 5>"$work/display"
# No reset when the last client leaves: the next program would find the
# server between two lives and fail to connect.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
export QT_QPA_PLATFORM=xcb

# Starts /usr/bin/PROGRAM and waits until one of its windows is mapped;
# leaves its pid in $shown_pid.
shown_pid=""
show_window() {
  local program="$1" pid window=""
  /usr/bin/"$program" >"$work/$program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1 150); do
    window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/$program.log" >&2; fail "$program ended before showing a window"; }
    sleep 0.2
  done
  [ -n "$window" ] || { cat "$work/$program.log" >&2; fail "$program showed no window in 30 s"; }
  echo "package-test: $program shows $(xwininfo -id "$window" | sed -n 's/^xwininfo: Window id: [^ ]* //p')"
  # The drawn icon reaches the window (Qt's SVG icon engine is installed).
  local icon=""
  for _ in $(seq 1 25); do
    icon="$(xprop -id "$window" _NET_WM_ICON 2>/dev/null || true)"
    [[ "$icon" == *"Icon ("* ]] && break
    sleep 0.2
  done
  [[ "$icon" == *"Icon ("* ]] || fail "the window of $program has no icon"
  shown_pid="$pid"
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

for program in Verbolo Observer Runeview; do
  step "starting /usr/bin/$program"
  show_window "$program"
  if [ "$program" = Runeview ]; then
    # Its page is in the browser module, found in the installed folder.
    grep -q /usr/lib/verbolo/libverbolo_webengine.so "/proc/$shown_pid/maps" ||
      fail "Runeview did not load /usr/lib/verbolo/libverbolo_webengine.so"
  fi
  stop "$shown_pid"
done

step "removing the package"
stop "${pids[0]}"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -qq verbolo >"$work/apt-remove.log" 2>&1 ||
  { cat "$work/apt-remove.log" >&2; fail "apt-get purge"; }
left=()
while read -r f; do
  case "$f" in /usr/*) ;; *) continue ;; esac
  # Folders shared with other packages stay; the package's own go.
  if [ -d "$f" ] && dpkg-query -S "$f" >/dev/null 2>&1; then continue; fi
  [ -e "$f" ] && left+=("$f")
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left behind in /usr: ${left[*]}"
for f in /usr/bin/Verbolo /usr/lib/verbolo /usr/share/verbolo; do [ ! -e "$f" ] || fail "$f is left behind"; done
step "passed"
