#!/usr/bin/env python3
"""The X display numbers that the scripts and the test sandboxes may take, and a private Xvfb on
one of them.

TARNWICK_DISPLAYS keeps every X server they start to the numbers it names: N, N-M, or a
comma-separated list of them (220-239, or 90,95-99). Unset or empty, each caller keeps its own
choice: a range of its own, or any free number the server picks itself. A number is free when it
has neither a lock file nor a socket; a server that another one beats to a number ends at once,
and the next number is tried.

    tests/e2e/x_displays.py DEFAULT    prints the numbers to try, one a line: TARNWICK_DISPLAYS's,
                                       or DEFAULT's (in the same form) where it is unset
"""
import os
import subprocess
import sys
import tempfile
import time

SETTING = 'TARNWICK_DISPLAYS'
QUIET = {'stdin': subprocess.DEVNULL, 'stdout': subprocess.DEVNULL, 'stderr': subprocess.DEVNULL}


def parse_numbers(text):
    """The display numbers of N, N-M or a comma-separated list of them, in order; ValueError
    when the text is not of that form."""
    numbers = []
    for part in text.split(','):
        first, dash, last = part.strip().partition('-')
        if not first.isdigit() or (dash and not last.isdigit()):
            raise ValueError('%s=%s: expected N, N-M or a comma-separated list of them'
                             % (SETTING, text))
        first, last = int(first), int(last) if dash else int(first)
        if last < first:
            raise ValueError('%s=%s: %d-%d runs backwards' % (SETTING, text, first, last))
        numbers.extend(number for number in range(first, last + 1) if number not in numbers)
    return numbers


def chosen_numbers(default=None):
    """The numbers TARNWICK_DISPLAYS names; where it is unset, default's (a text in the same
    form), or None: any number the server picks itself."""
    text = os.environ.get(SETTING, '').strip()
    if text:
        return parse_numbers(text)
    return parse_numbers(default) if default else None


def is_free(number):
    return not (os.path.exists('/tmp/.X%d-lock' % number) or
                os.path.exists('/tmp/.X11-unix/X%d' % number))


def start_xvfb(screen, *options, default=None, launcher=()):
    """A private Xvfb with screen WxHxD on a free display of chosen_numbers(default) (never
    another server's), started through launcher (taskset, say): (process, ':N')."""
    numbers = chosen_numbers(default)
    # Without a choice the server takes the lowest free number itself (-displayfd alone).
    candidates = [None] if numbers is None else [n for n in numbers if is_free(n)]
    for number in candidates:
        with tempfile.TemporaryFile() as ready:
            # With -displayfd the server writes its number there once it accepts clients; on a
            # number already taken it ends instead.
            display = [] if number is None else [':%d' % number]
            xvfb = subprocess.Popen([*launcher, 'Xvfb', *display, '-displayfd', str(ready.fileno()),
                                     '-screen', '0', screen, '-nolisten', 'tcp', *options],
                                    pass_fds=(ready.fileno(),), **QUIET)
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and xvfb.poll() is None:
                written = os.pread(ready.fileno(), 16, 0).strip().decode()
                if written:
                    return xvfb, ':' + written
                time.sleep(0.05)
            stop_xvfb(xvfb)
    where = 'any display' if numbers is None else '%s=%s' % (SETTING, os.environ.get(SETTING) or
                                                             default)
    raise RuntimeError('Xvfb did not start on %s' % where)


def stop_xvfb(xvfb):
    # Terminated, not killed, so that it removes its lock file and socket.
    if xvfb is None or xvfb.poll() is not None:
        return
    xvfb.terminate()
    try:
        xvfb.wait(timeout=10)
    except subprocess.TimeoutExpired:
        xvfb.kill()
        xvfb.wait(timeout=10)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        print('\n'.join(str(number) for number in chosen_numbers(sys.argv[1])))
    except ValueError as error:
        sys.exit(str(error))
