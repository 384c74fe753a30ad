#!/usr/bin/env bash
# Usage: check-desktop-entry.sh BUILD_DIR
# Installs the client into a temporary root and checks that its desktop entry
# validates and hands tel: and callto: links to quorvel.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix / --component client >"$root.log" 2>&1 ||
  { cat "$root.log"; rm -f "$root.log"; fail "install failed"; }
rm -f "$root.log"
entry="$root/usr/share/applications/com.quorvel.Quorvel.desktop"
[ -f "$entry" ] || fail "no desktop entry in the installed root"
desktop-file-validate "$entry" || fail "desktop-file-validate"

mime=$(sed -n 's/^MimeType=//p' "$entry")
for scheme in tel callto; do
  tr ';' '\n' <<<"$mime" | grep -qx "x-scheme-handler/$scheme" ||
    fail "MimeType does not name x-scheme-handler/$scheme: $mime"
done
# The link reaches the program as its argument.
grep -Eq '^Exec=quorvel .*%[uU]' "$entry" || fail "Exec does not pass the link: $(grep ^Exec= "$entry")"
echo "desktop entry: OK"
