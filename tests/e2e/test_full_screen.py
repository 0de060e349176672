"""The full-screen saver: covers the screen, presents its output, quits on the first touch."""
import os
import tempfile
import time

import harness
from harness import SaverTestCase, wait_until, xdotool

PICTURE_WORD = 0xC30C  # a colour unlike the root's, exact in RGB565
# The picture's last pixel: a picture of one colour alone would give way to the next source, since
# water over it shows nothing.
CORNER_WORD = 0x18E3


class FullScreen(SaverTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')
        cls.picture = os.path.join(cls.folder, 'plain.bmp')
        harness.write_bmp(cls.picture, 64, 48, lambda column, row:
                          CORNER_WORD if (column, row) == (63, 47) else PICTURE_WORD)
        cls.gradient = os.path.join(cls.folder, 'gradient.png')
        harness.write_png(cls.gradient, 683, 384)

    def setUp(self):
        super().setUp()
        harness.use_picture(self.picture)
        harness.paint_root()
        xdotool('mousemove', '600', '400')
        self.width, self.height = harness.screen_size()

    def start_and_wait_for_window(self, *arguments):
        saver = self.start(*arguments)
        # The window is made first and shown after: on a busy machine a probe can fall between.
        found = wait_until(lambda: [window for window in harness.saver_windows()
                                    if window['visible']], 10, interval=0.2)
        self.assertEqual(len(found), 1,
                         'no visible "Screen Saver" window of class WindowsScreenSaverClass')
        # Input reaches it once X shows it and gives it the focus.
        self.assertTrue(wait_until(harness.saver_mapped, 10, interval=0.05),
                        'the saver window is not shown on the display')
        return saver, found[0]

    def assert_ends_within(self, saver, seconds):
        began = time.monotonic()
        code = saver.exit_code_within(seconds)
        self.assertIsNotNone(code, 'the saver still runs %.1f s after the input' % seconds)
        self.assertEqual(code, 0)
        return time.monotonic() - began

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def test_covers_the_screen_shows_its_picture_and_ends_on_a_mouse_move(self):
        before = harness.screenshot('full_screen_before')
        self.assertEqual(harness.colours(before), {harness.ROOT_RGB, harness.ROOT_PATTERN_RGB})

        saver, window = self.start_and_wait_for_window('/s')
        self.assertEqual(window['rect'], (0, 0, self.width, self.height))
        self.assertEqual(window['topmost'], 1)
        self.assertEqual(window['visible'], 1)

        shown = {harness.expand(PICTURE_WORD), harness.expand(CORNER_WORD)}
        presented = wait_until(lambda: harness.colours(harness.screenshot('full_screen_running'))
                               == shown, 5, interval=0.2)
        self.assertTrue(presented, 'the screen does not show the picture')

        xdotool('mousemove_relative', '--', '50', '0')
        self.assert_ends_within(saver, 2)
        self.assertEqual(harness.saver_windows(), [])

    def test_small_pointer_jitter_keeps_it_running(self):
        # Moving water over shades: a frame the saver presents after the jitter comes after it has
        # taken the jitter in (input goes before the frame timer).
        harness.use_picture(self.gradient)
        harness.store('Tarnwick Style', 7)
        saver, _ = self.start_and_wait_for_window('/s')
        xdotool('mousemove_relative', '--', '2', '-2')
        self.assertTrue(harness.frames_presented(3), 'the water does not move')
        self.assertTrue(saver.running(), 'a 2-pixel move ended the saver')
        xdotool('mousemove_relative', '--', '0', '50')
        self.assert_ends_within(saver, 2)

    def test_ends_on_a_key_press(self):
        saver, _ = self.start_and_wait_for_window('/s')
        xdotool('key', 'space')
        self.assert_ends_within(saver, 2)

    def test_ends_on_a_click(self):
        # Upper case and '-' name the same mode.
        saver, _ = self.start_and_wait_for_window('-S')
        xdotool('click', '1')
        self.assert_ends_within(saver, 2)

    def test_a_second_start_makes_no_second_window(self):
        first, _ = self.start_and_wait_for_window('/s')
        second = self.start('/s')
        self.assertEqual(second.exit_code_within(5), 0, 'the second saver did not end quietly')
        self.assertEqual(len(harness.saver_windows()), 1)
        self.assertTrue(first.running())
        xdotool('key', 'space')
        self.assert_ends_within(first, 2)


if __name__ == '__main__':
    harness.main()
