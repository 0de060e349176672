"""The built program: a PE32 GUI program that imports nothing but DLLs that ship with Windows."""
import re
import subprocess

import harness

SYSTEM_DLLS = {'advapi32.dll', 'comctl32.dll', 'comdlg32.dll', 'gdi32.dll', 'kernel32.dll',
               'msvcrt.dll', 'ole32.dll', 'oleaut32.dll', 'shell32.dll', 'user32.dll',
               'winmm.dll', 'version.dll', 'shlwapi.dll'}


class ProgramFile(harness.unittest.TestCase):
    def objdump(self, *options):
        return subprocess.run([harness.ARGS.objdump, *options, harness.ARGS.saver],
                              check=True, capture_output=True, text=True,
                              timeout=harness.TOOL_TIMEOUT).stdout

    def test_is_a_32_bit_windows_gui_program(self):
        self.assertIn('file format pei-i386', self.objdump('-f'))
        self.assertRegex(self.objdump('-p'), r'Subsystem\s+00000002\s+\(Windows GUI\)')

    def test_imports_only_system_dlls(self):
        imported = {name.lower() for name in re.findall(r'DLL Name: (\S+)', self.objdump('-p'))}
        self.assertIn('kernel32.dll', imported)
        self.assertLessEqual(imported, SYSTEM_DLLS)
        self.assertFalse(any('skin' in name for name in imported))


if __name__ == '__main__':
    harness.main()
