"""Command lines the saver does not understand, and previews no host shows (in a window that does
not exist, or in the desktop window), end quietly with no window."""
import harness


class MalformedCommandLines(harness.SaverTestCase):
    def test_end_quietly_without_a_window(self):
        desktop = harness.run_wine(harness.ARGS.probe, 'desktop', check=True).stdout.split()[1]
        for arguments in (['/p'], ['/l'], ['/p', '12345678'], ['/p', 'abc'], ['/x'], ['/a'],
                          ['/c', '12345678'], ['s'], ['/px', '12'], ['/p', desktop],
                          ['/l', desktop]):
            with self.subTest(arguments=arguments):
                saver = self.start(*arguments)
                self.assertEqual(saver.exit_code_within(5), 0)
                self.assertEqual(harness.saver_windows(), [])
                self.assertEqual(harness.windows('WindowsScreenSaverClass', 'Preview'), [])


if __name__ == '__main__':
    harness.main()
