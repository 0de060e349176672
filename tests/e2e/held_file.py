"""A picture file whose bytes arrive when the test says so, as from a slow share or a file still
being fetched from the cloud: a one-file FUSE file system, spoken straight to /dev/fuse.

    with HeldFile(folder, 'large.png', data) as held:
        ... held.path is there, its size is known, every read waits ...
        held.wait_for_reader(20)      # a reader waits on the bytes
        held.release()                # those reads and every later one are answered
        held.wait_for_close(20)       # every reader has closed the file again

With held=False every read is answered at once: the file only tells when it was read and closed.
With by_helper=True even root mounts it through fusermount3, as an ordinary user does.

Opening and the file's attributes are answered at once (Wine's server opens files, and a server
held up would hold every Wine program); only the reads wait. A reader ended meanwhile (its thread
or process killed) gets its read cancelled, as a redirector cancels the I/O of an ending thread.
Needs the kernel's FUSE (/dev/fuse, which udev opens to every user). Root mounts it itself; an
ordinary user (or root refused by mount(2)) mounts it through the setuid fusermount3 (package
fuse3), as libfuse does.
"""
import ctypes
import errno
import os
import shutil
import socket
import stat
import struct
import subprocess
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
_FSNAME, _SUBTYPE = 'tarnwick-held', 'tarnwick-held'
_FUSERMOUNT = 'fusermount3'
_HELPER_TIMEOUT = 30

_libc = ctypes.CDLL(None, use_errno=True)


def _device_problem():
    """Why this user cannot open /dev/fuse, with the fix; None when it can."""
    if not os.path.exists('/dev/fuse'):
        return ("the kernel's FUSE device /dev/fuse is missing: load the module (modprobe fuse)"
                ' or, in a container, pass the device in (--device /dev/fuse)')
    if os.access('/dev/fuse', os.R_OK | os.W_OK):
        return None
    mode = stat.S_IMODE(os.stat('/dev/fuse').st_mode)
    return ('/dev/fuse is mode %04o, closed to this user (udev makes it 0666 on Debian; without'
            ' udev, as in many containers, the kernel leaves it to root): run'
            ' "sudo chmod 666 /dev/fuse", or run the tests as root' % mode)


def _mount_by_helper(folder):
    """The FUSE device of a file system that fusermount3 mounted on folder for this user: the
    helper opens /dev/fuse, mounts it and hands the descriptor back over a socket."""
    helper = shutil.which(_FUSERMOUNT)
    if helper is None:
        raise RuntimeError('mounting a held file as an ordinary user needs %s: install the'
                           ' package fuse3 (scripts/setup does)' % _FUSERMOUNT)
    options = 'rw,nosuid,nodev,fsname=%s,subtype=%s' % (_FSNAME, _SUBTYPE)
    if os.geteuid() == 0:
        options += ',allow_other'
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    with ours:
        with theirs:
            try:
                process = subprocess.Popen(
                    [helper, '-o', options, '--', folder], pass_fds=(theirs.fileno(),),
                    env=dict(os.environ, _FUSE_COMMFD=str(theirs.fileno())),
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            except OSError as error:
                raise RuntimeError('cannot run %s: %s' % (helper, error))
        # Only the helper holds its end now: it ending unheard ends this wait too.
        ours.settimeout(_HELPER_TIMEOUT)
        try:
            _, descriptors, _, _ = socket.recv_fds(ours, 1, 1)
        except OSError:
            descriptors = []
    try:
        _, complaint = process.communicate(timeout=_HELPER_TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        _, complaint = process.communicate()
    if process.returncode == 0 and len(descriptors) == 1:
        os.set_inheritable(descriptors[0], False)
        return descriptors[0]
    for descriptor in descriptors:
        os.close(descriptor)
    reason = _device_problem() or complaint.decode(errors='replace').strip() or (
        'it exited with %d' % process.returncode)
    raise RuntimeError('%s cannot mount a held file on %s: %s' % (_FUSERMOUNT, folder, reason))


def unmount(folder, by_helper):
    """Detaches the file system mounted on folder, at once even while it is in use: by
    fusermount3 for a mount it made (or when umount2 is refused), itself otherwise."""
    if not by_helper and _libc.umount2(folder.encode(), _MNT_DETACH) == 0:
        return
    try:
        subprocess.run([_FUSERMOUNT, '-u', '-z', '--', folder], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=_HELPER_TIMEOUT)
    except FileNotFoundError:
        pass  # without fusermount3 there is no mount of its to undo


def _attr(node, size):
    mode = (stat.S_IFDIR | 0o755) if node == _ROOT else (stat.S_IFREG | 0o444)
    # ino, size, blocks, atime, mtime, ctime, their nanoseconds, mode, nlink, uid, gid, rdev,
    # blksize, flags
    return struct.pack('<QQQQQQIIIIIIIIII', node, size, (size + 511) // 512, 0, 0, 0, 0, 0, 0,
                       mode, 2 if node == _ROOT else 1, os.getuid(), os.getgid(), 0, 4096, 0)


class HeldFile:
    """The file name holding data in a file system mounted on folder (made, and removed after)."""

    def __init__(self, folder, name, data, held=True, by_helper=False):
        self.folder, self.name, self.data = folder, name.encode(), data
        self.path = os.path.join(folder, name)
        self._lock = threading.Lock()
        self._held = {}  # unique -> (offset, size) of the reads waiting
        self._released = not held
        self._reader = threading.Event()
        self._closed = threading.Event()
        self._openings = 0
        self._device = None
        self._by_helper = by_helper or os.geteuid() != 0
        self._thread = None

    def __enter__(self):
        os.makedirs(self.folder, exist_ok=True)
        self._device = None if self._by_helper else self._mount_directly()
        if self._device is None:
            self._device = _mount_by_helper(self.folder)
            self._by_helper = True
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        return self

    def _mount_directly(self):
        """The FUSE device of the file system mounted on folder, or None when mount(2) is
        refused for want of the right (a container's root may lack it)."""
        try:
            device = os.open('/dev/fuse', os.O_RDWR | os.O_CLOEXEC)
        except OSError as error:
            raise RuntimeError('a held file needs the kernel\'s FUSE (/dev/fuse): %s' % error)
        options = 'fd=%d,rootmode=40000,user_id=%d,group_id=%d,allow_other' % (
            device, os.getuid(), os.getgid())
        if _libc.mount(_FSNAME.encode(), self.folder.encode(), b'fuse.' + _SUBTYPE.encode(),
                       _MS_NOSUID | _MS_NODEV, options.encode()) == 0:
            return device
        error = ctypes.get_errno()
        os.close(device)
        if error == errno.EPERM:
            return None
        raise RuntimeError('cannot mount a held file on %s: %s' % (self.folder,
                                                                   os.strerror(error)))

    def __exit__(self, *exception):
        self.close()
        return False

    def close(self):
        """Unmounts the file system; a read still waiting fails."""
        if self._device is None:
            return
        unmount(self.folder, self._by_helper)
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
