"""Settings files that may be written but not replaced: the calculator rewrites them where they
lie. A file of another owner in a sticky directory, and a file mounted on its own at the settings
path: the calculator starts, shows its window, closes with status 0, and the same file holds the
geometry it closed with.

Usage: test_settings_places.py CALC [unittest options]
"""

import os
import shutil
import sys
import tempfile
import unittest

from harness import (Program, ProgramCopy, exe_from_args, module_server, root_owned,
                     unprivileged_user)

CALC = None
TITLE = "電卓"
BOM = b"\xef\xbb\xbf"
# Not as the calculator writes it, so that the start rewrites it too.
FOREIGN = b"[Form]\r\nX=10\r\nY=20\r\n"


def setUpModule():
    global x
    x = module_server()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


class SettingsInPlace(ProgramCopy, unittest.TestCase):
    def setUp(self):
        self.use_copy(CALC)

    def assert_rewritten_in_place(self, program, held):
        """Runs program, whose settings land in the file held: it opens where the file says, and
        the same file holds the start's form, then the geometry the window closes with."""
        before = os.stat(held)
        with program:
            window = x.wait_for_window(program, title=TITLE)
            self.assertEqual(x.stable_frame_geometry(window)[:2], (10, 20))
            self.assertEqual(read(held), BOM + b"[Form]\nX=10\nY=20\n\n")
            x.move_resize(window, 100, 80, 400, 300)
            frame = x.stable_frame_geometry(window)
            self.assertNotEqual(frame[:2], (10, 20), "the move did not happen")
            x.close_window(window)
            self.assertEqual(program.wait(), 0, program.stderr)
        self.assertEqual(read(held), BOM + b"[Form]\nX=%d\nY=%d\nW=%d\nH=%d\n\n" % frame)
        after = os.stat(held)
        self.assertEqual((after.st_dev, after.st_ino, after.st_uid),
                         (before.st_dev, before.st_ino, before.st_uid))
        self.assertEqual(sorted(os.listdir(self.dir)), ["calc", "calc.ini"])

    def test_file_of_another_owner_in_a_sticky_directory(self):
        # The copy is the writer's (nobody's, when run as root); the directory and the settings
        # file are root's.
        user = unprivileged_user(self.dir)
        os.chmod(self.dir, 0o1777)
        write(self.ini, FOREIGN, 0o666)
        root_owned(self, self.dir, self.ini)
        self.assert_rewritten_in_place(Program(x, self.exe, user=user), self.ini)

    def test_file_mounted_at_the_path(self):
        elsewhere = self.enterContext(tempfile.TemporaryDirectory(prefix="calc-e2e-"))
        held = os.path.join(elsewhere, "settings.ini")
        write(held, FOREIGN)
        write(self.ini, b"")
        # A mount namespace of the program's own; a user that may not make one gets it within
        # a user namespace of its own, where it is root.
        unshare = ["-m"] if os.geteuid() == 0 else ["-U", "-r", "-m"]
        line = 'mount --bind "$1" "$2" && exec "$3"'
        program = Program(x, shutil.which("unshare"), argv0="unshare",
                          args=(*unshare, "sh", "-c", line, "sh", held, self.ini, self.exe))
        self.assert_rewritten_in_place(program, held)
        self.assertEqual(read(self.ini), b"", "the file under the mount was written")


if __name__ == "__main__":
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
