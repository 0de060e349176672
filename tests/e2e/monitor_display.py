"""A private Xvfb split into monitors, and a Wine prefix of its own that reads them.

Wine's X11 driver sees the monitors of `xrandr --setmonitor` through Xinerama when its UseXRandR
is off; Xvfb must run with -noreset, or it resets (and forgets the monitors) when its last
client leaves. With no monitors and the driver's defaults it is one screen whose mode xrandr
changes. Everything started here has its output sent nowhere and is ended on exit.
"""
import subprocess

import harness
import wine_sandbox
from harness import QUIET


class Monitor:
    """One monitor in X root pixels (the root's corner is the virtual screen's corner)."""

    def __init__(self, name, width, height, x, y, primary=False):
        self.name, self.width, self.height, self.x, self.y = name, width, height, x, y
        self.primary = primary


class MonitorDisplay:
    def __init__(self, width, height, monitors, prefix, keeper, x11_driver=(('UseXRandR', 'N'),),
                 depth=24):
        self.width, self.height, self.monitors = width, height, monitors
        self.depth = depth
        self.x11_driver = x11_driver
        self.prefix, self.keeper = prefix, keeper
        self.xvfb = self.keeper_process = None
        self.environment = wine_sandbox.SavedEnvironment()

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        self.xvfb, display = wine_sandbox.start_xvfb(self.width, self.height, '-noreset',
                                                     depth=self.depth)
        self.environment.set(DISPLAY=display, WINEPREFIX=self.prefix, WINEARCH='win32')
        for monitor in self.monitors:
            # Physical size at 96 pixels per inch; the output "screen" goes to the primary.
            name = ('*' if monitor.primary else '') + monitor.name
            geometry = '%d/%dx%d/%d+%d+%d' % (monitor.width, monitor.width * 254 // 960,
                                             monitor.height, monitor.height * 254 // 960,
                                             monitor.x, monitor.y)
            subprocess.run(['xrandr', '--setmonitor', name, geometry,
                            'screen' if monitor.primary else 'none'],
                           check=True, timeout=10, **QUIET)
        # The X11 driver reads its settings and the monitors when the server starts.
        harness.prepare_prefix(self.prefix, *self.x11_driver)
        subprocess.run(['wineserver', '-p'], timeout=30, **QUIET)
        self.keeper_process = harness.start_keeper(self.keeper)

    def __exit__(self, *exception):
        if self.keeper_process is not None:
            self.keeper_process.close()
        if 'WINEPREFIX' in self.environment:
            subprocess.run(['wineserver', '-k'], timeout=30, **QUIET)
        wine_sandbox.stop_xvfb(self.xvfb)
        self.environment.restore()
        return False
