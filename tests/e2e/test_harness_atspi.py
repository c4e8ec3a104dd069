"""The accessibility route on the bare window: keys typed through XTEST reach the program, and its
texts and keys are read and pressed through AT-SPI. Restarts itself under dbus-run-session.

Usage: test_harness_atspi.py BARE_WINDOW [unittest options]
"""

import sys
import unittest

from atspi import CAPTIONS, PROGRAM_ENV, run_on_private_bus, start_display_and_bus
from harness import Program, exe_from_args

BARE_WINDOW = None


def setUpModule():
    global x, bus
    x, bus = start_display_and_bus()


class BareWindowThroughAccessibility(unittest.TestCase):
    def setUp(self):
        self.program = self.enterContext(Program(x, BARE_WINDOW, env=PROGRAM_ENV))
        self.window = x.wait_for_window(self.program)
        self.app = bus.application(self.program.pid)
        roles = bus.pyatspi
        self.edit = bus.find(self.app, role=roles.ROLE_TEXT)
        self.label = bus.find(self.app, role=roles.ROLE_LABEL)

    def tearDown(self):
        x.close_window(self.window)
        self.assertEqual(self.program.wait(), 0)

    def test_keys_are_listed_by_caption_in_grid_order(self):
        keys = bus.find_all(self.app, role=bus.pyatspi.ROLE_PUSH_BUTTON)
        self.assertEqual([key.name for key in keys], CAPTIONS)
        self.assertIn("Press", bus.actions(keys[0]))

    def test_typed_text_reaches_the_focused_edit(self):
        self.assertEqual(bus.text(self.edit), "")
        x.focus(self.window)
        x.type_text("12+3.5")
        bus.wait_text(self.edit, "12+3.5")

    def test_pressing_a_key_by_its_action_clicks_it(self):
        for caption in ("7", "＝", "÷"):
            bus.do_action(bus.find(self.app, name=caption), "Press")
            bus.wait_text(self.label, caption)


if __name__ == "__main__":
    run_on_private_bus()
    BARE_WINDOW = exe_from_args(sys.argv, "BARE_WINDOW")
    unittest.main(verbosity=2)
