"""A picture file whose bytes arrive when the test says so, as from a slow share or a file still
being fetched from the cloud: a one-file FUSE file system, spoken straight to /dev/fuse.

    with HeldFile(folder, 'large.png', data) as held:
        ... held.path is there, its size is known, every read waits ...
        held.wait_for_reader(20)      # a reader waits on the bytes
        held.release()                # those reads and every later one are answered
        held.wait_for_close(20)       # every reader has closed the file again

With held=False every read is answered at once: the file only tells when it was read and closed.

Opening and the file's attributes are answered at once (Wine's server opens files, and a server
held up would hold every Wine program); only the reads wait. A reader ended meanwhile (its thread
or process killed) gets its read cancelled, as a redirector cancels the I/O of an ending thread.
Needs root (mounting) and the kernel's FUSE (/dev/fuse).
"""
import ctypes
import errno
import os
import stat
import struct
import threading

_LOOKUP, _FORGET, _GETATTR, _OPEN, _READ, _STATFS, _RELEASE, _FLUSH, _INIT = (
    1, 2, 3, 14, 15, 17, 18, 25, 26)
_OPENDIR, _READDIR, _RELEASEDIR, _INTERRUPT, _DESTROY, _BATCH_FORGET = 27, 28, 29, 36, 38, 42
_NO_REPLY = (_FORGET, _BATCH_FORGET)

_IN_HEADER = struct.Struct('<IIQQIIIHH')
_OUT_HEADER = struct.Struct('<IiQ')
_ROOT, _FILE = 1, 2
_FOPEN_DIRECT_IO = 1
_MNT_DETACH = 2
_MS_NOSUID, _MS_NODEV = 2, 4
# Attributes and names are kept by the kernel this long (seconds): they never change.
_VALID = 3600

_libc = ctypes.CDLL(None, use_errno=True)


def _attr(node, size):
    mode = (stat.S_IFDIR | 0o755) if node == _ROOT else (stat.S_IFREG | 0o444)
    # ino, size, blocks, atime, mtime, ctime, their nanoseconds, mode, nlink, uid, gid, rdev,
    # blksize, flags
    return struct.pack('<QQQQQQIIIIIIIIII', node, size, (size + 511) // 512, 0, 0, 0, 0, 0, 0,
                       mode, 2 if node == _ROOT else 1, os.getuid(), os.getgid(), 0, 4096, 0)


