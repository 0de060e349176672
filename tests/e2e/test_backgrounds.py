"""The saver shows the chosen background: a BMP, JPEG or TIFF, the desktop snapshot, the wallpaper;
and when that shows nothing (a picture file gone or broken, a snapshot on the locked
"Screen-saver" desktop), the next source that does."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import harness
from harness import SaverTestCase, expand, store, wait_until, wine_path, xdotool

ORIENTATION_TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common',
                                'set_jpeg_orientation.py')

PICTURE_WIDTH, PICTURE_HEIGHT = 683, 384


def block_word(column, row):
    """An RGB565 word per 8 x 8 block: JPEG keeps blocks nearly exact."""
    bx, by = column // 8, row // 8
    return ((bx * 5) % 32) << 11 | ((by * 7 + bx) % 64) << 5 | ((bx + by) * 3) % 32


def write_folder_pictures(folder):
    """Writes a.bmp, b.bmp and c.bmp into folder, each the block pattern shifted its own way;
    their patterns by name."""
    patterns = {}
    for index, name in enumerate(('a.bmp', 'b.bmp', 'c.bmp')):
        patterns[name] = (lambda shift: lambda column, row: block_word(column + shift, row))(
            16 * (index + 1))
        harness.write_bmp(os.path.join(folder, name), PICTURE_WIDTH, PICTURE_HEIGHT,
                          patterns[name])
    return patterns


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
        cls.tiff = os.path.join(cls.folder, 'blocks.tif')
        subprocess.run(['convert', cls.bmp, '-compress', 'lzw', cls.tiff], check=True,
                       timeout=harness.TOOL_TIMEOUT)
        # A photo as a camera held sideways stores it: the pixels a quarter turn anticlockwise,
        # and EXIF orientation 6 to turn them back.
        stored = os.path.join(cls.folder, 'stored-sideways.jpg')
        subprocess.run(['convert', cls.bmp, '-rotate', '-90', '-quality', '95',
                        '-sampling-factor', '1x1', stored], check=True,
                       timeout=harness.TOOL_TIMEOUT)
        cls.sideways = os.path.join(cls.folder, 'sideways.jpg')
        subprocess.run([sys.executable, ORIENTATION_TOOL, stored, '6', cls.sideways], check=True,
                       timeout=harness.TOOL_TIMEOUT)
        cls.broken = {
            'missing': os.path.join(cls.folder, 'missing.bmp'),
            'corrupt': os.path.join(cls.folder, 'corrupt.jpg'),
            'truncated': os.path.join(cls.folder, 'truncated.jpg'),
        }
        with open(cls.jpeg, 'rb') as jpeg:
            whole = jpeg.read()
        with open(cls.broken['corrupt'], 'wb') as corrupt:
            corrupt.write(bytes((i * 97 + 13) % 256 for i in range(len(whole))))
        with open(cls.broken['truncated'], 'wb') as truncated:
            truncated.write(whole[:300])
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

    def run_saver_showing(self, name, check, least=0.0):
        """Starts the saver; once its window shows, captures the screen as name until check
        passes (harness.screenshot_passing)."""
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 10, interval=0.2), 'no saver window')
        harness.screenshot_passing(name, check, least)
        return saver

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
        saver = self.run_saver_showing('background_bmp', self.assert_shows_the_fitted_picture)
        self.end(saver)

    def test_jpeg_shows_the_same_picture_within_jpeg_error(self):
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('BG File Name', wine_path(self.jpeg))
        saver = self.run_saver_showing('background_jpeg', self.assert_jpeg_error)
        self.end(saver)

    def test_snapshot_shows_what_the_screen_showed(self):
        before = harness.screenshot('background_snapshot_before')
        store('Snapshot', 1)
        store('BG File Name', wine_path(self.jpeg))  # the snapshot wins over any path
        # Under Wine the captured root differs from ImageMagick's reading of it in scattered
        # pixels along the pattern's edges (up to a tenth of them); the in-process capture tests
        # hold the capture exact. Here the saver must show the root's picture, not another one.
        saver = self.run_saver_showing(
            'background_snapshot', lambda shot: self.assert_shows_the_screen_before(shot, before),
            least=1.5)
        self.end(saver)

    def test_wallpaper_falls_back_to_the_stored_picture_on_wine(self):
        # Wine's shell answers the wallpaper query with E_NOTIMPL, which leaves the path as stored.
        store('Snapshot', 0)
        store('Wallpaper', 1)
        store('BG File Name', wine_path(self.bmp))
        saver = self.run_saver_showing('background_wallpaper', self.assert_shows_the_fitted_picture)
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
        saver = self.run_saver_showing('background_unicode_path',
                                       self.assert_shows_the_fitted_picture)
        self.end(saver)
        # The saver never writes the store.
        self.assertEqual(harness.stored_unicode_texts(), {'BG File Name': path})

    def assert_shows_the_screen_before(self, shot, before):
        # As in the snapshot test: the root's picture, within Wine's scattered capture errors.
        _, _, shown = words(shot)
        expected = words(before)[2]
        same = sum(1 for a, b in zip(shown, expected) if a == b)
        self.assertGreater(same / len(expected), 0.85)

    def assert_jpeg_error(self, shot, limit=4.0):
        _, _, shown = pixels(shot)
        total = 0
        for i, word in enumerate(self.expected):
            red, green, blue = expand(word)
            total += (abs(shown[3 * i] - red) + abs(shown[3 * i + 1] - green) +
                      abs(shown[3 * i + 2] - blue))
        self.assertLess(total / (3 * len(self.expected)), limit)

    def test_tiff_is_fitted_pixel_for_pixel(self):
        # Wine's picture loader refuses TIFF; the imaging component reads it.
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('BG File Name', wine_path(self.tiff))
        saver = self.run_saver_showing('background_tiff', self.assert_shows_the_fitted_picture)
        self.end(saver)

    def test_photo_stored_sideways_is_shown_upright(self):
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('BG File Name', wine_path(self.sideways))
        saver = self.run_saver_showing('background_sideways_photo', self.assert_jpeg_error)
        self.end(saver)

    def test_a_picture_file_that_shows_nothing_gives_way_to_the_snapshot(self):
        # On the user's own desktop the snapshot follows the picture file (Wine's shell names no
        # wallpaper): never a blank screen.
        before = harness.screenshot('background_broken_before')
        for what, path in sorted(self.broken.items()):
            with self.subTest(what):
                store('Snapshot', 0)
                store('Wallpaper', 1)
                store('BG File Name', wine_path(path))
                # As long as a start took before it was judged: the snapshot also stands in.
                saver = self.run_saver_showing(
                    'background_%s' % what,
                    lambda shot: self.assert_shows_the_screen_before(shot, before), least=1.5)
                self.end(saver)
                self.assertTrue(wait_until(lambda: not harness.saver_windows(), 5))

    def fitted_words(self, word_at):
        field_width = (self.width + 3) // 4 * 4
        columns = [fitted_index(x, field_width, PICTURE_WIDTH) for x in range(self.width)]
        rows = [fitted_index(y, self.height, PICTURE_HEIGHT) for y in range(self.height)]
        return [word_at(column, row) for row in rows for column in columns]

    def test_picture_folder_shows_the_next_picture_each_start_and_skips_what_fails(self):
        folder = tempfile.mkdtemp(prefix='tarnwick-e2e-folder-')
        self.addCleanup(shutil.rmtree, folder, True)
        # Three pictures, each its own block pattern; between them, in name order, a file that
        # is no picture and one that is no picture type.
        patterns = write_folder_pictures(folder)
        shutil.copyfile(self.broken['corrupt'], os.path.join(folder, 'b-corrupt.jpg'))
        shutil.copyfile(self.bmp, os.path.join(folder, 'b-notes.txt'))
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('Picture Folder', 1)
        # Chosen in the dialog: the first start shows it.
        store('BG File Name', wine_path(os.path.join(folder, 'a.bmp')))
        for start, name in enumerate(('a.bmp', 'b.bmp', 'c.bmp', 'a.bmp')):
            with self.subTest(start=start + 1):
                expected = self.fitted_words(patterns[name])
                saver = self.run_saver_showing('background_folder_%d' % (start + 1),
                                               lambda shot: self.assert_same_words(shot, expected))
                self.end(saver)
                self.assertTrue(wait_until(lambda: not harness.saver_windows(), 5))
                self.assertEqual(harness.stored_unicode_texts().get('Last Folder Picture'), name)

    def test_an_empty_picture_folder_falls_back_as_a_single_picture_does(self):
        folder = tempfile.mkdtemp(prefix='tarnwick-e2e-empty-')
        self.addCleanup(shutil.rmtree, folder, True)
        before = harness.screenshot('background_empty_folder_before')
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('Picture Folder', 1)
        store('BG File Name', wine_path(folder) + '\\gone.jpg')
        saver = self.run_saver_showing(
            'background_empty_folder',
            lambda shot: self.assert_shows_the_screen_before(shot, before), least=1.5)
        self.end(saver)
        self.assertNotIn('Last Folder Picture', harness.stored_unicode_texts())

    def run_on_locked_desktop(self, name, count, check):
        """Screenshots a second apart of the saver on a desktop of its own, "Screen-saver", as
        Windows starts a saver that locks the session, from the first that check passes
        (harness.screenshot_passing) on; a mouse move ends it."""
        desktop = harness.WineProgram('explorer', '/desktop=Screen-saver,%dx%d' % (
            self.width, self.height), wine_path(harness.ARGS.saver), '/s')
        self.addCleanup(desktop.close)
        # Should anything fail, a move still ends the saver before its desktop goes.
        self.addCleanup(xdotool, 'mousemove_relative', '--', '-50', '0')
        # The desktop's window shows one colour until the saver's first frame.
        shown = wait_until(lambda: len(harness.colours(harness.screenshot(name + '_start'))) > 2,
                           20, interval=0.5)
        self.assertTrue(shown, 'nothing is drawn on the locked desktop')
        shots = [harness.screenshot_passing(name + '_1', check)]
        for index in range(1, count):
            time.sleep(1)
            shots.append(harness.screenshot('%s_%d' % (name, index + 1)))
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertIsNotNone(desktop.exit_code_within(15), 'the locked desktop did not end')
        return shots

    def test_locked_desktop_shows_the_built_in_picture_under_moving_water(self):
        # The snapshot is chosen, but on this desktop it would show an empty desktop; the picture
        # file is gone. The built-in pebble bed is left, under the default effects.
        store('Snapshot', 1)
        store('BG File Name', wine_path(self.broken['missing']))
        store('Tarnwick Style', 7)
        first, second = self.run_on_locked_desktop(
            'locked_desktop', 2,
            lambda shot: self.assertGreater(len(harness.colours(shot)), 100, 'a flat screen'))
        shown = harness.colours(first)
        self.assertFalse(shown <= {harness.ROOT_RGB, harness.ROOT_PATTERN_RGB},
                         'the snapshot of the user\'s desktop is shown')
        moved = harness.same_fraction(pixels(first)[2], pixels(second)[2])
        self.assertLess(moved, 0.99, 'the water does not move')

    def test_locked_desktop_shows_the_stored_picture_in_place_of_the_snapshot(self):
        store('Snapshot', 1)
        store('BG File Name', wine_path(self.bmp))
        self.run_on_locked_desktop('locked_desktop_picture', 1,
                                   self.assert_shows_the_fitted_picture)


if __name__ == '__main__':
    harness.main()
