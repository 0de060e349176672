"""Two monitors: the saver covers both, the snapshot shows each in place, a picture fits each;
with "Main Monitor Only" the water runs on the primary alone and the other stays black.

Each layout runs on a private Xvfb split into monitors (monitor_display), with a prefix of its own
under the build folder; the Windows unit tests about monitors run again on every layout.
"""
import os
import subprocess
import tempfile
import time

import harness
from harness import SaverTestCase, store, wait_until, wine_path, xdotool
from monitor_display import Monitor, MonitorDisplay
from test_backgrounds import (PICTURE_HEIGHT, PICTURE_WIDTH, block_word, fitted_index, words,
                              write_folder_pictures)

UNIT_TESTS = 'CaptureDesktop.*:ScreenSaverProcTest.*Monitor*'


def field_width(width):
    return (width + 3) // 4 * 4


class LayoutTests:
    """The tests of one monitor layout, which a test case names (monitors in X root pixels)."""
    root_size = None
    monitors = ()

    @classmethod
    def setUpClass(cls):
        build = os.path.dirname(harness.ARGS.saver)
        cls.display = MonitorDisplay(cls.root_size[0], cls.root_size[1], cls.monitors,
                                     os.path.join(build, 'wineprefix-monitors'),
                                     harness.ARGS.keeper)
        cls.display.__enter__()
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')
        cls.picture = os.path.join(cls.folder, 'blocks.bmp')
        harness.write_bmp(cls.picture, PICTURE_WIDTH, PICTURE_HEIGHT, block_word)

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)

    def setUp(self):
        super().setUp()
        harness.clear_settings()
        store('Tarnwick Style', 0)  # flat water: the screen is the plain fitted background
        xdotool('mousemove', '600', '400')

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def name(self, what):
        return 'monitors_%s_%s' % (type(self).__name__, what)

    def primary(self):
        return next(monitor for monitor in self.monitors if monitor.primary)

    def run_saver(self, what, check, least=0.0, timeout=20):
        """Starts the saver; once its window shows, the screenshot that check passes
        (harness.screenshot_passing)."""
        saver = self.start('/s')
        found = wait_until(harness.saver_windows, 10, interval=0.2)
        self.assertEqual(len(found), 1, 'no saver window')
        return saver, found[0], harness.screenshot_passing(self.name(what), check, least, timeout)

    def run_over_picture(self, what, check):
        """The saver over the picture file, whose window covers every monitor."""
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('BG File Name', wine_path(self.picture))
        saver, window, shot = self.run_saver(what, check)
        # Wine's screen coordinates put the primary's corner at (0, 0).
        primary = self.primary()
        width, height = self.root_size
        self.assertEqual(window['rect'], (-primary.x, -primary.y, width - primary.x,
                                          height - primary.y))
        return saver, shot

    def end(self, saver):
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(3), 0)

    def assert_words(self, shot, expected, least=1.0):
        width, height, shown = words(shot)
        self.assertEqual((width, height), self.root_size)
        wrong = [i for i, (a, b) in enumerate(zip(shown, expected)) if a != b]
        if len(wrong) > (1.0 - least) * len(expected):
            column, row = wrong[0] % width, wrong[0] // width
            self.fail('%d of %d pixels differ, the first at (%d, %d): %04x, not %04x' % (
                len(wrong), len(expected), column, row, shown[wrong[0]], expected[wrong[0]]))

    def test_window_covers_every_monitor_and_the_picture_fits_each(self):
        store('Main Monitor Only', 0)
        # Still water at half detail shows the picture's own pixels, as at full detail: the same
        # screen, pixel for pixel.
        shown = {}
        for half in (0, 1):
            with self.subTest(half_detail=half):
                store('Half Detail', half)
                expected = self.fitted(lambda monitor: block_word)
                saver, shot = self.run_over_picture('picture_half_detail' if half else 'picture',
                                                    lambda shot: self.assert_words(shot, expected))
                self.end(saver)
                shown[half] = words(shot)[2]
        if len(shown) == 2:
            differing = sum(1 for a, b in zip(shown[0], shown[1]) if a != b)
            self.assertEqual(differing, 0, 'still water differs between the details')

    def fitted(self, word_at_for):
        """The screen with each monitor showing the whole picture word_at_for(monitor) fitted to
        it alone; the field's rounding columns belong to the monitor on the right edge; black
        where no monitor is."""
        width, height = self.root_size
        expected = [0] * (width * height)
        for monitor in self.monitors:
            word_at = word_at_for(monitor)
            part_width = monitor.width
            if monitor.x + monitor.width == width:
                part_width += field_width(width) - width
            columns = [fitted_index(x, part_width, PICTURE_WIDTH) for x in range(monitor.width)]
            for y in range(monitor.height):
                row = fitted_index(y, monitor.height, PICTURE_HEIGHT)
                start = (monitor.y + y) * width + monitor.x
                expected[start:start + monitor.width] = [word_at(column, row)
                                                         for column in columns]
        return expected

    def test_picture_folder_gives_each_monitor_its_own_picture(self):
        folder = tempfile.mkdtemp(prefix='tarnwick-e2e-folder-', dir=self.folder)
        patterns = write_folder_pictures(folder)
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('Picture Folder', 1)
        store('BG File Name', wine_path(os.path.join(folder, 'b.bmp')))
        # The monitors in the platform's order take b and c, the next ones in turn.
        names = [monitor.name for monitor in self.monitors]
        expected = [self.fitted(lambda monitor: patterns[dict(zip(names, order))[monitor.name]])
                    for order in (('b.bmp', 'c.bmp'), ('c.bmp', 'b.bmp'))]

        def b_and_c(shot):
            self.assertIn(words(shot)[2], expected,
                          'the monitors do not show b and c, each fitted to its own monitor')
        saver, _, _ = self.run_saver('folder', b_and_c)
        self.end(saver)
        self.assertEqual(harness.stored_unicode_texts().get('Last Folder Picture'), 'c.bmp')

    def test_main_monitor_only_moves_the_water_there_and_leaves_the_others_black(self):
        for half in (0, 1):
            with self.subTest(half_detail=half):
                store('Half Detail', half)
                self.check_main_monitor_only('main_only_half_detail' if half else 'main_only')

    def check_main_monitor_only(self, what):
        store('Main Monitor Only', 1)
        store('Tarnwick Style', 7)
        store('Sound Effects', 0)
        # The window still covers every monitor, and input anywhere ends it (below).
        # Painted: more than the black beside the main monitor.
        saver, first = self.run_over_picture(
            what + '_a', lambda shot: self.assertGreater(len(harness.colours(shot)), 1))
        primary = self.primary()
        width, height = self.root_size
        time.sleep(1)
        shots = [words(first)[2], words(harness.screenshot(self.name(what + '_b')))[2]]

        def on_primary(i):
            column, row = i % width, i // width
            return (primary.x <= column < primary.x + primary.width and
                    primary.y <= row < primary.y + primary.height)
        for shot in shots:
            lit = [i for i in range(width * height) if not on_primary(i) and shot[i] != 0]
            self.assertFalse(lit, '%d pixels beside the main monitor are not black, the first at '
                             '(%d, %d)' % (len(lit), lit[0] % width, lit[0] // width)
                             if lit else '')
        moved = sum(1 for i, (a, b) in enumerate(zip(*shots)) if a != b and on_primary(i))
        self.assertGreater(moved, 0, 'the water on the main monitor does not move')
        self.end(saver)

    def test_snapshot_shows_each_monitor_in_place(self):
        # A known desktop that differs between monitors: a tiled pattern, negated on the others.
        width, height = self.root_size
        desktop = os.path.join(self.folder, 'desktop.png')
        tile = os.path.join(self.folder, 'tile.png')
        subprocess.run(['convert', '-size', '37x23', 'pattern:checkerboard', '-rotate', '30',
                        '-resize', '37x23!', '-threshold', '50%', '+level-colors',
                        harness.ROOT_COLOUR + ',' + harness.ROOT_PATTERN_COLOUR, tile],
                       check=True, timeout=30)
        command = ['convert', '-size', '%dx%d' % (width, height), 'tile:' + tile]
        for monitor in self.monitors:
            if not monitor.primary:
                command += ['-region', '%dx%d+%d+%d' % (monitor.width, monitor.height, monitor.x,
                                                        monitor.y), '-negate']
        subprocess.run(command + [desktop], check=True, timeout=30)
        subprocess.run(['display', '-window', 'root', desktop], capture_output=True, timeout=30)
        before = harness.screenshot(self.name('desktop'))
        store('Snapshot', 1)
        # The whole virtual screen 1:1, fitted to the field as on one monitor (two columns wider).
        _, _, desk = words(before)
        columns = [fitted_index(x, field_width(width), width) for x in range(width)]
        expected = [desk[y * width + column] for y in range(height) for column in columns]
        # Wine's capture and ImageMagick's reading of the root differ in scattered pixels along
        # the pattern's edges; a stretched or shifted copy matches far fewer. The snapshot also
        # stands in: judged no sooner than a start took before.
        saver, _, _ = self.run_saver(
            'snapshot', lambda shot: self.assert_words(shot, expected, least=0.85), least=1.5)
        self.end(saver)

        # The main monitor alone: its own part of the snapshot, fitted to it; black beside it.
        subprocess.run(['display', '-window', 'root', desktop], capture_output=True, timeout=30)
        store('Main Monitor Only', 1)
        primary = self.primary()
        columns = [fitted_index(x, field_width(primary.width), primary.width)
                   for x in range(primary.width)]
        main = [0] * (width * height)
        for y in range(primary.y, primary.y + primary.height):
            main[y * width + primary.x:y * width + primary.x + primary.width] = [
                desk[y * width + primary.x + column] for column in columns]
        saver, _, _ = self.run_saver('snapshot_main_only',
                                     lambda shot: self.assert_words(shot, main, least=0.85),
                                     least=1.5)
        self.end(saver)

    def test_monitor_unit_tests_hold_on_this_layout(self):
        run = harness.run_wine(harness.ARGS.unit_tests, '--gtest_brief=1',
                               '--gtest_filter=' + UNIT_TESTS, timeout=120,
                               cwd=os.path.dirname(harness.ARGS.unit_tests))
        output = run.stdout + run.stderr
        self.assertEqual(run.returncode, 0, output[-3000:])
        self.assertIn('PASSED', output)


class SideBySide(LayoutTests, SaverTestCase):
    root_size = (2390, 768)
    monitors = (Monitor('LEFT', 1366, 768, 0, 0, primary=True),
                Monitor('RIGHT', 1024, 768, 1366, 0))


class LeftOfThePrimary(LayoutTests, SaverTestCase):
    """The virtual screen's corner is negative: (-1024, 0)."""
    root_size = (2390, 768)
    monitors = (Monitor('LEFT', 1024, 768, 0, 0),
                Monitor('RIGHT', 1366, 768, 1024, 0, primary=True))


class DifferentHeights(LayoutTests, SaverTestCase):
    """The primary is taller: the corner under the right monitor lies outside every monitor."""
    root_size = (2390, 768)
    monitors = (Monitor('LEFT', 1366, 768, 0, 0, primary=True),
                Monitor('RIGHT', 1024, 600, 1366, 0))


class ShorterPrimary(LayoutTests, SaverTestCase):
    """The primary is the shorter one: the corner under it lies outside every monitor."""
    root_size = (2390, 768)
    monitors = (Monitor('LEFT', 1024, 600, 0, 0, primary=True),
                Monitor('RIGHT', 1366, 768, 1024, 0))


class OddSizes(LayoutTests, SaverTestCase):
    """Odd widths and heights: half detail's even frame is wider and taller than full detail's."""
    root_size = (2388, 769)
    monitors = (Monitor('LEFT', 1365, 767, 0, 0, primary=True),
                Monitor('RIGHT', 1023, 769, 1365, 0))


if __name__ == '__main__':
    harness.main('--unit-tests', '--keeper')
