"""Water at once, input always: whatever the chosen pictures hold (a folder of a thousand that show
nothing before one that does, a metafile of four million records, a 9000 x 9000 folder picture),
the saver shows moving water over a stand-in within a second of its start, a key at 0.5 s ends it
within its usual time, and a folder's search moves its memory past what it skipped. A folder
picture whose path is longer than a stored path can be is shown as the same picture under a short
path is. The large fixtures are written here, at test time.
"""
import os
import shutil
import struct
import subprocess
import tempfile
import time

import harness
from harness import SaverTestCase, store, wait_until, wine_path, xdotool

# Seconds from the saver's start to moving water, and for a key press to end it (as every other
# full-screen test allows). Beside other tests an ordinary start itself takes longer, and the
# decode behind the water takes processors from it: the water may then take up to twice as long
# as an ordinary start's (the start it replaces took ten times as long over the metafile).
WATER_WITHIN = 1.0
WATER_TIMES_ORDINARY = 2.0
ENDS_WITHIN = 2.0
PLAIN_PICTURES = 1000


def write_plain_bmps(folder, count):
    """count 16 x 16 pictures of one colour each, p0000.bmp and on; their names."""
    header = struct.pack('<2sIHHIIiiHHIIiiII', b'BM', 54 + 16 * 16 * 3, 0, 0, 54, 40, 16, 16, 1,
                         24, 0, 16 * 16 * 3, 2834, 2834, 0, 0)
    names = []
    for index in range(count):
        names.append('p%04d.bmp' % index)
        with open(os.path.join(folder, names[-1]), 'wb') as output:
            output.write(header + bytes((index % 251, 40, 200)) * 256)
    return names


def write_metafile(path, records):
    """An enhanced metafile 1000 x 750 pixels large (at 96 dpi) of that many rectangles, spread
    over its frame (24 bytes each: 96 MB for four million)."""
    frame_width, frame_height = 26458, 19844  # hundredths of a millimetre
    rectangles = b''.join(struct.pack('<II4i', 43, 24, x, y, x + 40, y + 30)
                          for x, y in ((i * 37 % 960, i * 53 % 720) for i in range(1000)))
    body = rectangles * (records // 1000)
    end = struct.pack('<IIIII', 14, 20, 0, 0, 20)
    size = 88 + len(body) + len(end)
    header = struct.pack('<II4i4iIIIIHHIIIiiii', 1, 88, 0, 0, 999, 749, 0, 0, frame_width,
                         frame_height, 0x464D4520, 0x10000, size, records + 2, 1, 0, 0, 0, 0,
                         1000, 750, 265, 198)
    with open(path, 'wb') as output:
        output.write(header)
        output.write(body)
        output.write(end)


def saver_mapped():
    """The full-screen window is shown on the X display and holds its input focus, so that a key
    reaches it (quicker to ask than Wine; X knows a window Wine has made before it shows)."""
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Screen Saver$'],
                           capture_output=True, text=True, timeout=harness.TOOL_TIMEOUT)
    focus = subprocess.run(['xdotool', 'getwindowfocus'], capture_output=True, text=True,
                           timeout=harness.TOOL_TIMEOUT)
    return found.returncode == 0 and focus.stdout.strip() in found.stdout.split()


def time_to_water(test, name):
    """Seconds from the saver's start until a capture showed water (None for none within 20 s),
    and that capture; a key then ends the saver. Water is a frame that differs from the saver's
    frame captured before it and from the one after (a still stand-in, painted while the saver
    waits for its picture, is no water); captures come a tenth of a second or so apart."""
    before = harness.root_pixels()
    saver = test.start('/s')
    frames = []  # the saver's frames (never the screen before it, nor one colour) and when
    water = first = None
    while time.monotonic() - saver.started < 20 and saver.running():
        shot = harness.root_pixels()
        at = time.monotonic() - saver.started
        if shot == before or harness.one_colour(shot):
            frames = []
            continue
        frames.append((shot, at))
        if len(frames) >= 3 and frames[-3][0] != frames[-2][0] != frames[-1][0]:
            first, water = frames[-2]
            break
    harness.screenshot(name)
    xdotool('key', 'space')
    saver.exit_code_within(20)
    saver.close()
    print('%s: water after %s s' % (name, '%.2f' % water if water is not None else 'no'))
    return water, first


def key_ends_it_at(test, name, seconds, wait_for_window=True):
    """Presses a key that many seconds after the saver's start (with wait_for_window, once its
    window is up to take it, on a slow machine): when it was pressed, and how long the saver then
    took to end (None when it still ran after ENDS_WITHIN)."""
    saver = test.start('/s')
    time.sleep(max(0.0, saver.started + seconds - time.monotonic()))
    if wait_for_window:
        test.assertTrue(wait_until(saver_mapped, 20, interval=0.02), 'no saver window')
    pressed = time.monotonic()
    xdotool('key', 'space')
    code = saver.exit_code_within(ENDS_WITHIN)
    ended = time.monotonic() - pressed if code == 0 else None
    saver.close()
    print('%s: key at %.2f s, %s' % (name, pressed - saver.started, 'ended %.2f s later' % ended
                                     if ended is not None else 'still running'))
    return pressed - saver.started, ended


