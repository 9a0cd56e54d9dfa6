#!/bin/sh
# Takes the screenshots in this folder from the programs, headless on the
# virtual clock, so every run gives the same pictures. Run after a build:
#   docs/screenshots/take.sh [build folder] [art folder]
# (defaults: build/default and the sample pack in art/).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
pack=${2:-$root/art}

# A run ends with status 3 when its key script is used up.
run() {
    status=0
    "$@" >/dev/null 2>&1 || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
        echo "take.sh: $1 ended with status $status" >&2
        exit 1
    fi
}

cd "$here"
# The intro: halfway through the unfold, the star field, the caption.
run "$build/intro/intro" --display=headless \
    --keys="+2000 shot:intro-unfold.png +3000 shot:intro.png Space +2150 shot:intro-caption.png"

# The test screen of the window tests, in 25 and 50 lines and in mode 0x13.
run "$build/tests/window/window_probe" --display=headless \
    --keys="+10 shot:test-screen.png 5 +10 shot:test-screen-50.png g +10 shot:test-mode13.png q"

# The viewer on the art pack: its menu, the help box and the third piece
# twenty seconds into its display.
if [ -x "$build/viewer/viewer" ] && [ -d "$pack" ]; then
    cd "$pack"
    run "$build/viewer/viewer" --display=headless --keys="+3000 shot:$here/menu.png"
    run "$build/viewer/viewer" --display=headless --keys="+3000 F1 +1500 shot:$here/help.png"
    run "$build/viewer/viewer" --display=headless --keys="+3000 Down Down Enter +20000 shot:$here/piece.png"
fi
