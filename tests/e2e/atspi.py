"""Reads and works a running Qt program's controls through AT-SPI, as a screen reader would.

The accessibility bus runs on a private session bus: `run_on_private_bus()` restarts the test
under dbus-run-session, and `AccessibilityBus` starts at-spi-bus-launcher on it and ends it
again. libatspi connects once per process, so one bus serves all tests of a module.
"""

import os
import subprocess
import sys
import time
import unittest
import warnings

from harness import (DEFAULT_TIMEOUT, POLL, HarnessError, module_server, spawn, stop_process,
                     wait_until)

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PROGRAM_ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}
_MARK = "CALC_E2E_PRIVATE_BUS"
# The keypad's captions in grid order.
CAPTIONS = ["7", "8", "9", "÷", "4", "5", "6", "×", "1", "2", "3", "－", "0", ".", "＝", "＋"]


def run_on_private_bus():
    """Runs this script again under dbus-run-session unless that has happened already, and ends
    with its status. This process stays until then, so that the home folder that the harness gave
    it, which the bus and the run inherit, is removed after them."""
    if os.environ.get(_MARK) == "1":
        return
    env = dict(os.environ, **{_MARK: "1"})
    done = subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv], env=env)
    sys.exit(done.returncode if done.returncode >= 0 else 128 - done.returncode)


def _dbus_call(destination, path, method, *args):
    done = subprocess.run(["dbus-send", "--session", "--print-reply=literal",
                           "--reply-timeout=2000", f"--dest={destination}", path, method, *args],
                          capture_output=True, timeout=10)
    reply = done.stdout.decode().split()
    return reply[-1] if done.returncode == 0 and reply else None


class AccessibilityBus:
    """at-spi-bus-launcher on the session bus; `pyatspi` is usable between start and stop."""

    def __init__(self, server, timeout=DEFAULT_TIMEOUT):
        self.server = server
        self.timeout = timeout
        self._launcher = None
        self.pyatspi = None

    def start(self):
        if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
            raise HarnessError("no session bus: run the test under dbus-run-session")
        if not os.access(BUS_LAUNCHER, os.X_OK):
            raise HarnessError(f"{BUS_LAUNCHER} is missing (package at-spi2-core)")
        # libatspi would take a bus named by the environment or by a desktop's X root over the
        # one on the session bus, and the programs under test inherit this environment.
        for name in ("AT_SPI_BUS_ADDRESS", "DISPLAY"):
            os.environ.pop(name, None)
        # Its bus socket and dconf's file go to the runtime folder (else to the cache folder).
        env = dict(os.environ, DISPLAY=self.server.display_name,
                   XDG_RUNTIME_DIR=self.server.runtime_dir)
        self._launcher = spawn([BUS_LAUNCHER, "--launch-immediately"], env=env)
        try:
            wait_until(self._bus_address, self.timeout, "the accessibility bus")
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", ImportWarning)  # gi's importer, not ours
                import pyatspi  # connects on first use, so only once the bus is up
            # pyatspi still calls libatspi's deprecated getters; that is not this test's news.
            warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")

            self.pyatspi = pyatspi
        except BaseException:
            self.stop()
            raise
        return self

    def _bus_address(self):
        if self._launcher.poll() is not None:
            raise HarnessError(f"at-spi-bus-launcher exited with {self._launcher.returncode}")
        # Ask for the address only once the launcher owns the name: asking earlier would make
        # the session bus activate a second launcher of its own.
        if _dbus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus") != "true":
            return None
        return _dbus_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")

    def stop(self):
        stop_process(self._launcher)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # --- reading ----------------------------------------------------------------------------

    def pump(self):
        """Delivers pending accessibility events, which keep libatspi's caches current."""
        from gi.repository import GLib

        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def application(self, pid, timeout=DEFAULT_TIMEOUT):
        """The accessible application of the process `pid`, once it has registered."""

        def registered():
            self.pump()
            desktop = self.pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is not None and app.get_process_id() == pid:
                    return app
            return None

        return wait_until(registered, timeout, f"process {pid} on the accessibility bus")

    def find_all(self, root, role=None, name=None):
        """Descendants of root with that role and name, in tree order."""

        def matches(node):
            return ((role is None or node.getRole() == role) and
                    (name is None or node.name == name))

        found = []
        stack = [root]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            if node is not root and matches(node):
                found.append(node)
            stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
        return found

    def find(self, root, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        """The first descendant with that role and name, waiting for it to appear."""
        return wait_until(lambda: next(iter(self.find_all(root, role, name)), None), timeout,
                          f"a control with role {role} and name {name!r}")

    def text(self, node):
        """A control's current text: its Text interface where it has one, else its name."""
        self.pump()
        node.clear_cache()
        if "Text" in self.pyatspi.listInterfaces(node):
            return node.queryText().getText(0, -1)
        return node.name

    def wait_text(self, node, expected, timeout=DEFAULT_TIMEOUT):
        """Waits until text(node) equals expected; the error names the last text seen."""
        deadline = time.monotonic() + timeout
        while True:
            seen = self.text(node)
            if seen == expected:
                return seen
            if time.monotonic() >= deadline:
                raise HarnessError(f"text stayed {seen!r}, expected {expected!r}")
            time.sleep(POLL)

    def states(self, node):
        self.pump()
        node.clear_cache()
        return node.getState()

    # --- acting -----------------------------------------------------------------------------

    def actions(self, node):
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]

    def do_action(self, node, name="Press"):
        """Invokes the named action, as a screen reader's activate command does."""
        names = self.actions(node)
        if name not in names:
            raise HarnessError(f"{node.name!r} has no action {name!r}, only {names}")
        if not node.queryAction().doAction(names.index(name)):
            raise HarnessError(f"action {name!r} on {node.name!r} was refused")


def start_display_and_bus():
    """An X server with an accessibility bus on it, for one test module; both end after its last
    test."""
    x = module_server()
    bus = AccessibilityBus(x).start()
    unittest.addModuleCleanup(bus.stop)
    return x, bus
