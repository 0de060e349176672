#!/usr/bin/env python3
"""TARNWICK_DISPLAYS: what it names, and that a server is started on those numbers alone.

The servers of these tests take their numbers from the run's own TARNWICK_DISPLAYS where it is
set (else from a high range that nothing else picks), so that the tests too keep to it.
"""
import os
import unittest
from unittest import mock

import x_displays

OWN_RANGE = '4100-4199'
SCREEN = '64x64x24'


class ParseTest(unittest.TestCase):
    def test_forms(self):
        for text, numbers in (('220-239', list(range(220, 240))), ('7', [7]), (' 7 ', [7]),
                              ('90,95-97', [90, 95, 96, 97]), ('3-4,3,2', [3, 4, 2]),
                              ('5-5', [5])):
            with self.subTest(text=text):
                self.assertEqual(x_displays.parse_numbers(text), numbers)

    def test_refused(self):
        for text in ('', 'abc', ':220', '220-', '-220', '239-220', '220-239,', '1.5', '22 0'):
            with self.subTest(text=text), self.assertRaises(ValueError):
                x_displays.parse_numbers(text)

    def test_unset_or_empty_keeps_the_callers_choice(self):
        for value in (None, '', '  '):
            environment = {} if value is None else {x_displays.SETTING: value}
            with self.subTest(value=value), mock.patch.dict(os.environ, environment):
                if value is None:
                    os.environ.pop(x_displays.SETTING, None)
                self.assertIsNone(x_displays.chosen_numbers())
                self.assertEqual(x_displays.chosen_numbers('90-92'), [90, 91, 92])

    def test_the_setting_wins_over_the_callers_range(self):
        with mock.patch.dict(os.environ, {x_displays.SETTING: '220-221'}):
            self.assertEqual(x_displays.chosen_numbers('90-130'), [220, 221])
            self.assertEqual(x_displays.chosen_numbers(), [220, 221])


class StartTest(unittest.TestCase):
    def setUp(self):
        own = x_displays.chosen_numbers(OWN_RANGE)
        free = [number for number in own if x_displays.is_free(number)]
        if len(free) < 2:
            self.fail('fewer than two free displays in %s' % own)
        self.first, self.second = free[:2]
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            x_displays.stop_xvfb(server)

    def start(self, *options):
        server, display = x_displays.start_xvfb(SCREEN, *options)
        self.servers.append(server)
        return display

    def test_takes_the_named_numbers_in_turn_and_no_other(self):
        with mock.patch.dict(os.environ, {x_displays.SETTING: '%d,%d' % (self.first,
                                                                          self.second)}):
            self.assertEqual(self.start(), ':%d' % self.first)
            self.assertEqual(self.start(), ':%d' % self.second)
            with self.assertRaisesRegex(RuntimeError, x_displays.SETTING):
                self.start()
        self.assertEqual([server.poll() for server in self.servers], [None, None])

    def test_a_number_another_server_wins_passes_to_the_next(self):
        with mock.patch.dict(os.environ, {x_displays.SETTING: str(self.first)}):
            self.start()
        # As if both had seen the first number free at once: the later server ends, and the
        # next number is tried.
        with mock.patch.dict(os.environ, {x_displays.SETTING: '%d,%d' % (self.first,
                                                                          self.second)}), \
                mock.patch.object(x_displays, 'is_free', return_value=True):
            self.assertEqual(self.start(), ':%d' % self.second)

    def test_a_stopped_server_frees_its_number(self):
        with mock.patch.dict(os.environ, {x_displays.SETTING: str(self.first)}):
            self.start()
            self.assertFalse(x_displays.is_free(self.first))
            x_displays.stop_xvfb(self.servers.pop())
            self.assertTrue(x_displays.is_free(self.first))
            self.assertEqual(self.start(), ':%d' % self.first)


if __name__ == '__main__':
    unittest.main()
