#!/usr/bin/env bash
# Checks a built .deb as a user and a distribution would: lintian finds no
# error or warning; unpacked into a temporary root, its programs run, its
# manual pages render without warnings, and its desktop entries and AppStream
# metadata validate.
set -euo pipefail
deb=${1:?usage: check-package.sh PACKAGE.deb}

lintian --fail-on error,warning "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for program in morvik-viewer morvik-intro; do
  "$root/usr/bin/$program" --version | head -n 1
done
# The installed recording module: a second of the intro as a GIF.
status=0
"$root/usr/bin/morvik-intro" --display=headless --max-time=1000 --record="$root/intro.gif" \
  2>/dev/null || status=$?
if [ "$status" -ne 3 ] || [ ! -s "$root/intro.gif" ]; then
  echo "morvik-intro could not record with the installed module (status $status)" >&2
  exit 1
fi
echo "morvik-intro records with the installed module"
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
echo "$(basename "$deb"): lintian clean, programs run, pages render, desktop files valid"
