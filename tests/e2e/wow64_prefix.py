"""Makes the 64-bit Wine prefix at the path given, afresh: once a run, for the tests that run the
saver through WoW64 (the first start of a 64-bit prefix takes a while)."""
import os
import shutil
import sys

import harness


def make(prefix):
    shutil.rmtree(prefix, ignore_errors=True)
    os.environ.update(WINEPREFIX=prefix, WINEARCH='win64')
    harness.prepare_prefix(prefix)
    with open(os.path.join(prefix, 'system.reg'), errors='replace') as registry:
        if '#arch=win64' not in registry.read(4096):
            raise RuntimeError(prefix + ' is not a 64-bit prefix')


if __name__ == '__main__':
    make(sys.argv[1])
