"""The harness itself, on the bare window: a real X server, with and without a window manager.

Usage: test_harness.py BARE_WINDOW [unittest options]
"""

import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

from Xlib import X

from harness import (X_TMP, HarnessError, Program, Rect, ServerPerClass, XServer, exe_from_args,
                     home_env, remove_server_files, spawn, stop_process, wait_until)

BARE_WINDOW = None
TITLE = "電卓"


class WithoutWindowManager(ServerPerClass):
    def test_window_maps_with_its_title_and_pid_and_close_request_ends_it(self):
        with self.x.record_maps() as maps, Program(self.x, BARE_WINDOW) as program:
            window = self.x.wait_for_window(program, title=TITLE)
            self.assertEqual(self.x.pid_of(window), program.pid)
            self.assertEqual(self.x.client_geometry(window)[2:], (320, 240))
            self.x.close_window(window)
            self.assertEqual(program.wait(), 0)
            self.assertTrue(maps.poll(), "no top-level window was seen mapping")

    def test_frame_follows_a_move_and_resize(self):
        with Program(self.x, BARE_WINDOW) as program:
            window = self.x.wait_for_window(program, title=TITLE)
            before = self.x.stable_frame_geometry(window)
            self.x.move_resize(window, 100, 80, 400, 300)
            after = self.x.stable_frame_geometry(window)
            self.assertNotEqual(after, before)
            client = self.x.client_geometry(window)
            self.assertEqual(client, Rect(100, 80, 400, 300))
            self.assert_frame_encloses(window, client, after)
            self.x.close_window(window)
            self.assertEqual(program.wait(), 0)

    def assert_frame_encloses(self, window, client, frame):
        self.assertIsNone(self.x.frame_extents(window))
        self.assertEqual(frame, client)

    def test_program_that_exits_without_a_window_is_reported_with_its_stderr(self):
        with Program(self.x, "/bin/sh", args=["-c", "echo cannot start >&2; exit 3"]) as program:
            with self.assertRaisesRegex(HarnessError, "status 3.*cannot start"):
                self.x.wait_for_window(program, timeout=10)

    def test_a_window_that_never_comes_is_explained(self):
        with Program(self.x, BARE_WINDOW) as program:
            window = self.x.wait_for_window(program, title=TITLE)
            with self.assertRaises(HarnessError) as raised:
                self.x.wait_for_window(program, title="another title", timeout=0.5)
        report = str(raised.exception)
        expected = [f"timed out after 0 s waiting for a window of {BARE_WINDOW}",
                    "last seen: no viewable window with its pid and the title 'another title'",
                    f"process {program.pid}:",
                    f"thread {program.pid} 'bare_window': state ",
                    f"window {window.id:#x} '{TITLE}': viewable, override_redirect=0, 320x240+",
                    f"managed={self.window_manager}",
                    "Xvfb log (last ",
                    "program stderr (last "]
        if self.window_manager:
            expected += ["openbox: running", "openbox log (last "]
        for line in expected:
            self.assertIn(line, report)

    def test_relaunch_under_another_argv0_and_cwd(self):
        with tempfile.TemporaryDirectory() as cwd, \
             Program(self.x, "/bin/sh", argv0="renamed", cwd=cwd,
                     args=["-c", 'echo "$0 $PWD $DISPLAY"']) as program:
            self.assertEqual(program.wait(), 0)
            self.assertEqual(program.stdout.split(),
                             ["renamed", os.path.realpath(cwd), self.x.display_name])

    def test_screenshot_when_a_tool_is_there(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = self.x.screenshot(os.path.join(tmp, "screen.png"))
            if path is None:
                self.skipTest("neither imagemagick's import nor xwd is installed")
            self.assertGreater(os.path.getsize(path), 0)


class UnderOpenbox(WithoutWindowManager):
    window_manager = True

    def test_openbox_manages_the_display(self):
        self.assertEqual(self.x.window_manager_name(), "Openbox")

    def assert_frame_encloses(self, window, client, frame):
        left, right, top, bottom = self.x.frame_extents(window)
        self.assertGreater(top, 0, "a managed window has a title bar")
        self.assertEqual(frame, Rect(client.x - left, client.y - top,
                                     client.width + left + right, client.height + top + bottom))


class OpenboxStart(unittest.TestCase):
    def test_a_window_mapped_as_soon_as_openbox_is_up_is_managed(self):
        # What openbox leaves unhandled while starting stays so on a quiet server; a map request
        # right after start() catches that gap on most fresh servers, so try a few.
        for _ in range(5):
            with XServer(window_manager=True) as x:
                window = x.root.create_window(0, 0, 50, 50, 0, X.CopyFromParent)
                window.map()
                x.dpy.sync()
                wait_until(lambda: x.frame_extents(window), 5, "openbox to frame the window")


class Cleanup(unittest.TestCase):
    # Only what the harness owns: the display's number, and with it the server's socket, is free
    # once stopped, and a test running beside this one may take it at once.
    def test_stop_ends_the_server_and_the_window_manager(self):
        x = XServer(window_manager=True).start()
        processes = [x._xvfb, x._wm]
        files = x._logs.name
        with Program(x, BARE_WINDOW) as program:
            x.wait_for_window(program)
        self.assertIsNotNone(program.proc.returncode)
        x.stop()
        self.assertEqual([p.returncode is not None for p in processes], [True, True])
        self.assertFalse(os.path.exists(files))
        self.assertIsNone(x.dpy)

    def test_a_killed_server_leaves_no_socket(self):
        x = XServer().start()
        self.addCleanup(x.stop)
        path = os.path.join(X_TMP, ".X11-unix", "X" + x.display_name[1:])
        os.kill(x._xvfb.pid, signal.SIGKILL)
        x._xvfb.wait()
        self.assertTrue(os.path.exists(path), "the killed server removed its socket itself")
        x.stop()
        # A server started beside this test may have taken the number and made a socket anew;
        # what the killed one left would refuse the connection.
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            try:
                client.connect(path)
            except FileNotFoundError:
                pass

    def test_servers_started_together_get_displays_of_their_own(self):
        servers = []
        self.addCleanup(lambda: [x.stop() for x in servers])
        with ThreadPoolExecutor(max_workers=4) as pool:
            servers.extend(pool.map(lambda _: XServer().start(), range(4)))
        self.assertEqual(len({x.display_name for x in servers}), 4)


class ServerFiles(unittest.TestCase):
    """What remove_server_files takes away after a server with pid 1000 ended on display 7."""
    NUMBER = 7
    PID = 1000

    def test_only_the_ended_servers_files_go(self):
        # (case, the socket now, the lock file now, number held by a running server, left)
        cases = [("both its own", "its own", b"      1000\n", False, []),
                 ("both a new server's", "new", b"      2000\n", False, ["socket", "lock"]),
                 ("its own, number taken", "its own", b"      1000\n", True, ["socket", "lock"]),
                 ("a new lock, no socket", None, b"      2000\n", False, ["lock"]),
                 ("nothing left", None, None, False, [])]
        for case, sock, lock, held, left in cases:
            with self.subTest(case), tempfile.TemporaryDirectory() as tmp:
                paths = {"socket": os.path.join(tmp, ".X11-unix", f"X{self.NUMBER}"),
                         "lock": os.path.join(tmp, f".X{self.NUMBER}-lock")}
                os.mkdir(os.path.dirname(paths["socket"]))
                with open(paths["socket"], "wb"):
                    pass
                made = os.stat(paths["socket"])
                if sock == "new":  # a file beside it first, so that its inode is another
                    with open(paths["socket"] + ".new", "wb"):
                        pass
                    os.replace(paths["socket"] + ".new", paths["socket"])
                elif sock is None:
                    os.unlink(paths["socket"])
                if lock is not None:
                    with open(paths["lock"], "wb") as f:
                        f.write(lock)
                with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as server:
                    if held:
                        server.bind("\0" + paths["socket"])
                    remove_server_files(tmp, self.NUMBER, (made.st_dev, made.st_ino), self.PID)
                self.assertEqual([name for name, path in paths.items() if os.path.exists(path)],
                                 left)


# A test process of its own: it starts a server with openbox and the bare window (argv[1]), and
# reports the environments that it and they ran with, and the server's display and pid.
RUN_IN_CHILD = """
import json, os, sys
import harness

def environ(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        pairs = [e.decode("utf-8", "replace").partition("=") for e in f.read().split(b"\\0") if e]
    return {name: value for name, _, value in pairs}

with harness.XServer(window_manager=True) as x, harness.Program(x, sys.argv[1]) as program:
    window = x.wait_for_window(program)
    seen = {"test process": dict(os.environ), "Xvfb": environ(x._xvfb.pid),
            "openbox": environ(x._wm.pid), "program": environ(program.pid)}
    x.close_window(window)
    status = program.wait()
print(json.dumps({"seen": seen, "status": status, "display": x.display_name,
                  "xvfb": x._xvfb.pid}))
"""


class PrivateHome(unittest.TestCase):
    """A test process, and all it starts, keep their files in a home folder of their own, which
    goes with it: the user's home and the temporary folder are left as they were."""

    def test_a_run_leaves_the_home_and_temporary_folders_as_it_found_them(self):
        scratch = self.enterContext(tempfile.TemporaryDirectory(prefix="e2e-scratch-"))
        home, tmp = os.path.join(scratch, "home"), os.path.join(scratch, "tmp")
        for folder in (home, tmp, os.path.join(home, ".config")):
            os.mkdir(folder)
        with open(os.path.join(home, ".config", "kept"), "w") as f:
            f.write("the user's own")
        env = {name: value for name, value in os.environ.items()
               if name != "CALC_E2E_HOME" and not re.fullmatch(r"XDG_\w+_HOME", name)}
        env.update(home_env(home), TMPDIR=tmp, PYTHONDONTWRITEBYTECODE="1",
                   PYTHONPATH=os.path.dirname(os.path.abspath(__file__)))
        home_before = tree(home)

        child = spawn([sys.executable, "-c", RUN_IN_CHILD, BARE_WINDOW], env=env, cwd=scratch,
                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            out, err = child.communicate(timeout=120)
        finally:
            stop_process(child)
        self.assertEqual(child.returncode, 0, err.decode("utf-8", "replace"))
        report = json.loads(out)
        self.assertEqual(report["status"], 0)

        # While it ran: one folder, new in its temporary folder, held every home of them all.
        own = report["seen"]["test process"]["HOME"]
        with self.subTest("a new folder"):
            self.assertTrue(below(own, tmp) and own != tmp, f"home {own} is not new in {tmp}")
        for who, environment in report["seen"].items():
            homes = {n for n in environment if n == "HOME" or re.fullmatch(r"XDG_\w+_HOME", n)}
            for name in sorted(homes | set(home_env(own))):
                with self.subTest(who=who, variable=name):
                    self.assertTrue(below(environment.get(name), own),
                                    f"{name}={environment.get(name)!r}, not below {own}")

        # After it: its home is gone, and nothing it made stays.
        lock = read_if_there(os.path.join(X_TMP, f".X{report['display'][1:]}-lock"))
        rows = [("its home", os.path.exists(own), False),
                ("the user's home", tree(home), home_before),
                ("its temporary folder", os.listdir(tmp), []),
                ("its server's lock file", lock.strip() == str(report["xvfb"]).encode(), False)]
        for what, after, expected in rows:
            with self.subTest(after=what):
                self.assertEqual(after, expected)


def below(path, folder):
    return path is not None and os.path.commonpath([path, folder]) == folder


def tree(folder):
    """Every entry below folder, by its path from there."""
    return sorted(os.path.relpath(os.path.join(parent, name), folder)
                  for parent, dirs, files in os.walk(folder) for name in dirs + files)


def read_if_there(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


if __name__ == "__main__":
    BARE_WINDOW = exe_from_args(sys.argv, "BARE_WINDOW")
    unittest.main(verbosity=2)
