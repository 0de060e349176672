"""Drives the built saver on Wine as a user would: starts it, looks at the screen, moves the mouse.

Every test file takes the same options (CTest passes them): --saver, --probe, --preview-host,
--objdump and --out (where screenshots go), and any of its own it names to main(). main() runs the
file's tests in a sandbox of their own (wine_sandbox.py): a private Xvfb (DISPLAY), a copy of the
run's Wine prefix (WINEPREFIX) with its desktop keeper up, and a temporary folder (TMPDIR), so that
test files run side by side.

Start every Wine program through WineProgram or run_wine, never with subprocess directly: a Wine
process can start Wine's desktop or services, which inherit its standard handles and outlive it.
A pipe they hold never reaches its end, so whoever reads it (this test, or CTest reading the test)
waits forever. These helpers give Wine programs files and /dev/null instead, and a time limit.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import wine_sandbox
from held_file import HeldFile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import container_pictures  # noqa: E402

ARGS = None
# Seconds any X or ImageMagick tool a test runs may take.
TOOL_TIMEOUT = 60

ROOT_COLOUR = '#3366cc'
ROOT_RGB = (0x33, 0x66, 0xCC)
ROOT_PATTERN_COLOUR = '#ffcc00'
ROOT_PATTERN_RGB = (0xFF, 0xCC, 0x00)


def main(*own_options):
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ('--saver', '--probe', '--preview-host', '--objdump', '--out', *own_options):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    if 'TARNWICK_SANDBOX' not in os.environ:
        # This file again, in a sandbox; run by hand, it finds what CTest names beside the build
        # (a name of its own, as the same file may run under another test's name beside it).
        build = os.path.dirname(os.path.abspath(ARGS.saver))
        script = os.path.basename(sys.argv[0])
        sys.exit(wine_sandbox.run(
            [sys.executable, *sys.argv],
            name='e2e_%s-%d' % (re.sub(r'^test_|\.py$', '', script), os.getpid()),
            template=os.path.join(build, 'wineprefix'),
            root=os.path.join(build, 'sandboxes'),
            keeper=os.path.join(os.path.dirname(os.path.abspath(ARGS.probe)),
                                'desktop_keeper.exe')))
    os.makedirs(ARGS.out, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def wait_until(predicate, timeout, interval=0.05):
    """Polls predicate until it returns something true or timeout seconds pass; returns it."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result or time.monotonic() >= deadline:
            return result
        time.sleep(interval)


class WineProgram:
    """One Wine program (an .exe path or a builtin such as 'reg') running under Wine.

    Its standard input is /dev/null and its output goes to unnamed files, which output() and
    errors() read at any time, also while it runs; a helper process that inherits them holds
    nothing anyone waits on.
    """

    def __init__(self, program, *arguments, cwd=None):
        self.started = time.monotonic()
        self._stdout = tempfile.TemporaryFile()
        self._stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen(['wine', program, *arguments], stdin=subprocess.DEVNULL,
                                        stdout=self._stdout, stderr=self._stderr, cwd=cwd)

    @staticmethod
    def _text(file):
        # pread leaves the offset the program writes at (shared with it) where it is.
        data = os.pread(file.fileno(), os.fstat(file.fileno()).st_size, 0)
        return data.decode(errors='replace').replace('\r\n', '\n')

    def output(self):
        return self._text(self._stdout)

    def errors(self):
        return self._text(self._stderr)

    def exit_code_within(self, seconds):
        """The exit code, or None when the program still runs after that many seconds."""
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self.process.poll() is None

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()

    def close(self):
        """Ends the program if it still runs and lets its output go."""
        self.kill()
        self._stdout.close()
        self._stderr.close()


def run_wine(program, *arguments, timeout=30, check=False, cwd=None):
    """Runs a Wine program (in folder cwd) to its end: a CompletedProcess with its output as text.

    Raises subprocess.TimeoutExpired (after ending it) when it runs longer than timeout seconds,
    and with check, subprocess.CalledProcessError when its exit code is not 0.
    """
    wine_program = WineProgram(program, *arguments, cwd=cwd)
    try:
        code = wine_program.exit_code_within(timeout)
        if code is None:
            raise subprocess.TimeoutExpired([program, *arguments], timeout,
                                            wine_program.output())
        result = subprocess.CompletedProcess([program, *arguments], code,
                                             wine_program.output(), wine_program.errors())
    finally:
        wine_program.close()
    if check:
        result.check_returncode()
    return result


QUIET = {'stdin': subprocess.DEVNULL, 'stdout': subprocess.DEVNULL, 'stderr': subprocess.DEVNULL}


