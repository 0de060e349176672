"""The display under a running saver: it sleeps and wakes, it changes its resolution.

Wine tells a window neither (it has no display power, and it updates its screen after an xrandr
change without a WM_DISPLAYCHANGE), so tools/SaverNotice.cpp delivers what Windows would, to the
running saver's window. The display is a private Xvfb (-noreset) started at 1920 x 1080, whose
one output xrandr switches to 1366 x 768 and back; a prefix of its own, with the X11 driver's
XRandR on.
"""
import os
import subprocess
import tempfile
import time

import harness
from harness import SaverTestCase, store, wait_until, wine_path, xdotool
from monitor_display import MonitorDisplay
from test_backgrounds import PICTURE_HEIGHT, PICTURE_WIDTH, block_word, fitted_index, words

LARGE = (1920, 1080)
SMALL = (1366, 768)
SMALL_MODE = '1366x768'
# The modeline of `cvt 1366 768`: Xvfb accepts any timing for a mode of its one output.
SMALL_MODELINE = ['85.25', '1366', '1440', '1576', '1784', '768', '771', '781', '798', '-hsync',
                  '+vsync']


def switch_to(size):
    mode = '%dx%d' % size
    subprocess.run(['xrandr', '--output', 'screen', '--mode', mode, '--fb', mode], check=True,
                   timeout=harness.TOOL_TIMEOUT)
    if not wait_until(lambda: harness.screen_size() == size, 10, 0.1):
        raise RuntimeError('the screen did not change to ' + mode)


def notice(*arguments):
    """Delivers a system notice to the running saver (saver_notice, beside the window probe)."""
    tool = os.path.join(os.path.dirname(harness.ARGS.probe), 'saver_notice.exe')
    return harness.run_wine(tool, *arguments, timeout=30).returncode


def field_width(width):
    return (width + 3) // 4 * 4


class DisplayTests(SaverTestCase):
    @classmethod
    def setUpClass(cls):
        build = os.path.dirname(harness.ARGS.saver)
        cls.display = MonitorDisplay(LARGE[0], LARGE[1], (),
                                     os.path.join(build, 'wineprefix-display'),
                                     harness.ARGS.keeper, x11_driver=())
        cls.display.__enter__()
        subprocess.run(['xrandr', '--newmode', SMALL_MODE] + SMALL_MODELINE, check=True,
                       timeout=harness.TOOL_TIMEOUT)
        subprocess.run(['xrandr', '--addmode', 'screen', SMALL_MODE], check=True,
                       timeout=harness.TOOL_TIMEOUT)
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')
        cls.picture = os.path.join(cls.folder, 'blocks.bmp')
        harness.write_bmp(cls.picture, PICTURE_WIDTH, PICTURE_HEIGHT, block_word)

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)

    def setUp(self):
        super().setUp()
        harness.use_picture(self.picture)
        switch_to(LARGE)
        xdotool('mousemove', '600', '400')

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def run_saver(self):
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 10, interval=0.2), 'no saver window')
        time.sleep(1.5)
        return saver

    def end(self, saver):
        self.assertTrue(saver.running(), 'the saver closed on its own')
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(3), 0)

    def shot(self, what):
        return harness.screenshot('display_' + what)

    def shown_once(self, what, accept, timeout=10):
        """The screen's words once accept takes them (the saver has fitted its picture to the
        new screen), or as they stand after timeout seconds."""
        def shown():
            width, height, words_shown = words(self.shot(what))
            return words_shown if (width, height) == LARGE and accept(words_shown) else None
        return wait_until(shown, timeout, interval=0.2) or words(self.shot(what))[2]

    def test_a_grown_screen_is_covered_and_the_picture_fitted_to_it_anew(self):
        # At half detail too, whose still water shows the picture's own pixels.
        for half in (0, 1):
            with self.subTest(half_detail=half):
                harness.store('Half Detail', half)
                self.check_grown_screen('_half_detail' if half else '')

    def check_grown_screen(self, suffix):
        switch_to(SMALL)
        saver = self.run_saver()
        switch_to(LARGE)
        # What Wine leaves: the old window over the top left corner only.
        self.assertEqual(harness.saver_windows()[0]['rect'], (0, 0) + SMALL)
        self.shot('grown_uncovered' + suffix)
        self.assertEqual(notice('layout'), 0)
        self.assertEqual(harness.saver_windows()[0]['rect'], (0, 0) + LARGE)
        width, height = LARGE
        columns = [fitted_index(x, field_width(width), PICTURE_WIDTH) for x in range(width)]
        expected = [block_word(column, fitted_index(y, height, PICTURE_HEIGHT))
                    for y in range(height) for column in columns]
        shown = self.shown_once('grown_covered' + suffix, lambda shown: shown == expected)
        wrong = [i for i, (a, b) in enumerate(zip(shown, expected)) if a != b]
        self.assertFalse(wrong, '%d pixels differ, the first at (%d, %d)' % (
            len(wrong), wrong[0] % width, wrong[0] // width) if wrong else '')
        self.end(saver)

    def test_the_snapshot_taken_at_start_covers_the_grown_screen(self):
        switch_to(SMALL)
        harness.paint_root()
        _, _, desktop = words(self.shot('snapshot_desktop'))
        store('Snapshot', 1)
        saver = self.run_saver()
        switch_to(LARGE)
        self.assertEqual(notice('layout'), 0)
        width, height = LARGE
        # The 1366 x 768 snapshot stretched over the whole screen, never a capture of the saver.
        columns = [fitted_index(x, field_width(width), SMALL[0]) for x in range(width)]
        rows = [fitted_index(y, height, SMALL[1]) for y in range(height)]
        expected = [desktop[row * SMALL[0] + column] for row in rows for column in columns]

        def same(shown):
            return sum(1 for a, b in zip(shown, expected) if a == b) / len(expected)
        # Wine's capture and ImageMagick's reading of the root differ along the pattern's edges.
        self.assertGreater(same(self.shown_once('snapshot_covered', lambda s: same(s) > 0.85)),
                           0.85)
        self.end(saver)

    def test_frames_stop_while_the_display_is_off_and_start_again(self):
        store('Tarnwick Style', 7)
        saver = self.run_saver()
        self.assertTrue(harness.frames_presented(2), 'the water does not move')
        self.assertEqual(notice('display', 'off'), 0)
        # The notice is handled when it returns; a frame presented just before may still be on
        # its way to the screen: from two captures alike on, nothing may change for a second.
        shots = [harness.root_pixels()]

        def still():
            shots.append(harness.root_pixels())
            return shots[-2] == shots[-1]
        self.assertTrue(wait_until(still, 10), 'frames went on')
        time.sleep(1)
        self.assertEqual(shots[-1], harness.screen_pixels('power_off'), 'frames went on')
        # Dimmed still shows the screen: the water moves.
        self.assertEqual(notice('display', 'dimmed'), 0)
        self.assertTrue(harness.frames_presented(2), 'the water stands still while dimmed')
        self.assertEqual(notice('display', 'off'), 0)
        self.assertEqual(notice('display', 'on'), 0)
        self.assertTrue(harness.frames_presented(2), 'frames did not start')
        harness.screenshot('power_back')
        self.end(saver)


if __name__ == '__main__':
    harness.main('--keeper')
