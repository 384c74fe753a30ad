#!/usr/bin/env bash
# Usage: check-packages.sh BUILD_DIR DEBIAN_VERSION
set -euo pipefail
build=$1
version=$2
upstream=${version%-*}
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
  [[ "$(field "$deb" Homepage)" == https://* ]] || fail "Homepage of $deb is not https"
done
# Dependencies computed from the binaries: Qt, libcurl, libxml2 among them;
# a font for the Chinese interface; the box driver as a declared interface.
deps=$(field "$client" Depends)
for lib in libqt6core6 libqt6webenginecore6 libcurl4 libxml2 libc6 "fonts-noto-cjk | fonts-wqy-microhei"; do
  grep -qF "$lib" <<<"$deps" || fail "client Depends lacks $lib: $deps"
done
recommends=$(field "$client" Recommends)
for pkg in quorvel-box-driver qt6-wayland; do
  grep -qw "$pkg" <<<"$recommends" || fail "client Recommends lacks $pkg: $recommends"
done
grep -qx "quorvel-box-driver" <<<"$(field "$demo" Provides)" || fail "demo does not provide quorvel-box-driver"
grep -qF "quorvel (= $version)" <<<"$(field "$demo" Depends)" || fail "demo does not depend on the client"

list() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's#^\./#/#'; }
client_files=$(list "$client")
demo_files=$(list "$demo")
for f in /usr/lib/quorvel/quorvel /usr/lib/quorvel/libPendrel.so /usr/lib/quorvel/DialRule.xml \
         /usr/lib/quorvel/DODivazev /usr/bin/quorvel \
         /usr/share/applications/com.quorvel.Quorvel.desktop \
         /usr/share/metainfo/com.quorvel.Quorvel.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/com.quorvel.Quorvel.svg \
         /usr/share/icons/hicolor/48x48/apps/com.quorvel.Quorvel.png \
         /usr/share/icons/hicolor/256x256/apps/com.quorvel.Quorvel.png \
         /usr/share/man/man1/quorvel.1.gz \
         /usr/share/doc/quorvel/copyright /usr/share/doc/quorvel/changelog.Debian.gz; do
  grep -qx "$f" <<<"$client_files" || fail "client lacks $f"
done
for f in /usr/lib/quorvel/demo/libCAUBox.so /usr/bin/uboxctl /usr/bin/quorvel-demo-service \
         /usr/share/man/man1/uboxctl.1.gz /usr/share/man/man1/quorvel-demo-service.1.gz \
         /usr/share/doc/quorvel-demo/copyright /usr/share/doc/quorvel-demo/changelog.Debian.gz; do
  grep -qx "$f" <<<"$demo_files" || fail "demo lacks $f"
done
grep -q 'libCAUBox\|uboxctl\|demo-service' <<<"$client_files" && fail "client ships demo files"
grep -q '/usr/lib/quorvel/quorvel$\|libPendrel' <<<"$demo_files" && fail "demo ships client files"
# The demo never puts a file into the program folder, where a vendor's box library belongs.
grep -qx '/usr/lib/quorvel/[^/]*[^/]' <<<"$demo_files" && fail "demo installs into the program folder"
grep -q '^/opt' <<<"$client_files$demo_files" && fail "a package installs into /opt"

# Installed-Size is what the files take, not more.
for deb in "$client" "$demo"; do
  listed=$(field "$deb" Installed-Size)
  bytes=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sum += $3} END {print sum}')
  [ "$listed" -le $((bytes / 1024 + 8 * $(dpkg-deb -c "$deb" | wc -l))) ] ||
    fail "Installed-Size of $deb is $listed KiB for $((bytes / 1024)) KiB of files"
  [ "$listed" -ge $((bytes / 1024)) ] || fail "Installed-Size of $deb understates its files"
done

# Debian's own checks: no error and no warning.
lintian -I --pedantic --fail-on error,warning "$client" "$demo" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian"; }
grep -v '^running with root privileges' "$work/lintian.log" || true

# Installed into a temporary root, every ELF file is hardened and stripped.
# _FORTIFY_SOURCE needs optimised code: not in a Debug build.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
fortified=-D_FORTIFY_SOURCE=2
[ "$build_type" = Debug ] && fortified=""
root="$work/root"
dpkg-deb -x "$client" "$root"
dpkg-deb -x "$demo" "$root"
elves=$(find "$root" -type f -exec sh -c 'head -c4 "$1" | grep -q "^.ELF"' _ {} \; -print)
[ "$(wc -l <<<"$elves")" -eq 6 ] || fail "expected 6 ELF files, found: $elves"
while IFS= read -r elf; do
  # Debian 12's C start files carry no CET marker, so no program shows
  # control-flow protection to hardening-check; the compile commands prove it below.
  options=(--nocfprotection)
  # The compiler proves every libc call of the virtual box safe: nothing to fortify.
  [[ "$elf" == */libCAUBox.so ]] && options+=(--nofortify)
  [ -z "$fortified" ] && options+=(--nofortify)
  hardening-check --quiet "${options[@]}" "$elf" ||
    { hardening-check "$elf"; fail "hardening of ${elf#"$root"}"; }
  readelf -d "$elf" | grep -q 'FLAGS.*BIND_NOW' || fail "${elf#"$root"} is not bound at load time"
  readelf -S "$elf" | grep -qE ' \.(comment|debug_info|symtab) ' && fail "${elf#"$root"} is not stripped"
  readelf -n "$elf" | grep -q Quorvel || [[ "$elf" != */quorvel && "$elf" != */libPendrel.so ]] ||
    fail "${elf#"$root"} lost its version note"
done <<<"$elves"
# Flags that leave no trace hardening-check can read: every compile of the build has them.
for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection $fortified; do
  missing=$(grep -F '"command":' "$build/compile_commands.json" | grep -cvF -- "$flag" || true)
  [ "$missing" -eq 0 ] || fail "$missing compile commands lack $flag"
done
readelf -d "$root/usr/lib/quorvel/libPendrel.so" | grep -qF 'RUNPATH' &&
  readelf -d "$root/usr/lib/quorvel/libPendrel.so" | grep -qF '[$ORIGIN:$ORIGIN/demo]' ||
  fail "libPendrel.so does not look for libCAUBox.so beside itself first, then in demo/"

grep -qx 'exec /usr/lib/quorvel/quorvel "$@"' "$root/usr/bin/quorvel" || fail "/usr/bin/quorvel does not start the program"
out=$("$root/usr/lib/quorvel/quorvel" --version) || fail "quorvel --version failed"
grep -qF "$upstream" <<<"$out" || fail "quorvel --version printed: $out"
"$root/usr/bin/uboxctl" --help >/dev/null || fail "uboxctl --help"
"$root/usr/bin/quorvel-demo-service" --help >/dev/null || fail "quorvel-demo-service --help"
desktop-file-validate "$root/usr/share/applications/com.quorvel.Quorvel.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.quorvel.Quorvel.metainfo.xml" ||
  fail "appstreamcli validate"
echo "packages: $(basename "$client") $(basename "$demo"): checked"