def prepare_prefix(prefix, *driver_values):
    """Makes the Wine prefix at prefix (in $WINEPREFIX) when it has none, with the settings every
    test prefix has (unmanaged windows, no crash dialog) and driver_values, further
    (name, value) pairs of its X11 driver. Ends the prefix's server after, so that the next Wine
    program starts one that reads them. Wine's services and server get no output of ours.
    A new prefix of the run's architecture is a copy of the run's prefix, far quicker than
    wineboot."""
    if not os.path.exists(os.path.join(prefix, 'system.reg')):
        template = os.environ.get('TARNWICK_WINE_TEMPLATE')
        arch = os.environ.get('WINEARCH', 'win32')
        if template and wine_sandbox.prefix_arch(template) == arch:
            wine_sandbox.copy_prefix(template, prefix)
        else:
            os.makedirs(os.path.dirname(prefix), exist_ok=True)
            subprocess.run(['wineboot', '-i'], timeout=300, **QUIET)
            subprocess.run(['wineserver', '-w'], timeout=120, **QUIET)
    if not os.path.exists(os.path.join(prefix, 'system.reg')):
        raise RuntimeError('cannot make the Wine prefix ' + prefix)
    wine_sandbox.apply_prefix_settings(
        os.environ, *((r'HKCU\Software\Wine\X11 Driver', name, 'REG_SZ', value)
                      for name, value in driver_values))


def keeper_is_up():
    try:
        found = run_wine(ARGS.probe, 'TarnwickDesktopKeeper', '', timeout=10)
    except subprocess.TimeoutExpired:
        return False
    return found.returncode == 0 and 'count 1' in found.stdout


def start_keeper(keeper):
    """Starts the desktop keeper at keeper, so that Wine's desktop comes up from a process whose
    output nobody reads, and waits until its window is there; the running keeper."""
    process = WineProgram(keeper)
    if not wait_until(keeper_is_up, 60, 0.2):
        process.close()
        raise RuntimeError('Wine\'s desktop did not come up')
    return process


class Saver(WineProgram):
    """One run of the built program, or of the one at program (a Windows path, say)."""

    def __init__(self, *arguments, program=None):
        super().__init__(program or ARGS.saver, *arguments)


class SaverTestCase(unittest.TestCase):
    """Ends every saver a test started, whatever happened."""

    def setUp(self):
        self.savers = []

    def tearDown(self):
        for saver in self.savers:
            saver.close()
        wait_until(lambda: not saver_windows(), 5)

    def start(self, *arguments, program=None):
        saver = Saver(*arguments, program=program)
        self.savers.append(saver)
        return saver

    def full_screen_frames(self, name, count, shows=None, program=None):
        """Screenshots a second apart of a full-screen run, from when shows (a test of the
        screen's pixels) finds what the run must show on, or without one, once the screen has
        changed twice (moving water); a mouse move then ends the run."""
        saver = self.start('/s', program=program)
        self.assertTrue(wait_until(saver_windows, 10, interval=0.2), 'no saver window')
        if shows is None:
            self.assertTrue(frames_presented(2), 'the water does not move')
        else:
            self.assertTrue(wait_until(lambda: shows(root_pixels()), 20, interval=0.2),
                            'the picture never showed')
        shots = []
        for index in range(count):
            shots.append(screen_pixels('%s_%d' % (name, index)))
            time.sleep(1)
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(2), 0)
        return shots


def windows(class_name, title):
    """Top-level windows of that class and title, as dicts."""
    output = run_wine(ARGS.probe, class_name, title).stdout.split('\n')
    found = []
    for line in output:
        fields = line.split()
        if fields and fields[0] == 'window':
            window = {'handle': int(fields[1]),
                      'rect': tuple(int(value) for value in fields[2:6])}
            for field in fields[6:]:
                name, value = field.split('=')
                window[name] = int(value)
            found.append(window)
    return found


def saver_windows():
    return windows('WindowsScreenSaverClass', 'Screen Saver')


def saver_mapped():
    """The full-screen window is shown on the X display and holds its input focus, so that a key
    reaches it (quicker to ask than Wine; X knows a window Wine has made before it shows)."""
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Screen Saver$'],
                           capture_output=True, text=True, timeout=TOOL_TIMEOUT)
    focus = subprocess.run(['xdotool', 'getwindowfocus'], capture_output=True, text=True,
                           timeout=TOOL_TIMEOUT)
    return found.returncode == 0 and focus.stdout.strip() in found.stdout.split()


def screen_size():
    result = subprocess.run(['xdpyinfo'], capture_output=True, text=True, timeout=TOOL_TIMEOUT)
    for line in result.stdout.split('\n'):
        if 'dimensions:' in line:
            width, height = line.split()[1].split('x')
            return int(width), int(height)
    raise RuntimeError('no display dimensions: %s' % result.stderr.strip())


SETTINGS_KEY = r'HKCU\Software\Tarnwick Screensaver'


