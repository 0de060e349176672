"""The packages as a user gets them: the zip's files, and the installer and its uninstaller run
silently in a Wine prefix of their own, made fresh for this test, and again through WoW64 in the
64-bit prefix that the test wow64_prefix makes once a run."""
import contextlib
import filecmp
import ntpath
import os
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile

import harness
from harness import SaverTestCase, wait_until, xdotool

PROGRAM = 'TarnwickScreensaver.scr'
UNINSTALL_KEY = r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick Screensaver'
# The entry of an install just for me.
USER_UNINSTALL_KEY = 'HKCU' + UNINSTALL_KEY[4:]
DESKTOP_KEY = r'HKCU\Control Panel\Desktop'
SETUP_TITLE = 'Tarnwick Screensaver Setup'
# NSIS's caption of the uninstaller's window ends in a blank; its questions' does not.
UNINSTALL_TITLE = 'Tarnwick Screensaver Uninstall '
QUESTION_TITLE = UNINSTALL_TITLE.strip()
# What a silent run reports when it could not do its work and changed nothing (NSIS's exit code
# for an abort); what Setup reports when a step failed and it took back what it wrote; what
# Uninstall.exe reports for a command line it refuses.
ABORTED = 2
NOT_INSTALLED = 3
REFUSED = 87
# What Setup puts into its folder.
OWN_FILES = ['Uninstall.dat', 'Uninstall.exe']


def quiet(*command, timeout=120):
    """Runs a command whose output nobody reads (Wine may leave processes holding it)."""
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=timeout).returncode


def values(key, *view):
    """The values of a registry key (in view, such as '/reg:32') as {name: data}; None when there
    is no such key."""
    result = harness.run_wine('reg', 'query', key, *view)
    if result.returncode != 0:
        return None
    found = {}
    for line in result.stdout.splitlines():
        fields = line.strip().split(None, 2)
        if len(fields) >= 2 and fields[1].startswith('REG_'):
            found[fields[0]] = fields[2] if len(fields) > 2 else ''
    return found


def into(folder):
    """The words that give Setup its folder as a deployment script does, /D= last and unquoted.
    /D= takes the rest of the command line as it stands: the words go apart, so that Wine quotes
    none."""
    return ('/D=' + folder).split(' ')


def entries(folder):
    """The sorted names in a folder; None when there is no such folder."""
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else None


@contextlib.contextmanager
def unwritable(path):
    """Keeps Wine from making or replacing anything in the folder (or from changing the file) at
    path of this machine: without write permission, and, since root writes regardless, immutable
    where the file system allows."""
    mode = os.stat(path).st_mode
    os.chmod(path, mode & ~0o222)
    immutable = os.geteuid() == 0 and quiet('chattr', '+i', path, timeout=10) == 0
    try:
        probe = os.path.join(path, '.probe') if os.path.isdir(path) else path
        try:
            with open(probe, 'a'):
                pass
        except OSError:
            pass
        else:
            if probe != path:
                os.remove(probe)
            raise unittest.SkipTest('cannot make %s unwritable here' % path)
        yield
    finally:
        if immutable:
            quiet('chattr', '-i', path, timeout=10)
        os.chmod(path, mode)


def click(title, x, y):
    """Clicks at x, y within the dialog with the title (which makes it active: a new window of a
    second run is not always made active without a window manager)."""
    left, top = harness.windows('#32770', title)[0]['rect'][:2]
    xdotool('mousemove', str(left + x), str(top + y), 'click', '1')
    time.sleep(0.5)


def press(*keys):
    for key in keys:
        xdotool('key', key)
        time.sleep(0.2)