class HeldFile:
    """The file name holding data in a file system mounted on folder (made, and removed after)."""

    def __init__(self, folder, name, data, held=True):
        self.folder, self.name, self.data = folder, name.encode(), data
        self.path = os.path.join(folder, name)
        self._lock = threading.Lock()
        self._held = {}  # unique -> (offset, size) of the reads waiting
        self._released = not held
        self._reader = threading.Event()
        self._closed = threading.Event()
        self._openings = 0
        self._device = None
        self._thread = None

    def __enter__(self):
        os.makedirs(self.folder, exist_ok=True)
        try:
            self._device = os.open('/dev/fuse', os.O_RDWR | os.O_CLOEXEC)
        except OSError as error:
            raise RuntimeError('a held file needs the kernel\'s FUSE (/dev/fuse): %s' % error)
        options = 'fd=%d,rootmode=40000,user_id=%d,group_id=%d,allow_other' % (
            self._device, os.getuid(), os.getgid())
        if _libc.mount(b'tarnwick-held', self.folder.encode(), b'fuse.tarnwick-held',
                       _MS_NOSUID | _MS_NODEV, options.encode()) != 0:
            os.close(self._device)
            raise RuntimeError('cannot mount a held file on %s (root only): %s' % (
                self.folder, os.strerror(ctypes.get_errno())))
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exception):
        self.close()
        return False

    def close(self):
        """Unmounts the file system; a read still waiting fails."""
        if self._device is None:
            return
        _libc.umount2(self.folder.encode(), _MNT_DETACH)
        # Closing the device ends the connection, and the serving thread's read with it.
        os.close(self._device)
        self._device = None
        self._thread.join(10)
        os.rmdir(self.folder)

    def wait_for_reader(self, timeout):
        """True once a read of the file waits (or was answered), within timeout seconds."""
        return self._reader.wait(timeout)

    def wait_for_close(self, timeout):
        """True once the file was read and every reader has closed it since, within timeout
        seconds."""
        return self._closed.wait(timeout) and self._reader.is_set()

    def release(self):
        """Answers the reads waiting and, from now on, every read at once."""
        with self._lock:
            self._released = True
            held, self._held = self._held, {}
        for unique, (offset, size) in held.items():
            self._reply(unique, 0, self.data[offset:offset + size])

    def _reply(self, unique, error, payload=b''):
        try:
            os.write(self._device, _OUT_HEADER.pack(_OUT_HEADER.size + len(payload), -error,
                                                    unique) + payload)
        except (OSError, TypeError):
            # The request was cancelled meanwhile, or the file system is gone.
            pass

    def _serve(self):
        while True:
            try:
                request = os.read(self._device, 1 << 20 | 4096)
            except OSError as error:
                if error.errno == errno.EINTR:
                    continue
                return  # unmounted or closed
            if not request:
                return
            _, opcode, unique, node, _, _, _, _, _ = _IN_HEADER.unpack_from(request)
            body = request[_IN_HEADER.size:]
            if opcode not in _NO_REPLY:
                self._answer(opcode, unique, node, body)
            if opcode == _DESTROY:
                return

    def _answer(self, opcode, unique, node, body):
        size = len(self.data)
        if opcode == _INIT:
            major, minor, readahead, _ = struct.unpack_from('<IIII', body)
            # major, minor, max_readahead, flags, max_background, congestion_threshold,
            # max_write, time_gran, max_pages, map_alignment, flags2, unused
            self._reply(unique, 0, struct.pack('<IIIIHHIIHHI7I', 7, min(minor, 31), readahead, 0,
                                               16, 12, 1 << 17, 1, 32, 0, 0, *[0] * 7))
        elif opcode == _LOOKUP:
            if node == _ROOT and body.rstrip(b'\0') == self.name:
                self._reply(unique, 0, struct.pack('<QQQQII', _FILE, 0, _VALID, _VALID, 0, 0) +
                            _attr(_FILE, size))
            else:
                self._reply(unique, errno.ENOENT)
        elif opcode == _GETATTR:
            self._reply(unique, 0, struct.pack('<QII', _VALID, 0, 0) + _attr(node, size))
        elif opcode in (_OPEN, _OPENDIR):
            if opcode == _OPEN:
                with self._lock:
                    self._openings += 1
                    self._closed.clear()
            # Direct: every read comes here, none is answered from the page cache.
            self._reply(unique, 0, struct.pack('<QII', 0, _FOPEN_DIRECT_IO if opcode == _OPEN
                                               else 0, 0))
        elif opcode == _READ:
            offset, length = struct.unpack_from('<QQI', body)[1:]
            self._reader.set()
            with self._lock:
                if not self._released:
                    self._held[unique] = (offset, length)
                    return
            self._reply(unique, 0, self.data[offset:offset + length])
        elif opcode == _READDIR:
            offset = struct.unpack_from('<QQ', body)[1]
            entries = b''
            for index, (entry_node, name, kind) in enumerate(
                    ((_ROOT, b'.', 4), (_ROOT, b'..', 4), (_FILE, self.name, 8))):
                if index >= offset:
                    entry = struct.pack('<QQII', entry_node, index + 1, len(name), kind) + name
                    entries += entry + b'\0' * (-len(entry) % 8)
            self._reply(unique, 0, entries)
        elif opcode == _STATFS:
            # blocks, bfree, bavail, files, ffree, bsize, namelen, frsize, padding, spare
            self._reply(unique, 0, struct.pack('<QQQQQIIII6I', (size + 4095) // 4096, 0, 0, 2, 0,
                                               4096, 255, 4096, 0, *[0] * 6))
        elif opcode == _RELEASE:
            # The last descriptor of one opening is gone.
            self._reply(unique, 0)
            with self._lock:
                self._openings -= 1
                if self._openings == 0 and self._reader.is_set():
                    self._closed.set()
        elif opcode in (_RELEASEDIR, _FLUSH, _DESTROY):
            self._reply(unique, 0)
        elif opcode == _INTERRUPT:
            (cancelled,) = struct.unpack_from('<Q', body)
            with self._lock:
                waiting = self._held.pop(cancelled, None)
            if waiting is not None:
                self._reply(cancelled, errno.EINTR)
        else:
            self._reply(unique, errno.ENOSYS)
