#!/usr/bin/env bash
# cmake --install into a scratch prefix: every file in its place, the menu
# entries and the AppStream metadata valid, the manual pages readable, the
# systemd unit pointing at the installed service, the D-Bus service file
# pointing at the installed Verbolo, and the installed
# programs alone in bin/.
# Usage: install-tree-test.sh BUILD_DIR
set -euo pipefail
build="$(cd "${1:?usage: install-tree-test.sh BUILD_DIR}" && pwd)"
prefix="$(mktemp -d /tmp/verbolo-install.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install-tree-test: FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/Verbolo bin/Observer bin/Runeview bin/VerboloService lib/verbolo/libverbolo_webengine.so \
         lib/verbolo/libverbolo_main.so \
         share/verbolo/ManualEN.doc share/verbolo/ManuelFR.doc share/metainfo/org.verbolo.Verbolo.metainfo.xml \
         lib/systemd/user/verbolo-service.service; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for id in Verbolo Observer Runeview; do
  desktop-file-validate "$prefix/share/applications/org.verbolo.$id.desktop" || fail "org.verbolo.$id.desktop"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/org.verbolo.$id.svg" ] || fail "no icon for $id"
  grep -q "^Icon=org.verbolo.$id$" "$prefix/share/applications/org.verbolo.$id.desktop" || fail "Icon= of $id"
done
grep -q '^Exec=Verbolo %F$' "$prefix/share/applications/org.verbolo.Verbolo.desktop" || fail "Verbolo takes no file"
appstreamcli validate --no-net "$prefix/share/metainfo/org.verbolo.Verbolo.metainfo.xml" >/dev/null || fail "metainfo"
for p in Verbolo Observer Runeview VerboloService; do
  page="$prefix/share/man/man1/$p.1.gz"
  [ -f "$page" ] || fail "no manual page for $p"
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$p.1: $warnings"
done
grep -q "^ExecStart=$prefix/bin/VerboloService$" "$prefix/lib/systemd/user/verbolo-service.service" ||
  fail "the unit does not start $prefix/bin/VerboloService"
grep -q "^Exec=$prefix/bin/Verbolo --dbus-activated$" "$prefix/share/dbus-1/services/org.verbolo.Verbolo.service" ||
  fail "the D-Bus service file does not start $prefix/bin/Verbolo"
# Nothing but the programs in bin/: the module and guides live elsewhere.
extra="$(ls "$prefix/bin" | grep -v -x -e Verbolo -e Observer -e Runeview -e VerboloService || true)"
[ -z "$extra" ] || fail "unexpected files in bin/: $extra"
echo "install-tree-test: passed"