def store(name, value):
    """Writes one value of the saver's settings into the prefix's registry."""
    if isinstance(value, int):
        arguments = ['/t', 'REG_DWORD', '/d', str(value)]
    else:
        arguments = ['/t', 'REG_SZ', '/d', value]
    run_wine('reg', 'add', SETTINGS_KEY, '/v', name, *arguments, '/f', check=True)


# Japanese for "picture of water"; the test prefix's ANSI code page (Western, 1252) has none of it.
NON_ANSI_NAME = '\u6c34\u306e\u7d75'


def non_ansi_folder(test):
    """A folder on the prefix's drive C: named with NON_ANSI_NAME, removed after the test: its Unix
    path and its Windows path, the latter ending in a backslash."""
    test.assertNotEqual(NON_ANSI_NAME.encode('cp1252', 'replace').decode('cp1252'), NON_ANSI_NAME)
    name = 'tarnwick-e2e-' + NON_ANSI_NAME
    folder = os.path.join(os.environ['WINEPREFIX'], 'drive_c', name)
    os.makedirs(folder, exist_ok=True)
    test.addCleanup(shutil.rmtree, folder, True)
    return folder, 'C:\\%s\\' % name


SETTINGS_KEY_NAME = 'HKEY_CURRENT_USER' + SETTINGS_KEY[4:]


def reg_quoted(text):
    return '"%s"' % text.replace('\\', '\\\\').replace('"', '\\"')


def store_unicode(name, text):
    """Writes one REG_SZ value of the settings through a UTF-16 .reg file: a text outside the ANSI
    code page (and the locale's) reaches the registry as it is."""
    lines = ['Windows Registry Editor Version 5.00', '', '[%s]' % SETTINGS_KEY_NAME,
             '%s=%s' % (reg_quoted(name), reg_quoted(text)), '', '']
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, 'settings.reg')
        with open(script, 'wb') as output:
            output.write(b'\xff\xfe' + '\r\n'.join(lines).encode('utf-16-le'))
        run_wine('regedit', '/s', wine_path(script), check=True)


def stored_unicode_texts():
    """The REG_SZ values of the settings as {name: text}, read through a UTF-16 export."""
    with tempfile.TemporaryDirectory() as folder:
        exported = os.path.join(folder, 'settings.reg')
        run_wine('regedit', '/e', wine_path(exported), SETTINGS_KEY_NAME)
        if not os.path.exists(exported):
            return {}
        with open(exported, 'rb') as exported_file:
            lines = exported_file.read().decode('utf-16').splitlines()
    texts = {}
    for line in lines:
        match = re.match(r'^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$', line)
        if match:
            name, text = (re.sub(r'\\(.)', r'\1', part) for part in match.groups())
            texts[name] = text
    return texts


def clear_settings():
    run_wine('reg', 'delete', SETTINGS_KEY, '/f')


def wine_path(path, form='-w'):
    """The Windows form of a path of this machine; form '-u' goes the other way round and '-s'
    gives the short form of a Windows path."""
    return run_wine('winepath', form, path, check=True).stdout.strip()


def expand(word):
    """8-bit channels whose top bits are the RGB565 word's, so any conversion gives it back."""
    red, green, blue = word >> 11, (word >> 5) & 0x3F, word & 0x1F
    return (red << 3 | red >> 2, green << 2 | green >> 4, blue << 3 | blue >> 2)


def write_bmp(path, width, height, word_at):
    """A bottom-up 24-bit BMP whose pixels are the RGB565 words word_at(column, row), expanded."""
    row_bytes = (width * 3 + 3) & ~3
    header = struct.pack('<2sIHHIIiiHHIIiiII', b'BM', 54 + row_bytes * height, 0, 0, 54, 40,
                         width, height, 1, 24, 0, row_bytes * height, 2834, 2834, 0, 0)
    rows = []
    for row in reversed(range(height)):
        line = bytearray()
        for column in range(width):
            red, green, blue = expand(word_at(column, row))
            line += bytes((blue, green, red))
        line += bytes(row_bytes - len(line))
        rows.append(bytes(line))
    with open(path, 'wb') as output:
        output.write(header + b''.join(rows))


def write_png(path, width, height):
    """An RGB PNG of columns shading from blue to red, every row alike (a small file)."""
    container_pictures.write_gradient_png(path, width, height)


def held_file(test, path, held=True):
    """A file with the bytes and the name of the file at path whose reads wait until its
    release() (or, not held, are answered at once and only watched: held_file.py), unmounted
    after the test."""
    with open(path, 'rb') as source:
        data = source.read()
    folder = tempfile.mkdtemp(prefix='held-')
    test.addCleanup(os.rmdir, folder)
    file = HeldFile(os.path.join(folder, 'mount'), os.path.basename(path), data, held=held)
    file.__enter__()
    test.addCleanup(file.close)
    return file


