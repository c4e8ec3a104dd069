"""Message boxes on a real X display: the overflow box, over the calculator window, and the box of
a failed save at close. Each box ends either as a user dismisses it or destroyed by another
program (xdotool windowclose): after the overflow box the calculator carries on and a close saves
the geometry; after the failed-save box the program ends with status 1. The failed-save box names
the file legibly in the locale's encoding, and by the path as given once the working directory is
gone. The display is read back through AT-SPI. Restarts itself under dbus-run-session.

Usage: test_message_box.py CALC [unittest options]
"""

import os
import shutil
import sys
import unittest

from atspi import PROGRAM_ENV, run_on_private_bus, start_display_and_bus
from harness import Program, ProgramCopy, exe_from_args, has_locale, program_copy, wait_until

CALC = None
TITLE = "電卓"
OVERFLOW = "浮動小数点数のオーバーフロー."


def setUpModule():
    global x, bus
    x, bus = start_display_and_bus()


def dismiss(box):
    """As a user does: the box gets the focus, and Return presses its OK button."""
    x.focus(box)
    x.key("Return")


def destroy(box):
    x.xdotool("windowclose", box.id)


ENDINGS = [("dismissed", dismiss), ("destroyed by another program", destroy)]


class MessageBox(ProgramCopy, unittest.TestCase):
    def start(self, folder=None, argv0=None, env=None):
        """Starts a copy of the calculator in the test's folder, or in `folder` (bytes) made there
        and working in it; as `argv0` and with `env` on top when given."""
        self.use_copy(CALC)
        cwd = None
        if folder is not None:
            cwd = os.path.join(os.fsencode(self.dir), folder)
            os.mkdir(cwd)
            self.exe = program_copy(CALC, cwd, b"calc")
            self.ini = os.path.join(cwd, b"calc.ini")
        self.program = self.enterContext(Program(x, self.exe, argv0=argv0, cwd=cwd,
                                                 env={**PROGRAM_ENV, **(env or {})}))
        self.window = x.wait_for_window(self.program, title=TITLE)
        self.app = bus.application(self.program.pid)
        self.display = bus.find(self.app, role=bus.pyatspi.ROLE_TEXT)

    def boxes(self):
        """The program's mapped top-level windows other than the calculator's."""
        if not self.program.running():
            raise AssertionError(f"the program ended with {self.program.proc.returncode}")
        return [w for w in x.client_windows(pid=self.program.pid) if w.id != self.window.id]

    def wait_for_box(self):
        return wait_until(lambda: next(iter(self.boxes()), None), what="a message box")

    def box_text(self, text):
        """Waits for a label of the program that holds `text`, the box's message."""
        return wait_until(lambda: [label for label in bus.find_all(self.app,
                                                                   role=bus.pyatspi.ROLE_LABEL)
                                   if text in bus.text(label)],
                          what=f"a label with {text!r}")

    def test_overflow_box_over_the_window_then_the_calculator_carries_on(self):
        for row, end in ENDINGS:
            with self.subTest(row):
                self.start()
                x.focus(self.window)
                # Each further ＝ multiplies by the same number again; the twentieth overflows.
                x.type_text("999999999999999*999999999999999")
                x.key(*["Return"] * 20)
                box = self.wait_for_box()
                self.box_text(OVERFLOW)
                calculator = x.frame_geometry(self.window)
                b = x.frame_geometry(box)
                centre = (b.x + b.width // 2, b.y + b.height // 2)
                self.assertTrue(calculator.x <= centre[0] < calculator.x + calculator.width and
                                calculator.y <= centre[1] < calculator.y + calculator.height,
                                f"box {b} is not over the calculator {calculator}")
                stacking = [w.id for w in x.root.query_tree().children]  # bottom to top
                self.assertGreater(stacking.index(box.id), stacking.index(self.window.id),
                                   "the box is below the calculator")
                end(box)

                wait_until(lambda: not self.boxes(), what="the box to go")
                x.focus(self.window)
                x.type_text("5")
                bus.wait_text(self.display, "5")
                x.close_window(self.window)
                self.assertEqual(self.program.wait(), 0, self.program.stderr)
                self.assertIn(b"[Form]\nX=", self.settings(), "the geometry saved at close")

    def test_failed_save_box_then_the_program_ends_with_status_1(self):
        for row, end in ENDINGS:
            with self.subTest(row):
                self.start()
                # The close's save cannot replace a directory.
                os.remove(self.ini)
                os.mkdir(self.ini)
                x.close_window(self.window)
                box = self.wait_for_box()
                self.box_text(self.ini)
                end(box)
                self.assertEqual(self.program.wait(), 1, self.program.stderr)
                self.assertEqual(os.listdir(self.ini), [])

    def failed_save_text(self):
        """Closes the window, whose save fails, and gives the box's text; the box then goes."""
        x.close_window(self.window)
        box = self.wait_for_box()
        text = bus.text(self.box_text('calc.ini"')[0])
        dismiss(box)
        self.assertEqual(self.program.wait(), 1, self.program.stderr)
        return text

    def test_failed_save_box_names_a_removed_working_directorys_file_as_given(self):
        # The folder goes with the program's copy and its file: the working directory has no
        # name any more, and the save cannot make a file in it.
        self.start(folder=b"gone", argv0="./calc")
        shutil.rmtree(os.path.dirname(self.ini))
        text = self.failed_save_text()
        self.assertIn('"./calc.ini"', text)
        self.assertNotIn('"/calc.ini"', text)

    def test_failed_save_box_names_the_file_in_the_locales_encoding(self):
        # 文書 in EUC-JP, whose first two bytes look like UTF-8 besides.
        self.assertTrue(has_locale("ja_JP.EUC-JP"), "the system has no locale ja_JP.EUC-JP "
                        "(scripts/deps.sh test generates it)")
        self.start(folder="文書".encode("euc-jp"), env={"LC_ALL": "ja_JP.EUC-JP"})
        os.remove(self.ini)
        os.mkdir(self.ini)
        text = self.failed_save_text()
        self.assertIn(f'"{self.dir}/文書/calc.ini"', text)
        self.assertNotIn("\ufffd", text)


if __name__ == "__main__":
    run_on_private_bus()
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
