"""The held file the e2e tests hold a picture back with (held_file.py), without Wine: its size is
known and its bytes wait for release(), a reader killed meanwhile ends, and unheld it tells when
a reader has closed it again."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from held_file import HeldFile

DATA = os.urandom(3 << 20)  # many reads of the kernel's largest size


class HeldFileTest(unittest.TestCase):
    by_helper = False  # as the user's rights allow: root mounts it itself

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='held-test-')
        self.addCleanup(shutil.rmtree, self.folder, True)

    def held(self, held=True):
        file = HeldFile(os.path.join(self.folder, 'mount'), 'picture.png', DATA, held=held,
                        by_helper=self.by_helper)
        file.__enter__()
        self.addCleanup(file.close)
        return file

    def reader(self, path):
        return subprocess.Popen([sys.executable, '-c', 'import hashlib, sys; print(hashlib.sha256('
                                 'open(sys.argv[1], "rb").read()).hexdigest())', path],
                                stdout=subprocess.PIPE, text=True)

    def test_reads_wait_for_release_and_then_give_the_bytes(self):
        file = self.held()
        self.assertEqual(os.stat(file.path).st_size, len(DATA))
        self.assertEqual(os.listdir(os.path.dirname(file.path)), ['picture.png'])
        reader = self.reader(file.path)
        self.addCleanup(reader.kill)
        self.assertTrue(file.wait_for_reader(20), 'no read came')
        self.assertFalse(file.wait_for_close(0.5), 'a waiting read was answered')
        self.assertIsNone(reader.poll(), 'the reader did not wait')
        file.release()
        output, _ = reader.communicate(timeout=30)
        self.assertEqual(output.strip(), hashlib.sha256(DATA).hexdigest())
        self.assertTrue(file.wait_for_close(10))

    def test_a_reader_killed_while_it_waits_ends(self):
        file = self.held()
        reader = self.reader(file.path)
        self.assertTrue(file.wait_for_reader(20), 'no read came')
        reader.kill()
        self.assertIsNotNone(reader.wait(timeout=10), 'the killed reader still waits')
        reader.stdout.close()

    def test_unheld_it_answers_at_once_and_tells_when_it_was_read_and_closed(self):
        file = self.held(held=False)
        self.assertFalse(file.wait_for_close(0), 'closed before anyone read it')
        reader = self.reader(file.path)
        output, _ = reader.communicate(timeout=30)
        self.assertEqual(output.strip(), hashlib.sha256(DATA).hexdigest())
        self.assertTrue(file.wait_for_close(10), 'the close was not seen')

    def test_closed_it_leaves_no_mount(self):
        file = self.held()
        file.close()
        self.assertFalse(os.path.exists(file.folder))
        with open('/proc/self/mounts') as mounts:
            self.assertNotIn(file.folder, mounts.read())


class HeldFileByHelperTest(HeldFileTest):
    """The same, mounted through fusermount3 as for an ordinary user, even when run as root."""
    by_helper = True

    def test_it_is_named_and_owned_as_one_mounted_directly(self):
        file = self.held()
        with open('/proc/self/mounts') as mounts:
            entry = next(line.split() for line in mounts if line.split()[1] == file.folder)
        self.assertEqual(entry[:3], ['tarnwick-held', file.folder, 'fuse.tarnwick-held'])
        self.assertIn('user_id=%d' % os.getuid(), entry[3].split(','))


if __name__ == '__main__':
    unittest.main(verbosity=2)
