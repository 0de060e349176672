#!/usr/bin/env bash
# The pictures of light on the water in docs/, at 1:1: the water over the pebble bed after the
# default effects from a fixed seed, unlit, lit at the default strength, and lit as it was before
# the sunlight (the light of commit 9aabc75, a relief lit from the upper left), each as a crop
# (360 x 240 of a 960 x 540 field after 40 frames, where rings and the walkers' wakes cross) and
# as a whole screen (1366 x 768, after 60 frames), plus the crop at the faintest and the
# brightest strength. Same command, same pictures.
#   tools/stills/light-on-water.sh            the unlit and sunlit pictures of this tree
#   tools/stills/light-on-water.sh --before   the pictures of the light before as well, from
#                                             commit 9aabc75's whole tree, built in
#                                             build/stills/before
# Writes docs/light-on-water*.png; the frames stay in build/stills/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
work=$root/build/stills
before_commit=9aabc75
mkdir -p "$work"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

# Builds the stills tool of the source tree $1 and prints its path.
build_tool() {
    (cd "$1" && cmake --preset host >/dev/null &&
        cmake --build --preset host --target tarnwick_water_stills -j "$jobs" >/dev/null)
    echo "$1/build/host/tools/stills/tarnwick_water_stills"
}

# Runs tool $1 over the pebble bed $2 (crop or screen) with light $3 (0 or 1) and any strength
# after it, and writes the picture at 1:1 to $4.
still() {
    local tool=$1 kind=$2 light=$3 output=$4
    shift 4
    if [ "$kind" = crop ]; then
        "$tool" "$work/pebbles.ppm" 40 "$light" "$work/frame.ppm" "$@"
        convert "$work/frame.ppm" -crop 360x240+300+150 +repage -strip "$output"
    else
        # The field of a 1366-pixel-wide screen is 1368 cells wide (a multiple of 4), over a
        # picture of that width; the screen shows 1366.
        "$tool" "$work/screen.ppm" 60 "$light" "$work/frame.ppm" "$@"
        convert "$work/frame.ppm" -crop 1366x768+0+0 +repage -strip "$output"
    fi
}

[ -f "$work/pebbles.ppm" ] || {
    python3 tools/make_demo_picture.py "$work/pebbles.bmp" 960 540
    convert "$work/pebbles.bmp" -depth 8 "$work/pebbles.ppm"
}
[ -f "$work/screen.ppm" ] || {
    python3 tools/make_demo_picture.py "$work/screen.bmp" 1368 768
    convert "$work/screen.bmp" -depth 8 "$work/screen.ppm"
}
if [ "${1:-}" = --before ]; then
    before=$work/before
    rm -rf "$before"
    mkdir -p "$before"
    git archive "$before_commit" | tar -x -C "$before"
    tool=$(build_tool "$before")
    still "$tool" crop 1 docs/light-on-water-before.png
    still "$tool" screen 1 docs/light-on-water-before-screen.png
fi
tool=$(build_tool "$root")
still "$tool" crop 0 docs/light-on-water-unlit.png
still "$tool" crop 1 docs/light-on-water.png
still "$tool" crop 1 docs/light-on-water-faint.png 1
still "$tool" crop 1 docs/light-on-water-bright.png 5
still "$tool" screen 0 docs/light-on-water-unlit-screen.png
still "$tool" screen 1 docs/light-on-water-screen.png
echo "wrote docs/light-on-water*.png${1:+ (with the light before)}"
