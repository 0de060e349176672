"""The saver shows the chosen background: a BMP or JPEG, the desktop snapshot, the wallpaper."""
import os
import shutil
import struct
import subprocess
import tempfile
import time

import harness
from harness import SaverTestCase, expand, store, wait_until, wine_path, xdotool

PICTURE_WIDTH, PICTURE_HEIGHT = 683, 384


def block_word(column, row):
    """An RGB565 word per 8 x 8 block: JPEG keeps blocks nearly exact."""
    bx, by = column // 8, row // 8
    return ((bx * 5) % 32) << 11 | ((by * 7 + bx) % 64) << 5 | ((bx + by) * 3) % 32


def to_word(red, green, blue):
    return (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3


def single(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


def fitted_index(destination, field_size, picture_size):
    """Nearest-neighbour source index: the destination divided by the single-precision factor."""
    if field_size == picture_size:
        return destination
    source = destination / single(field_size / picture_size)
    return min(int(source), picture_size - 1)


def pixels(path):
    """(width, height, bytes of r, g, b) of a picture."""
    size = subprocess.run(['identify', '-format', '%w %h', path], check=True,
                          capture_output=True, text=True,
                          timeout=harness.TOOL_TIMEOUT).stdout.split()
    data = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], check=True,
                          capture_output=True, timeout=harness.TOOL_TIMEOUT).stdout
    return int(size[0]), int(size[1]), data


def words(path):
    width, height, data = pixels(path)
    return width, height, [to_word(data[i], data[i + 1], data[i + 2])
                           for i in range(0, len(data), 3)]


class Backgrounds(SaverTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')
        cls.bmp = os.path.join(cls.folder, 'blocks.bmp')
        harness.write_bmp(cls.bmp, PICTURE_WIDTH, PICTURE_HEIGHT, block_word)
        cls.jpeg = os.path.join(cls.folder, 'blocks.jpg')
        subprocess.run(['convert', cls.bmp, '-quality', '95', '-sampling-factor', '1x1',
                        cls.jpeg], check=True, timeout=harness.TOOL_TIMEOUT)
        cls.width, cls.height = harness.screen_size()
        field_width = (cls.width + 3) // 4 * 4
        columns = [fitted_index(x, field_width, PICTURE_WIDTH) for x in range(cls.width)]
        rows = [fitted_index(y, cls.height, PICTURE_HEIGHT) for y in range(cls.height)]
        cls.expected = [block_word(column, row) for row in rows for column in columns]
        # A known two-colour picture tiled over the root window, for the snapshot.
        harness.paint_root()

    def setUp(self):
        super().setUp()
        harness.clear_settings()
        # No drops: the water stays flat and the screen is the plain fitted picture.
        store('Tarnwick Style', 0)
        xdotool('mousemove', '600', '400')

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def run_saver_and_capture(self, name):
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 10, interval=0.2), 'no saver window')
        time.sleep(1.5)
        shot = harness.screenshot(name)
        return saver, shot

    def end(self, saver):
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(2), 0)

    def assert_same_words(self, shot, expected):
        width, height, shown = words(shot)
        self.assertEqual((width, height), (self.width, self.height))
        wrong = [i for i, (a, b) in enumerate(zip(shown, expected)) if a != b]
        if wrong:
            column, row = wrong[0] % width, wrong[0] // width
            self.fail('%d pixels differ, the first at (%d, %d): %04x, not %04x' % (
                len(wrong), column, row, shown[wrong[0]], expected[wrong[0]]))

    def assert_shows_the_fitted_picture(self, shot):
        self.assert_same_words(shot, self.expected)

    def test_bmp_is_fitted_pixel_for_pixel(self):
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('BG File Name', wine_path(self.bmp))
        saver, shot = self.run_saver_and_capture('background_bmp')
        self.assert_shows_the_fitted_picture(shot)
        self.end(saver)

    def test_jpeg_shows_the_same_picture_within_jpeg_error(self):
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('BG File Name', wine_path(self.jpeg))
        saver, shot = self.run_saver_and_capture('background_jpeg')
        _, _, shown = pixels(shot)
        total = 0
        for i, word in enumerate(self.expected):
            red, green, blue = expand(word)
            total += (abs(shown[3 * i] - red) + abs(shown[3 * i + 1] - green) +
                      abs(shown[3 * i + 2] - blue))
        mean_error = total / (3 * len(self.expected))
        self.assertLess(mean_error, 4.0)
        self.end(saver)

    def test_snapshot_shows_what_the_screen_showed(self):
        before = harness.screenshot('background_snapshot_before')
        store('Snapshot', 1)
        store('BG File Name', wine_path(self.jpeg))  # the snapshot wins over any path
        saver, shot = self.run_saver_and_capture('background_snapshot')
        # Under Wine the captured root differs from ImageMagick's reading of it in scattered
        # pixels along the pattern's edges (up to a tenth of them); the in-process capture tests
        # hold the capture exact. Here the saver must show the root's picture, not another one.
        _, _, shown = words(shot)
        expected = words(before)[2]
        same = sum(1 for a, b in zip(shown, expected) if a == b)
        self.assertGreater(same / len(expected), 0.85)
        self.end(saver)

    def test_wallpaper_falls_back_to_the_stored_picture_on_wine(self):
        # Wine's shell answers the wallpaper query with E_NOTIMPL, which leaves the path as stored.
        store('Snapshot', 0)
        store('Wallpaper', 1)
        store('BG File Name', wine_path(self.bmp))
        saver, shot = self.run_saver_and_capture('background_wallpaper')
        self.assert_shows_the_fitted_picture(shot)
        self.end(saver)

    def test_picture_under_a_path_outside_the_ansi_code_page_is_shown(self):
        # No ANSI path can name this folder or this file.
        folder, windows_folder = harness.non_ansi_folder(self)
        name = harness.NON_ANSI_NAME + '.bmp'
        shutil.copyfile(self.bmp, os.path.join(folder, name))
        store('Snapshot', 0)
        store('Wallpaper', 0)
        path = windows_folder + name
        harness.store_unicode('BG File Name', path)
        saver, shot = self.run_saver_and_capture('background_unicode_path')
        self.assert_shows_the_fitted_picture(shot)
        self.end(saver)
        # The saver never writes the store.
        self.assertEqual(harness.stored_unicode_texts(), {'BG File Name': path})

    def test_missing_picture_leaves_the_screen_unpainted_and_still_quits(self):
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('BG File Name', wine_path(os.path.join(self.folder, 'missing.bmp')))
        saver, shot = self.run_saver_and_capture('background_missing')
        # Never painted: Wine shows a window it was never asked to draw as one plain colour
        # (Windows would leave the screen beneath); no part of any picture appears.
        self.assertEqual(len(harness.colours(shot)), 1)
        time.sleep(1)
        self.assert_same_words(harness.screenshot('background_missing_later'), words(shot)[2])
        self.end(saver)


if __name__ == '__main__':
    harness.main()
