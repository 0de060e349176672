#!/usr/bin/env python3
"""The whole program's CPU while pictures change during a run ("Picture Seconds").

Runs the built TarnwickScreensaver.scr full screen on Wine under a private Xvfb (1920 x 1080,
24 bits) with the default effects over a folder of two photo-like pictures (ImageMagick's
plasma:fractal, fixed seeds) in folder mode, "Picture Seconds" 10, for SECONDS; then the same
with "Picture Seconds" absent. Every 0.1 s it reads utime + stime of the saver, its wineserver
and the Xvfb server, and prints the CPU of each second of the run in ms per second: the seconds
of a fade stand out of the rest, and the closing line gives the median second without a fade,
the seconds with one and what a fade adds.

    cmake --build --preset win32 && python3 bench/fade_cpu.py [SECONDS]

The prefix is build/wineprefix-fade, made once.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))
import x_displays  # noqa: E402

SAVER = os.path.join(ROOT, 'build', 'win32', 'TarnwickScreensaver.scr')
PREFIX = os.path.join(ROOT, 'build', 'wineprefix-fade')
KEY = r'HKCU\Software\Tarnwick Screensaver'
QUIET = {'stdin': subprocess.DEVNULL, 'stdout': subprocess.DEVNULL, 'stderr': subprocess.DEVNULL}
TICK = os.sysconf('SC_CLK_TCK')


def cpu_ticks(pid):
    try:
        with open('/proc/%d/stat' % pid) as stat:
            fields = stat.read().rsplit(')', 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError):
        return 0


def processes_with(word, marker=None):
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/cmdline' % entry, 'rb') as cmdline:
                if word not in cmdline.read():
                    continue
            if marker is not None:
                with open('/proc/%s/environ' % entry, 'rb') as environ:
                    if marker not in environ.read().split(b'\0'):
                        continue
        except OSError:
            continue
        found.append(int(entry))
    return found


def wine(env, *arguments, timeout=120):
    subprocess.run(['wine', *arguments], env=env, timeout=timeout, **QUIET)


def run_once(env, folder, seconds, picture_seconds, xvfb_pid):
    subprocess.run(['wine', 'reg', 'delete', KEY, '/f'], env=env, timeout=120, **QUIET)
    for name, value in (('Snapshot', 0), ('Wallpaper', 0), ('Picture Folder', 1)):
        wine(env, 'reg', 'add', KEY, '/v', name, '/t', 'REG_DWORD', '/d', str(value), '/f')
    if picture_seconds:
        wine(env, 'reg', 'add', KEY, '/v', 'Picture Seconds', '/t', 'REG_DWORD', '/d',
             str(picture_seconds), '/f')
    wine(env, 'reg', 'add', KEY, '/v', 'BG File Name', '/d',
         'Z:' + os.path.join(folder, 'a.png').replace('/', '\\'), '/f')
    saver = subprocess.Popen(['wine', SAVER, '/s'], env=env, **QUIET)
    start = time.monotonic()
    time.sleep(0.5)
    pids = ([xvfb_pid] + processes_with(b'wineserver', ('WINEPREFIX=' + PREFIX).encode()) +
            processes_with(b'TarnwickScreensaver.scr', ('DISPLAY=' + env['DISPLAY']).encode()))
    samples = []
    while time.monotonic() - start < seconds:
        samples.append((time.monotonic() - start, sum(cpu_ticks(pid) for pid in pids)))
        time.sleep(0.1)
    saver.kill()
    saver.wait(timeout=30)
    subprocess.run(['wineserver', '-k'], env=env, timeout=60, **QUIET)
    # CPU of each whole second, in ms per second.
    per_second = []
    for second in range(1, int(seconds)):
        inside = [ticks for at, ticks in samples if second <= at < second + 1]
        if len(inside) >= 2:
            per_second.append(1e3 * (inside[-1] - inside[0]) / TICK)
    return per_second


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 35
    server, display = x_displays.start_xvfb('1920x1080x24', '-noreset', default='140-199')
    env = {**os.environ, 'DISPLAY': display, 'WINEPREFIX': PREFIX, 'WINEARCH': 'win32',
           'WINEDEBUG': '-all', 'WINEDLLOVERRIDES': 'mscoree,mshtml='}
    try:
        if not os.path.exists(os.path.join(PREFIX, 'system.reg')):
            print('fade_cpu: preparing the prefix ' + PREFIX, flush=True)
            subprocess.run(['wineboot', '-i'], env=env, timeout=600, **QUIET)
            subprocess.run(['wineserver', '-w'], env=env, timeout=600, **QUIET)
        wine(env, 'reg', 'add', r'HKCU\Software\Wine\X11 Driver', '/v', 'Managed', '/d', 'N',
             '/f')
        with tempfile.TemporaryDirectory() as folder:
            for name, seed in (('a.png', 7), ('b.png', 11)):
                subprocess.run(['convert', '-size', '1920x1080', '-seed', str(seed),
                                'plasma:fractal', os.path.join(folder, name)], check=True,
                               timeout=300)
            for picture_seconds in (10, 0):
                per_second = run_once(env, folder, seconds, picture_seconds, server.pid)
                steady = statistics.median(per_second)
                fades = [(i + 1, cpu) for i, cpu in enumerate(per_second) if cpu > 1.25 * steady]
                print('Picture Seconds %s: %s' % (picture_seconds or 'absent', ' '.join(
                    '%.0f' % cpu for cpu in per_second)))
                print('  median second %.0f ms; seconds above it by a quarter: %s' % (
                    steady, ', '.join('%d s: %.0f ms (+%.0f)' % (second, cpu, cpu - steady)
                                      for second, cpu in fades) or 'none'), flush=True)
    finally:
        x_displays.stop_xvfb(server)


if __name__ == '__main__':
    main()