class QuickStart(SaverTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-start-')
        # A known picture on the root window, which the snapshot (the stand-in) shows.
        harness.paint_root()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def setUp(self):
        super().setUp()
        harness.clear_settings()
        xdotool('mousemove', '600', '400')

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def use_folder(self, chosen):
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('Picture Folder', 1)
        store('BG File Name', wine_path(chosen))

    def water_limit(self):
        """WATER_WITHIN, or on a busy machine WATER_TIMES_ORDINARY the water of an ordinary start
        (the snapshot, which needs no decode) measured just before."""
        harness.clear_settings()
        store('Tarnwick Style', 7)
        ordinary, _ = time_to_water(self, 'start_ordinary')
        self.assertIsNotNone(ordinary, 'no moving water over the snapshot')
        return max(WATER_WITHIN, WATER_TIMES_ORDINARY * ordinary)

    def assert_water_at_once_and_keys_end_it(self, name, limit):
        water, _ = time_to_water(self, name)
        self.assertIsNotNone(water, 'no moving water')
        self.assertLessEqual(water, limit)
        _, ended = key_ends_it_at(self, name, 0.5)
        self.assertIsNotNone(ended, 'a key at 0.5 s did not end the saver')

    def stored_memory(self):
        return harness.stored_unicode_texts().get('Last Folder Picture')

    def test_a_thousand_pictures_that_show_nothing_before_one_that_does(self):
        limit = self.water_limit()
        folder = os.path.join(self.folder, 'plain')
        os.makedirs(folder)
        names = write_plain_bmps(folder, PLAIN_PICTURES)
        harness.write_png(os.path.join(folder, 'q.png'), 683, 384)
        self.use_folder(os.path.join(folder, names[0]))
        store('Tarnwick Style', 7)
        self.assert_water_at_once_and_keys_end_it('start_plain_folder', limit)
        # Each start searched on from where the last one got to, never the same files again.
        memory = self.stored_memory()
        self.assertIn(memory, names)
        self.assertGreater(memory, names[0])
        saver = self.start('/s')
        self.assertTrue(wait_until(lambda: self.stored_memory() > memory, 20, interval=0.5),
                        'the next start did not move on from %s' % memory)
        xdotool('key', 'space')
        self.assertEqual(saver.exit_code_within(ENDS_WITHIN), 0)

    def test_a_metafile_of_four_million_records(self):
        limit = self.water_limit()
        metafile = os.path.join(self.folder, 'records.emf')
        write_metafile(metafile, 4000000)
        harness.use_picture(metafile)
        store('Tarnwick Style', 7)
        self.assert_water_at_once_and_keys_end_it('start_metafile', limit)

    def test_a_9000_by_9000_folder_picture(self):
        limit = self.water_limit()
        folder = os.path.join(self.folder, 'large')
        os.makedirs(folder)
        harness.write_png(os.path.join(folder, 'large.png'), 9000, 9000)
        self.use_folder(os.path.join(folder, 'large.png'))
        store('Tarnwick Style', 7)
        self.assert_water_at_once_and_keys_end_it('start_large_folder_picture', limit)
        # Its picture then comes in under the running water.
        saver = self.start('/s')
        self.assertTrue(wait_until(lambda: harness.shows_gradient(harness.root_pixels()), 30,
                                   interval=0.2), 'the picture never came')
        xdotool('key', 'space')
        self.assertEqual(saver.exit_code_within(ENDS_WITHIN), 0)

    def test_a_folder_picture_over_the_usual_path_length(self):
        # The chosen picture shows one colour; the next, by a long name in a deep folder, is the
        # one shown: a path of 286 characters, where the chosen one's 250 can be stored.
        folder = self.folder
        while len(wine_path(folder)) < 240:
            folder = os.path.join(folder, 'd' * min(100, 239 - len(wine_path(folder))))
        os.makedirs(folder)
        write_plain_bmps(folder, 1)
        long_name = 'q' + 'x' * 40 + '.png'
        picture = os.path.join(folder, long_name)
        harness.write_png(picture, 683, 384)
        self.assertEqual(len(wine_path(folder)) + 1 + len(long_name), 286)
        self.use_folder(os.path.join(folder, 'p0000.bmp'))
        store('Tarnwick Style', 0)
        shown = self.shown_once_in(name='start_long_folder_path')
        self.assertTrue(harness.shows_gradient(shown), 'the long path\'s picture is not shown')
        self.assertEqual(self.stored_memory(), long_name)
        # The same picture under a short single path: the same screen.
        short = os.path.join(self.folder, 'short.png')
        shutil.copyfile(picture, short)
        harness.use_picture(short)
        self.assertEqual(self.shown_once_in(name='start_short_path'), shown)

    def shown_once_in(self, name):
        """The screen of a full-screen run on flat water once its picture is in."""
        saver = self.start('/s')
        self.assertTrue(wait_until(saver_mapped, 20, interval=0.05), 'no saver window')
        time.sleep(1.5)
        shot = harness.screen_pixels(name)
        xdotool('key', 'space')
        self.assertEqual(saver.exit_code_within(ENDS_WITHIN), 0)
        return shot


if __name__ == '__main__':
    harness.main()