def stripes(column, row):
    return ((column // 24) * 0x0841 + (row // 16) * 0x1803) & 0xFFFF


def debug_sections(program):
    """The names of the debug sections of a program file."""
    headers = subprocess.run([harness.ARGS.objdump, '-h', program], check=True,
                             capture_output=True, text=True, timeout=harness.TOOL_TIMEOUT).stdout
    return [fields[1] for fields in (line.split() for line in headers.splitlines())
            if len(fields) > 1 and fields[1].startswith('.debug')]


class InstallerTestCase(SaverTestCase):
    """Installs into a prefix of the architecture arch, made afresh unless made for the run."""
    arch = 'win32'
    # The registry view that reg, a program of the prefix's architecture, reads the
    # installer's machine-wide key in.
    view = ()
    program_files = 'Program Files'
    # Views that must not hold the key.
    other_views = ()

    @classmethod
    def make_prefix(cls):
        cls.prefix = harness.ARGS.prefix
        shutil.rmtree(cls.prefix, ignore_errors=True)

    @classmethod
    def setUpClass(cls):
        cls.make_prefix()
        os.environ['WINEPREFIX'] = cls.prefix
        os.environ['WINEARCH'] = cls.arch
        cls.keeper = None
        harness.prepare_prefix(cls.prefix)
        cls.keeper = harness.start_keeper(harness.ARGS.keeper)
        cls.windows = harness.wine_path(os.path.join(cls.prefix, 'drive_c', 'windows'))
        cls.installed = os.path.join(cls.prefix, 'drive_c', 'windows', PROGRAM)
        cls.folder = tempfile.mkdtemp(prefix='tarnwick-e2e-')
        cls.picture = os.path.join(cls.folder, 'stripes.bmp')
        harness.write_bmp(cls.picture, 683, 384, stripes)

    @classmethod
    def tearDownClass(cls):
        if cls.keeper is not None:
            cls.keeper.close()
        quiet('wineserver', '-k', timeout=30)
        shutil.rmtree(cls.folder, ignore_errors=True)

    def tearDown(self):
        super().tearDown()
        for key in (USER_UNINSTALL_KEY, UNINSTALL_KEY):
            if self.registered(key) is not None:
                self.assertEqual(self.run_registered('QuietUninstallString', key), 0, key)
        harness.clear_settings()

    def registered(self, key=UNINSTALL_KEY):
        """The values of the uninstall key; None when there is none."""
        return values(key, *self.view)

    def install(self, *words):
        """A silent install, given the words after /S; its exit code."""
        return quiet('wine', harness.ARGS.installer, '/S', *words)

    def on_drive(self, folder):
        """The path of this machine for a Windows path on drive C."""
        self.assertTrue(folder.startswith('C:\\'), folder)
        return os.path.join(self.prefix, 'drive_c', *folder[3:].split('\\'))

    def make_folder(self, folder):
        """Makes the Windows folder, which goes after the test; its path on this machine."""
        path = self.on_drive(folder)
        os.makedirs(path)
        self.addCleanup(shutil.rmtree, path, ignore_errors=True)
        return path

    def assert_nothing_installed(self):
        self.assertFalse(os.path.exists(self.installed))
        self.assertIsNone(self.registered())

    def run_registered(self, name, key=UNINSTALL_KEY):
        """Runs the uninstall command registered as name and returns its exit code."""
        command = self.registered(key)[name]
        self.assertTrue(command.startswith('"'), command)
        program, arguments = command[1:].split('"', 1)
        return quiet('wine', program, *arguments.split())

    def uninstall(self):
        """Runs the registered quiet uninstall command, which has done its work when it ends."""
        self.assertEqual(self.run_registered('QuietUninstallString'), 0)
        self.assertIsNone(self.registered())
        self.assertFalse(os.path.exists(self.installed))

    def uninstall_folder(self, key=UNINSTALL_KEY):
        """The folder of the registered uninstaller, as a path of this machine."""
        uninstaller = self.registered(key)['UninstallString'].strip('"')
        return os.path.dirname(harness.wine_path(uninstaller, '-u'))

    def assert_installed(self):
        self.assertTrue(os.path.exists(self.installed))
        self.assertIsNotNone(self.registered())
        self.assertTrue(os.path.exists(os.path.join(self.uninstall_folder(), 'Uninstall.exe')))
        self.assertEqual(values(DESKTOP_KEY).get('SCRNSAVE.EXE', '').lower(),
                         (self.windows + '\\' + PROGRAM).lower())

    def assert_removed(self, folder):
        self.assertIsNone(self.registered())
        self.assertFalse(os.path.exists(self.installed))
        self.assertFalse(os.path.exists(folder), 'the uninstaller\'s folder stays')
        self.assertNotIn('SCRNSAVE.EXE', values(DESKTOP_KEY))

    def install_run_and_uninstall(self):
        """A silent install that makes the saver the one the system starts, a run of it, and the
        uninstall, which keeps the user's settings; the uninstaller's folder."""
        harness.use_picture(self.picture)
        # The default effects, so that the water moves.
        quiet('wine', 'reg', 'delete', harness.SETTINGS_KEY, '/v', 'Tarnwick Style', '/f')
        settings = values(harness.SETTINGS_KEY)
        quiet('wine', 'reg', 'add', DESKTOP_KEY, '/v', 'ScreenSaveActive', '/d', '0', '/f')

        self.assertEqual(self.install(), 0)
        self.assertTrue(filecmp.cmp(self.installed, harness.ARGS.saver, shallow=False))
        path = self.windows + '\\' + PROGRAM
        registered = self.registered()
        self.assertIsNotNone(registered, 'no uninstall key')
        for name, data in (('DisplayName', 'Tarnwick Screensaver'), ('Publisher', 'Tarnwick'),
                           ('DisplayVersion', harness.ARGS.version), ('DisplayIcon', path),
                           ('NoModify', '0x1'), ('NoRepair', '0x1')):
            self.assertEqual(registered.get(name), data, name)
        for view in self.other_views:
            self.assertIsNone(values(UNINSTALL_KEY, view), view)
        uninstaller = registered['UninstallString']
        self.assertEqual(uninstaller,
                         '"C:\\%s\\Tarnwick Screensaver\\Uninstall.exe"' % self.program_files)
        self.assertEqual(registered['QuietUninstallString'], uninstaller + ' /S')
        launcher = harness.wine_path(uninstaller.strip('"'), '-u')
        self.assertTrue(os.path.exists(launcher))
        size = int(registered['EstimatedSize'], 16)
        files = (harness.ARGS.saver, launcher)
        self.assertEqual(size, sum((os.path.getsize(file) + 1023) // 1024 for file in files))
        # What is shipped carries no debug sections.
        for program in (self.installed, launcher):
            self.assertEqual(debug_sections(program), [], program)
        chosen = values(DESKTOP_KEY)
        self.assertEqual(chosen.get('SCRNSAVE.EXE', '').lower(), path.lower())
        self.assertEqual(chosen.get('ScreenSaveActive'), '1')

        # The saver the system would start: the one that SCRNSAVE.EXE names.
        xdotool('mousemove', '600', '400')
        shots = self.full_screen_frames('installed_saver_' + self.arch, 3,
                                        program=chosen['SCRNSAVE.EXE'])
        for i, shot in enumerate(shots):
            for j in range(i):
                self.assertNotEqual(shot, shots[j], 'frames %d and %d are the same' % (j, i))

        folder = self.uninstall_folder()
        self.uninstall()
        self.assertFalse(os.path.exists(launcher))
        self.assert_removed(folder)
        self.assertEqual(values(DESKTOP_KEY).get('ScreenSaveActive'), '0')
        self.assertEqual(values(harness.SETTINGS_KEY), settings)
        return folder


class Packages(InstallerTestCase):
    def test_zip_holds_the_program_and_a_read_me(self):
        with zipfile.ZipFile(harness.ARGS.zip) as package:
            self.assertEqual(sorted(package.namelist()), ['ReadMe.txt', PROGRAM])
            with open(harness.ARGS.saver, 'rb') as program:
                self.assertEqual(package.read(PROGRAM), program.read())
            read_me = package.read('ReadMe.txt').decode('ascii')
        self.assertTrue(read_me.startswith('Tarnwick Screensaver '), read_me[:40])
        self.assertIn('Install', read_me)
        self.assertNotIn('\n', read_me.replace('\r\n', ''), 'lines end in CR LF')
        for reads in ('BMP', 'JPEG', 'GIF', 'PNG', 'TIFF'):
            self.assertIn(reads, read_me)
        # The zip's program is the built one: it carries no debug sections.
        self.assertEqual(debug_sections(harness.ARGS.saver), [])

    def test_silent_install_sets_the_saver_that_runs_and_uninstall_keeps_the_settings(self):
        self.install_run_and_uninstall()

    def test_the_installer_window_offers_its_users_and_options(self):
        """Welcome; then the users, for anyone (preselected for an administrator, which Wine's
        user always is) or, one key down, just for me; then the options, of which the second
        (making it the screen saver) is unchecked, which an install just for me does not let
        go; then, once installed, the finish page's "Open the Screen Saver settings" is unchecked
        too (Wine has no display settings to open)."""
        # The users, and where in the dialog the label of their choice is.
        for users, where, key in (('anyone', (90, 132), UNINSTALL_KEY),
                                  ('me', (80, 194), USER_UNINSTALL_KEY)):
            with self.subTest(users=users):
                quiet('wine', 'reg', 'delete', DESKTOP_KEY, '/v', 'SCRNSAVE.EXE', '/f')
                setup = subprocess.Popen(['wine', harness.ARGS.installer],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    self.assertTrue(wait_until(lambda: harness.windows('#32770', SETUP_TITLE), 20,
                                               interval=0.2), 'no installer window')
                    press('Return')
                    time.sleep(2)
                    click(SETUP_TITLE, *where)
                    harness.screenshot('installer_users_' + users)
                    press('Return')
                    time.sleep(2)
                    press('Down', 'space')
                    harness.screenshot('installer_options_' + users)
                    press('Return')
                    self.assertTrue(wait_until(lambda: self.registered(key) is not None, 20,
                                               interval=0.5), 'nothing installed')
                    time.sleep(2)
                    press('space')
                    harness.screenshot('installer_finish_' + users)
                    press('Return')
                    self.assertEqual(setup.wait(timeout=20), 0)
                finally:
                    if setup.poll() is None:
                        setup.kill()
                        setup.wait()
                self.assertIsNotNone(self.registered(key))
                folder = self.uninstall_folder(key)
                if users == 'anyone':
                    self.assertTrue(filecmp.cmp(self.installed, harness.ARGS.saver,
                                                shallow=False))
                    self.assertNotIn('SCRNSAVE.EXE', values(DESKTOP_KEY))
                else:
                    self.assertFalse(os.path.exists(self.installed))
                    program = os.path.join(folder, PROGRAM)
                    self.assertTrue(filecmp.cmp(program, harness.ARGS.saver, shallow=False))
                    self.assertEqual(harness.wine_path(values(DESKTOP_KEY)['SCRNSAVE.EXE'], '-u'),
                                     program)
                    self.assertIsNone(self.registered())
                self.assertEqual(self.run_registered('QuietUninstallString', key), 0)
                self.assertFalse(os.path.exists(folder))

    def test_an_install_just_for_me_writes_nothing_of_the_machines(self):
        """setup.exe /S /CurrentUser: the program and its uninstaller in the user's own programs
        folder, the user's screen saver by its full path, the entry under HKCU; nothing in the
        Windows folder (which it cannot write meanwhile) or in HKLM. Its uninstaller removes it
        all, keeps the user's settings and writes nothing in HKLM either (the saver's run may:
        Wine lists its sound devices there)."""
        harness.use_picture(self.picture)
        quiet('wine', 'reg', 'delete', harness.SETTINGS_KEY, '/v', 'Tarnwick Style', '/f')
        settings = values(harness.SETTINGS_KEY)
        machine = self.machine_registry()
        with unwritable(os.path.join(self.prefix, 'drive_c', 'windows')):
            self.assertEqual(self.install('/CurrentUser'), 0)
        self.assertEqual(self.machine_registry(), machine, 'HKLM changed')
        self.assertIsNone(self.registered())
        self.assertFalse(os.path.exists(self.installed))
        registered = self.registered(USER_UNINSTALL_KEY)
        self.assertIsNotNone(registered, 'no entry under HKCU')
        folder = self.uninstall_folder(USER_UNINSTALL_KEY)
        self.assertTrue(os.path.realpath(folder).startswith(
            os.path.realpath(os.path.join(self.prefix, 'drive_c', 'users')) + os.sep), folder)
        uninstaller = registered['UninstallString'].strip('"')
        self.assertTrue(uninstaller.endswith(
            '\\AppData\\Local\\Programs\\Tarnwick Screensaver\\Uninstall.exe'), uninstaller)
        self.assertEqual(registered['QuietUninstallString'], '"%s" /S' % uninstaller)
        self.assertEqual(entries(folder), sorted(OWN_FILES + [PROGRAM]))
        program = os.path.join(folder, PROGRAM)
        self.assertTrue(filecmp.cmp(program, harness.ARGS.saver, shallow=False))
        # Wine runs every program with administrator rights; on Windows, Setup and both parts of
        # the uninstaller ask for the user's highest, so that a user without them runs them too.
        for name in (harness.ARGS.installer, *(os.path.join(folder, own) for own in OWN_FILES)):
            with open(name, 'rb') as shipped:
                self.assertIn(b'<requestedExecutionLevel level="highestAvailable"', shipped.read(), name)
        chosen = values(DESKTOP_KEY)
        self.assertEqual(chosen.get('SCRNSAVE.EXE'), ntpath.join(ntpath.dirname(uninstaller),
                                                                 PROGRAM))
        self.assertEqual(registered['DisplayIcon'], chosen['SCRNSAVE.EXE'])
        self.assertEqual(chosen.get('ScreenSaveActive'), '1')
        # The saver the system would start: the one that SCRNSAVE.EXE names.
        xdotool('mousemove', '600', '400')
        shots = self.full_screen_frames('installed_saver_just_for_me', 2,
                                        program=chosen['SCRNSAVE.EXE'])
        self.assertNotEqual(shots[0], shots[1], 'the water does not move')
        machine = self.machine_registry()

        self.assertEqual(self.run_registered('QuietUninstallString', USER_UNINSTALL_KEY), 0)
        self.assertIsNone(self.registered(USER_UNINSTALL_KEY))
        self.assertFalse(os.path.exists(folder))
        chosen = values(DESKTOP_KEY)
        self.assertNotIn('SCRNSAVE.EXE', chosen)
        self.assertEqual(chosen.get('ScreenSaveActive'), '0')
        self.assertEqual(values(harness.SETTINGS_KEY), settings)
        self.assertEqual(self.machine_registry(), machine, 'HKLM changed')

    def machine_registry(self):
        """HKLM as reg exports it."""
        exported = os.path.join(self.folder, 'hklm.reg')
        self.assertEqual(quiet('wine', 'reg', 'export', 'HKLM', harness.wine_path(exported),
                               '/y'), 0)
        with open(exported, 'rb') as registry:
            return registry.read()

    def test_an_install_just_for_me_keeps_to_the_same_rules(self):
        """A folder new, empty or its own earlier install's; either scope, not both; an upgrade
        goes into its folder; its uninstaller acts on its recorded folder alone."""
        self.assertEqual(self.install(), 0)
        anyone = harness.wine_path(self.uninstall_folder())
        for words in (['/CurrentUser'] + into('C:\\windows'), ['/CurrentUser', '/AllUsers'],
                      ['/CurrentUser'] + into(anyone)):
            with self.subTest(words=' '.join(words)):
                self.assertEqual(self.install(*words), ABORTED)
                self.assertIsNone(self.registered(USER_UNINSTALL_KEY))
        self.assertEqual(self.install('/CurrentUser'), 0)
        folder = self.uninstall_folder(USER_UNINSTALL_KEY)
        self.assertEqual(self.install('/CurrentUser', *into('C:\\second')), ABORTED)
        self.assertFalse(os.path.exists(self.on_drive('C:\\second')))
        self.assertEqual(self.install('/CurrentUser'), 0)
        self.assertEqual(self.uninstall_folder(USER_UNINSTALL_KEY), folder)
        backup = self.on_drive('C:\\backup')
        shutil.copytree(folder, backup)
        self.addCleanup(shutil.rmtree, backup, ignore_errors=True)
        self.assertEqual(quiet('wine', os.path.join(backup, 'Uninstall.exe'), '/S'), ABORTED)
        self.assertEqual(entries(folder), sorted(OWN_FILES + [PROGRAM]))
        self.assertIsNotNone(self.registered(USER_UNINSTALL_KEY))
        self.assertTrue(os.path.exists(self.installed))
        self.assertIsNotNone(self.registered())

    def test_installs_for_anyone_and_just_for_me_stand_side_by_side(self):
        """Each uninstaller removes its own install, and the screen-saver choice while it names
        its program; the other install, and a choice naming the other program, stay."""
        self.assertEqual(self.install(), 0)
        self.assertEqual(self.install('/CurrentUser'), 0)
        keys = {'anyone': UNINSTALL_KEY, 'me': USER_UNINSTALL_KEY}
        programs = {'anyone': self.windows + '\\' + PROGRAM,
                    'me': ntpath.join(ntpath.dirname(self.registered(
                        USER_UNINSTALL_KEY)['UninstallString'].strip('"')), PROGRAM)}
        # What is installed again first; whose uninstaller runs; whose program the choice names
        # after.
        for again, removed, chosen in ((None, 'anyone', 'me'), ('anyone', 'me', 'anyone'),
                                       (None, 'anyone', None)):
            with self.subTest(again=again, removed=removed):
                if again:
                    self.assertEqual(self.install(), 0)
                self.assertEqual(self.run_registered('QuietUninstallString', keys[removed]), 0)
                self.assertIsNone(self.registered(keys[removed]))
                self.assertFalse(os.path.exists(harness.wine_path(programs[removed], '-u')))
                if chosen:
                    # The other install, whose program the choice names.
                    self.assertIsNotNone(self.registered(keys[chosen]))
                    self.assertTrue(os.path.exists(harness.wine_path(programs[chosen], '-u')))
                self.assertEqual(values(DESKTOP_KEY).get('SCRNSAVE.EXE'),
                                 programs.get(chosen))

    def test_uninstall_keeps_a_screen_saver_chosen_since(self):
        self.assertEqual(self.install(), 0)
        other = self.windows + '\\system32\\other.scr'
        quiet('wine', 'reg', 'add', DESKTOP_KEY, '/v', 'SCRNSAVE.EXE', '/d', other, '/f')
        self.uninstall()
        self.assertEqual(values(DESKTOP_KEY).get('SCRNSAVE.EXE'), other)

    def test_a_running_settings_dialog_stops_a_silent_run_until_it_is_closed(self):
        self.assertEqual(self.install(), 0)
        dialog = self.start('/c', program=self.windows + '\\' + PROGRAM)
        self.assertTrue(wait_until(
            lambda: harness.windows('#32770', 'Tarnwick Screensaver Settings'), 10, interval=0.2))
        # A silent run cannot ask; it waits a few seconds, then fails and says so.
        self.assertEqual(self.install(), ABORTED)
        # Given the folder as uninstallers take it (_?=, which must stand unquoted, hence the short
        # form of the folder), it fails all the same.
        folder = ntpath.dirname(self.registered()['UninstallString'].strip('"'))
        folder = harness.wine_path(folder, '-s')
        self.assertNotIn(' ', folder)
        self.assertEqual(quiet('wine', folder + '\\Uninstall.exe', '/S', '_?=' + folder), ABORTED)
        self.assertTrue(os.path.exists(self.installed))
        self.assertIsNotNone(self.registered())
        dialog.kill()
        # Installing again replaces the file, whatever it holds now.
        with open(self.installed, 'ab') as program:
            program.write(b'changed')
        self.assertEqual(self.install(), 0)
        self.assertTrue(filecmp.cmp(self.installed, harness.ARGS.saver, shallow=False))
        # A copy run elsewhere with the folder, as callers run uninstallers to learn their exit
        # code, removes everything too.
        copy = os.path.join(self.folder, 'Uninstall.exe')
        shutil.copy(os.path.join(self.uninstall_folder(), 'Uninstall.exe'), copy)
        self.assertEqual(quiet('wine', copy, '/S', '_?=' + folder), 0)
        self.assertIsNone(self.registered())
        self.assertFalse(os.path.exists(self.installed))
        self.assertFalse(os.path.exists(harness.wine_path(folder, '-u')))

    def test_the_uninstall_commands_end_with_their_outcome(self):
        """While the program runs, the documented command and the registered ones fail and change
        nothing; once it has ended, each has removed everything by the time it ends."""
        documented = 'C:\\Program Files\\Tarnwick Screensaver\\Uninstall.exe'
        program = self.windows + '\\' + PROGRAM
        # The uninstaller's window would end a running saver (it takes the focus), so the settings
        # dialog holds the program while the interactive run asks.
        for run, mode, running in (
                ('documented', '/s', harness.saver_windows),
                ('quiet', '/s', harness.saver_windows),
                ('interactive', '/c',
                 lambda: harness.windows('#32770', 'Tarnwick Screensaver Settings'))):
            with self.subTest(run=run):
                self.assertEqual(self.install(), 0)
                self.assertEqual(self.registered()['UninstallString'], '"%s"' % documented)
                folder = self.uninstall_folder()
                if run == 'documented':
                    uninstall = lambda: quiet('wine', documented, '/S')
                elif run == 'quiet':
                    uninstall = lambda: self.run_registered('QuietUninstallString')
                else:
                    uninstall = self.uninstall_interactively
                holder = self.start(mode, program=program)
                self.assertTrue(wait_until(running, 10, interval=0.2), 'the program is not up')
                self.assertEqual(uninstall(), ABORTED)
                self.assert_installed()
                holder.kill()
                self.assertTrue(wait_until(lambda: not running(), 10))
                self.assertEqual(uninstall(), 0)
                self.assertIsNone(self.registered())
                self.assertFalse(os.path.exists(self.installed))
                self.assertFalse(os.path.exists(folder), 'the uninstaller\'s folder stays')
                self.assertNotIn('SCRNSAVE.EXE', values(DESKTOP_KEY))

    def test_the_uninstaller_refuses_a_command_line_that_would_displace_its_folder(self):
        """Before it changes anything: silently with the code for it, or else with a message;
        /s in lower case is the silent switch."""
        self.assertEqual(self.install(), 0)
        folder = self.uninstall_folder()
        program = self.registered()['UninstallString'].strip('"')
        for arguments in (['/S', '/D=C:\\windows'], ['/S'] + ['argument'] * 120):
            with self.subTest(arguments=' '.join(arguments)[:30]):
                self.assertEqual(quiet('wine', program, *arguments, timeout=60), REFUSED)
                self.assert_installed()
        self.assertEqual(self.answer_refusal('uninstaller_refuses', QUESTION_TITLE, program,
                                             '/D=C:\\windows'), REFUSED)
        self.assert_installed()
        silent = harness.WineProgram(program, '/s')
        try:
            self.assertEqual(silent.exit_code_within(60), 0, 'not silent')
        finally:
            silent.close()
        self.assert_removed(folder)

    def test_cancelling_the_uninstaller_changes_nothing(self):
        self.assertEqual(self.install(), 0)
        uninstall = self.start_interactive_uninstall()
        press('Escape')
        self.assertEqual(uninstall.exit_code_within(20), ABORTED)
        uninstall.close()
        self.assert_installed()

    def test_a_file_of_the_users_in_the_folder_stops_the_uninstall(self):
        """The folder goes with the rest, or nothing does."""
        self.assertEqual(self.install(), 0)
        folder = self.uninstall_folder()
        notes = os.path.join(folder, 'notes.txt')
        with open(notes, 'w') as output:
            output.write('mine')
        self.assertEqual(self.run_registered('QuietUninstallString'), ABORTED)
        self.assert_installed()
        self.assertTrue(os.path.exists(notes))
        os.remove(notes)
        self.uninstall()
        self.assert_removed(folder)

    def test_setup_installs_only_into_a_folder_of_its_own(self):
        """A new folder (made, with the folders above it that are missing), an empty one, or its
        own install's; any other it refuses with ABORTED and changes nothing. The uninstaller
        then removes the folders Setup made, and no other."""
        self.make_folder('C:\\empty')
        with open(self.on_drive('C:\\file.txt'), 'w') as output:
            output.write('mine')
        self.addCleanup(os.remove, self.on_drive('C:\\file.txt'))
        drive = self.on_drive('C:\\')
        # The words that give the folder, and the folder on drive C that must stay as it was. A
        # quoted /D= and /d= are no switches to NSIS, which would install into its default.
        refused = [(into(folder), folder if folder.startswith('C:') else 'C:\\') for folder in (
            'C:\\ProgramData', 'C:\\Program Files', 'C:\\windows\\system32', 'C:\\windows', 'C:\\',
            'C:\\file.txt', 'C:\\' + 'x' * 250, 'Q:\\no drive')]
        refused += [(['/D=C:\\quoted folder'], 'C:\\'), (['/d=C:\\lower'], 'C:\\')]
        for words, watched in refused:
            with self.subTest(words=' '.join(words)[:40]):
                before = [entries(drive), entries(self.on_drive(watched))]
                self.assertEqual(self.install(*words), ABORTED)
                self.assert_nothing_installed()
                self.assertEqual([entries(drive), entries(self.on_drive(watched))], before)
        self.assertTrue(os.path.isfile(self.on_drive('C:\\file.txt')))
        # The folder given; then the folder to look at and what it holds once uninstalled (None:
        # it is gone).
        for folder, looked_at, stays in (
                ('C:\\empty', 'C:\\empty', []),
                ('C:\\empty\\new', 'C:\\empty', []),
                ('C:\\new', 'C:\\new', None),
                ('C:\\made\\deeper\\still', 'C:\\made', None),
                # Made where the path leads, and nothing on the way.
                ('C:\\made\\..\\other\\x', 'C:\\other', None),
                ('C:\\made\\..\\other\\x', 'C:\\made', None),
                # Spelled with a trailing backslash, in another case.
                ('C:\\EMPTY\\', 'C:\\empty', [])):
            with self.subTest(folder=folder):
                self.addCleanup(shutil.rmtree, self.on_drive(looked_at), ignore_errors=True)
                self.assertEqual(self.install(*into(folder)), 0)
                self.assertEqual(entries(self.uninstall_folder()), OWN_FILES)
                self.uninstall()
                self.assertEqual(entries(self.on_drive(looked_at)), stays)

    def test_a_step_that_fails_takes_back_what_the_run_wrote(self):
        """The uninstaller goes first and every step is checked: a folder, file or entry that
        cannot be written ends the run with NOT_INSTALLED and what it wrote taken away; an earlier
        install stays, and its uninstaller still removes it."""
        self.make_folder('C:\\locked')
        windows = os.path.join(self.prefix, 'drive_c', 'windows')
        default = self.on_drive('C:\\%s\\Tarnwick Screensaver' % self.program_files)
        # What cannot be written, the words for Setup, the folder to look at and what it holds
        # once Setup ends.
        for locked, words, looked_at, stays in (
                ('C:\\locked', into('C:\\locked'), 'C:\\locked', []),
                ('C:\\locked', into('C:\\locked\\new'), 'C:\\locked', []),
                ('the Windows folder', (), default, None)):
            with self.subTest(locked=locked, words=' '.join(words)):
                path = windows if locked == 'the Windows folder' else self.on_drive(locked)
                with unwritable(path):
                    self.assertEqual(self.install(*words), NOT_INSTALLED)
                self.assert_nothing_installed()
                self.assertEqual(entries(looked_at if looked_at == default
                                         else self.on_drive(looked_at)), stays)
        with self.subTest(locked='Uninstall.dat, over an earlier install'):
            self.assertEqual(self.install(), 0)
            folder = self.uninstall_folder()
            with open(self.installed, 'ab') as program:
                program.write(b'earlier')
            with open(self.installed, 'rb') as program:
                earlier = program.read()
            with unwritable(os.path.join(folder, 'Uninstall.dat')):
                self.assertEqual(self.install(), NOT_INSTALLED)
            self.assert_installed()
            with open(self.installed, 'rb') as program:
                self.assertEqual(program.read(), earlier)
            self.uninstall()
            self.assert_removed(folder)

    def test_the_folder_an_entry_names_is_setups_only_with_its_uninstaller(self):
        """An entry whose uninstaller is another program's (its folder holds no Uninstall.dat)
        names no install of Setup's: Setup neither upgrades it nor refuses for it, and leaves that
        program's files alone; the uninstaller refuses to act on it."""
        other = self.make_folder('C:\\other')
        with open(os.path.join(other, 'Uninstall.exe'), 'wb') as program:
            program.write(b'another program')
        self.assertEqual(quiet('wine', 'reg', 'add', UNINSTALL_KEY, *self.view, '/v',
                               'UninstallString', '/d', '"C:\\other\\Uninstall.exe"', '/f'), 0)
        self.assertEqual(self.install(*into('C:\\other')), ABORTED)
        self.assertEqual(self.install(), 0)
        self.assertEqual(entries(other), ['Uninstall.exe'])
        with open(os.path.join(other, 'Uninstall.exe'), 'rb') as program:
            self.assertEqual(program.read(), b'another program')
        folder = self.uninstall_folder()
        self.assertEqual(entries(folder), OWN_FILES)
        # Setup's own uninstaller, copied beside the other program's files, is refused there.
        shutil.copy(os.path.join(folder, 'Uninstall.dat'), other)
        self.assertEqual(quiet('wine', os.path.join(folder, 'Uninstall.exe'), '/S', '_?=C:\\other'),
                         ABORTED)
        self.assert_installed()
        self.uninstall()
        self.assert_removed(folder)
        self.assertEqual(entries(other), ['Uninstall.dat', 'Uninstall.exe'])

    def test_the_uninstaller_removes_only_the_folders_named_as_made(self):
        """The entry names the outermost folder Setup made; the uninstaller removes the folders
        from the install folder up to it, and no other: neither a count of folders edited by hand
        nor a name that is not on the install folder's path makes it remove more."""
        self.make_folder('C:\\outer')
        # The folder given; the value edited by hand (name, type, data); the folder to look at
        # and what it holds once uninstalled (None: it is gone).
        for folder, edit, looked_at, stays in (
                ('C:\\outer\\inner', ('FoldersMade', 'REG_DWORD', '3'), 'C:\\outer', []),
                ('C:\\outer', ('FoldersMade', 'REG_DWORD', '1'), 'C:\\outer', []),
                ('C:\\outer\\inner', ('FolderMade', 'REG_SZ', 'C:\\windows'), 'C:\\outer',
                 ['inner'])):
            with self.subTest(folder=folder, edit=edit):
                self.assertEqual(self.install(*into(folder)), 0)
                name, kind, data = edit
                self.assertEqual(quiet('wine', 'reg', 'add', UNINSTALL_KEY, *self.view, '/v', name,
                                       '/t', kind, '/d', data, '/f'), 0)
                self.uninstall()
                self.assertEqual(entries(self.on_drive(looked_at)), stays)
                self.assertTrue(os.path.isdir(os.path.join(self.prefix, 'drive_c', 'windows')))
                shutil.rmtree(self.on_drive('C:\\outer\\inner'), ignore_errors=True)

    def test_two_installers_started_together_install_once(self):
        """Into different folders: one installs, the other refuses with ABORTED and changes
        nothing, as it does when they run one after the other."""
        folders = ['C:\\one', 'C:\\two']
        for folder in folders:
            self.addCleanup(shutil.rmtree, self.on_drive(folder), ignore_errors=True)
        setups = [harness.WineProgram(harness.ARGS.installer, '/S', *into(folder))
                  for folder in folders]
        try:
            codes = [setup.exit_code_within(120) for setup in setups]
        finally:
            for setup in setups:
                setup.close()
        self.assertEqual(sorted(codes), [0, ABORTED])
        installed = folders[codes.index(0)]
        refused = folders[codes.index(ABORTED)]
        self.assertTrue(os.path.samefile(self.uninstall_folder(), self.on_drive(installed)))
        self.assertFalse(os.path.exists(self.on_drive(refused)))
        self.uninstall()
        self.assertFalse(os.path.exists(self.on_drive(installed)))

    def test_an_upgrade_keeps_its_folder_and_what_setup_did_not_make(self):
        """Setup run again goes into the install's folder (by itself, or given it in any
        spelling), keeping its record of what it made; the uninstaller leaves what Setup did not
        make. An install of a version that recorded no name (a count, or nothing) counts its
        folder as made only while it holds nothing else, and no folder above it."""
        folder = 'C:\\my tools'
        path = self.on_drive(folder)
        self.addCleanup(shutil.rmtree, path, ignore_errors=True)
        # How the folder is made, what is added to it after the install, how Setup is run again;
        # what stays of the folder.
        for made, added, again, stays in (
                ('before', 'notes.txt', 'by itself', ['notes.txt']),
                ('by Setup', None, 'short name', None),
                ('by a version that counted', None, 'by itself', None),
                ('by a version that kept no record', 'notes.txt', 'by itself', ['notes.txt'])):
            with self.subTest(made=made, added=added, again=again):
                shutil.rmtree(path, ignore_errors=True)
                if made == 'before':
                    os.mkdir(path)
                self.assertEqual(self.install(*into(folder)), 0)
                if added:
                    with open(os.path.join(path, added), 'w') as output:
                        output.write('mine')
                if made.startswith('by a version'):
                    self.assertEqual(quiet('wine', 'reg', 'delete', UNINSTALL_KEY, *self.view,
                                           '/v', 'FolderMade', '/f'), 0)
                if made == 'by a version that counted':
                    self.assertEqual(quiet('wine', 'reg', 'add', UNINSTALL_KEY, *self.view, '/v',
                                           'FoldersMade', '/t', 'REG_DWORD', '/d', '1', '/f'), 0)
                # A second folder would leave the first one's uninstaller unlisted.
                self.assertEqual(self.install(*into('C:\\second')), ABORTED)
                self.assertFalse(os.path.exists(self.on_drive('C:\\second')))
                if again == 'short name':
                    short = harness.wine_path(folder, '-s')
                    self.assertNotIn(' ', short)
                    self.assertEqual(self.install('/D=' + short.lower() + '\\'), 0)
                else:
                    self.assertEqual(self.install(), 0)
                self.assertTrue(os.path.samefile(self.uninstall_folder(), path))
                self.assertEqual(self.registered()['UninstallString'],
                                 '"%s\\Uninstall.exe"' % folder)
                self.assertNotIn('FoldersMade', self.registered())
                self.uninstall()
                self.assertEqual(entries(path), stays)

    def test_the_uninstaller_acts_on_the_recorded_folder_alone(self):
        """Started for a copy of the folder, it refuses with ABORTED and changes nothing, and so
        it does with no install recorded; the recorded folder in any spelling it removes."""
        self.assertEqual(self.install(), 0)
        folder = self.uninstall_folder()
        original = os.path.join(folder, 'Uninstall.exe')
        backup = self.on_drive('C:\\backup')
        shutil.copytree(folder, backup)
        self.addCleanup(shutil.rmtree, backup, ignore_errors=True)
        copy = os.path.join(backup, 'Uninstall.exe')
        for program, arguments in ((copy, ['/S']), (original, ['/S', '_?=C:\\backup']),
                                   (copy, ['/S', '_?=C:\\backup'])):
            with self.subTest(program=program, arguments=arguments):
                self.assertEqual(quiet('wine', program, *arguments), ABORTED)
                self.assert_installed()
                self.assertEqual(entries(folder), OWN_FILES)
                self.assertEqual(entries(backup), OWN_FILES)
        short = harness.wine_path(harness.wine_path(folder), '-s')
        self.assertEqual(quiet('wine', copy, '/S', '_?=' + short.lower() + '\\'), 0)
        self.assert_removed(folder)
        self.assertEqual(entries(backup), OWN_FILES)
        self.assertEqual(quiet('wine', copy, '/S'), ABORTED)
        self.assertEqual(entries(backup), OWN_FILES)

    def test_a_refused_folder_is_named_when_not_silent(self):
        """Setup given a folder not its own, once the users are chosen (past the welcome), and the
        uninstaller of a copy, say why they refuse."""
        self.assertEqual(self.answer_refusal('setup_refuses_the_folder', SETUP_TITLE,
                                             harness.ARGS.installer, '/D=C:\\windows', pages=2),
                         ABORTED)
        self.assert_nothing_installed()
        self.assertEqual(self.install(), 0)
        backup = self.on_drive('C:\\backup')
        shutil.copytree(self.uninstall_folder(), backup)
        self.addCleanup(shutil.rmtree, backup, ignore_errors=True)
        self.assertEqual(self.answer_refusal('uninstaller_refuses_the_folder', QUESTION_TITLE,
                                             os.path.join(backup, 'Uninstall.exe')), ABORTED)
        self.assert_installed()
        self.assertEqual(entries(backup), OWN_FILES)

    def answer_refusal(self, shot, title, *command, pages=0):
        """Runs the command, goes on through that many pages of its window (whose title the
        message shares), screenshots the message it shows, answers it; its exit code."""
        refused = harness.WineProgram(*command)
        try:
            if pages:
                self.assertTrue(wait_until(lambda: harness.windows('#32770', title), 20,
                                           interval=0.2), 'no window')
                for _ in range(pages):
                    time.sleep(2)
                    press('Return')
            self.assertTrue(wait_until(lambda: len(harness.windows('#32770', title)) > bool(pages),
                                       20, interval=0.2), 'no message')
            harness.screenshot(shot)
            press('Return')
            return refused.exit_code_within(20)
        finally:
            refused.close()

    def start_interactive_uninstall(self):
        """Starts the registered uninstall command as the list of programs does; the running
        program, once its window is up (ended after the test at the latest)."""
        uninstall = harness.WineProgram(self.registered()['UninstallString'].strip('"'))
        self.addCleanup(uninstall.close)
        self.assertTrue(wait_until(lambda: harness.windows('#32770', UNINSTALL_TITLE), 20,
                                   interval=0.2), 'no uninstaller window')
        time.sleep(1)
        return uninstall

    def uninstall_interactively(self):
        """Runs the registered uninstall command as the list of programs does and answers with
        the keyboard: Uninstall, then Cancel if it asks to retry, then Close; its exit code."""
        uninstall = self.start_interactive_uninstall()
        try:
            press('Return')
            # A held program makes it ask, after a few seconds, whether to retry.
            asks = lambda: harness.windows('#32770', QUESTION_TITLE)
            if wait_until(lambda: asks() or self.registered() is None, 20,
                          interval=0.3) and asks():
                harness.screenshot('uninstaller_asks')
                press('Escape')
            time.sleep(1)
            harness.screenshot('uninstaller_done')
            press('Return')
            code = uninstall.exit_code_within(20)
            self.assertIsNotNone(code, 'the uninstaller did not end')
            return code
        finally:
            uninstall.close()


class WoW64Packages(InstallerTestCase):
    """The same on 64-bit Windows, which runs the installer and the saver through WoW64."""
    arch = 'win64'
    view = ('/reg:32',)
    other_views = ('/reg:64',)
    program_files = 'Program Files (x86)'

    @classmethod
    def make_prefix(cls):
        cls.prefix = harness.ARGS.prefix64

    def test_silent_install_runs_and_uninstalls_through_wow64(self):
        self.install_run_and_uninstall()


if __name__ == '__main__':
    harness.main('--installer', '--zip', '--keeper', '--prefix', '--prefix64', '--version')
