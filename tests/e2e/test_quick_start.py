"""Water at once, input always: whatever the chosen pictures hold (a folder of a thousand that show
nothing before one that does, a metafile of four million records, a 9000 x 9000 folder picture),
the saver shows moving water over a stand-in while the picture's decode is still at work, a key
then ends it within its usual time, and a folder's search moves its memory past what it skipped.
The decode is held at work by the test itself: one of the files it reads is still arriving
(held_file.py) until the test has seen what it waits for, so no machine can finish it first. A
folder picture whose path is longer than a stored path can be is shown as the same picture under a
short path is. The large fixtures are written here, at test time.
"""
import os
import shutil
import struct
import tempfile

import harness
from harness import SaverTestCase, store, wait_until, wine_path, xdotool

# Seconds for a key press to end the saver (as every other full-screen test allows).
ENDS_WITHIN = 2.0
PLAIN_PICTURES = 1000
# The plain picture whose bytes the test holds back: the first after the memory a search stores
# once it has passed over sixteen (the chosen one among them).
HELD_PLAIN_PICTURE = 16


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


def water_while_held(test, name, held):
    """Starts the saver, waits until its decode waits on the held file's bytes, and asserts that
    moving water shows meanwhile: a frame that differs from the saver's frame captured before it
    and from the one after (a still stand-in, painted while the saver waits for its picture, is
    no water), never the screen before the start nor one colour. The saver still runs."""
    before = harness.root_pixels()
    saver = test.start('/s')
    test.assertTrue(held.wait_for_reader(20), 'the saver never read the held file')
    frames = []

    def water():
        shot = harness.root_pixels()
        if shot == before or harness.one_colour(shot):
            frames.clear()
            return False
        frames.append(shot)
        return len(frames) >= 3 and frames[-3] != frames[-2] != frames[-1]
    test.assertTrue(wait_until(water, 20, interval=0), 'no moving water while the picture waits')
    harness.screenshot(name)
    return saver


def key_ends_it(test, saver, name):
    """Presses a key once the saver's window is up to take it; asserts that the saver ends."""
    test.assertTrue(wait_until(harness.saver_mapped, 20, interval=0.02), 'no saver window')
    xdotool('key', 'space')
    test.assertEqual(saver.exit_code_within(ENDS_WITHIN), 0,
                     '%s: a key did not end the saver' % name)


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

    def stored_memory(self):
        return harness.stored_unicode_texts().get('Last Folder Picture')

    def held_in_folder(self, folder, name, held=True):
        """The folder's file name made a held file (harness.held_file) of the same bytes, which
        the folder names by a link."""
        path = os.path.join(folder, name)
        file = harness.held_file(self, path, held)
        os.remove(path)
        os.symlink(file.path, path)
        return file

    def test_a_thousand_pictures_that_show_nothing_before_one_that_does(self):
        folder = os.path.join(self.folder, 'plain')
        os.makedirs(folder)
        names = write_plain_bmps(folder, PLAIN_PICTURES)
        harness.write_png(os.path.join(folder, 'q.png'), 683, 384)
        # The search stops at a plain picture that is still arriving.
        held = self.held_in_folder(folder, names[HELD_PLAIN_PICTURE])
        self.use_folder(os.path.join(folder, names[0]))
        store('Tarnwick Style', 7)
        saver = water_while_held(self, 'start_plain_folder', held)
        # The pictures it passed over are remembered as it goes, not only at its end: each file's
        # name as it starts reading it, so the memory names the held picture while it arrives.
        self.assertTrue(wait_until(
            lambda: self.stored_memory() == names[HELD_PLAIN_PICTURE], 20, interval=0.2),
            'the search did not remember the held picture as it read it')
        memory = self.stored_memory()
        key_ends_it(self, saver, 'start_plain_folder')
        # Each start searched on from where the last one got to, never the same files again.
        held.release()
        saver = self.start('/s')
        self.assertTrue(wait_until(lambda: self.stored_memory() > names[HELD_PLAIN_PICTURE], 20,
                                   interval=0.5), 'the next start did not move on from %s' % memory)
        key_ends_it(self, saver, 'start_plain_folder_next')

    def test_a_metafile_of_four_million_records(self):
        metafile = os.path.join(self.folder, 'records.emf')
        write_metafile(metafile, 4000000)
        held = harness.held_file(self, metafile)
        harness.use_picture(held.path)
        store('Tarnwick Style', 7)
        key_ends_it(self, water_while_held(self, 'start_metafile', held), 'start_metafile')
        # Its records then arrive and play behind the water, and a key still ends it.
        held.release()
        key_ends_it(self, self.start('/s'), 'start_metafile_arrived')

    def test_a_9000_by_9000_folder_picture(self):
        folder = os.path.join(self.folder, 'large')
        os.makedirs(folder)
        harness.write_png(os.path.join(folder, 'large.png'), 9000, 9000)
        held = self.held_in_folder(folder, 'large.png')
        self.use_folder(os.path.join(folder, 'large.png'))
        store('Tarnwick Style', 7)
        saver = water_while_held(self, 'start_large_folder_picture', held)
        # Its picture then comes in under the running water.
        held.release()
        self.assertTrue(wait_until(lambda: harness.shows_gradient(harness.root_pixels()), 30,
                                   interval=0.2), 'the picture never came')
        key_ends_it(self, saver, 'start_large_folder_picture')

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
        # Flat water stands still once the picture is in; the stand-in shows the root's colours.
        self.assertTrue(wait_until(lambda: harness.shows_gradient(harness.root_pixels()), 30,
                                   interval=0.2), 'no picture shown')
        shot = harness.screen_pixels(name)
        key_ends_it(self, saver, name)
        return shot


if __name__ == '__main__':
    harness.main()
