"""Message boxes on a real X display: the overflow box, over the calculator window, and the box of
a failed save at close. Each box ends either as a user dismisses it or destroyed by another
program (xdotool windowclose): after the overflow box the calculator carries on and a close saves
the geometry; after the failed-save box the program ends with status 1. The display is read back
through AT-SPI. Restarts itself under dbus-run-session.

Usage: test_message_box.py CALC [unittest options]
"""

import os
import sys
import unittest

from atspi import PROGRAM_ENV, run_on_private_bus, start_display_and_bus
from harness import Program, ProgramCopy, exe_from_args, wait_until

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
    def start(self):
        self.use_copy(CALC)
        self.program = self.enterContext(Program(x, self.exe, env=PROGRAM_ENV))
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


if __name__ == "__main__":
    run_on_private_bus()
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
