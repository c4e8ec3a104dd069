"""A settings file that cannot be written at start-up: the calculator reports it on standard error,
ends with status 1 and never shows a window. The report names the module by the executable's
exact file name and the settings file by its exact path, also when they hold bytes that are not
text in the locale's encoding, and gives the system's reason in the locale's encoding. Started
with ".." after a symbolic link, it names the file that the system tried, not the one that
dropping ".." with the name before it would give. Started with standard error closed, as some
launchers start it, the calculator still ends so, and starts and closes as usual: nothing it
writes to the stream may reach the display connection. With it open, what the toolkit says as it
starts reaches it.

Usage: test_startup_failure.py CALC [unittest options]
"""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

from harness import (Program, ProgramCopy, exe_from_args, has_locale, module_server,
                     unprivileged_user)

CALC = None


def setUpModule():
    global x
    x = module_server()


class StartupFailure(ProgramCopy, unittest.TestCase):
    def setUp(self):
        self.use_copy(CALC)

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

    def test_dot_dot_after_a_symbolic_link_names_the_file_tried(self):
        # top/link leads to sub in the program's folder: link/.. is that folder, which takes no
        # file, while top itself, where collapsing link/.. would lead, takes one.
        top = os.path.join(self.dir, "top")
        os.mkdir(top)
        os.mkdir(os.path.join(self.dir, "sub"))
        os.symlink("../sub", os.path.join(top, "link"))
        user = unprivileged_user(self.dir)
        os.chmod(self.dir, stat.S_IRUSR | stat.S_IXUSR)
        self.addCleanup(os.chmod, self.dir, stat.S_IRWXU)
        if user is None and os.access(self.dir, os.W_OK):
            self.skipTest("permissions do not bind this user")
        for row, argv0 in [("relative", "link/../calc"),
                           ("absolute", os.path.join(top, "link/../calc"))]:
            with self.subTest(row), x.record_maps() as maps, \
                    Program(x, self.exe, argv0=argv0, cwd=top, user=user) as program:
                self.assertEqual(program.wait(), 1, program.stderr)
                named = re.search(r'Cannot create file "(.*)"\. ', program.stderr)
                self.assertIsNotNone(named, program.stderr)
                self.assertEqual(os.path.realpath(named[1]), os.path.realpath(self.ini),
                                 program.stderr)
                self.assertEqual(maps.poll(), [], "a window was mapped")
        self.assertFalse(os.path.exists(self.ini))
        self.assertEqual(sorted(os.listdir(top)), ["link"])

    def test_reason_in_a_locale_of_another_encoding(self):
        # A read-only settings file is refused, root or not. The reason reads as a C program's
        # would: glibc's translation in the locale's encoding, not UTF-8 nor U+FFFD.
        with open(self.ini, "wb") as f:
            f.write(b"[Form]\nX=0\n")
        os.chmod(self.ini, stat.S_IRUSR)
        cases = [("ja_JP.EUC-JP", "許可がありません", "euc-jp"),
                 ("ru_RU.KOI8-R", "Отказано в доступе", "koi8-r")]
        for name, reason, encoding in cases:
            with self.subTest(name):
                self.assertTrue(has_locale(name),
                                f"the system has no locale {name} (scripts/deps.sh test "
                                f"generates it)")
                env = x.client_env({"LC_ALL": name})
                env.pop("LANGUAGE", None)
                done = subprocess.run([self.exe], env=env, capture_output=True, timeout=60,
                                      stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 1, done.stderr)
                line = (b'Cannot create file "' + os.fsencode(self.ini) + b'". ' +
                        reason.encode(encoding) + b".\n")
                self.assertIn(line, done.stderr)
                self.assertNotIn("\ufffd".encode(), done.stderr)
                self.assertNotIn(reason.encode(), done.stderr)


class ModuleName(unittest.TestCase):
    def run_failing(self, directory, name):
        """Runs a copy named name in directory (bytes) whose settings path is a directory."""
        base = os.fsencode(self.enterContext(tempfile.TemporaryDirectory(prefix="calc-e2e-")))
        where = os.path.join(base, directory)
        os.makedirs(where, exist_ok=True)
        exe = os.path.join(where, name)
        shutil.copy2(CALC, exe)
        os.mkdir(os.path.splitext(exe)[0] + b".ini")
        done = subprocess.run([exe], env=x.client_env(), capture_output=True, timeout=60,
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


class ClosedStandardError(ProgramCopy, unittest.TestCase):
    """The program started by a shell as `calc 2>&-`."""

    def setUp(self):
        self.use_copy(CALC)

    def run_closed(self, shell_setup=""):
        # A temporary folder of the test's own: Qt makes a runtime folder there when
        # XDG_RUNTIME_DIR is unset.
        line = f'{shell_setup} exec "$0" 2>&-'
        return self.enterContext(Program(x, "/bin/sh", argv0="sh", args=("-c", line, self.exe),
                                         env={"TMPDIR": self.dir}))

    def test_settings_path_that_is_a_directory_still_ends_with_status_1(self):
        os.mkdir(self.ini)
        with x.record_maps() as maps:
            program = self.run_closed()
            self.assertEqual(program.wait(), 1)
            self.assertEqual(maps.poll(), [], "a window was mapped")

    def test_start_and_close_without_a_runtime_folder(self):
        # Qt warns on standard error that XDG_RUNTIME_DIR is unset while it starts.
        program = self.run_closed("unset XDG_RUNTIME_DIR;")
        window = x.wait_for_window(program, title="電卓")
        x.close_window(window)
        self.assertEqual(program.wait(), 0)
        self.assertIn(b"[Form]\nX=0\nY=0\nW=320\nH=240\n", self.settings())


class OpenStandardError(ProgramCopy, unittest.TestCase):
    def setUp(self):
        self.use_copy(CALC)

    def test_the_toolkits_warning_at_start_reaches_it(self):
        # Qt warns of a runtime folder that others may read, and makes one of its own in the
        # temporary folder, which is the test's.
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime)
        os.chmod(runtime, 0o755)
        program = self.enterContext(Program(x, self.exe, env={"XDG_RUNTIME_DIR": runtime,
                                                              "TMPDIR": self.dir}))
        window = x.wait_for_window(program, title="電卓")
        x.close_window(window)
        self.assertEqual(program.wait(), 0, program.stderr)
        self.assertIn(f"wrong permissions on runtime directory {runtime}", program.stderr)


if __name__ == "__main__":
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
