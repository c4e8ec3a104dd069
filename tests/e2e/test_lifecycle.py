"""The calculator's life as a desktop sees it: first start, close request, and the window geometry
kept in the settings file beside the executable. Once on a bare X server, once under openbox, and
once with openbox gone from under the window.

Usage: test_lifecycle.py CALC [unittest options]
"""

import signal
import sys
import unittest

from harness import (Program, ProgramCopy, Rect, ServerPerClass, XServer, exe_from_args,
                     wait_until)

CALC = None
TITLE = "電卓"
BOM = b"\xef\xbb\xbf"


def form_section(data):
    """The [Form] keys of a settings file as ints, after checking the file's framing."""
    assert data.startswith(BOM), f"no byte-order mark: {data[:8]!r}"
    lines = data[len(BOM):].decode("utf-8").split("\n")
    assert "\r" not in data.decode("utf-8"), "line ends must be LF"
    values, section = {}, None
    for line in lines:
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        elif section == "Form" and "=" in line:
            key, value = line.split("=", 1)
            values[key] = int(value)
    return values


class Lifecycle(ProgramCopy, ServerPerClass):
    def setUp(self):
        self.use_copy(CALC)

    def run_calc(self):
        return self.enterContext(Program(self.x, self.exe))

    def close(self, program, window):
        self.x.close_window(window)
        self.assertEqual(program.wait(), 0, program.stderr)

    def test_first_run_maps_the_window_and_creates_a_settings_file_of_only_the_bom(self):
        program = self.run_calc()
        window = self.x.wait_for_window(program, title=TITLE)
        self.assertEqual(self.settings(), BOM)
        frame = self.x.stable_frame_geometry(window)
        self.assertEqual(frame[2:], (320, 240), "the defaults are the outer size")
        if not self.window_manager:
            self.assertEqual(frame[:2], (0, 0))
        self.close(program, window)

    def test_close_saves_the_outer_frame_and_the_next_run_opens_there(self):
        program = self.run_calc()
        window = self.x.wait_for_window(program, title=TITLE)
        self.x.stable_frame_geometry(window)
        self.x.move_resize(window, 100, 80, 400, 300)
        frame = self.x.stable_frame_geometry(window)
        self.assertNotEqual(frame, Rect(0, 0, 320, 240), "the move did not happen")
        self.close(program, window)

        expected = (BOM + b"[Form]\nX=%d\nY=%d\nW=%d\nH=%d\n\n" % frame)
        self.assertEqual(self.settings(), expected)

        program = self.run_calc()
        window = self.x.wait_for_window(program, title=TITLE)
        self.assertEqual(self.x.stable_frame_geometry(window), frame)
        self.close(program, window)
        self.assertEqual(form_section(self.settings()), dict(zip("XYWH", frame)))

    def test_a_stored_size_beyond_the_screen_opens_and_is_saved_within_the_available_area(self):
        program = self.run_calc()
        window = self.x.wait_for_window(program, title=TITLE)
        self.x.stable_frame_geometry(window)
        normal_peak = program.peak_memory_kib()
        self.close(program, window)

        with open(self.ini, "wb") as f:
            f.write(BOM + b"[Form]\nW=70000\nH=70000\n")
        program = self.run_calc()
        window = self.x.wait_for_window(program, title=TITLE)
        frame = self.x.stable_frame_geometry(window)
        area = self.x.work_area()
        peak = program.peak_memory_kib()
        self.close(program, window)

        self.assertEqual(frame, area, "the available area, where the file put it")
        self.assertEqual(form_section(self.settings()), dict(zip("XYWH", frame)))
        self.assertLess(peak, 2 * normal_peak,
                        f"peak resident memory {peak} KiB against {normal_peak} KiB at a normal "
                        "start")


class LifecycleUnderOpenbox(Lifecycle):
    window_manager = True


class WindowManagerGone(ProgramCopy, unittest.TestCase):
    """Openbox goes away under the open window: the frame goes with it, and the window itself is
    what the settings file gets."""

    def test_close_saves_the_window_where_it_stands(self):
        start = Rect(10, 20, 320, 240)
        for sig in (signal.SIGTERM, signal.SIGKILL):
            with self.subTest(openbox_ends_by=sig.name), XServer(window_manager=True) as x:
                self.use_copy(CALC)
                with open(self.ini, "wb") as f:
                    f.write(BOM + b"[Form]\nX=%d\nY=%d\nW=%d\nH=%d\n\n" % start)
                with Program(x, self.exe) as program:
                    window = x.wait_for_window(program, title=TITLE)
                    self.assertEqual(x.stable_frame_geometry(window), start)
                    self.assertNotEqual(x.client_geometry(window), start, "no frame to lose")

                    x.stop_window_manager(sig)
                    wait_until(lambda: x.frame_geometry(window) == x.client_geometry(window),
                               what="the window back on the root")
                    stands = x.client_geometry(window)
                    x.close_window(window)
                    self.assertEqual(program.wait(), 0, program.stderr)
                self.assertEqual(form_section(self.settings()), dict(zip("XYWH", stands)))


if __name__ == "__main__":
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
