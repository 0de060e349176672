#!/usr/bin/env python3
"""A Windows test's own machine: a private Xvfb, a copy of the run's Wine prefix, a desktop keeper
and a temporary folder, so that CTest can run such tests side by side.

    wine_sandbox.py --prepare         makes the run's prefix (the template) once, and is done
    wine_sandbox.py COMMAND...        runs COMMAND in a sandbox of its own and ends with its code

CTest runs every Windows test through this (tarnwick_wine_test sets the environment below; the
unit test programs get it as their emulator, the e2e tests from harness.main()):
    TARNWICK_WINE_TEST      the test's name: its folder under TARNWICK_WINE_SANDBOXES
    TARNWICK_WINE_TEMPLATE  the prefix every sandbox copies (made here when missing)
    TARNWICK_WINE_SANDBOXES where the sandboxes live while their tests run
    TARNWICK_DESKTOP_KEEPER desktop_keeper.exe
    TARNWICK_WINE_TIMEOUT   the test's CTest TIMEOUT: the sandbox ends its test a little earlier,
                            so that nothing it started outlives it
    TARNWICK_KEEPER_DELAY   holds the keeper back that many seconds while the test already runs
    WINEARCH                win32 (when unset), or win64: a prefix of that architecture, copied
                            from the run's one of it (TEMPLATE-win64)
Inside, DISPLAY, WINEPREFIX and TMPDIR are the sandbox's, and TARNWICK_SANDBOX names its folder.

Everything long-lived started here (Xvfb, wineserver, and through the keeper Wine's desktop and
services) gets /dev/null or a log file, never the caller's output, and all of it ends with the
sandbox.
"""
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import time

import held_file
import x_displays
from x_displays import QUIET

SCREEN = (1366, 768)  # an odd width on purpose: the field rounds it up to 1368
# What the sandbox keeps of a test's TIMEOUT for ending it and cleaning up.
CLEAN_UP_SECONDS = 10
READY_MARK = '.tarnwick-ready'
# Settings of every test prefix: Xvfb has no window manager, so with Wine's windows unmanaged,
# hiding one does not wait for a window manager's answer (2 s each); a crashed program ends
# instead of leaving Wine's error dialog over the screen.
PREFIX_SETTINGS = ((r'HKCU\Software\Wine\X11 Driver', 'Managed', 'REG_SZ', 'N'),
                   (r'HKCU\Software\Wine\WineDbg', 'ShowCrashDialog', 'REG_DWORD', '0'))


def wine_environment(**values):
    environment = dict(os.environ, WINEDEBUG='-all', WINEDLLOVERRIDES='mscoree,mshtml=')
    environment.update(values)
    return environment


def start_xvfb(width, height, *options, depth=24):
    """A private Xvfb on a free display (of TARNWICK_DISPLAYS where it is set; never another
    server's): (process, ':N')."""
    return x_displays.start_xvfb('%dx%dx%d' % (width, height, depth), *options)


stop_xvfb = x_displays.stop_xvfb


def prefix_arch(prefix):
    """The architecture a prefix was made for ('win32', 'win64'), from its system.reg."""
    try:
        with open(os.path.join(prefix, 'system.reg'), errors='replace') as registry:
            for line in registry:
                if line.startswith('#arch='):
                    return line.strip()[len('#arch='):]
    except OSError:
        pass
    return None


def wine_version():
    return subprocess.run(['wine', '--version'], capture_output=True, text=True,
                          timeout=30).stdout.strip()


def apply_prefix_settings(environment, *extra):
    """Writes the settings every test prefix has (and extra (key, name, type, value) ones) into
    the prefix of environment, then ends its server so that the next program reads them."""
    for key, name, kind, value in PREFIX_SETTINGS + tuple(extra):
        code = subprocess.run(['wine', 'reg', 'add', key, '/v', name, '/t', kind, '/d', value,
                               '/f'], env=environment, timeout=120, **QUIET).returncode
        if code != 0:
            raise RuntimeError('cannot set %s\\%s in %s' % (key, name, environment['WINEPREFIX']))
    subprocess.run(['wineserver', '-k'], env=environment, timeout=30, **QUIET)
    subprocess.run(['wineserver', '-w'], env=environment, timeout=60, **QUIET)


def template_for(template, arch):
    """The run's prefix of that architecture: template itself for 'win32', beside it for others."""
    return template if arch == 'win32' else '%s-%s' % (template, arch)


