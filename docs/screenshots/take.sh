#!/bin/sh
# Takes the screenshots in this folder from the programs, headless on the
# virtual clock, so every run gives the same pictures. Run after a build:
#   docs/screenshots/take.sh [build folder, default build/default]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)

# A run ends with status 3 when its key script is used up.
run() {
    status=0
    "$@" >/dev/null 2>&1 || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
        echo "take.sh: $1 ended with status $status" >&2
        exit 1
    fi
}

# The viewer on the sample pack: its menu, the help box, the sunset in 25
# lines and the lighthouse in 50, each shown in full.
cd "$root/art"
viewer=$build/viewer/viewer
run "$viewer" --display=headless --keys="+3000 shot:$here/menu.png"
run "$viewer" --display=headless --keys="+3000 F1 +1500 shot:$here/help.png"
run "$viewer" --display=headless --keys="+3000 Down Down Down Down Down Down Down Down Down Down Enter +20000 shot:$here/piece.png"
run "$viewer" --display=headless --keys="+3000 F2 +3000 Down Down Down Down Down Enter +30000 shot:$here/piece-50.png"

# The intro: halfway through the unfold, the star field, the caption.
cd "$here"
run "$build/intro/intro" --display=headless \
    --keys="+2000 shot:intro-unfold.png +3000 shot:intro.png Space +2150 shot:intro-caption.png"
