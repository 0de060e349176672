"""The settings mode: the dialog on the screen, used with the mouse and the keyboard."""
import os
import re
import shutil
import subprocess
import tempfile

import harness
from harness import SaverTestCase, wait_until, xdotool

TITLE = 'Tarnwick Screensaver Settings'
BROWSE_TITLE = 'Select a picture'
KEY = r'HKCU\Software\Tarnwick Screensaver'

OK = 1
BANNER = 1002
RAIN_EFFECT = 1015
PICTURE_FILE = 1008
BROWSE = 1009
MORE = 1018

MORE_TITLE = 'More Options'
PICTURE_FOLDER = 1102
MAIN_MONITOR_ONLY = 1104
LIGHT_ON_WATER = 1105
HALF_DETAIL = 1107
PICTURE_SECONDS = 1110

DESKTOP_KEY = r'HKCU\Control Panel\Desktop'
BANNER_SIZE = (385, 80)


def banner_bitmap():
    """The banner bitmap the build made, beside the program."""
    return os.path.join(os.path.dirname(harness.ARGS.saver), 'resources', 'generated',
                        'TarnwickBanner.bmp')


def pixels(path, crop):
    """The pixels of a crop 'WxH+X+Y' of a picture as rows of (r, g, b) tuples."""
    width = int(crop.split('x')[0])
    data = subprocess.run(['convert', path, '-crop', crop, '+repage', '-depth', '8', 'rgb:-'],
                          check=True, capture_output=True, timeout=harness.TOOL_TIMEOUT).stdout
    flat = [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]
    return [flat[i:i + width] for i in range(0, len(flat), width)]


def is_water(colour):
    red, _, blue = colour
    return blue > red + 40


DEFAULTS = {'Tarnwick Style': 7, 'Snapshot': 0, 'Wallpaper': 1, 'Sound Effects': 1,
            'Tarnwick Size': 4, 'Tarnwick Depth': 4, 'Drop Size': 2, 'Drop Weight': 1536}


def control_probe():
    # Built next to window_probe.
    return os.path.join(os.path.dirname(harness.ARGS.probe), 'control_probe.exe')


def control(control_id, title=TITLE):
    """One control of the dialog titled title: its screen rectangle, state and text, or None."""
    line = harness.run_wine(control_probe(), title, str(control_id)).stdout.split('\n')[0]
    match = re.match(r'control (-?\d+) (-?\d+) (-?\d+) (-?\d+) enabled=(\d) checked=(\d+) '
                     r'text=(.*)$', line.rstrip('\r'))
    if not match:
        return None
    return {'rect': tuple(int(value) for value in match.groups()[:4]),
            'enabled': match.group(5) == '1', 'checked': int(match.group(6)),
            'text': match.group(7)}


def stored():
    """The values under the key as {name: int or str}, or None when there is no key."""
    result = harness.run_wine('reg', 'query', KEY)
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.splitlines():
        match = re.match(r'^ {4}(.+?) {4}(REG_\w+) {4}(.*)$', line.rstrip('\r'))
        if match:
            name, kind, data = match.groups()
            values[name] = int(data, 16) if kind == 'REG_DWORD' else data
    return values


def store(name, value):
    harness.run_wine('reg', 'add', KEY, '/v', name, '/t', 'REG_DWORD', '/d', str(value), '/f',
                     check=True)


def remove_store():
    harness.run_wine('reg', 'delete', KEY, '/f')


def x_windows_titled(title):
    """The display's windows with exactly that title (Wine names its top-level X windows)."""
    result = subprocess.run(['xdotool', 'search', '--name', '^%s$' % title], capture_output=True,
                            text=True, timeout=harness.TOOL_TIMEOUT)
    return result.stdout.split()