def prepare_template(template, arch='win32'):
    """Makes the prefix at template for arch ('win32', or 'win64' where Wine has it), with the
    test settings, unless it is ready for this Wine already; one caller at a time does it, the
    others wait for it."""
    os.makedirs(os.path.dirname(template), exist_ok=True)
    mark = os.path.join(template, READY_MARK)
    with open(template + '.lock', 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        version = wine_version()
        try:
            with open(mark) as ready:
                if ready.read().strip() == version:
                    return
        except OSError:
            pass
        print('wine_sandbox: preparing the prefix %s' % template, flush=True)
        xvfb, display = start_xvfb(*SCREEN)
        try:
            environment = wine_environment(WINEPREFIX=template, WINEARCH=arch, DISPLAY=display)
            if prefix_arch(template) != arch:
                shutil.rmtree(template, ignore_errors=True)
                subprocess.run(['wineboot', '-i'], env=environment, timeout=300, **QUIET)
                subprocess.run(['wineserver', '-w'], env=environment, timeout=120, **QUIET)
                if prefix_arch(template) != arch:
                    raise RuntimeError('cannot make the Wine prefix ' + template)
            apply_prefix_settings(environment)
        finally:
            stop_xvfb(xvfb)
        with open(mark, 'w') as ready:
            ready.write(version + '\n')


def copy_prefix(template, prefix):
    """A copy of the ready template at prefix (a copy is far quicker than making a prefix)."""
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    subprocess.run(['cp', '-a', '--reflink=auto', template, prefix], check=True, timeout=120)


def detach_mounts(folder):
    """Detaches every file system mounted under folder (a test's held files, left by a test
    that was ended), so that the folder can go."""
    inside = os.path.realpath(folder) + '/'
    with open('/proc/self/mounts') as mounts:
        points = [line.split()[1].encode().decode('unicode_escape') for line in mounts]
    for point in sorted((point for point in points if point.startswith(inside)), reverse=True):
        # An ordinary user's held files were mounted by fusermount3, and only it unmounts them.
        held_file.unmount(point, by_helper=os.geteuid() != 0)


class SavedEnvironment:
    """Variables of the process's environment set for a while, and then put back as they were."""

    def __init__(self):
        self.saved = {}

    def set(self, **values):
        for name, value in values.items():
            self.saved.setdefault(name, os.environ.get(name))
            os.environ[name] = value

    def __contains__(self, name):
        return name in self.saved

    def restore(self):
        for name, value in self.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        self.saved = {}


class Sandbox:
    """Entered, the process's environment is the sandbox's; left, everything in it has ended and
    its folder is gone."""

    def __init__(self, name, template, root, keeper, size=SCREEN, arch='win32'):
        self.name, self.keeper, self.size, self.arch = name, keeper, size, arch
        self.template = template_for(template, arch)
        self.folder = os.path.join(root, name)
        self.xvfb = self.keeper_process = None
        self.environment = SavedEnvironment()

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        prepare_template(self.template, self.arch)
        shutil.rmtree(self.folder, ignore_errors=True)
        prefix = os.path.join(self.folder, 'prefix')
        temp = os.path.join(self.folder, 'tmp')
        copy_prefix(self.template, prefix)
        os.makedirs(temp)
        self.xvfb, display = start_xvfb(*self.size)
        self.environment.set(DISPLAY=display, WINEPREFIX=prefix, WINEARCH=self.arch, TMPDIR=temp,
                             TARNWICK_SANDBOX=self.folder, TARNWICK_WINE_TEMPLATE=self.template,
                             WINEDEBUG='-all', WINEDLLOVERRIDES='mscoree,mshtml=')
        # One server for the whole test saves a server start per Wine program.
        subprocess.run(['wineserver', '-p'], timeout=30, **QUIET)
        self._start_keeper()

    def _start_keeper(self):
        # Wine's desktop process ends a moment after the last window closes, and a program
        # starting just then can stall; the keeper's window, kept off the screen, avoids that.
        # Whichever Wine program first needs the desktop starts it, with that program's standard
        # handles: the keeper, with its output in a log, so that no test's pipe is held open.
        log_path = os.path.join(self.folder, 'desktop-keeper.log')
        delay = os.environ.get('TARNWICK_KEEPER_DELAY', '0')
        if not delay.isdigit():
            raise RuntimeError('TARNWICK_KEEPER_DELAY must be a number of seconds, not %r' % delay)
        with open(log_path, 'wb') as log:
            command = ['wine', self.keeper]
            if int(delay) > 0:
                print('wine_sandbox: desktop keeper held back by %s s' % delay, flush=True)
                command = ['sh', '-c', 'sleep "$0" && exec "$@"', delay, *command]
            self.keeper_process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                                   stdout=log, stderr=subprocess.STDOUT)
        if int(delay) > 0:
            return
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            with open(log_path, errors='replace') as log:
                if any(line.startswith('ready') for line in log):
                    return
            if self.keeper_process.poll() is not None:
                break
            time.sleep(0.1)
        with open(log_path, errors='replace') as log:
            raise RuntimeError('the desktop keeper did not come up within 60 s: ' + log.read())

    def __exit__(self, *exception):
        if 'WINEPREFIX' in self.environment:
            # Ends every Wine program of the prefix, the keeper and the desktop among them.
            subprocess.run(['wineserver', '-k'], timeout=30, **QUIET)
            subprocess.run(['wineserver', '-w'], timeout=30, **QUIET)
        if self.keeper_process is not None:
            self.keeper_process.kill()
            self.keeper_process.wait()
        stop_xvfb(self.xvfb)
        self.environment.restore()
        detach_mounts(self.folder)
        shutil.rmtree(self.folder, ignore_errors=True)
        return False


