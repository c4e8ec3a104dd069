"""Runs a program on a private X server and watches it from outside, as a user's desktop would.

Only the standard library and python3-xlib. Every wait has a deadline, and every process started
here dies with its owner: on the way out of a `with`, and through PR_SET_PDEATHSIG if the test
process itself is killed.
"""

import atexit
import ctypes
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import unittest
from typing import NamedTuple

from Xlib import X, Xatom, display, error
from Xlib.protocol import event

DEFAULT_TIMEOUT = 20.0
POLL = 0.02
NOBODY = 65534
# Where X servers keep their sockets and lock files, whatever TMPDIR says.
X_TMP = "/tmp"


# Set in the environment of a test process that has its home folder already: the folder.
_HOME_MARK = "CALC_E2E_HOME"


def home_env(home):
    """HOME and the XDG folders of user files below it, as an environment."""
    return {"HOME": home,
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state")}


def _own_home():
    """Gives this test process, and all it starts, a home folder of its own, removed on the way
    out: a run leaves the user's home as it found it, whatever the servers and programs keep there
    (openbox its log, at-spi and dconf their files). A test process started by one (under
    dbus-run-session) keeps the folder it inherited, which its starter removes."""
    inherited = os.environ.get(_HOME_MARK)
    if inherited and os.environ.get("HOME") == inherited:
        return
    home = tempfile.mkdtemp(prefix="e2e-home-")
    atexit.register(shutil.rmtree, home, ignore_errors=True)
    os.environ.update(home_env(home), **{_HOME_MARK: home})


_own_home()


class HarnessError(AssertionError):
    """A wait ran out or a helper process misbehaved; the message says which and why."""


class Rect(NamedTuple):
    x: int
    y: int
    width: int
    height: int


def _die_with_parent():
    # Runs in the child between fork and exec.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def spawn(argv, env=None, cwd=None, executable=None, stdout=None, stderr=None, pass_fds=(),
          user=None):
    ids = {} if user is None else {"user": user, "group": user, "extra_groups": []}
    return subprocess.Popen(argv, executable=executable, env=env, cwd=cwd,
                            stdin=subprocess.DEVNULL,
                            stdout=stdout if stdout is not None else subprocess.DEVNULL,
                            stderr=stderr if stderr is not None else subprocess.DEVNULL,
                            pass_fds=pass_fds, preexec_fn=_die_with_parent,
                            start_new_session=True, **ids)


def stop_process(proc, grace=3.0):
    """Ends a child that this module started: SIGTERM to its process group, SIGKILL after grace."""
    if proc is None or proc.poll() is not None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 10.0)):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=wait)
            return
        except subprocess.TimeoutExpired:
            continue
    raise HarnessError(f"process {proc.pid} survived SIGKILL")


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, what="condition"):
    """Polls predicate until it returns something truthy, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL)


def _x_socket(tmp, number):
    return os.path.join(tmp, ".X11-unix", f"X{number}")


def _file_id(path):
    try:
        status = os.lstat(path)
    except OSError:
        return None
    return status.st_dev, status.st_ino


def remove_server_files(tmp, number, socket_id, pid):
    """Removes what the ended X server `pid` of display `number` may have left in `tmp`: its
    socket while it is still the file it made (socket_id, from _file_id), and its lock file while
    that names pid. A server killed with SIGKILL cannot remove them itself."""
    # A server that comes up binds the display's abstract socket first; while this process
    # holds it, none can take the number and put files of its own in place.
    hold = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        try:
            hold.bind("\0" + _x_socket(tmp, number))
        except OSError:
            return  # a new server has the number, and the files are its own
        path = _x_socket(tmp, number)
        if socket_id is not None and _file_id(path) == socket_id:
            os.unlink(path)
        lock = os.path.join(tmp, f".X{number}-lock")
        try:
            with open(lock, "rb") as f:
                owner = f.read().strip()
        except OSError:
            return
        if owner == str(pid).encode():
            os.unlink(lock)
    finally:
        hold.close()


def _window_property(dpy, window, name, type_=X.AnyPropertyType):
    """A window's property value through connection dpy; None when unset or the window is gone."""
    try:
        prop = window.get_full_property(dpy.intern_atom(name), type_)
    except error.XError:
        return None
    return None if prop is None else prop.value


