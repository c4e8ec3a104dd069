"""A settings file that cannot be written at start-up: the calculator reports it on standard error,
ends with status 1 and never shows a window.

Usage: test_startup_failure.py CALC [unittest options]
"""

import os
import stat
import sys
import tempfile
import unittest

from harness import Program, XServer, exe_from_args, program_copy, unprivileged_user

CALC = None


def setUpModule():
    global x
    x = XServer().start()


def tearDownModule():
    x.stop()


class StartupFailure(unittest.TestCase):
    def setUp(self):
        self.dir = self.enterContext(tempfile.TemporaryDirectory(prefix="calc-e2e-"))
        self.exe = program_copy(CALC, self.dir, "calc")
        self.ini = os.path.join(self.dir, "calc.ini")

    def assert_fails_without_a_window(self, user=None):
        with x.record_maps() as maps, Program(x, self.exe, user=user) as program:
            status = program.wait()
            self.assertEqual(status, 1, program.stderr)
            self.assertIn(self.ini, program.stderr)
            self.assertEqual(maps.poll(), [], "a window was mapped")

    def test_settings_path_that_is_a_directory(self):
        os.mkdir(self.ini)
        self.assert_fails_without_a_window()
        self.assertEqual(os.listdir(self.ini), [])

    def test_directory_that_cannot_be_written(self):
        user = unprivileged_user(self.dir)
        os.chmod(self.dir, stat.S_IRUSR | stat.S_IXUSR)
        self.addCleanup(os.chmod, self.dir, stat.S_IRWXU)
        if user is None and os.access(self.dir, os.W_OK):
            self.skipTest("permissions do not bind this user")
        self.assert_fails_without_a_window(user)
        self.assertFalse(os.path.exists(self.ini))


if __name__ == "__main__":
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
