#!/usr/bin/env bash
# Checks the built .deb files as a user and a distribution would: lintian
# finds no error or warning; unpacked together into a temporary root, the
# programs run, the viewer browses an archive of the sample pack as its
# drive (and the programs record, where the recording package is there), the
# manual pages render without warnings, and the desktop entries and AppStream
# metadata validate.
#   bash dist/check-package.sh PACKAGE.deb...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: check-package.sh PACKAGE.deb..." >&2; exit 2; }

lintian --fail-on error,warning "$@"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "$@"; do dpkg -x "$deb" "$root"; done
for program in morvik-viewer morvik-intro; do
  "$root/usr/bin/$program" --version | head -n 1
done
bsdtar -a -cf "$root/pack.zip" -C "$root/usr/share/morvik/art" .
(cd "$root" && usr/bin/morvik-viewer --display=headless --keys=+500 --dump=pack.json pack.zip >/dev/null) ||
  [ $? -eq 3 ]
grep -q MEMBERS.LIT "$root/pack.json" ||
  { echo "the unpacked viewer did not list the archive's pack" >&2; exit 1; }
echo "pack.zip: browsed with the unpacked archive module"
if compgen -G "$root/usr/lib/*/morvik/morvik-record.so" >/dev/null; then
  (cd "$root" && usr/bin/morvik-intro --display=headless --keys=+500 --record=intro.webm) ||
    [ $? -eq 3 ]
  [ -s "$root/intro.webm" ] || { echo "the unpacked programs recorded nothing" >&2; exit 1; }
  echo "intro.webm: recorded with the unpacked module"
fi
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
  echo "$(basename "$page"): renders"
done
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "$(basename -a "$@" | tr '\n' ' ')lintian clean; programs run, pages render, desktop files valid"
