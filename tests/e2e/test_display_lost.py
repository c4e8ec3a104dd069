"""The calculator when its display goes away: the X server ends, the connection is killed or stops
taking requests under the running program, another client destroys its window, there is no
display at start, or the server goes away part-way through the start.

Usage: test_display_lost.py CALC [unittest options]
"""

import concurrent.futures
import os
import select
import shutil
import socket
import struct
import subprocess
import sys
import threading
import unittest

from Xlib import error

from harness import DEFAULT_TIMEOUT, HarnessError, Program, ProgramCopy, XServer, exe_from_args

CALC = None
TITLE = "電卓"
BOM = b"\xef\xbb\xbf"


class DisplayProxy:
    """A display of the test's own in front of an XServer, passing each connection on to the
    server both ways. After cut_writes, what a client writes meets a socket closed for reading
    while what the server sends still reaches it: the client's next request is the first to find
    the connection broken, as when the server has just ended. With reply_limit, a connection is
    cut both ways once the client has had that many bytes from the server, as when the server
    goes away part-way through. `replies` keeps what the server sent on the first connection."""

    # Far above the numbers that Xvfb -displayfd hands out, below that of the no-display test.
    FIRST = 58000

    def __init__(self, server, reply_limit=None):
        self.server = server
        self.reply_limit = reply_limit
        self.replies = bytearray()
        self.display_name = None
        self._listener = None
        self._peers = {}  # socket -> the socket at the other end of its connection
        self._clients = set()
        self._replied = {}  # a connection's server socket -> the bytes it passed on
        self._first = None
        self._cut = False
        self._done_cut = threading.Event()
        self._control, self._commands = socket.socketpair()
        self._thread = None

    def start(self):
        # A client tries the abstract name first; holding it also keeps servers off the number.
        for number in range(self.FIRST, self.FIRST + 1000):
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                listener.bind(f"\0/tmp/.X11-unix/X{number}")
            except OSError:
                listener.close()
                continue
            self._listener = listener
            self.display_name = f":{number}"
            break
        else:
            raise HarnessError("no free display number for the proxy")
        self._listener.listen()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        return self

    def cut_writes(self):
        self._control.send(b"c")
        if not self._done_cut.wait(DEFAULT_TIMEOUT):
            raise HarnessError("the proxy did not cut the connections")

    # Only the proxy's thread touches the sockets from here on.

    def _run(self):
        while True:
            readers = [self._commands, self._listener, *filter(self._read_from, self._peers)]
            for sock in select.select(readers, [], [])[0]:
                if sock is self._commands:
                    if not sock.recv(1):
                        return
                    self._cut = True
                    for client in list(self._clients):
                        self._cut_client(client)
                    self._done_cut.set()
                elif sock is self._listener:
                    self._accept()
                # Asked again: a client found ready in the same round as the cut is cut now.
                elif self._read_from(sock):
                    self._forward(sock)

    def _read_from(self, sock):
        return sock in self._peers and not (self._cut and sock in self._clients)

    def _accept(self):
        client, _ = self._listener.accept()
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            upstream.connect(f"/tmp/.X11-unix/X{self.server.display_name[1:]}")
        except OSError:
            client.close()
            upstream.close()
            return
        self._clients.add(client)
        self._peers[client] = upstream
        self._peers[upstream] = client
        self._replied[upstream] = 0
        if self._first is None:
            self._first = upstream
        if self.reply_limit == 0:
            self._close(upstream)
        elif self._cut:
            self._cut_client(client)

    def _cut_client(self, client):
        client.shutdown(socket.SHUT_RD)
        # What the client wrote before still reaches the server, or a reply that it waits for
        # would never come; reading stops at the end of it, without waiting.
        while self._pass_on(client, self._peers[client]):
            pass

    @staticmethod
    def _pass_on(source, target, most=65536):
        """Passes on what source has, up to `most` bytes, with the descriptors that come with it
        (shared memory images travel so), and returns it; b"" at its end or on an error."""
        try:
            data, fds, _, _ = socket.recv_fds(source, most, 16)
        except OSError:
            return b""
        try:
            if not data:
                return b""
            sent = socket.send_fds(target, [data], fds) if fds else 0
            target.sendall(data[sent:])
            return data
        except OSError:
            return b""
        finally:
            for fd in fds:
                os.close(fd)

    def _forward(self, sock):
        replied = self._replied.get(sock)
        most = 65536
        if replied is not None and self.reply_limit is not None:
            most = self.reply_limit - replied
        data = self._pass_on(sock, self._peers[sock], most)
        if not data:
            self._close(sock)
            return
        if replied is None:
            return
        self._replied[sock] = replied + len(data)
        if sock is self._first:
            self.replies += data
        if self.reply_limit is not None and self._replied[sock] >= self.reply_limit:
            self._close(sock)

    def _close(self, sock):
        """Closes a connection both ways."""
        other = self._peers[sock]
        for s in (sock, other):
            del self._peers[s]
            self._clients.discard(s)
            self._replied.pop(s, None)
            s.close()

    def stop(self):
        self._control.close()
        if self._thread is not None:
            self._thread.join(DEFAULT_TIMEOUT)
        for s in self._peers:
            s.close()
        self._peers.clear()
        if self._listener is not None:
            self._listener.close()
        self._commands.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