def root_pixels():
    """The screen as 8-bit RGB triples, in one quick capture (the stand-in shows for a second or
    so)."""
    return subprocess.run(['import', '-window', 'root', '-depth', '8', 'rgb:-'], check=True,
                          capture_output=True, timeout=TOOL_TIMEOUT).stdout


def frames_presented(count, timeout=20):
    """True once the screen has changed count times from now (the saver presented that many
    frames of moving water), within timeout seconds."""
    shots = [root_pixels()]

    def changed():
        shot = root_pixels()
        if shot != shots[-1]:
            shots.append(shot)
        return len(shots) > count
    return wait_until(changed, timeout, interval=0)


def mostly(shot, test, share=0.95):
    """At least that share of sampled pixels (r, g, b) pass test."""
    samples = range(0, len(shot) - 2, 3 * 97)
    return sum(1 for i in samples if test(shot[i:i + 3])) >= share * len(samples)


def one_colour(shot):
    """All sampled pixels of a quick capture alike: an unpainted window, never water."""
    return len({shot[i:i + 3] for i in range(0, len(shot) - 2, 3 * 997)}) <= 1


def shows_gradient(shot):
    """Most sampled pixels are the test picture's (green 96, red and blue shading against each
    other), as the water refracts it; the built-in picture and the desktop are not."""
    samples = range(0, len(shot) - 2, 3 * 97)
    matching = sum(1 for i in samples
                   if abs(shot[i + 1] - 96) <= 4 and abs(shot[i] + shot[i + 2] - 255) <= 12)
    return matching >= 0.8 * len(samples)


def use_picture(path):
    """Settings that show exactly the picture at path, on flat water (no drops)."""
    clear_settings()
    store('Snapshot', 0)
    store('Wallpaper', 0)
    store('BG File Name', wine_path(path))
    store('Tarnwick Style', 0)


def screenshot(name):
    path = os.path.join(ARGS.out, name + '.png')
    subprocess.run(['import', '-window', 'root', path], check=True, capture_output=True,
                   timeout=TOOL_TIMEOUT)
    return path


def screenshot_passing(name, check, least=0.0, timeout=20):
    """The screenshot name once check (which asserts on its path) passes, taken from least
    seconds on: what takes longer to show on a busy machine is waited for. Fails as check does
    after timeout seconds."""
    time.sleep(least)
    deadline = time.monotonic() + timeout
    while True:
        shot = screenshot(name)
        try:
            check(shot)
            return shot
        except AssertionError:
            if time.monotonic() >= deadline:
                raise
        time.sleep(0.2)


def rgb_of(path):
    """The picture at path as 8-bit RGB triples."""
    return subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], check=True,
                          capture_output=True, timeout=TOOL_TIMEOUT).stdout


def screen_pixels(name):
    """A screenshot saved as name, as 8-bit RGB triples."""
    return rgb_of(screenshot(name))


def same_fraction(a, b):
    """The share of pixels that two screenshots of the same size have in common."""
    pixels = len(a) // 3
    same = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] == b[i:i + 3])
    return same / pixels


def colours(path, crop=None):
    """The distinct colours of a picture (or of a crop 'WxH+X+Y' of it) as (r, g, b) tuples."""
    command = ['convert', path]
    if crop:
        command += ['-crop', crop, '+repage']
    command += ['-depth', '8', '-unique-colors', 'rgb:-']
    data = subprocess.run(command, check=True, capture_output=True, timeout=TOOL_TIMEOUT).stdout
    return {tuple(data[i:i + 3]) for i in range(0, len(data), 3)}


def paint_root():
    """Shows one known two-colour picture (ROOT_RGB and ROOT_PATTERN_RGB) on the root window."""
    width, height = screen_size()
    # In this test's own temporary folder: tests side by side make theirs at their own sizes.
    picture = os.path.join(tempfile.gettempdir(), 'root-pattern-%dx%d.png' % (width, height))
    if not os.path.exists(picture):
        tile = os.path.join(tempfile.gettempdir(), 'root-tile.png')
        subprocess.run(['convert', '-size', '37x23', 'pattern:checkerboard', '-rotate', '30',
                        '-resize', '37x23!', '-threshold', '50%', '+level-colors',
                        ROOT_COLOUR + ',' + ROOT_PATTERN_COLOUR, tile],
                       check=True, timeout=TOOL_TIMEOUT)
        subprocess.run(['convert', '-size', '%dx%d' % (width, height), 'tile:' + tile, picture],
                       check=True, timeout=TOOL_TIMEOUT)
    # display answers 1 once it has set the root's picture.
    subprocess.run(['display', '-window', 'root', picture], capture_output=True,
                   timeout=TOOL_TIMEOUT)


def xdotool(*arguments):
    subprocess.run(['xdotool', *arguments], check=True, timeout=TOOL_TIMEOUT)
