"""The calculator when its display goes away: the X server ends or the connection is killed under
the running program, another client destroys its window, or there is no display at start.

Usage: test_display_lost.py CALC [unittest options]
"""

import os
import shutil
import subprocess
import sys
import unittest

from harness import Program, ProgramCopy, XServer, exe_from_args

CALC = None
TITLE = "電卓"
BOM = b"\xef\xbb\xbf"


class DisplayLost(ProgramCopy, unittest.TestCase):
    def setUp(self):
        self.use_copy(CALC)

    def start_shown(self, x):
        program = self.enterContext(Program(x, self.exe))
        window = x.wait_for_window(program, title=TITLE)
        self.assertEqual(self.settings(), BOM, "the start-up write-back of a first run")
        return program, window

    def assert_ends_with_the_toolkits_reason(self, program):
        status = program.wait()
        self.assertEqual(status, 1, f"status {status} (negative: a signal); {program.stderr!r}")
        self.assertIn("X11 connection broke", program.stderr)
        self.assertEqual(self.settings(), BOM, "the file as the start-up write-back left it")

    def test_the_x_server_ends(self):
        x = XServer().start()
        try:
            program, _ = self.start_shown(x)
        finally:
            x.stop()
        self.assert_ends_with_the_toolkits_reason(program)

    def test_the_connection_is_killed(self):
        if not shutil.which("xkill"):
            self.skipTest("xkill is not installed")
        with XServer() as x:
            program, window = self.start_shown(x)
            subprocess.run(["xkill", "-display", x.display_name, "-id", str(window.id)],
                           check=True, capture_output=True, timeout=20)
            self.assert_ends_with_the_toolkits_reason(program)

    def test_another_client_destroys_the_window(self):
        with XServer() as x:
            program, window = self.start_shown(x)
            x.xdotool("windowclose", window.id)
            self.assertEqual(program.wait(), 0, program.stderr)
            self.assertEqual(self.settings(), BOM, "ended as a quit does: no close handling")


class NoDisplay(ProgramCopy, unittest.TestCase):
    def setUp(self):
        self.use_copy(CALC)

    def run_without_display(self, display, platform="xcb", extra=None):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                            "XAUTHORITY")}
        if platform is not None:
            env["QT_QPA_PLATFORM"] = platform
        env["XDG_RUNTIME_DIR"] = self.dir
        if display is not None:
            env["DISPLAY"] = display
        env.update(extra or {})
        done = subprocess.run([self.exe], env=env, capture_output=True, timeout=60,
                              stdin=subprocess.DEVNULL)
        err = done.stderr.decode("utf-8", "replace")
        self.assertEqual(done.returncode, 1, f"status {done.returncode}; {err!r}")
        self.assertEqual(err.count("\n"), 1, err)
        self.assertTrue(err.endswith("\n"), err)
        self.assertIn("display", err)
        self.assertEqual(sorted(os.listdir(self.dir)), ["calc"], "nothing written")
        return err

    def test_display_unset(self):
        for platform, extra in [("xcb", None),
                                # Qt tries a Wayland platform first, which is not the one to
                                # blame.
                                (None, {"WAYLAND_DISPLAY": "wayland-0"})]:
            with self.subTest(platform=platform, extra=extra):
                err = self.run_without_display(None, platform, extra)
                self.assertIn("DISPLAY", err, "the reason is that there is no X display")

    def test_display_where_nothing_listens(self):
        # Far above the numbers that Xvfb -displayfd hands out.
        number = 59999
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            self.skipTest(f"display :{number} exists here")
        err = self.run_without_display(f":{number}")
        self.assertIn(f":{number}", err, "the toolkit's reason names the display")

    def test_display_that_wants_a_cookie(self):
        with XServer(auth=True) as x:
            # The X library writes the server's refusal to descriptor 2 itself.
            err = self.run_without_display(
                x.display_name, extra={"XAUTHORITY": os.path.join(self.dir, "no-cookies")})
        self.assertIn("Authorization required", err)
        self.assertIn(x.display_name, err)


if __name__ == "__main__":
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
