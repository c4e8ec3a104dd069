"""Keys typed on a real keyboard (XTEST) and keypad keys pressed the way a screen reader presses
them reach the calculator; Tab moves the focus and Space presses the focused key; the display, the
expression line and the focus are read back through AT-SPI. Restarts itself under
dbus-run-session.

Usage: test_keyboard.py CALC [unittest options]
"""

import sys
import unittest

from atspi import CAPTIONS, PROGRAM_ENV, run_on_private_bus, start_display_and_bus
from harness import Program, ProgramCopy, exe_from_args, wait_until

CALC = None


def setUpModule():
    global x, bus
    x, bus = start_display_and_bus()


class Keyboard(ProgramCopy, unittest.TestCase):
    def setUp(self):
        self.use_copy(CALC)
        self.program = self.enterContext(Program(x, self.exe, env=PROGRAM_ENV))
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

    def key(self, caption):
        return bus.find(self.app, role=bus.pyatspi.ROLE_PUSH_BUTTON, name=caption)

    def focused(self, node):
        return bus.states(node).contains(bus.pyatspi.STATE_FOCUSED)

    def wait_focused(self, node, what):
        wait_until(lambda: self.focused(node), what=f"the focus on {what}")

    def test_window_opens_with_both_texts_empty(self):
        self.assert_shows("", "")

    def test_typed_keys(self):
        x.focus(self.window)
        x.type_text("12+3")
        x.key("Return")
        self.assert_shows("15", "12 + 3 = 15")
        x.type_text("2*4=")
        self.assert_shows("8", "2 × 4 = 8")

    def test_keys_are_named_push_buttons_and_the_display_is_editable_text(self):
        keys = bus.find_all(self.app, role=bus.pyatspi.ROLE_PUSH_BUTTON)
        self.assertEqual([key.name for key in keys], CAPTIONS)
        for key in keys:
            self.assertIn("Press", bus.actions(key))
        self.assertTrue(bus.states(self.display).contains(bus.pyatspi.STATE_EDITABLE))

    def test_tab_space_and_the_focused_display(self):
        x.focus(self.window)
        self.assertFalse(any(self.focused(node) for node in
                             [self.display, *bus.find_all(self.app,
                                                          role=bus.pyatspi.ROLE_PUSH_BUTTON)]))
        x.type_text("12")
        x.key("Tab")
        self.wait_focused(self.display, "the display")
        # Tab selected the display's text, so the typed digit replaces it.
        x.type_text("5")
        self.assert_shows("5", "")
        x.key("shift+Tab")
        self.wait_focused(self.key("＋"), "＋")
        x.key("space")
        x.type_text("3")
        x.key("Return")
        self.assert_shows("8", "5 + 3 = 8")

    def test_keypad_keys_pressed_through_their_action(self):
        for caption in ("7", "×", "8", "＝"):
            bus.do_action(bus.find(self.app, role=bus.pyatspi.ROLE_PUSH_BUTTON, name=caption))
        self.assert_shows("56", "7 × 8 = 56")


if __name__ == "__main__":
    run_on_private_bus()
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
