"""A palette display (8 bits a pixel): the saver shows the picture's colours, dithered through a
palette it realises, where the platform's own mapping would give the nearest of its few fixed
colours (a dark red becomes pure red).

The display is a private Xvfb at depth 8 (a PseudoColor visual, which Wine reports as a palette
device: 8 bits a pixel, RC_PALETTE), with a 32-bit prefix of its own.
"""
import os
import random
import tempfile

import harness
from harness import SaverTestCase, wait_until, xdotool
from monitor_display import MonitorDisplay

WIDTH, HEIGHT = 1366, 768
PICTURE_WIDTH, PICTURE_HEIGHT = 683, 384
# The areas whose mean colour is compared: a grid of squares over the whole screen.
AREA = 64
# The most a channel of an area's mean may differ from the picture's, with noise and without.
MOST_MEAN_ERROR = 24
MOST_GREY_ERROR = 4
# The presenter's palette cases, a picture file's pattern decoded exactly (on a palette
# display too, where the picture loader alone would keep only the palette's colours), and the
# folder's pictures fading in under the water, frame by frame through the palette.
UNIT_TESTS = ('PaletteFrame.*:ScreenSaverProcTest.*Palette*'
              ':PictureFile.BmpLoadsUprightAtItsOwnSize:ScreenSaverProcTest.InFolderMode*')


def noisy_word(colour, noise, seed):
    """A picture of the colour with uniform noise of +-noise a channel, as RGB565 words."""
    chance = random.Random(seed)

    def word_at(column, row):
        red, green, blue = (min(255, max(0, value + chance.randint(-noise, noise)))
                            for value in colour)
        return (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3
    return word_at


def grey_ramp_word(column, row):
    """A picture of flat greys, each one area of the screen (the picture is stretched twice
    over), rising by about 1 from area to area over 0 to 255."""
    across, down = WIDTH // AREA, HEIGHT // AREA
    grey = min(255, ((row * 2) // AREA * across + (column * 2) // AREA) * 255 // (across * down - 1))
    return (grey >> 3) << 11 | (grey >> 2) << 5 | grey >> 3


def area_means(shot):
    """Each AREA x AREA square of the screen: its corner and the mean of each channel."""
    for top in range(0, HEIGHT - AREA + 1, AREA):
        for left in range(0, WIDTH - AREA + 1, AREA):
            sums = [0, 0, 0]
            for y in range(top, top + AREA):
                row = shot[3 * (y * WIDTH + left):3 * (y * WIDTH + left + AREA)]
                for channel in range(3):
                    sums[channel] += sum(row[channel::3])
            yield left, top, [total / (AREA * AREA) for total in sums]


class PaletteDisplayTests(SaverTestCase):
    @classmethod
    def setUpClass(cls):
        build = os.path.dirname(harness.ARGS.saver)
        cls.saved_arch = os.environ.get('WINEARCH')
        os.environ['WINEARCH'] = 'win32'
        cls.display = MonitorDisplay(WIDTH, HEIGHT, (), os.path.join(build, 'wineprefix-palette'),
                                     harness.ARGS.keeper, x11_driver=(), depth=8)
        cls.display.__enter__()
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)
        if cls.saved_arch is None:
            os.environ.pop('WINEARCH', None)
        else:
            os.environ['WINEARCH'] = cls.saved_arch

    def setUp(self):
        super().setUp()
        xdotool('mousemove', '600', '400')

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def show(self, name, word_at, check, half_detail=False):
        """Runs the saver over a picture of RGB565 words word_at(column, row) (with half_detail,
        at half detail under the default effects) until check passes on its screen as RGB
        triples (harness.screenshot_passing); the saver then quits on a mouse move."""
        picture = os.path.join(self.folder, name + '.bmp')
        harness.write_bmp(picture, PICTURE_WIDTH, PICTURE_HEIGHT, word_at)
        harness.use_picture(picture)
        if half_detail:
            harness.store('Half Detail', 1)
            harness.run_wine('reg', 'delete', harness.SETTINGS_KEY, '/v', 'Tarnwick Style', '/f',
                             check=True)
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 10, interval=0.2), 'no saver window')

        def whole_screen(path):
            shot = harness.rgb_of(path)
            self.assertEqual(len(shot), WIDTH * HEIGHT * 3)
            check(shot)
        harness.screenshot_passing('palette_' + name, whole_screen)
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(3), 0)

    def test_every_area_keeps_the_mean_colour_of_the_picture(self):
        # Half detail's frames reach the palette as RGB565 too, here under moving water.
        for name, colour, half in (('dark_red', (192, 48, 48), False),
                                   ('dark_blue', (48, 48, 192), False),
                                   ('dark_red_half_detail', (192, 48, 48), True)):
            with self.subTest(name):
                def keeps_the_mean(shot):
                    worst = max(abs(mean - wanted)
                                for _, _, means in area_means(shot)
                                for mean, wanted in zip(means, colour))
                    self.assertLessEqual(worst, MOST_MEAN_ERROR,
                                         'an area of %s is off by %.1f a channel' % (name, worst))
                self.show(name, noisy_word(colour, 30, name), keeps_the_mean, half)

    def test_every_area_of_a_grey_ramp_shows_its_grey(self):
        # Each area one grey of a ramp over all 256, in the channels a 24-bit display shows.
        def shows_each_grey(shot):
            worst, where = 0, None
            for left, top, means in area_means(shot):
                wanted = harness.expand(grey_ramp_word((left + AREA // 2) // 2,
                                                       (top + AREA // 2) // 2))
                for mean, channel in zip(means, wanted):
                    if abs(mean - channel) > worst:
                        worst, where = abs(mean - channel), (left, top, means, wanted)
            self.assertLessEqual(worst, MOST_GREY_ERROR,
                                 'the area at %d,%d shows %s for %s' % where if where else '')
        self.show('grey_ramp', grey_ramp_word, shows_each_grey)

    def test_palette_unit_tests_hold_on_a_palette_display(self):
        run = harness.run_wine(harness.ARGS.unit_tests, '--gtest_filter=' + UNIT_TESTS,
                               timeout=120, cwd=os.path.dirname(harness.ARGS.unit_tests))
        output = run.stdout + run.stderr
        self.assertEqual(run.returncode, 0, output[-3000:])
        # Run, not skipped as on any other display.
        self.assertIn('[       OK ] PaletteFrame.APaletteDisplayShowsTheFrameDitheredThroughThe'
                      'Palette', output)
        self.assertIn('[       OK ] PictureFile.BmpLoadsUprightAtItsOwnSize', output)
        self.assertIn('[       OK ] ScreenSaverProcTest.InFolderModeTheNextPictureFadesIn', output)


if __name__ == '__main__':
    harness.main('--keeper', '--unit-tests')
