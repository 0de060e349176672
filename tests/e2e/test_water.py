"""Drops on the water: the picture moves with the default effects and stays still without."""
import os
import tempfile
import time

import harness
from harness import SaverTestCase, wait_until, xdotool


def block_word(column, row):
    bx, by = column // 16, row // 16
    return ((bx * 5) % 32) << 11 | ((by * 7 + bx) % 64) << 5 | ((bx + by) * 3) % 32


def screen(name):
    data = harness.subprocess.run(['convert', harness.screenshot(name), '-depth', '8', 'rgb:-'],
                                  check=True, capture_output=True,
                                  timeout=harness.TOOL_TIMEOUT).stdout
    return data


def same_fraction(a, b):
    pixels = len(a) // 3
    same = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] == b[i:i + 3])
    return same / pixels


class Water(SaverTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')
        cls.picture = os.path.join(cls.folder, 'blocks.bmp')
        harness.write_bmp(cls.picture, 683, 384, block_word)

    def setUp(self):
        super().setUp()
        harness.use_picture(self.picture)
        xdotool('mousemove', '600', '400')

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def frames(self, name, count):
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 10, interval=0.2), 'no saver window')
        time.sleep(1.5)
        shots = []
        for index in range(count):
            shots.append(screen('%s_%d' % (name, index)))
            time.sleep(1)
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(2), 0)
        return shots

    def test_without_effects_every_frame_is_the_plain_picture(self):
        first, second = self.frames('water_still', 2)
        self.assertEqual(first, second)

    def test_default_effects_keep_the_water_moving_over_a_recognisable_picture(self):
        (plain,) = self.frames('water_plain', 1)
        # Back to the stored defaults for the effects: rain, walkers and rings.
        harness.run_wine('reg', 'delete', harness.SETTINGS_KEY, '/v', 'Tarnwick Style', '/f',
                         check=True)
        shots = self.frames('water_moving', 5)
        for i, shot in enumerate(shots):
            self.assertNotEqual(shot, plain, 'frame %d shows flat water' % i)
            for j in range(i):
                self.assertNotEqual(shot, shots[j], 'frames %d and %d are the same' % (j, i))
            self.assertGreater(same_fraction(shot, plain), 0.5,
                               'frame %d no longer shows the picture' % i)


if __name__ == '__main__':
    harness.main()
