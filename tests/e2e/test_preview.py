"""The preview mode: a child "Preview" filling the host's 152 x 112 client area."""
import re
import signal
import time

import harness


class Preview(harness.SaverTestCase):
    def test_child_fills_the_host_and_ends_with_it(self):
        harness.paint_root()
        host = harness.WineProgram(harness.ARGS.preview_host, harness.ARGS.saver, '3')
        self.addCleanup(host.close)

        def line_starting(*beginnings):
            return next((line for line in host.output().split('\n')
                         if line.startswith(beginnings)), None)

        child = harness.wait_until(lambda: line_starting('child', 'no-child'), 15)
        self.assertIsNotNone(child, 'the preview host reported nothing')
        match = re.match(r'child (\S+)\|(.*) (-?\d+) (-?\d+) (-?\d+) (-?\d+) '
                         r'screen (-?\d+) (-?\d+) (-?\d+) (-?\d+)$', child.strip())
        self.assertIsNotNone(match, child)
        self.assertEqual(match.group(1), 'WindowsScreenSaverClass')
        self.assertEqual(match.group(2), 'Preview')
        self.assertEqual(tuple(int(value) for value in match.groups()[2:6]), (0, 0, 152, 112))

        # Wine draws a child of another process's window nowhere, so what the preview shows cannot
        # be read off the screen here; the screenshot is kept for people.
        time.sleep(1)
        harness.screenshot('preview_running')

        self.assertIsNotNone(host.exit_code_within(20), 'the preview host did not end')
        ending = line_starting('saver-') or ''
        match = re.match(r'saver-exit (\d+) (\d+)', ending)
        self.assertIsNotNone(match, 'the saver outlived its host: %r' % ending)
        self.assertEqual(int(match.group(1)), 0)
        self.assertLess(int(match.group(2)), 2000)

    def test_ends_when_its_host_is_killed(self):
        # The host dies without destroying its window, as a display settings process killed from
        # the task manager would: the system takes its windows away, ours with them.
        host = harness.WineProgram(harness.ARGS.preview_host, '-', '60')
        self.addCleanup(host.close)
        announced = harness.wait_until(lambda: re.search(r'^host (\d+)$', host.output(), re.M),
                                       15)
        self.assertIsNotNone(announced, 'the preview host reported nothing')
        saver = self.start('/p', announced.group(1))
        self.assertTrue(harness.wait_until(lambda: re.search(r'^child ', host.output(), re.M), 15),
                        'no preview child: %r' % host.output())
        time.sleep(1)
        self.assertTrue(saver.running())
        host.process.send_signal(signal.SIGKILL)
        host.process.wait()
        self.assertEqual(saver.exit_code_within(5), 0, 'the saver outlived its killed host')


if __name__ == '__main__':
    harness.main()