def _tail(what, text, lines=15):
    kept = text.strip().splitlines()[-lines:]
    return f"{what} (last {len(kept)} lines):" + "".join(f"\n  {line}" for line in kept)


def _process_report(pid):
    """Where a running process waits: each thread's state and wait channel, and its stacks."""
    lines = [f"process {pid}:"]
    try:
        for task in sorted(os.listdir(f"/proc/{pid}/task"), key=int):
            base = f"/proc/{pid}/task/{task}"
            with open(f"{base}/stat") as f:
                stat = f.read()
            with open(f"{base}/wchan") as f:
                wchan = f.read().strip() or "-"
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            state = stat[stat.rindex(")") + 2]
            lines.append(f"  thread {task} {name!r}: state {state}, wchan {wchan}")
    except OSError as e:
        lines.append(f"  gone: {e}")
        return "\n".join(lines)
    if shutil.which("gdb"):
        try:
            done = subprocess.run(["gdb", "-nx", "-batch", "-p", str(pid),
                                   "-ex", "thread apply all bt 20"],
                                  capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
            frames = [line for line in done.stdout.decode("utf-8", "replace").splitlines()
                      if line.startswith(("Thread ", "#"))]
            lines.append(_tail("stacks", "\n".join(frames), 200))
        except subprocess.TimeoutExpired:
            lines.append("  gdb did not finish within 60 s")
    return "\n".join(lines)


def has_locale(name):
    """Whether the system has the locale `name` (such as ja_JP.EUC-JP) in its encoding."""
    done = subprocess.run(["locale", "charmap"], env=dict(os.environ, LC_ALL=name),
                          capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
    return done.stdout.strip() == name.split(".")[1]


def unprivileged_user(directory):
    """For a test about file permissions, which do not bind root: the user to run the program as.

    None when they bind this process already. Run as root, the user is nobody, and `directory`,
    with all below it, is handed to nobody. The test is skipped where root cannot switch to nobody
    or nobody cannot reach the directory.
    """
    if os.geteuid() != 0:
        return None
    try:
        for parent, dirs, files in os.walk(directory):
            for name in [parent, *(os.path.join(parent, n) for n in dirs + files)]:
                os.lchown(name, NOBODY, NOBODY)
        reach = subprocess.run(["test", "-r", directory, "-a", "-w", directory, "-a", "-x",
                                directory], user=NOBODY, group=NOBODY, extra_groups=[],
                               stdin=subprocess.DEVNULL, timeout=DEFAULT_TIMEOUT)
    except (OSError, subprocess.SubprocessError) as e:
        raise unittest.SkipTest(f"root cannot run as nobody here: {e}") from None
    if reach.returncode != 0:
        raise unittest.SkipTest(f"nobody cannot reach {directory}")
    return NOBODY


def _run(argv):
    """Runs argv with no standard input: "" when it exits with status 0, else what it said."""
    try:
        done = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=DEFAULT_TIMEOUT)
    except OSError as e:
        return f"cannot run {argv[0]}: {e.strerror}"
    except subprocess.SubprocessError as e:
        return str(e)
    said = done.stdout.decode("utf-8", "replace").strip()
    return "" if done.returncode == 0 else said or f"{argv[0]} exited with {done.returncode}"


def root_owned(case, *paths):
    """For a test about files of another owner, that need not run as root: gives paths to root
    until the test case ends, however it ends; then they are the process's again, before the
    clean-ups registered earlier remove them. Root changes the owners itself, any other user
    through `sudo -n`, which fails rather than waits for a password nobody can type."""
    sudo = [] if os.geteuid() == 0 else ["sudo", "-n"]
    if sudo:
        refused = _run([*sudo, "true"])
        if refused:
            raise HarnessError("to give files to root, this test needs root, or sudo without a "
                               f"password prompt (run `sudo -v` first); sudo -n true: {refused}")

    def chown(owner):
        failed = _run([*sudo, "chown", "-h", owner, "--", *paths])
        if failed:
            raise HarnessError(f"cannot give {', '.join(paths)} to {owner}: {failed}")

    case.addCleanup(chown, f"{os.geteuid()}:{os.getegid()}")
    chown("0:0")


class Program:
    """One run of an executable on an XServer, as `user` when given; stderr and stdout are kept
    in files."""

    def __init__(self, server, executable, argv0=None, args=(), cwd=None, env=None, user=None):
        self.server = server
        self.user = user
        self.executable = os.fspath(executable)
        self.argv = [argv0 if argv0 is not None else self.executable, *args]
        self.cwd = cwd
        self.env = server.client_env(env)
        self.proc = None
        self._logs = tempfile.TemporaryDirectory(prefix="e2e-program-")
        self._own = None
        if user is not None:
            # The test's runtime and home folders are not the user's to enter. Without a runtime
            # folder of its own, Qt would make one in the temporary folder and leave it there.
            self._own = tempfile.TemporaryDirectory(prefix="e2e-user-")
            os.chown(self._own.name, user, user)
            if self.env.get("XDG_RUNTIME_DIR") == server.runtime_dir:
                self.env["XDG_RUNTIME_DIR"] = self._user_folder("runtime")
            if self.env.get("HOME") == os.environ["HOME"]:
                self.env.update(home_env(self._user_folder("home")))

    def _user_folder(self, name):
        folder = os.path.join(self._own.name, name)
        os.mkdir(folder, 0o700)
        os.chown(folder, self.user, self.user)
        return folder

    def start(self):
        with open(os.path.join(self._logs.name, "stdout"), "wb") as out, \
             open(os.path.join(self._logs.name, "stderr"), "wb") as err:
            self.proc = spawn(self.argv, env=self.env, cwd=self.cwd, executable=self.executable,
                              stdout=out, stderr=err, user=self.user)
        return self

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the exit and returns the exit status (negative: killed by that signal)."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{self.argv[0]} still running after {timeout:.0f} s; "
                               f"stderr: {self.stderr!r}") from None

    def _log(self, name):
        with open(os.path.join(self._logs.name, name), "rb") as f:
            return f.read().decode("utf-8", "replace")

    @property
    def stderr(self):
        return self._log("stderr")

    @property
    def stdout(self):
        return self._log("stdout")

    def peak_memory_kib(self):
        """The most resident memory the running program has had so far (VmHWM), in KiB."""
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise HarnessError(f"no VmHWM in /proc/{self.pid}/status")

    def stop(self):
        stop_process(self.proc)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        self._logs.cleanup()
        if self._own is not None:
            self._own.cleanup()


