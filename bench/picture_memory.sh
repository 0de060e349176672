#!/usr/bin/env bash
# The saver's memory over a picture file: runs the built .scr full screen (/s), or in the preview
# host (/p), over PICTURE on $DISPLAY in $WINEPREFIX (both as scripts/wine-env.sh sets them up),
# samples the saver process's /proc status every 50 ms and prints its peak resident memory
# (VmHWM), its resident memory at the end (VmRSS, the running saver) and when the middle of the
# screen first changed (the first frame, seconds from the start).
#   bench/picture_memory.sh PICTURE [full|preview] [SECONDS]
# Writes the picture settings into the prefix's registry.
set -u
picture=$1
mode=${2:-full}
seconds=${3:-8}
build="$(cd "$(dirname "$0")/.." && pwd)/build/win32"
saver="$build/TarnwickScreensaver.scr"
key='HKCU\Software\Tarnwick Screensaver'
wine reg add "$key" /v Snapshot /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add "$key" /v Wallpaper /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add "$key" /v "BG File Name" /d "Z:${picture//\//\\}" /f >/dev/null 2>&1
centre() { import -window root -crop 64x64+651+352 +repage -depth 8 rgb:- 2>/dev/null | md5sum; }
before=$(centre)
start=$(date +%s.%N)
if [ "$mode" = preview ]; then
    wine "$build/tests/e2e/preview_host.exe" "$saver" "$seconds" </dev/null >/dev/null 2>&1 &
else
    wine "$saver" /s </dev/null >/dev/null 2>&1 &
fi
launcher=$!
pid=""
peak=0
resident=0
first=""
while :; do
    elapsed=$(echo "$(date +%s.%N) - $start" | bc)
    [ "$(echo "$elapsed > $seconds" | bc)" = 1 ] && break
    if [ "$mode" = preview ]; then
        [ -z "$pid" ] && pid=$(pgrep -f "^[^ ]*TarnwickScreensaver.scr /p" | head -1)
    else
        pid=$launcher
    fi
    if [ -n "$pid" ] && [ -r "/proc/$pid/status" ]; then
        value=$(awk '/VmHWM/{print $2}' "/proc/$pid/status")
        [ -n "$value" ] && peak=$value
        value=$(awk '/VmRSS/{print $2}' "/proc/$pid/status")
        [ -n "$value" ] && resident=$value
    fi
    if [ -z "$first" ] && [ "$mode" = full ] && [ "$(centre)" != "$before" ]; then
        first=$elapsed
    fi
    sleep 0.05
done
printf '%s %s: VmHWM %d kB, VmRSS %d kB at %s s, first frame %s s\n' "$(basename "$picture")" \
    "$mode" "$peak" "$resident" "$seconds" "${first:-(not measured)}"
kill "$launcher" 2>/dev/null
wait "$launcher" 2>/dev/null