class Stopped(Exception):
    pass


def _stop(signal_number, _frame):
    raise Stopped(signal.Signals(signal_number).name)


def run(command, name=None, template=None, root=None, keeper=None):
    """Runs command in a sandbox of its own (what the environment names wins over the arguments);
    its exit code. Ends it a little before TARNWICK_WINE_TIMEOUT, and then waits out that time, so
    that CTest reports the test as timed out, with nothing of it left behind."""
    began = time.monotonic()
    environment = os.environ
    name = environment.get('TARNWICK_WINE_TEST', name)
    template = environment.get('TARNWICK_WINE_TEMPLATE', template)
    root = environment.get('TARNWICK_WINE_SANDBOXES', root)
    keeper = environment.get('TARNWICK_DESKTOP_KEEPER', keeper)
    if not (name and template and root and keeper):
        print('wine_sandbox: no TARNWICK_WINE_TEST, _TEMPLATE, _SANDBOXES or DESKTOP_KEEPER: '
              'register the test with tarnwick_wine_test', file=sys.stderr)
        return 2
    timeout = int(environment.get('TARNWICK_WINE_TIMEOUT', '0')) or None
    for stop_signal in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(stop_signal, _stop)
    try:
        # A test may ask for another architecture (WINEARCH=win64): its run's prefix is beside.
        with Sandbox(name, template, root, keeper, arch=environment.get('WINEARCH', 'win32')):
            left = None if timeout is None else timeout - CLEAN_UP_SECONDS - (
                time.monotonic() - began)
            # A session of its own, so that its whole group can be ended.
            test = subprocess.Popen(command, stdin=subprocess.DEVNULL, start_new_session=True)
            try:
                return test.wait(timeout=left)
            except subprocess.TimeoutExpired:
                print('wine_sandbox: %s still ran %d s before its time-out of %d s; ending it' % (
                    name, CLEAN_UP_SECONDS, timeout), file=sys.stderr, flush=True)
            finally:
                if test.poll() is None:
                    os.killpg(test.pid, signal.SIGKILL)
                    test.wait()
        # Out of time: wait for CTest to end us, so that it reports the time-out as such.
        time.sleep(max(0.0, timeout - (time.monotonic() - began)) + 5)
        return 124
    except Stopped as stopped:
        print('wine_sandbox: stopped by %s' % stopped, file=sys.stderr)
        return 130


def main(arguments):
    if arguments == ['--prepare']:
        template = os.environ.get('TARNWICK_WINE_TEMPLATE')
        if not template:
            print('wine_sandbox: no TARNWICK_WINE_TEMPLATE', file=sys.stderr)
            return 2
        arch = os.environ.get('WINEARCH', 'win32')
        prepare_template(template_for(template, arch), arch)
        return 0
    if not arguments or arguments[0].startswith('-'):
        print(__doc__, file=sys.stderr)
        return 2
    return run(arguments)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
