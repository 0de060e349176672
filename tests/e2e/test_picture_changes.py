"""Pictures that change during a run: in folder mode with "Picture Seconds" set, the folder's
next picture comes in under the moving water when its time comes, and "Last Folder Picture"
follows it."""
import os
import shutil
import tempfile
import time

import harness
from harness import SaverTestCase, store, wait_until, wine_path, xdotool

PICTURE_WIDTH, PICTURE_HEIGHT = 683, 384
# The user's limit for three pictures ten seconds apart; the test waits for what it sees and
# takes this only as its bound.
ALL_THREE_WITHIN = 36
# Captures at least this far apart, each of which must differ from the one before: the water
# moves all along.
CAPTURE_GAP = 0.5


def textured(channel):
    """An RGB565 word for (column, row): the channel ('red', 'green' or 'blue') strong and
    varying in 8 x 8 blocks, the other two weak."""
    def word_at(column, row):
        shade = (column // 8 + 2 * (row // 8)) % 8
        weak = (column // 8 + row // 8) % 4
        red, green, blue = weak, 2 * weak, weak
        if channel == 'red':
            red = 23 + shade
        elif channel == 'green':
            green = 47 + 2 * shade
        else:
            blue = 23 + shade
        return red << 11 | green << 5 | blue
    return word_at


def means(shot):
    """The mean red, green and blue of a sample of a capture's pixels."""
    samples = range(0, len(shot) - 2, 3 * 101)
    count = len(samples)
    return tuple(sum(shot[i + k] for i in samples) / count for k in range(3))


def shown_picture(shot):
    """The folder's picture a capture shows ('a', 'b' or 'c', by its strong channel), or None for
    anything else: the desktop, or two pictures at once as one fades in over the other."""
    mean = means(shot)
    for name, strong in (('a', 0), ('b', 1), ('c', 2)):
        if all(mean[strong] > 2.5 * mean[other] for other in range(3) if other != strong):
            return name
    return None


def shows_the_desktop(shot):
    """Most sampled pixels are the desktop's two colours, which no picture of the folder has."""
    colours = (harness.ROOT_RGB, harness.ROOT_PATTERN_RGB)
    samples = range(0, len(shot) - 2, 3 * 97)
    matching = sum(1 for i in samples
                   if any(all(abs(shot[i + k] - colour[k]) <= 6 for k in range(3))
                          for colour in colours))
    return matching >= 0.5 * len(samples)


class PictureChanges(SaverTestCase):
    def setUp(self):
        super().setUp()
        harness.clear_settings()
        harness.paint_root()
        xdotool('mousemove', '600', '400')
        self.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-changes-')
        self.addCleanup(shutil.rmtree, self.folder, True)
        # In name order: the chosen picture, a file that is no picture, the other two.
        for name, channel in (('a.bmp', 'red'), ('b.bmp', 'green'), ('c.bmp', 'blue')):
            harness.write_bmp(os.path.join(self.folder, name), PICTURE_WIDTH, PICTURE_HEIGHT,
                              textured(channel))
        with open(os.path.join(self.folder, 'b-broken.jpg'), 'wb') as broken:
            broken.write(bytes((i * 97 + 13) % 256 for i in range(4000)))
        store('Snapshot', 0)
        store('Wallpaper', 0)
        store('Picture Folder', 1)
        store('Picture Seconds', 10)
        store('BG File Name', wine_path(os.path.join(self.folder, 'a.bmp')))

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def test_three_pictures_ten_seconds_apart_come_in_under_moving_water(self):
        saver = self.start('/s')
        started = time.monotonic()
        self.assertTrue(wait_until(harness.saver_windows, 10, interval=0.1), 'no saver window')
        seen = []
        previous = None
        index = 0
        fading = False
        while time.monotonic() - started < ALL_THREE_WITHIN and seen[-1:] != ['c']:
            taken = time.monotonic()
            shot = harness.root_pixels()
            self.assertFalse(harness.one_colour(shot), 'a screen of one colour')
            picture = shown_picture(shot)
            if seen:
                self.assertFalse(shows_the_desktop(shot), 'the stand-in after the pictures')
            if previous is not None:
                self.assertNotEqual(shot, previous, 'the water stood still')
            if picture is None and seen and not fading:
                # Most likely still between the two, for the documents' picture of a fade.
                harness.screenshot('picture_changes_fading')
                fading = True
            if picture is not None and seen[-1:] != [picture]:
                seen.append(picture)
                # A picture of each, as it shows.
                harness.screenshot('picture_changes_%d_%s' % (index, picture))
                index += 1
            previous = shot
            time.sleep(max(0.0, CAPTURE_GAP - (time.monotonic() - taken)))
        self.assertEqual(seen, ['a', 'b', 'c'], 'within %d s' % ALL_THREE_WITHIN)
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(5), 0)
        self.assertEqual(harness.stored_unicode_texts().get('Last Folder Picture'), 'c.bmp')


if __name__ == '__main__':
    harness.main()
