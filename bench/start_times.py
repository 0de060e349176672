"""The start of a full-screen run, measured on Wine as the quick-start tests see it: seconds from
the saver's start to moving water, whether that first water already shows the picture (no
stand-in), and how long a key pressed at 0.5 s takes to end the saver; for the ordinary sources
(the snapshot, a screen-sized PNG) and the hard ones (a folder of 1,000 one-colour pictures before
a good one, a metafile of four million records, a 9000 x 9000 folder picture). Runs in a sandbox
of its own (a private Xvfb at 1366 x 768 and prefix), as an e2e test does, after
`cmake --build --preset win32`:

    python3 bench/start_times.py [RUNS]     # RUNS starts of each kind for each figure (5)

TARNWICK_SAVER=PATH runs another build of the saver in its place (an earlier one, say).
"""
import os
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))

import harness  # noqa: E402
import test_quick_start as quick  # noqa: E402
from harness import store  # noqa: E402


class StartTimes(harness.SaverTestCase):
    def setUp(self):
        super().setUp()
        harness.clear_settings()
        harness.xdotool('mousemove', '600', '400')

    def test_print_the_start_figures(self):
        runs = int(os.environ.get('TARNWICK_START_RUNS', '5'))
        folder = tempfile.mkdtemp(prefix='tarnwick-start-times-')
        harness.paint_root()
        screen_sized = os.path.join(folder, 'screen.png')
        harness.write_png(screen_sized, 1366, 768)
        plain = os.path.join(folder, 'plain')
        os.makedirs(plain)
        names = quick.write_plain_bmps(plain, quick.PLAIN_PICTURES)
        harness.write_png(os.path.join(plain, 'q.png'), 683, 384)
        metafile = os.path.join(folder, 'records.emf')
        quick.write_metafile(metafile, 4000000)
        large = os.path.join(folder, 'large')
        os.makedirs(large)
        harness.write_png(os.path.join(large, 'large.png'), 9000, 9000)

        def folder_of(chosen):
            store('Snapshot', 0)
            store('Wallpaper', 0)
            store('Picture Folder', 1)
            store('BG File Name', harness.wine_path(chosen))

        kinds = (
            ('snapshot (default settings)', lambda: None, None),
            ('1366 x 768 PNG', lambda: harness.use_picture(screen_sized), harness.shows_gradient),
            ('1,000 one-colour, then a PNG', lambda: folder_of(os.path.join(plain, names[0])),
             None),
            ('metafile, 4 million records', lambda: harness.use_picture(metafile),
             shows_rectangles),
            ('9000 x 9000 folder PNG', lambda: folder_of(os.path.join(large, 'large.png')),
             harness.shows_gradient),
        )
        rows = []
        for kind, settle, shows_picture in kinds:
            harness.clear_settings()
            settle()
            store('Tarnwick Style', 7)
            waters, firsts, pictures, ends = [], 0, [], []
            for run in range(runs):
                water, first = quick.time_to_water(self, 'start_times_%d' % run)
                waters.append(water if water is not None else float('inf'))
                firsts += bool(shows_picture and shows_picture(first))
                if shows_picture:
                    pictures.append(self.time_to_picture(shows_picture))
                # Pressed at 0.5 s whether or not a window is there to take it.
                ended = quick.key_ends_it_at(self, 'start_times_%d' % run, 0.5, False)[1]
                ends.append(ended if ended is not None else float('inf'))
            rows.append((kind, figure(statistics.median(waters)), figure(max(waters)),
                         '%d of %d' % (firsts, runs) if shows_picture else '-',
                         figure(statistics.median(pictures)) if pictures else '-',
                         figure(statistics.median(ends)), figure(max(ends))))
        # Water, picture: none within 20 s; a key's end: still running 2 s after it.
        print('\n%-30s %8s %8s %12s %8s %8s %8s' % ('start over', 'water', 'worst', 'picture 1st',
                                                      'picture', 'key end', 'worst'))
        for row in rows:
            print('%-30s %8s %8s %12s %8s %8s %8s' % row)

    def time_to_picture(self, shows_picture):
        """Seconds from the saver's start until the screen shows its picture (inf for not
        within 20 s); a key then ends it."""
        saver = self.start('/s')
        shown = float('inf')
        while time.monotonic() - saver.started < 20 and saver.running():
            if shows_picture(harness.root_pixels()):
                shown = time.monotonic() - saver.started
                break
        harness.xdotool('key', 'space')
        saver.exit_code_within(20)
        saver.close()
        return shown


def shows_rectangles(shot):
    """Only the metafile's black and white among the sampled pixels."""
    return {shot[i:i + 3] for i in range(0, len(shot) - 2, 3 * 997)} <= {b'\0\0\0',
                                                                       b'\xff\xff\xff'}


def figure(seconds):
    return '%.2f s' % seconds if seconds != float('inf') else 'never'


if __name__ == '__main__':
    build = os.path.join(ROOT, 'build', 'win32')
    if len(sys.argv) > 1 and sys.argv[1].isdigit():
        os.environ['TARNWICK_START_RUNS'] = sys.argv.pop(1)
    if '--saver' not in sys.argv:
        sys.argv += ['--saver', os.environ.get('TARNWICK_SAVER',
                                             os.path.join(build, 'TarnwickScreensaver.scr')),
                     '--probe', os.path.join(build, 'tests', 'e2e', 'window_probe.exe'),
                     '--preview-host', os.path.join(build, 'tests', 'e2e', 'preview_host.exe'),
                     '--objdump', 'i686-w64-mingw32-objdump', '--out', os.path.join(ROOT, 'out',
                                                                                      'bench')]
    harness.main()
