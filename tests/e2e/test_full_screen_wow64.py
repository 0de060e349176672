"""The full-screen saver's tests again, on 64-bit Windows: in the 64-bit prefix that the test
wow64_prefix makes once a run, where the saver runs through WoW64."""
import os
import subprocess

import harness
import test_full_screen
from harness import QUIET, xdotool

keeper = None


def setUpModule():
    global keeper
    os.environ.update(WINEPREFIX=harness.ARGS.prefix, WINEARCH='win64')
    harness.prepare_prefix(harness.ARGS.prefix)
    keeper = harness.start_keeper(harness.ARGS.keeper)


def tearDownModule():
    if keeper is not None:
        keeper.close()
    subprocess.run(['wineserver', '-k'], timeout=30, **QUIET)


class FullScreenThroughWoW64(test_full_screen.FullScreen):
    def setUp(self):
        super().setUp()
        # Here Wine learns where the pointer is only from events on its own windows, and the bare
        # root is none of them: a small window under the pointer for a moment, and a nudge over
        # it, let the saver's start see where the pointer rests.
        cover = harness.WineProgram(os.path.join(os.path.dirname(harness.ARGS.probe),
                                                 'cover_window.exe'), '560', '360', '80', '80',
                                    '1500')
        try:
            self.assertTrue(harness.wait_until(lambda: (255, 0, 255) in harness.colours(
                harness.screenshot('wow64_pointer_cover'), '80x80+560+360'), 10, interval=0.1),
                'the cover window never showed')
            xdotool('mousemove', '601', '400')
            xdotool('mousemove', '600', '400')
            self.assertIsNotNone(cover.exit_code_within(10), 'the cover window stays')
        finally:
            cover.close()


if __name__ == '__main__':
    harness.main('--prefix', '--keeper')