class MapRecorder:
    """Counts the top-level windows mapped on the server from its creation on."""

    def __init__(self, server):
        self._dpy = display.Display(server.display_name)
        self._dpy.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self._dpy.sync()
        self.mapped = []

    def poll(self):
        while self._dpy.pending_events():
            ev = self._dpy.next_event()
            if ev.type == X.MapNotify:
                self.mapped.append(ev.window.id)
        return self.mapped

    def close(self):
        self._dpy.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class XServer:
    """A private Xvfb on a free display number, with openbox on it when asked for. With auth, it
    lets in only the clients that show its cookie, which client_env hands out."""

    def __init__(self, window_manager=False, screen="1366x768x24", timeout=DEFAULT_TIMEOUT,
                 auth=False):
        self.window_manager = window_manager
        self.screen = screen
        self.timeout = timeout
        self.display_name = None
        self.dpy = None
        self._xvfb = None
        self._number = None
        self._socket_id = None
        self._wm = None
        self._logs = tempfile.TemporaryDirectory(prefix="e2e-x-")
        self.runtime_dir = os.path.join(self._logs.name, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.xauthority = os.path.join(self._logs.name, "xauthority") if auth else None

    # --- lifecycle ---------------------------------------------------------------------------

    def start(self):
        try:
            self._start_xvfb()
            self.dpy = wait_until(self._connect, self.timeout, "a connection to Xvfb")
            if self.window_manager:
                self._start_openbox()
        except BaseException:
            self.stop()
            raise
        return self

    def _start_xvfb(self):
        if not shutil.which("Xvfb"):
            raise HarnessError("Xvfb is not installed")
        auth = []
        if self.xauthority is not None:
            self._write_cookie()
            auth = ["-auth", self.xauthority]
        rfd, wfd = os.pipe()
        try:
            with open(os.path.join(self._logs.name, "xvfb.log"), "wb") as log:
                # -displayfd: Xvfb takes the first free display itself and reports it once it
                # accepts connections, so parallel runs cannot collide.
                self._xvfb = spawn(["Xvfb", "-displayfd", str(wfd), "-noreset", "-nolisten", "tcp",
                                    "-screen", "0", self.screen, *auth],
                                   stderr=log, pass_fds=(wfd,))
            os.close(wfd)
            wfd = -1
            number = b""
            deadline = time.monotonic() + self.timeout
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or self._xvfb.poll() is not None:
                    raise HarnessError(f"Xvfb did not start: {self._read_log('xvfb.log')}")
                ready, _, _ = select.select([rfd], [], [], min(left, 0.2))
                if ready:
                    chunk = os.read(rfd, 64)
                    if not chunk:
                        raise HarnessError(f"Xvfb closed -displayfd: {self._read_log('xvfb.log')}")
                    number += chunk
            self._number = int(number)
            self.display_name = f":{self._number}"
            self._socket_id = _file_id(_x_socket(X_TMP, self._number))
        finally:
            os.close(rfd)
            if wfd >= 0:
                os.close(wfd)

    def _write_cookie(self):
        # One local entry without a display number: the clients' libraries match it to any
        # number, and the server, which reads only the cookies, is started before its number is
        # known.
        def field(value):
            return struct.pack(">H", len(value)) + value

        family_local = 256
        entry = (struct.pack(">H", family_local) + field(socket.gethostname().encode()) +
                 field(b"") + field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16)))
        with open(os.open(self.xauthority, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600),
                  "wb") as f:
            f.write(entry)

    def _connect(self):
        # python-xlib finds a cookie through the environment only.
        saved = os.environ.get("XAUTHORITY")
        if self.xauthority is not None:
            os.environ["XAUTHORITY"] = self.xauthority
        try:
            return display.Display(self.display_name)
        except (error.DisplayError, ConnectionError):
            return None
        finally:
            if self.xauthority is not None:
                if saved is None:
                    del os.environ["XAUTHORITY"]
                else:
                    os.environ["XAUTHORITY"] = saved

    def _start_openbox(self):
        if not shutil.which("openbox"):
            raise HarnessError("openbox is not installed")
        env = dict(os.environ, DISPLAY=self.display_name)
        if self.xauthority is not None:
            env["XAUTHORITY"] = self.xauthority
        with open(os.path.join(self._logs.name, "openbox.log"), "wb") as log:
            self._wm = spawn(["openbox", "--sm-disable"], env=env, stdout=log, stderr=log)

        def exited():
            if self._wm.poll() is not None:
                raise HarnessError(f"openbox exited: {self._read_log('openbox.log')}")

        def announced():
            exited()
            return self.window_manager_name()

        wait_until(announced, self.timeout, "openbox to manage windows")
        # Openbox announces itself before it has finished starting, and events that reach it in
        # that gap wait, unhandled, for the next event to wake it: on a quiet server, a window
        # mapped then would never be managed. So wait for an answer that only its event loop
        # gives; each repeated request is such a next event.
        probe = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly)
        try:
            def answered():
                exited()
                self._request_frame_extents(probe)
                return self.frame_extents(probe) is not None

            wait_until(answered, self.timeout, "openbox to answer from its event loop")
        finally:
            probe.destroy()
            self.dpy.sync()

    def _request_frame_extents(self, window):
        message = event.ClientMessage(window=window,
                                      client_type=self.atom("_NET_REQUEST_FRAME_EXTENTS"),
                                      data=(32, [0, 0, 0, 0, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                             X.SubstructureNotifyMask)
        self.dpy.sync()

    def stop_window_manager(self, sig=signal.SIGTERM):
        """Ends openbox with `sig`, as a crash or a session's end would, and waits for its exit.
        What it held it hands back to the root itself, or the server does when it was killed."""
        if self._wm is None:
            raise HarnessError("no window manager runs on this server")
        try:
            os.killpg(self._wm.pid, sig)
        except ProcessLookupError:
            pass
        try:
            self._wm.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"openbox still running {self.timeout:.0f} s after "
                               f"{signal.Signals(sig).name}") from None
        self.window_manager = False

    def stop(self):
        if self.dpy is not None:
            try:
                self.dpy.close()
            except Exception:
                pass
            self.dpy = None
        stop_process(self._wm)
        stop_process(self._xvfb)
        if self._number is not None:
            remove_server_files(X_TMP, self._number, self._socket_id, self._xvfb.pid)
            self._number = None
        self._logs.cleanup()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def client_env(self, extra=None):
        """This process's environment for a program on this server, with `extra` on top."""
        env = dict(os.environ, DISPLAY=self.display_name, QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=self.runtime_dir)
        if self.xauthority is not None:
            env["XAUTHORITY"] = self.xauthority
        env.update(extra or {})
        return env

    def _read_log(self, name):
        try:
            with open(os.path.join(self._logs.name, name), "rb") as f:
                return f.read().decode("utf-8", "replace").strip()
        except OSError:
            return ""

    # --- queries -----------------------------------------------------------------------------

    @property
    def root(self):
        return self.dpy.screen().root

    def atom(self, name):
        return self.dpy.intern_atom(name)

    def _property(self, window, name, type_=X.AnyPropertyType):
        return _window_property(self.dpy, window, name, type_)

    def window_manager_name(self):
        """The EWMH name of the running window manager, or None while there is none."""
        check = self._property(self.root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
        if not check:
            return None
        child = self.dpy.create_resource_object("window", check[0])
        if self._property(child, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW) is None:
            return None
        name = self._property(child, "_NET_WM_NAME")
        return name.decode("utf-8", "replace") if isinstance(name, bytes) else "unnamed"

    def work_area(self):
        """The area that windows may take: the window manager's _NET_WORKAREA for the current
        desktop, or the whole screen where none is set."""
        area = self._property(self.root, "_NET_WORKAREA", Xatom.CARDINAL)
        desktop = self._property(self.root, "_NET_CURRENT_DESKTOP", Xatom.CARDINAL)
        first = 4 * (int(desktop[0]) if desktop else 0)
        if area is not None and len(area) >= first + 4:
            return Rect(*(int(v) for v in area[first:first + 4]))
        screen = self.dpy.screen()
        return Rect(0, 0, screen.width_in_pixels, screen.height_in_pixels)

    def title(self, window):
        name = self._property(window, "_NET_WM_NAME")
        if name is None:
            name = self._property(window, "WM_NAME")
        if isinstance(name, bytes):
            return name.decode("utf-8", "replace")
        return name

    def pid_of(self, window):
        value = self._property(window, "_NET_WM_PID", Xatom.CARDINAL)
        return int(value[0]) if value else None

    def _viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except error.XError:
            return False

    def client_windows(self, pid=None, title=None):
        """Mapped windows that carry _NET_WM_PID or a title and match the given filters."""
        found = []
        stack = [self.root]
        while stack:
            window = stack.pop()
            try:
                stack.extend(window.query_tree().children)
            except error.XError:
                continue
            if window == self.root or not self._viewable(window):
                continue
            window_pid = self.pid_of(window)
            window_title = self.title(window)
            if window_pid is None and window_title is None:
                continue
            if pid is not None and window_pid != pid:
                continue
            if title is not None and window_title != title:
                continue
            found.append(window)
        return found

    def wait_for_window(self, program, title=None, timeout=DEFAULT_TIMEOUT):
        """The program's mapped top-level window (managed by the window manager, if one runs).

        When the wait runs out, the error says what was there instead."""
        seen = ["no viewable window with its pid" + ("" if title is None else
                                                    f" and the title {title!r}")]

        def mapped():
            if not program.running():
                raise HarnessError(f"{program.argv[0]} exited with status {program.proc.returncode}"
                                   f" before mapping a window; stderr: {program.stderr!r}")
            windows = self.client_windows(pid=program.pid, title=title)
            if not windows:
                return None
            if self.window_manager and self.frame_extents(windows[0]) is None:
                seen[0] = f"window {windows[0].id:#x} viewable, without _NET_FRAME_EXTENTS"
                return None
            return windows[0]

        try:
            return wait_until(mapped, timeout, f"a window of {program.argv[0]}")
        except HarnessError as e:
            if not program.running():
                raise
            raise HarnessError(f"{e}\nlast seen: {seen[0]}\n{self.wait_report(program)}") from None

    def wait_report(self, program):
        """What a failed wait for a window needs explained: the process, its windows as a fresh
        connection sees them, the window manager, and the servers' logs."""
        parts = [_process_report(program.pid)]
        try:
            parts.append(self._windows_report(program.pid))
        except Exception as e:  # the report must not hide the timeout behind its own failure
            parts.append(f"windows: cannot list them: {e!r}")
        if self.window_manager:
            state = ("running" if self._wm is not None and self._wm.poll() is None
                     else f"exited with {self._wm.returncode}")
            parts.append(f"openbox: {state}")
            if self._wm is not None and self._wm.poll() is None:
                parts.append(_process_report(self._wm.pid))
            parts.append(_tail("openbox log", self._read_log("openbox.log")))
        parts.append(_tail("Xvfb log", self._read_log("xvfb.log")))
        parts.append(_tail("program stderr", program.stderr))
        return "\n".join(parts)

    def _windows_report(self, pid):
        dpy = display.Display(self.display_name)
        try:
            root = dpy.screen().root

            def prop(window, name, type_=X.AnyPropertyType):
                return _window_property(dpy, window, name, type_)

            def ids(values):
                return [f"{int(v):#x}" for v in values or ()]

            managed = prop(root, "_NET_CLIENT_LIST", Xatom.WINDOW)
            lines = [f"_NET_CLIENT_LIST: {ids(managed)}"]
            states = {X.IsUnmapped: "unmapped", X.IsUnviewable: "unviewable",
                      X.IsViewable: "viewable"}
            stack = [(root, [])]
            while stack:
                window, ancestors = stack.pop()
                try:
                    children = window.query_tree().children
                except error.XError:
                    continue
                stack.extend((child, [*ancestors, window]) for child in children)
                owner = prop(window, "_NET_WM_PID", Xatom.CARDINAL)
                if window == root or not owner or int(owner[0]) != pid:
                    continue
                try:
                    attributes = window.get_attributes()
                    geometry = window.get_geometry()
                except error.XError as e:
                    lines.append(f"window {window.id:#x}: gone ({e.__class__.__name__})")
                    continue
                name = prop(window, "_NET_WM_NAME") or prop(window, "WM_NAME")
                if isinstance(name, bytes):
                    name = name.decode("utf-8", "replace")
                path = " < ".join(f"{a.id:#x}" for a in reversed(ancestors))
                lines.append(
                    f"window {window.id:#x} {name!r}: {states.get(attributes.map_state)}, "
                    f"override_redirect={attributes.override_redirect}, "
                    f"{geometry.width}x{geometry.height}+{geometry.x}+{geometry.y}, "
                    f"parents {path}, managed={window.id in (managed or ())}, "
                    f"WM_STATE={prop(window, 'WM_STATE')}, "
                    f"_NET_FRAME_EXTENTS={prop(window, '_NET_FRAME_EXTENTS', Xatom.CARDINAL)}, "
                    f"_NET_WM_STATE={prop(window, '_NET_WM_STATE', Xatom.ATOM)}")
            if len(lines) == 1:
                lines.append(f"no window carries _NET_WM_PID {pid}")
            return "\n".join(lines)
        finally:
            dpy.close()

    def client_geometry(self, window):
        """The client area in root coordinates."""
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return Rect(-origin.x, -origin.y, geometry.width, geometry.height)

    def frame_extents(self, window):
        """(left, right, top, bottom) from _NET_FRAME_EXTENTS, or None when no manager set it."""
        value = self._property(window, "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
        return tuple(int(v) for v in value) if value else None

    def frame_geometry(self, window):
        """The outer frame: the window's ancestor just below the root (itself when unmanaged)."""
        top = window
        while True:
            parent = top.query_tree().parent
            if parent == self.root or parent.id == X.NONE:
                break
            top = parent
        geometry = top.get_geometry()
        border = 2 * geometry.border_width
        return Rect(geometry.x, geometry.y, geometry.width + border, geometry.height + border)

    def stable_frame_geometry(self, window, settle=0.3, timeout=DEFAULT_TIMEOUT):
        """The frame geometry once it has stopped changing for `settle` seconds."""
        last = [self.frame_geometry(window), time.monotonic()]

        def settled():
            self.dpy.sync()
            now = self.frame_geometry(window)
            if now != last[0]:
                last[:] = [now, time.monotonic()]
                return None
            return now if time.monotonic() - last[1] >= settle else None

        return wait_until(settled, timeout, "the window geometry to settle")

    # --- actions -----------------------------------------------------------------------------

    def close_window(self, window):
        """A close request as a title bar's close button sends it (ICCCM WM_DELETE_WINDOW)."""
        protocols = self.atom("WM_PROTOCOLS")
        message = event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime,
                                                 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.dpy.sync()

    def move_resize(self, window, x, y, width, height):
        """Asks for a new client position and size, as a program or a user's drag would."""
        window.configure(x=x, y=y, width=width, height=height)
        self.dpy.sync()

    def xdotool(self, *args, timeout=DEFAULT_TIMEOUT):
        if not shutil.which("xdotool"):
            raise HarnessError("xdotool is not installed")
        env = dict(os.environ, DISPLAY=self.display_name)
        done = subprocess.run(["xdotool", *map(str, args)], env=env, capture_output=True,
                              timeout=timeout, preexec_fn=_die_with_parent)
        if done.returncode != 0:
            raise HarnessError(f"xdotool {' '.join(map(str, args))}: {done.stderr!r}")
        return done.stdout.decode()

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window.id)

    def type_text(self, text):
        """Types through XTEST into whatever holds the input focus."""
        self.xdotool("type", "--delay", 30, text)

    def key(self, *keys):
        self.xdotool("key", "--delay", 30, *keys)

    def record_maps(self):
        return MapRecorder(self)

    def screenshot(self, path):
        """Saves the screen for a failure report; returns the path, or None when no tool exists."""
        env = dict(os.environ, DISPLAY=self.display_name)
        if shutil.which("import"):
            argv = ["import", "-window", "root", os.fspath(path)]
        elif shutil.which("xwd"):
            argv = ["xwd", "-root", "-silent", "-out", os.fspath(path)]
        else:
            return None
        done = subprocess.run(argv, env=env, capture_output=True, timeout=DEFAULT_TIMEOUT,
                              preexec_fn=_die_with_parent)
        return os.fspath(path) if done.returncode == 0 else None


def module_server(**options):
    """An XServer for the tests of one module, stopped after the last of them."""
    server = XServer(**options).start()
    unittest.addModuleCleanup(server.stop)
    return server


class ServerPerClass(unittest.TestCase):
    """Tests sharing one XServer, `x`, per class; with openbox on it when window_manager is set."""

    window_manager = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.x = XServer(window_manager=cls.window_manager).start()
        cls.addClassCleanup(cls.x.stop)


class ProgramCopy:
    """For a test case: a copy of the program under test in a directory of the test's own, where
    the program's files land; `ini` is the settings file named after the copy."""

    def use_copy(self, executable, name="calc"):
        self.dir = self.enterContext(tempfile.TemporaryDirectory(prefix="calc-e2e-"))
        self.exe = program_copy(executable, self.dir, name)
        self.ini = os.path.splitext(self.exe)[0] + ".ini"

    def settings(self):
        with open(self.ini, "rb") as f:
            return f.read()


def program_copy(executable, directory, name=None):
    """Copies an executable into a directory that the test owns, so its files land there."""
    target = os.path.join(directory, name or os.path.basename(executable))
    shutil.copy2(executable, target)
    return target


def exe_from_args(argv, variable):
    """Takes the executable under test from argv[1] (as CTest passes it) or from an env var."""
    if len(argv) > 1 and not argv[1].startswith("-"):
        return os.path.abspath(argv.pop(1))
    path = os.environ.get(variable)
    if not path:
        raise SystemExit(f"usage: {argv[0]} EXECUTABLE [unittest options] (or set {variable})")
    return os.path.abspath(path)
