"""Large pictures held lightly: the running saver keeps no more of a large picture than a monitor
can show, and a picture over the pixel cap falls back to the next source without being decoded.
Memory is the saver process's own, from /proc (Wine runs the .scr in the process it starts).
A picture that is still arriving (held_file.py: its reads wait until the test lets them through)
shows the water over the stand-in meanwhile, however quickly this machine would decode it.
"""
import os
import shutil
import sys
import tempfile

import harness
from harness import SaverTestCase, held_file, wait_until, xdotool

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import container_pictures  # noqa: E402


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
            container_pictures.write_gradient_png(path, width, height)
            cls.pictures[width, height] = path
            # The same PNG as an icon's one picture.
            with open(path, 'rb') as png:
                container_pictures.write_icon_of_png(path[:-4] + '.ico', png.read())
        cls.padded = os.path.join(cls.folder, 'padded.png')
        container_pictures.write_padded_png(cls.padded, 128 << 20)
        # 127 MiB of zeros named as a photo: no picture at all.
        cls.zeros = os.path.join(cls.folder, 'zeros.jpg')
        with open(cls.zeros, 'wb') as zeros:
            zeros.truncate(127 << 20)
        cls.animation = os.path.join(cls.folder, 'frames.gif')
        container_pictures.write_animation(cls.animation, 2000, 2000, 3000)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def run_over(self, size, kind='png'):
        """Peak and running resident memory (kB) of the saver over the picture of that size (a
        PNG, or an icon of it), on flat water."""
        shown = size[0] * size[1] <= container_pictures.MOST_PICTURE_PIXELS
        return self.run_over_file(self.pictures[size][:-3] + kind,
                                  '%dx%d' % size + ('' if kind == 'png' else '_icon'),
                                  harness.shows_gradient if shown else None)

    def run_over_file(self, path, name, shows):
        """As run_over, over the file at path; once shows (a test of the screen's pixels) finds
        the picture, or with none once the saver has read the file and closed it again."""
        watched = None if shows else held_file(self, path, held=False)
        harness.use_picture(watched.path if watched else path)
        xdotool('mousemove', '600', '400')
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 20, interval=0.2), 'no saver window')
        if shows:
            # A large picture is decoded behind the water; once it shows, its peak is past.
            self.assertTrue(wait_until(lambda: shows(harness.root_pixels()), 30, interval=0.2),
                            'the picture never showed')
        else:
            # The file is closed once the saver is done with it: decoded or refused.
            self.assertTrue(watched.wait_for_close(30), 'the saver never read the picture')
        peak, running = memory_kb(saver.process, 'VmHWM'), memory_kb(saver.process, 'VmRSS')
        harness.screenshot('large_' + name)
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(5), 0)
        return peak, running

    def test_a_large_picture_costs_the_run_what_a_screen_sized_one_does(self):
        _, screen_sized = self.run_over((1920, 1080))
        peak, running = self.run_over((9000, 9000))
        # Kept whole it would take 162 MB more; the decoders' own copy is gone after start.
        self.assertLessEqual(running, 2 * screen_sized, 'peak %d kB' % peak)

    def test_a_picture_over_the_pixel_cap_falls_back_without_being_decoded(self):
        for kind in ('png', 'ico'):
            peak, _ = self.run_over((20000, 7000), kind)
            # Decoded, it would take 560 MB at 4 bytes a pixel before anything could refuse it.
            self.assertLess(peak, 200 * 1024, kind)

    def test_an_icon_of_a_large_png_costs_what_the_png_does(self):
        png_peak, _ = self.run_over((9000, 9000))
        icon_peak, running = self.run_over((9000, 9000), 'ico')
        # The icon's decoders would hold the picture whole two and three times over.
        self.assertLessEqual(icon_peak, png_peak * 1.1, 'PNG %d kB' % png_peak)
        _, screen_sized = self.run_over((1920, 1080))
        self.assertLessEqual(running, 2 * screen_sized)

    def test_a_small_picture_in_a_large_file_costs_what_the_picture_does(self):
        peak, _ = self.run_over_file(self.padded, 'padded', harness.shows_gradient)
        # The file is never held whole, let alone twice.
        self.assertLess(peak, 128 * 1024)

    def test_a_file_of_no_picture_is_refused_before_it_is_read(self):
        peak, _ = self.run_over_file(self.zeros, 'zeros', None)
        # Its first bytes are no picture's; read whole it took 295 MB (the file, then the picture
        # loader's copy of it).
        self.assertLess(peak, 127 * 1024)

    def test_an_animation_costs_what_its_first_frame_does(self):
        # 3000 frames of 2000 x 2000 in 16 MB: the picture loader would inflate every one (12 GB)
        # before it showed the first.
        peak, _ = self.run_over_file(self.animation, 'animation', shows_halves)
        self.assertLess(peak, 200 * 1024)

    def test_water_shows_over_a_stand_in_while_a_large_picture_decodes(self):
        picture = held_file(self, self.pictures[9000, 9000])
        harness.use_picture(picture.path)
        harness.store('Tarnwick Style', 7)
        xdotool('mousemove', '600', '400')
        before = harness.root_pixels()
        saver = self.start('/s')
        self.assertTrue(picture.wait_for_reader(20), 'the saver never read the picture')
        # While its bytes wait: the built-in picture, its water moving (two frames differ), where
        # the screen beneath would stand still (and an unpainted window shows one colour).
        covering = []

        def water_over_the_stand_in():
            shot = harness.root_pixels()
            self.assertFalse(harness.shows_gradient(shot), 'a picture that never arrived shows')
            if harness.same_fraction(shot, before) < 0.5 and not harness.one_colour(shot):
                covering.append(shot)
            return len(covering) >= 2 and covering[-1] != covering[0]
        self.assertTrue(wait_until(water_over_the_stand_in, 30),
                        'no water before the picture' if len(covering) < 2 else
                        'the water does not move over the stand-in')
        harness.screenshot('stand_in_water')
        picture.release()

        def arrived():
            shot = harness.root_pixels()
            return shot if harness.shows_gradient(shot) else None
        first = wait_until(arrived, 30)
        self.assertTrue(first, 'the picture never showed')

        # The picture then runs under the same water.
        def moving_over_the_picture():
            later = harness.screen_pixels('stand_in_picture')
            return harness.shows_gradient(later) and harness.same_fraction(first, later) < 0.99
        self.assertTrue(wait_until(moving_over_the_picture, 10), 'the water stopped')
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(5), 0)

    def test_a_saver_ended_while_its_picture_decodes_ends_cleanly(self):
        # The picture never arrives while the saver runs, as on a share that stopped answering.
        picture = held_file(self, self.pictures[9000, 9000])
        harness.use_picture(picture.path)
        xdotool('mousemove', '600', '400')
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 20, interval=0.05), 'no saver window')
        self.assertTrue(picture.wait_for_reader(20), 'the saver never read the picture')
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(15), 0)
        self.assertFalse(harness.saver_windows())


def shows_halves(shot):
    """Most sampled pixels of the screen's top third are the animation's blue (32, 96, 224) and
    of its bottom third its orange (255, 128, 0)."""
    third = len(shot) // 3 // 3 * 3

    def matching(part, colour):
        samples = range(0, len(part) - 2, 3 * 97)
        found = sum(1 for i in samples
                    if all(abs(part[i + c] - colour[c]) <= 12 for c in range(3)))
        return found >= 0.8 * len(samples)
    return matching(shot[:third], (32, 96, 224)) and matching(shot[-third:], (255, 128, 0))


if __name__ == '__main__':
    harness.main()
