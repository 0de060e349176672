# Sourced by scripts/run, soak and detail-shots: a private Wine prefix and an X display to run on
# (each test makes its own: tests/e2e/wine_sandbox.py).
# shellcheck shell=bash
# The long-lived processes started here (Xvfb, wineserver, and Wine's services and desktop, which
# the first Wine program starts) inherit the standard handles of what starts them: each gets
# /dev/null, so none holds the caller's output open, whatever reads it.

# Quiet Wine that never asks for its Mono or Gecko installers.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The saver is a 32-bit program: with Debian's wine64 installed a new prefix would be 64-bit, so
# every prefix made here (and by the tests, which inherit this) names its architecture.
export WINEARCH=win32

xvfb_pid=""

x_displays="$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/x_displays.py"

# Says on stderr, as the script that sourced this file, why it stops.
wine_env_failed() {
    echo "scripts/${0##*/}: $*" >&2
}

# Says why, as above, and ends the script that sourced this file.
fail() {
    wine_env_failed "$@"
    exit 1
}

# Starts Xvfb at 1366 x 768 (an odd width on purpose: the field rounds it up to 1368), or at the
# size given as WIDTHxHEIGHT, on a free display, of TARNWICK_DISPLAYS where it is set (otherwise
# :90 to :130), and exports DISPLAY.
start_xvfb() {
    local display displays size=${1:-1366x768}
    displays=$(python3 "$x_displays" 90-130) || return 1
    for display in $displays; do
        [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ] && continue
        Xvfb ":${display}" -screen 0 "${size}x24" -nolisten tcp </dev/null >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":${display}"
        for _ in $(seq 50); do
            xdpyinfo >/dev/null 2>&1 && return 0
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    wine_env_failed "cannot start Xvfb on a free display of ${TARNWICK_DISPLAYS:-90-130}"
    return 1
}

# Runs one Wine command of the set-up with its output in a log (a file: what Wine starts outlives
# the command, and would hold a pipe open to its end); the log's last line stays in wine_said.
wine_step() {
    local log status
    log=$(mktemp) || {
        wine_said="no temporary file for its output"
        return 1
    }
    "$@" </dev/null >"$log" 2>&1
    status=$?
    wine_said=$(grep . "$log" | tail -n 1)
    rm -f "$log"
    return "$status"
}

# Sets one value of the prefix's registry (wine reg add's arguments but /f).
set_prefix_value() {
    wine_step wine reg add "$@" /f && return 0
    wine_env_failed "cannot set up the Wine prefix $WINEPREFIX: wine reg add $1 /v $3" \
        "failed${wine_said:+ ($wine_said)}"
    return 1
}

# The architecture a prefix was made for (win32, win64), from its system.reg; empty without one.
prefix_arch() {
    sed -n 's/^#arch=//p' "$1/system.reg" 2>/dev/null | head -n 1
}

# Makes (once) and uses the prefix at $1, and keeps one wineserver up while the caller runs.
use_wine_prefix() {
    export WINEPREFIX="$1"
    local arch
    arch=$(prefix_arch "$WINEPREFIX")
    # Wine refuses a prefix of another architecture than WINEARCH names; so does the saver, which
    # is 32-bit. The prefix is this script's own, but it may hold settings: its owner removes it.
    if [ -n "$arch" ] && [ "$arch" != "$WINEARCH" ]; then
        wine_env_failed "the Wine prefix $WINEPREFIX is $arch, the saver needs $WINEARCH:" \
            "remove it (rm -rf '$WINEPREFIX') and run again to have it made anew"
        return 1
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine: preparing the prefix $WINEPREFIX"
        # Wine makes the prefix folder but not its parents.
        mkdir -p "$(dirname "$WINEPREFIX")" || {
            wine_env_failed "cannot make the folder of the Wine prefix $WINEPREFIX"
            return 1
        }
        # Its exit code says little: the registry it leaves says whether the prefix is made.
        wine_step wineboot -i
        timeout 300 wineserver -w </dev/null >/dev/null 2>&1
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            wine_env_failed "cannot make the Wine prefix $WINEPREFIX: wineboot -i made no" \
                "registry${wine_said:+ ($wine_said)}"
            return 1
        fi
    fi
    # Xvfb has no window manager: with Wine's windows unmanaged, hiding one does not wait for a
    # window manager's answer (2 s each).
    # One persistent server for the whole run saves a server start per Wine process (it fails
    # harmlessly when a server of this prefix already runs).
    wineserver -p </dev/null >/dev/null 2>&1 || true
    set_prefix_value 'HKCU\Software\Wine\X11 Driver' /v Managed /d N || return 1
    # A crashed program ends instead of leaving Wine's error dialog over the screen.
    set_prefix_value 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 || return 1
}

stop_wine_and_display() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k </dev/null >/dev/null 2>&1 || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
