"""The start-up failure report names the module by the executable's exact file name, and the
settings file by its exact path, also when that name or its directory holds bytes that are not
text in the locale's encoding.

Usage: test_module_name.py CALC [unittest options]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from harness import XServer, exe_from_args

CALC = None


def setUpModule():
    global x
    x = XServer().start()


def tearDownModule():
    x.stop()


class ModuleName(unittest.TestCase):
    def run_failing(self, directory, name):
        """Runs a copy named name in directory (bytes) whose settings path is a directory."""
        base = os.fsencode(self.enterContext(tempfile.TemporaryDirectory(prefix="calc-e2e-")))
        where = os.path.join(base, directory)
        os.makedirs(where, exist_ok=True)
        exe = os.path.join(where, name)
        shutil.copy2(CALC, exe)
        os.mkdir(os.path.splitext(exe)[0] + b".ini")
        env = dict(os.environ, DISPLAY=x.display_name, QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=x.runtime_dir)
        done = subprocess.run([exe], env=env, capture_output=True, timeout=60,
                              stdin=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 1, done.stderr)
        return done.stderr, os.path.splitext(exe)[0] + b".ini"

    def test_names_the_module_exactly(self):
        cases = [("plain", b".", b"calc"),
                 ("directory with 0xFF", b"d\xff", b"calc"),
                 ("0xFE file", b".", b"calc\xfe"),
                 ("0xFE file in 0xFF directory", b"d\xff", b"calc\xfe")]
        for row, directory, name in cases:
            with self.subTest(row):
                err, settings = self.run_failing(directory, name)
                self.assertIn(b" in module " + name + b" at ", err)
                self.assertIn(b'"' + os.path.normpath(settings) + b'"', err)


if __name__ == "__main__":
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
