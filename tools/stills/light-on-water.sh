#!/usr/bin/env bash
# The pictures of light on the water in docs/: the water over the pebble bed after 40 frames of
# the default effects from a fixed seed, lit, cropped at 1:1 (360 x 240 of a 960 x 540 field)
# where rings and the walkers' wakes cross. Same command, same pictures.
#   tools/stills/light-on-water.sh            docs/light-on-water.png, this tree's light
#   tools/stills/light-on-water.sh --before   docs/light-on-water-before.png too: the light as it
#                                             was at commit 981501b (this tree, with that
#                                             commit's water/), built in build/stills/before
# The unlit crop and the whole frames stay in build/stills/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
work=$root/build/stills
mkdir -p "$work"

# Builds the stills tool of the source tree $1 and writes its lit crop to $2 (and, given $3, the
# unlit one there).
stills() {
    local source=$1 lit=$2 unlit=${3:-}
    (cd "$source" && cmake --preset host >/dev/null &&
        cmake --build --preset host --target tarnwick_water_stills -j 4 >/dev/null)
    local tool=$source/build/host/tools/stills/tarnwick_water_stills
    for light in 1 ${unlit:+0}; do
        "$tool" "$work/pebbles.ppm" 40 "$light" "$work/light-$light.ppm"
        convert "$work/light-$light.ppm" -crop 360x240+300+150 +repage -strip "$work/light-$light.png"
    done
    cp "$work/light-1.png" "$lit"
    [ -z "$unlit" ] || cp "$work/light-0.png" "$unlit"
}

[ -f "$work/pebbles.ppm" ] || {
    python3 tools/make_demo_picture.py "$work/pebbles.bmp" 960 540
    convert "$work/pebbles.bmp" -depth 8 "$work/pebbles.ppm"
}
if [ "${1:-}" = --before ]; then
    before=$work/before
    rm -rf "$before/water"
    mkdir -p "$before"
    git archive HEAD | tar -x -C "$before"
    git archive 981501b water | tar -x -C "$before"
    stills "$before" docs/light-on-water-before.png
fi
stills "$root" docs/light-on-water.png "$work/unlit.png"
echo "wrote docs/light-on-water.png${1:+ and docs/light-on-water-before.png}" \
    "(unlit: $work/unlit.png)"
