#!/usr/bin/env bash
# The pictures of light on the water in docs/: the water over the pebble bed, after 40 frames of
# the default effects from a fixed seed, unlit and lit, each cropped at 1:1 (360 x 240 of a
# 960 x 540 field) where a ring and the walkers' wakes cross. Same command, same pictures.
#   tools/stills/light-on-water.sh [OUTPUT.png [UNLIT.png]]
# writes the lit crop to OUTPUT (docs/light-on-water.png) and, when given, the unlit one.
set -euo pipefail
cd "$(dirname "$0")/../.."
lit_png=${1:-docs/light-on-water.png}
unlit_png=${2:-}
work=build/stills
mkdir -p "$work"
cmake --preset host >/dev/null
cmake --build --preset host --target tarnwick_water_stills -j 4 >/dev/null
[ -f "$work/pebbles.ppm" ] || {
    python3 tools/make_demo_picture.py "$work/pebbles.bmp" 960 540
    convert "$work/pebbles.bmp" -depth 8 "$work/pebbles.ppm"
}
crop=360x240+300+150
for light in 0 1; do
    build/host/tools/stills/tarnwick_water_stills "$work/pebbles.ppm" 40 "$light" \
        "$work/light-$light.ppm"
    convert "$work/light-$light.ppm" -crop "$crop" +repage "$work/light-$light.png"
done
cp "$work/light-1.png" "$lit_png"
[ -z "$unlit_png" ] || cp "$work/light-0.png" "$unlit_png"
echo "wrote $lit_png${unlit_png:+ and $unlit_png} (whole frames: $work/light-0.ppm, light-1.ppm)"