def click(control_id, title=TITLE):
    left, top, right, bottom = control(control_id, title)['rect']
    xdotool('mousemove', str((left + right) // 2), str((top + bottom) // 2), 'click', '1')


class SettingsDialog(SaverTestCase):
    def setUp(self):
        super().setUp()
        remove_store()
        harness.paint_root()
        self.assertEqual(x_windows_titled(TITLE), [], 'a settings dialog is still open')

    def tearDown(self):
        super().tearDown()
        remove_store()

    def open(self, *arguments):
        saver = self.start(*arguments)
        # Seen from X first: a Wine program started while the saver's own start brings up Wine's
        # desktop process (gone whenever the prefix was idle for a second) can hang.
        self.assertTrue(wait_until(lambda: x_windows_titled(TITLE), 15, interval=0.1),
                        'no window titled "%s" on the display' % TITLE)
        found = harness.windows('#32770', TITLE)
        self.assertEqual(len(found), 1, 'no dialog titled "%s"' % TITLE)
        # The controls have their state once the check boxes answer.
        self.assertTrue(wait_until(lambda: control(RAIN_EFFECT), 5))
        return saver, found[0]

    def assert_ends(self, saver):
        self.assertEqual(saver.exit_code_within(5), 0, 'the settings run did not end')
        self.assertEqual(harness.windows('#32770', TITLE), [])

    def test_c_and_no_argument_show_the_dialog_with_its_banner(self):
        for arguments in (['/c'], []):
            with self.subTest(arguments=arguments):
                saver, window = self.open(*arguments)
                self.assertEqual(window['visible'], 1)
                left, top, right, bottom = window['rect']
                shot = harness.screenshot('settings_dialog_screen')
                crop = '%dx%d+%d+%d' % (right - left, bottom - top, left, top)
                if arguments == ['/c']:
                    subprocess.run(['convert', shot, '-crop', crop, '+repage',
                                    os.path.join(harness.ARGS.out, 'settings_dialog.png')],
                                   check=True, timeout=harness.TOOL_TIMEOUT)
                # The banner: the top of the client area is water blue.
                banner = '300x60+%d+%d' % (left + 10, top + 30)
                blue = [c for c in harness.colours(shot, banner) if c[2] > c[0] + 80]
                self.assertGreater(len(blue), 100, 'no blue banner at the top of the dialog')
                xdotool('key', 'Escape')
                self.assert_ends(saver)

    def use_dpi(self, dpi):
        """Shows the dialogs started from now on at dpi; the former setting comes back after."""
        former = harness.run_wine('reg', 'query', DESKTOP_KEY, '/v', 'LogPixels')
        if former.returncode == 0:
            value = int(former.stdout.split('REG_DWORD')[1].split()[0], 16)
            self.addCleanup(harness.run_wine, 'reg', 'add', DESKTOP_KEY, '/v', 'LogPixels', '/t',
                            'REG_DWORD', '/d', str(value), '/f', check=True)
        else:
            self.addCleanup(harness.run_wine, 'reg', 'delete', DESKTOP_KEY, '/v', 'LogPixels',
                            '/f')
        harness.run_wine('reg', 'add', DESKTOP_KEY, '/v', 'LogPixels', '/t', 'REG_DWORD', '/d',
                         str(dpi), '/f', check=True)

    def test_the_banner_fills_its_control_at_every_dpi(self):
        """At 96 DPI the banner is the bitmap itself; at 120 and 144 it is the bitmap scaled with
        the DPI, smoothly, filling its control to the right and bottom edges."""
        original = pixels(banner_bitmap(), '%dx%d+0+0' % BANNER_SIZE)
        original_colours = {colour for row in original for colour in row}
        for dpi in (96, 120, 144):
            with self.subTest(dpi=dpi):
                self.use_dpi(dpi)
                saver, window = self.open('/c')
                left, top, right, bottom = control(BANNER)['rect']
                size = (right - left, bottom - top)
                self.assertEqual(size, tuple((n * dpi + 48) // 96 for n in BANNER_SIZE))
                self.assertEqual(window['rect'][0] + 3, left)
                shot = harness.screenshot('settings_banner_%d' % dpi)
                drawn = pixels(shot, '%dx%d+%d+%d' % (size + (left, top)))
                if dpi == 96:
                    self.assertEqual(drawn, original, 'the banner is not the bitmap as it is')
                else:
                    # Its last column and row are water, as every edge of the bitmap is.
                    for edge in ([row[-1] for row in drawn], drawn[-1], [row[0] for row in drawn]):
                        self.assertGreater(sum(map(is_water, edge)), 0.9 * len(edge))
                    # A nearest-pixel stretch would show only the bitmap's own colours.
                    blended = sum(1 for row in drawn for colour in row
                                  if colour not in original_colours)
                    self.assertGreater(blended, 0.05 * size[0] * size[1], 'no smoothing')
                # Beside it, the dialog's face.
                beside = pixels(shot, '4x%d+%d+%d' % (size[1], right + 2, top))
                self.assertFalse(any(is_water(colour) for row in beside for colour in row))
                xdotool('key', 'Escape')
                self.assert_ends(saver)

    def test_clearing_rain_effect_with_a_click_and_enter_stores_style_6(self):
        saver, _ = self.open('/c')
        self.assertEqual(control(RAIN_EFFECT)['checked'], 1)
        click(RAIN_EFFECT)
        self.assertTrue(wait_until(lambda: control(RAIN_EFFECT)['checked'] == 0, 3),
                        'the click did not clear "Rain Effect"')
        xdotool('key', 'Return')
        self.assert_ends(saver)
        self.assertEqual(stored(), dict(DEFAULTS, **{'Tarnwick Style': 6}))

    def test_escape_stores_nothing(self):
        saver, _ = self.open('/c')
        click(RAIN_EFFECT)
        self.assertTrue(wait_until(lambda: control(RAIN_EFFECT)['checked'] == 0, 3))
        xdotool('key', 'Escape')
        self.assert_ends(saver)
        # Opening the dialog made the key; nothing was written into it.
        self.assertEqual(stored(), {})

    def test_more_opens_more_options_whose_choices_only_the_settings_ok_stores(self):
        for ending in ('Escape', 'OK'):
            with self.subTest(ending=ending):
                saver, _ = self.open('/c')
                click(MORE)
                found = wait_until(lambda: harness.windows('#32770', MORE_TITLE), 10,
                                   interval=0.2)
                self.assertEqual(len(found), 1, 'no dialog titled "%s"' % MORE_TITLE)
                self.assertTrue(wait_until(lambda: control(LIGHT_ON_WATER, MORE_TITLE), 5))
                if ending == 'OK':
                    left, top, right, bottom = found[0]['rect']
                    shot = harness.screenshot('more_options_screen')
                    subprocess.run(['convert', shot, '-crop', '%dx%d+%d+%d' % (
                        right - left, bottom - top, left, top), '+repage',
                        os.path.join(harness.ARGS.out, 'more_options.png')],
                                   check=True, timeout=harness.TOOL_TIMEOUT)
                self.assertTrue(control(HALF_DETAIL, MORE_TITLE)['text'].startswith(
                    'Half detail'))
                # How often the folder's pictures change: greyed until the folder is chosen,
                # then the keyboard's arrows go down its list from Never.
                seconds = control(PICTURE_SECONDS, MORE_TITLE)
                self.assertEqual((seconds['text'], seconds['enabled']), ('Never', False))
                click(PICTURE_FOLDER, MORE_TITLE)
                self.assertTrue(wait_until(
                    lambda: control(PICTURE_SECONDS, MORE_TITLE)['enabled'], 3))
                xdotool('key', 'Tab', 'Down', 'Down', 'Down', 'Down')
                self.assertTrue(wait_until(
                    lambda: control(PICTURE_SECONDS, MORE_TITLE)['text'] == 'Every 2 minutes',
                    3), control(PICTURE_SECONDS, MORE_TITLE))
                for option in (PICTURE_FOLDER, MAIN_MONITOR_ONLY, HALF_DETAIL, LIGHT_ON_WATER):
                    click(option, MORE_TITLE)
                    self.assertTrue(wait_until(
                        lambda: control(option, MORE_TITLE)['checked'] == 1, 3))
                # Enter is the OK of More Options; then the settings dialog's own ending (the
                # focus is back on More..., which Enter would press again).
                xdotool('key', 'Return')
                self.assertTrue(wait_until(lambda: not harness.windows('#32770', MORE_TITLE), 5),
                                'More Options stayed open')
                if ending == 'OK':
                    click(OK)
                else:
                    xdotool('key', 'Escape')
                self.assert_ends(saver)
                if ending == 'Escape':
                    self.assertEqual(stored(), {})
                else:
                    self.assertEqual(stored(), dict(DEFAULTS, **{
                        'Picture Folder': 1, 'Main Monitor Only': 1, 'Light On Water': 1,
                        'Half Detail': 1, 'Picture Seconds': 120}))
                remove_store()

    def test_more_options_grows_with_the_dpi_as_the_settings_dialog_does(self):
        widths = {}
        for dpi in (96, 144):
            with self.subTest(dpi=dpi):
                self.use_dpi(dpi)
                saver, _ = self.open('/c')
                settings_ok = control(OK)['rect']
                click(MORE)
                self.assertTrue(wait_until(lambda: control(OK, MORE_TITLE), 10, interval=0.2))
                more_ok = control(OK, MORE_TITLE)['rect']
                # The two OK buttons are 60 dialog units wide in the same font.
                widths[dpi] = more_ok[2] - more_ok[0]
                self.assertEqual(widths[dpi], settings_ok[2] - settings_ok[0])
                xdotool('key', 'Escape')
                self.assertTrue(wait_until(lambda: not harness.windows('#32770', MORE_TITLE), 5))
                xdotool('key', 'Escape')
                self.assert_ends(saver)
        self.assertAlmostEqual(widths[144] / widths[96], 1.5, delta=0.15)

    def test_browse_opens_select_a_picture_and_enter_puts_the_path_in_the_edit(self):
        folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')
        self.addCleanup(shutil.rmtree, folder, True)
        picture = os.path.join(folder, 'lake.bmp')
        with open(picture, 'wb') as output:
            output.write(b'BM')
        path = harness.wine_path(picture)
        store('Snapshot', 0)
        store('Wallpaper', 0)

        saver, _ = self.open('/c')
        self.assertTrue(control(BROWSE)['enabled'])
        click(BROWSE)
        found = wait_until(lambda: harness.windows('#32770', BROWSE_TITLE), 10, interval=0.2)
        self.assertEqual(len(found), 1, 'no open-file dialog titled "%s"' % BROWSE_TITLE)
        # The file name box has the focus.
        self.assertTrue(wait_until(lambda: control(0x47C, BROWSE_TITLE), 5))
        xdotool('type', '--delay', '20', path)
        xdotool('key', 'Return')
        self.assertTrue(wait_until(lambda: not harness.windows('#32770', BROWSE_TITLE), 5),
                        'the open-file dialog stayed open')
        self.assertTrue(wait_until(lambda: control(PICTURE_FILE)['text'] == path, 3),
                        'the edit holds %r' % control(PICTURE_FILE)['text'])

        # The focus is back on Browse, which Enter would press again.
        click(OK)
        self.assert_ends(saver)
        self.assertEqual(stored(), dict(DEFAULTS, **{'Wallpaper': 0, 'BG File Name': path}))

    def test_a_path_outside_the_ansi_code_page_survives_ok_and_browse_chooses_beside_it(self):
        # A folder that no ANSI path can name.
        folder, windows_folder = harness.non_ansi_folder(self)
        for picture in ('start.bmp', 'chosen.bmp'):
            with open(os.path.join(folder, picture), 'wb') as output:
                output.write(b'BM')
        store('Snapshot', 0)
        store('Wallpaper', 0)
        harness.store_unicode('BG File Name', windows_folder + 'start.bmp')

        # OK with the path untouched stores it as it was.
        saver, _ = self.open('/c')
        xdotool('key', 'Return')
        self.assert_ends(saver)
        self.assertEqual(harness.stored_unicode_texts(),
                         {'BG File Name': windows_folder + 'start.bmp'})

        # Browse opens in that folder; a name typed there is chosen in it.
        saver, _ = self.open('/c')
        click(BROWSE)
        found = wait_until(lambda: harness.windows('#32770', BROWSE_TITLE), 10, interval=0.2)
        self.assertEqual(len(found), 1, 'no open-file dialog titled "%s"' % BROWSE_TITLE)
        self.assertTrue(wait_until(lambda: control(0x47C, BROWSE_TITLE), 5))
        xdotool('key', 'ctrl+a')
        xdotool('type', '--delay', '20', 'chosen.bmp')
        xdotool('key', 'Return')
        self.assertTrue(wait_until(lambda: not harness.windows('#32770', BROWSE_TITLE), 5),
                        'the open-file dialog stayed open')
        click(OK)
        self.assert_ends(saver)
        self.assertEqual(harness.stored_unicode_texts(),
                         {'BG File Name': windows_folder + 'chosen.bmp'})


if __name__ == '__main__':
    harness.main()
