"""Large pictures held lightly: the running saver keeps no more of a large picture than a monitor
can show, and a picture over the pixel cap falls back to the next source without being decoded.
Memory is the saver process's own, from /proc (Wine runs the .scr in the process it starts).
"""
import os
import tempfile
import time

import harness
from harness import SaverTestCase, wait_until, xdotool


def memory_kb(process, field):
    """VmHWM (the peak) or VmRSS (now) of a running process, in kB."""
    with open('/proc/%d/status' % process.pid) as status:
        for line in status:
            if line.startswith(field + ':'):
                return int(line.split()[1])
    raise RuntimeError('no ' + field)


class LargePictures(SaverTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')
        cls.pictures = {}
        for width, height in ((1920, 1080), (9000, 9000), (20000, 7000)):
            path = os.path.join(cls.folder, '%dx%d.png' % (width, height))
            harness.write_png(path, width, height)
            cls.pictures[width, height] = path

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def run_over(self, size):
        """Peak and running resident memory (kB) of the saver over the picture of that size, on
        flat water."""
        harness.use_picture(self.pictures[size])
        xdotool('mousemove', '600', '400')
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 20, interval=0.2), 'no saver window')
        time.sleep(2)
        peak, running = memory_kb(saver.process, 'VmHWM'), memory_kb(saver.process, 'VmRSS')
        harness.screenshot('large_%dx%d' % size)
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(5), 0)
        return peak, running

    def test_a_large_picture_costs_the_run_what_a_screen_sized_one_does(self):
        _, screen_sized = self.run_over((1920, 1080))
        peak, running = self.run_over((9000, 9000))
        # Kept whole it would take 162 MB more; the decoders' own copy is gone after start.
        self.assertLessEqual(running, 2 * screen_sized, 'peak %d kB' % peak)

    def test_a_picture_over_the_pixel_cap_falls_back_without_being_decoded(self):
        peak, _ = self.run_over((20000, 7000))
        # Decoded, it would take 560 MB at 4 bytes a pixel before anything could refuse it.
        self.assertLess(peak, 200 * 1024)

    def test_water_shows_over_a_stand_in_while_a_large_picture_decodes(self):
        harness.use_picture(self.pictures[9000, 9000])
        harness.store('Tarnwick Style', 7)
        xdotool('mousemove', '600', '400')
        before = harness.root_pixels()
        saver = self.start('/s')
        # Captured from the start on (asking Wine for the window would take part of the stand-in's
        # time away on a busy machine).
        waiting = []
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            shot = harness.root_pixels()
            if harness.shows_gradient(shot):
                break
            waiting.append(shot)
        else:
            self.fail('the picture never showed')
        # Before the picture: the built-in picture, its water moving (two frames differ), where
        # the screen beneath would stand still (and an unpainted window shows one colour).
        covering = [shot for shot in waiting
                    if harness.same_fraction(shot, before) < 0.5 and not harness.one_colour(shot)]
        self.assertGreaterEqual(len(covering), 2, 'no water before the picture')
        self.assertTrue(any(a != b for a, b in zip(covering, covering[1:])),
                        'the water does not move over the stand-in')
        # The picture then runs under the same water.
        later = harness.screen_pixels('stand_in_picture')
        self.assertTrue(harness.shows_gradient(later))
        self.assertLess(harness.same_fraction(shot, later), 0.99, 'the water stopped')
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(5), 0)

    def test_a_saver_ended_while_its_picture_decodes_ends_cleanly(self):
        harness.use_picture(self.pictures[9000, 9000])
        xdotool('mousemove', '600', '400')
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 20, interval=0.05), 'no saver window')
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(15), 0)
        self.assertFalse(harness.saver_windows())


if __name__ == '__main__':
    harness.main()
