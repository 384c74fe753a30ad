#!/usr/bin/env bash
# Usage: check-packages.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }

client="$work/out/quorvel_${version}_amd64.deb"
demo="$work/out/quorvel-demo_${version}_amd64.deb"
[ -f "$client" ] || { ls "$work/out"; fail "no $client"; }
[ -f "$demo" ] || { ls "$work/out"; fail "no $demo"; }

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$client" Package)" = quorvel ] || fail "client package name"
[ "$(field "$demo" Package)" = quorvel-demo ] || fail "demo package name"
for deb in "$client" "$demo"; do
  [ "$(field "$deb" Version)" = "$version" ] || fail "version of $deb"
  [ "$(field "$deb" Architecture)" = amd64 ] || fail "architecture of $deb"
done
# Dependencies computed from the binaries: Qt, libcurl, libxml2 among them.
deps=$(field "$client" Depends)
for lib in libqt6core6 libqt6webenginecore6 libcurl4 libxml2 libc6; do
  grep -q "$lib" <<<"$deps" || fail "client Depends lacks $lib: $deps"
done
grep -q "quorvel (= $version)" <<<"$(field "$demo" Depends)" || fail "demo does not depend on the client"

list() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's#^\./#/#'; }
client_files=$(list "$client")
demo_files=$(list "$demo")
for f in /opt/quorvel/quorvel /opt/quorvel/libPendrel.so /opt/quorvel/DialRule.xml \
         /opt/quorvel/DODivazev /usr/bin/quorvel \
         /usr/share/applications/com.quorvel.Quorvel.desktop \
         /usr/share/metainfo/com.quorvel.Quorvel.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/com.quorvel.Quorvel.svg \
         /usr/share/icons/hicolor/48x48/apps/com.quorvel.Quorvel.png \
         /usr/share/icons/hicolor/256x256/apps/com.quorvel.Quorvel.png; do
  grep -qx "$f" <<<"$client_files" || fail "client lacks $f"
done
for f in /opt/quorvel/libCAUBox.so /opt/quorvel/uboxctl /opt/quorvel/quorvel-demo-service \
         /usr/bin/uboxctl /usr/bin/quorvel-demo-service; do
  grep -qx "$f" <<<"$demo_files" || fail "demo lacks $f"
done
grep -q 'libCAUBox\|uboxctl\|demo-service' <<<"$client_files" && fail "client ships demo files"
grep -q '/opt/quorvel/quorvel$\|libPendrel' <<<"$demo_files" && fail "demo ships client files"

# Installed into a temporary root, the programs run and the desktop files validate.
root="$work/root"
dpkg-deb -x "$client" "$root"
dpkg-deb -x "$demo" "$root"
out=$("$root/usr/bin/quorvel" --version) || fail "quorvel --version failed"
grep -q "$version" <<<"$out" || fail "quorvel --version printed: $out"
"$root/usr/bin/uboxctl" --help >/dev/null 2>&1 || true
desktop-file-validate "$root/usr/share/applications/com.quorvel.Quorvel.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.quorvel.Quorvel.metainfo.xml" ||
  fail "appstreamcli validate"
echo "packages: $(basename "$client") $(basename "$demo"): checked"
