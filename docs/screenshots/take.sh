#!/bin/sh
# Takes the screenshots in this folder from the programs, headless on the
# virtual clock, so every run gives the same pictures. Run from anywhere after
# a build: docs/screenshots/take.sh [build folder, default build/default]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)

cd "$here"
# The intro: halfway through the unfold, the star field, the caption.
"$build/intro/intro" --display=headless \
    --keys="+2000 shot:intro-unfold.png +3000 shot:intro.png Space +2150 shot:intro-caption.png" >/dev/null

# The test screen of the window tests, in 25 and 50 lines and in mode 0x13.
"$build/tests/window/window_probe" --display=headless \
    --keys="+10 shot:test-screen.png 5 +10 shot:test-screen-50.png g +10 shot:test-mode13.png q" >/dev/null
