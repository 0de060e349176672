"""Drops on the water: the picture moves with the default effects and stays still without."""
import os
import tempfile

import harness
from harness import SaverTestCase, wait_until, xdotool


def block_word(column, row):
    bx, by = column // 16, row // 16
    return ((bx * 5) % 32) << 11 | ((by * 7 + bx) % 64) << 5 | ((bx + by) * 3) % 32


class Water(SaverTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')
        cls.picture = os.path.join(cls.folder, 'blocks.bmp')
        harness.write_bmp(cls.picture, 683, 384, block_word)
        cls.colours = {bytes(harness.expand(block_word(column, row)))
                       for column in range(0, 683, 16) for row in range(0, 384, 16)}

    def setUp(self):
        super().setUp()
        harness.use_picture(self.picture)
        xdotool('mousemove', '600', '400')

    def tearDown(self):
        super().tearDown()
        harness.clear_settings()

    def shows_blocks(self, shot):
        """The screen shows the blocks' colours (moved or not), not a stand-in's."""
        return harness.mostly(shot, lambda pixel: pixel in self.colours)

    def frames(self, name, count, shows=None):
        return self.full_screen_frames(name, count, shows or self.shows_blocks)

    def test_without_effects_every_frame_is_the_plain_picture(self):
        first, second = self.frames('water_still', 2)
        self.assertEqual(first, second)

    def test_a_window_drawn_over_still_water_leaves_no_trace(self):
        # Still water presents nothing after its first frame, so the covered part must come back
        # by a repaint. Wine restores it from its own copy of the window without asking the saver;
        # the saver's repaint itself is held by the Wine unit test that invalidates its window.
        saver = self.start('/s')
        self.assertTrue(wait_until(harness.saver_windows, 10, interval=0.2), 'no saver window')
        self.assertTrue(wait_until(lambda: self.shows_blocks(harness.root_pixels()), 20,
                                   interval=0.2), 'the picture never showed')
        before = harness.screen_pixels('water_cover_before')
        cover = os.path.join(os.path.dirname(harness.ARGS.probe), 'cover_window.exe')
        covering = harness.WineProgram(cover, '300', '200', '400', '250', '1500')
        try:
            shown = wait_until(lambda: (255, 0, 255) in harness.colours(
                harness.screenshot('water_cover_over'), '400x250+300+200'), 5, interval=0.2)
            self.assertTrue(shown, 'the cover window never showed over the saver')
            self.assertEqual(covering.exit_code_within(10), 0)
        finally:
            covering.close()
        self.assertTrue(saver.running(), 'the cover window ended the saver')
        restored = wait_until(lambda: harness.screen_pixels('water_cover_after') == before, 3,
                              interval=0.2)
        self.assertTrue(restored, 'the covered part still shows something else')
        xdotool('mousemove_relative', '--', '50', '0')
        self.assertEqual(saver.exit_code_within(2), 0)

    def test_default_effects_keep_the_water_moving_over_a_recognisable_picture(self):
        (plain,) = self.frames('water_plain', 1)
        # Back to the stored defaults for the effects: rain, walkers and rings.
        harness.run_wine('reg', 'delete', harness.SETTINGS_KEY, '/v', 'Tarnwick Style', '/f',
                         check=True)
        shots = self.frames('water_moving', 5,
                            lambda shot: self.shows_blocks(shot) and shot != plain)
        for i, shot in enumerate(shots):
            self.assertNotEqual(shot, plain, 'frame %d shows flat water' % i)
            for j in range(i):
                self.assertNotEqual(shot, shots[j], 'frames %d and %d are the same' % (j, i))
            self.assertGreater(harness.same_fraction(shot, plain), 0.5,
                               'frame %d no longer shows the picture' % i)

    def test_half_detail_keeps_still_water_sharp_and_shows_moving_water_in_blocks(self):
        (full,) = self.frames('water_still_full_detail', 1)
        harness.store('Half Detail', 1)
        (still,) = self.frames('water_still_half_detail', 1)
        self.assertEqual(still, full, 'still water at half detail is not the picture itself')
        harness.run_wine('reg', 'delete', harness.SETTINGS_KEY, '/v', 'Tarnwick Style', '/f',
                         check=True)
        width, height = harness.screen_size()
        stride = 3 * width

        def moved_and_split(shot):
            """Each cell covers an aligned 2 x 2 block: where it shows moving water, the block is
            one colour; where it is calm, the picture's own pixels. The blocks that moved, and
            those of them of several colours."""
            moved = split = 0
            for y in range(0, height - 1, 2):
                for x in range(0, width - 1, 2):
                    at = [y * stride + 3 * x, y * stride + 3 * x + 3,
                          (y + 1) * stride + 3 * x, (y + 1) * stride + 3 * x + 3]
                    block = [shot[i:i + 3] for i in at]
                    if block != [full[i:i + 3] for i in at]:
                        moved += 1
                        split += block.count(block[0]) != 4
            return moved, split

        def waves(shot):
            return self.shows_blocks(shot) and moved_and_split(shot)[0] > 1000
        for index, shot in enumerate(self.frames('water_half_detail', 3, waves)):
            moved, split = moved_and_split(shot)
            self.assertGreater(moved, 1000, 'frame %d shows little moving water' % index)
            self.assertEqual(split, 0, 'frame %d: %d moved blocks of several colours' % (
                index, split))
            # Drops and waves as large on the screen as at full detail: as much of the picture
            # stays as there.
            self.assertGreater(harness.same_fraction(shot, full), 0.5,
                               'frame %d no longer shows the picture' % index)

    def test_light_on_the_water_brightens_a_grey_picture_and_darkens_nothing(self):
        # Refraction alone moves grey over grey: every frame shows the picture's two greys (a
        # picture of one colour would be passed over for another source). Lit, the caustics and
        # glints show, at the default strength and the brightest.
        greys = (0x8410, 0x8430)
        grey = os.path.join(self.folder, 'grey.bmp')
        harness.write_bmp(grey, 683, 384,
                          lambda column, row: greys[1] if column < 4 and row < 4 else greys[0])
        harness.use_picture(grey)
        harness.run_wine('reg', 'delete', harness.SETTINGS_KEY, '/v', 'Tarnwick Style', '/f',
                         check=True)
        levels_of_picture = {sum(harness.expand(word)) for word in greys}

        def levels(shot):
            return {sum(shot[i:i + 3]) for i in range(0, len(shot), 3)}

        def grey(shot):
            return harness.mostly(shot, lambda pixel: max(pixel) - min(pixel) <= 12)
        (unlit,) = self.frames('water_grey_unlit', 1, grey)
        low, high = min(levels_of_picture), max(levels_of_picture)
        self.assertTrue(all(low <= value <= high for value in levels(unlit)), levels(unlit))
        harness.store('Light On Water', 1)

        def lit(shot):
            return grey(shot) and max(levels(shot)) > high
        for strength in (None, 5):
            if strength is not None:
                harness.store('Light Strength', strength)
            name = 'water_grey_lit' + ('' if strength is None else '_%d' % strength)
            for index, shot in enumerate(self.frames(name, 2, lit)):
                shown = levels(shot)
                self.assertTrue(any(value > high for value in shown),
                                'no light in %s %d' % (name, index))
                # No dark side, and the light is a warm white, never white itself.
                self.assertTrue(all(low <= value < 3 * 255 for value in shown),
                                'darker than the picture, or white, in %s %d' % (name, index))


if __name__ == '__main__':
    harness.main()