class DisplayLost(ProgramCopy, unittest.TestCase):
    def setUp(self):
        self.use_copy(CALC)

    def start_shown(self, x, env=None):
        program = self.enterContext(Program(x, self.exe, env=env))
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

    def test_a_request_meets_the_closed_connection(self):
        # Where the server ends, its end races the program's next request; here that request
        # always meets a connection that no longer takes it.
        with XServer() as x, DisplayProxy(x) as proxy:
            program, window = self.start_shown(x, {"DISPLAY": proxy.display_name})
            proxy.cut_writes()
            # A larger size: the program lays out and paints the new area. The window is gone
            # already when a request of its own, still starting up, came first.
            window.configure(width=500, height=400, onerror=error.CatchError(error.BadWindow))
            x.dpy.sync()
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

    def run_without_display(self, display, platform="xcb", extra=None, alone=True):
        """The line that the calculator ends with: alone, or after the debug messages that the
        user turned on."""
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
        self.assertTrue(err.endswith("\n"), err)
        if alone:
            self.assertEqual(err.count("\n"), 1, err)
        self.assertEqual(sorted(os.listdir(self.dir)), ["calc"], "nothing written")
        line = err.splitlines(keepends=True)[-1]
        self.assertTrue(line.startswith("Cannot open the display: "), err)
        return line

    def test_display_unset(self):
        # The reason is that there is no X display, whatever else the toolkit said.
        line = "Cannot open the display: could not connect to display: DISPLAY is not set\n"
        for platform, extra, alone in [("xcb", None, True),
                                       # Qt tries a Wayland platform first, which is not the one
                                       # to blame.
                                       (None, {"WAYLAND_DISPLAY": "wayland-0"}, True),
                                       # Qt aborts right after the warning.
                                       ("xcb", {"QT_FATAL_WARNINGS": "1"}, True),
                                       ("xcb", {"QT_DEBUG_PLUGINS": "1"}, False),
                                       ("xcb", {"QT_LOGGING_RULES": "*.debug=true"}, False)]:
            with self.subTest(platform=platform, extra=extra):
                self.assertEqual(self.run_without_display(None, platform, extra, alone), line)

    def test_display_where_nothing_listens(self):
        # Far above the numbers that Xvfb -displayfd hands out.
        number = 59999
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            self.skipTest(f"display :{number} exists here")
        line = self.run_without_display(f":{number}")
        self.assertIn(f":{number}", line, "the toolkit's reason names the display")

    def test_display_that_wants_a_cookie(self):
        with XServer(auth=True) as x:
            # The X library writes the server's refusal to descriptor 2 itself.
            line = self.run_without_display(
                x.display_name, extra={"XAUTHORITY": os.path.join(self.dir, "no-cookies")})
        self.assertIn("Authorization required", line)
        self.assertIn(x.display_name, line)


MAP_NOTIFY = 19


def messages(replies):
    """Each message from an X server in what it sent, as (its end, its kind): the connection
    set-up's reply (kind None), then replies, events and errors, 32 bytes each, a reply (kind 1)
    or a generic event (35) longer by its length field, in the client's byte order, this
    machine's."""
    if len(replies) < 8:
        return []
    at = 8 + 4 * struct.unpack_from("=H", replies, 6)[0]
    found = [(at, None)]
    while at + 32 <= len(replies):
        kind = replies[at] & 0x7f
        at += 32 + (4 * struct.unpack_from("=I", replies, at + 4)[0] if kind in (1, 35) else 0)
        found.append((at, kind))
    return [(end, kind) for end, kind in found if end <= len(replies)]


class ConnectionCut(ProgramCopy, unittest.TestCase):
    """The X server goes away part-way through the start: the connection is cut after the first
    N bytes that the server sent, N anywhere from its first byte to the window on the screen."""

    def setUp(self):
        self.use_copy(CALC)

    def replies_until_shown(self, x):
        with DisplayProxy(x) as proxy:
            program = self.enterContext(Program(x, self.exe, env={"DISPLAY": proxy.display_name}))
            x.wait_for_window(program, title=TITLE)
            replies = bytes(proxy.replies)
            program.stop()
        return replies

    def run_cut(self, x, limit):
        """The exit status (negative: the signal) and standard error of a run cut at limit."""
        with DisplayProxy(x, reply_limit=limit) as proxy:
            done = subprocess.run([self.exe], env=x.client_env({"DISPLAY": proxy.display_name}),
                                  capture_output=True, timeout=DEFAULT_TIMEOUT * 3,
                                  stdin=subprocess.DEVNULL)
        return done.returncode, done.stderr.decode("utf-8", "replace")

    def test_the_start_ends_with_its_reason_wherever_the_connection_is_cut(self):
        with XServer() as x:
            found = messages(self.replies_until_shown(x))
            # Up to the news that the window is mapped: all that comes before it comes in every
            # run, what follows need not.
            kinds = [kind for _, kind in found]
            self.assertIn(MAP_NOTIFY, kinds, "the start's messages from the server")
            ends = [end for end, _ in found[:kinds.index(MAP_NOTIFY) + 1]]
            # Every byte of the set-up reply's header and fixed part, then each
            # message whole and one byte into the next.
            limits = sorted({*range(40), *ends, *(end + 1 for end in ends[:-1])})
            with concurrent.futures.ThreadPoolExecutor(4) as pool:
                ran = list(pool.map(lambda limit: (limit, *self.run_cut(x, limit)), limits))
        for limit, status, err in ran:
            with self.subTest(limit=limit):
                if status < 0:
                    self.assertNotEqual(err, "", f"signal {-status} and nothing said")
                    continue
                self.assertEqual(status, 1, err)
                # Once the window is there, the toolkit itself ends the program.
                if "X11 connection broke" not in err:
                    self.assertTrue(err.startswith("Cannot open the display: "), err)
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertTrue(err.endswith("\n"), err)


if __name__ == "__main__":
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
