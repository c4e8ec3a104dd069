"""Keys typed on a real keyboard (XTEST) and keypad keys pressed the way a screen reader presses
them reach the calculator; the display and the expression line are read back through AT-SPI.
Restarts itself under dbus-run-session.

Usage: test_keyboard.py CALC [unittest options]
"""

import sys
import tempfile
import unittest

from atspi import PROGRAM_ENV, AccessibilityBus, run_on_private_bus
from harness import Program, XServer, exe_from_args, program_copy

CALC = None


def setUpModule():
    global x, bus
    x = XServer().start()
    try:
        bus = AccessibilityBus(x).start()
    except BaseException:
        x.stop()
        raise


def tearDownModule():
    bus.stop()
    x.stop()


class Keyboard(unittest.TestCase):
    def setUp(self):
        directory = self.enterContext(tempfile.TemporaryDirectory(prefix="calc-e2e-"))
        exe = program_copy(CALC, directory, "calc")
        self.program = self.enterContext(Program(x, exe, env=PROGRAM_ENV))
        self.window = x.wait_for_window(self.program, title="電卓")
        app = bus.application(self.program.pid)
        self.display = bus.find(app, role=bus.pyatspi.ROLE_TEXT)
        self.expression = bus.find(app, role=bus.pyatspi.ROLE_LABEL)
        self.app = app

    def tearDown(self):
        x.close_window(self.window)
        self.assertEqual(self.program.wait(), 0, self.program.stderr)

    def assert_shows(self, display, expression):
        bus.wait_text(self.display, display)
        bus.wait_text(self.expression, expression)

    def test_window_opens_with_both_texts_empty(self):
        self.assert_shows("", "")

    def test_typed_keys(self):
        x.focus(self.window)
        x.type_text("12+3")
        x.key("Return")
        self.assert_shows("15", "12 + 3 = 15")
        x.type_text("2*4=")
        self.assert_shows("8", "2 × 4 = 8")

    def test_keypad_keys_pressed_through_their_action(self):
        for caption in ("7", "×", "8", "＝"):
            bus.do_action(bus.find(self.app, role=bus.pyatspi.ROLE_PUSH_BUTTON, name=caption))
        self.assert_shows("56", "7 × 8 = 56")


if __name__ == "__main__":
    run_on_private_bus()
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
