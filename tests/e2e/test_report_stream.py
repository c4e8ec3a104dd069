"""A start-up that fails while standard error cannot take its report: a pipe whose reader has
gone, or a regular file under a file size limit of 0. The calculator still ends with status 1,
never by the signal that such a write raises, and leaves the settings file as a failed start-up
does: as it was, or not there when it was not there before. Where the limit stops the settings
file alone, the report is there to read. A pipe that is full and does not block is waited for,
and the report reaches it whole.

Usage: test_report_stream.py CALC [unittest options]
"""

import errno
import os
import re
import resource
import stat
import subprocess
import sys
import unittest

from harness import DEFAULT_TIMEOUT, ProgramCopy, exe_from_args, module_server

CALC = None
OLD = b"[Form]\nX=7\n"


def setUpModule():
    global x
    x = module_server()


def closed_pipe():
    """A pipe's writing end, its reader already gone."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


def full_pipe():
    """A pipe whose writing end does not block, filled until it takes no more: its ends and the
    number of bytes in it."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    filled = 0
    # Whole pages first, then single bytes into what room a page has left.
    for size in (4096, 1):
        try:
            while True:
                filled += os.write(write_end, b"." * size)
        except BlockingIOError:
            pass
    return read_end, write_end, filled


class ReportStream(ProgramCopy, unittest.TestCase):
    def setUp(self):
        self.use_copy(CALC)

    def run_calc(self, display, stream, size_limit):
        """The exit status and what reached standard error, which is `stream`: "closed pipe",
        "file" (a regular file) or "pipe" (one that the test reads)."""
        env = x.client_env()
        if not display:
            del env["DISPLAY"]

        def limit():
            if size_limit:
                resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))

        err_path = os.path.join(self.dir, "err.txt")
        if stream == "closed pipe":
            err = closed_pipe()
        elif stream == "file":
            err = os.open(err_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        else:
            err = subprocess.PIPE
        try:
            # Popen gives the child the default actions of SIGPIPE and SIGXFSZ, which this
            # interpreter ignores.
            with x.record_maps() as maps:
                done = subprocess.run([self.exe], env=env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=err, preexec_fn=limit,
                                      timeout=DEFAULT_TIMEOUT * 3)
                self.assertEqual(maps.poll(), [], "a window was mapped")
        finally:
            if err != subprocess.PIPE:
                os.close(err)
        if stream == "file":
            with open(err_path, "rb") as f:
                report = f.read()
            os.unlink(err_path)
        else:
            report = done.stderr or b""
        return done.returncode, report

    def test_ends_with_status_1(self):
        # (row, display, settings file before: None or (content, mode), size limit 0, stream)
        cases = [
            ("no display, closed pipe", False, None, False, "closed pipe"),
            ("no display, size limit", False, None, True, "file"),
            ("read-only settings, closed pipe", True, (OLD, 0o444), False, "closed pipe"),
            ("read-only settings, size limit", True, (OLD, 0o444), True, "file"),
            ("no settings file, size limit", True, None, True, "file"),
            ("settings to rewrite, size limit", True, (OLD, 0o644), True, "file"),
            # The limit stops the settings file alone: the reason is there to read.
            ("settings to rewrite, size limit, pipe", True, (OLD, 0o644), True, "pipe"),
        ]
        for row, display, settings, size_limit, stream in cases:
            with self.subTest(row):
                if os.path.exists(self.ini):
                    os.chmod(self.ini, 0o644)
                    os.unlink(self.ini)
                if settings is not None:
                    with open(self.ini, "wb") as f:
                        f.write(settings[0])
                    os.chmod(self.ini, settings[1])
                before = sorted(os.listdir(self.dir))
                status, report = self.run_calc(display, stream, size_limit)
                self.assertEqual(status, 1, f"negative: the signal that ended it; {report!r}")
                if stream == "pipe":
                    self.assertIn(os.fsencode(self.ini), report)
                    self.assertIn(os.strerror(errno.EFBIG).encode(), report)
                else:
                    self.assertEqual(report, b"", "a report where it cannot go")
                self.assertEqual(sorted(os.listdir(self.dir)), before, "files left or removed")
                if settings is not None:
                    self.assertEqual(self.settings(), settings[0])
                    self.assertEqual(stat.S_IMODE(os.stat(self.ini).st_mode), settings[1])

    def test_a_full_stream_that_does_not_block_is_waited_for(self):
        line = b"Cannot open the display: could not connect to display: DISPLAY is not set\n"
        report = re.compile(rb"Exception EFCreateError in module calc at [0-9a-f]{16}\.\n"
                            rb'Cannot create file "' + re.escape(os.fsencode(self.ini)) +
                            rb'"\. ' + re.escape(os.strerror(errno.EACCES).encode()) + rb"\.\n")
        # (row, a display and a read-only settings file: the report of a file error, else
        # the no-display line)
        cases = [("no display", False), ("read-only settings", True)]
        for row, file_error in cases:
            with self.subTest(row):
                if file_error:
                    with open(self.ini, "wb") as f:
                        f.write(OLD)
                    os.chmod(self.ini, 0o444)
                env = x.client_env()
                if not file_error:
                    del env["DISPLAY"]
                read_end, write_end, filled = full_pipe()
                try:
                    program = subprocess.Popen([self.exe], env=env, stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL, stderr=write_end)
                    os.close(write_end)
                    write_end = -1
                    # The reader comes after a moment, when the program has met the full pipe.
                    try:
                        program.wait(timeout=0.5)
                    except subprocess.TimeoutExpired:
                        pass
                    with open(read_end, "rb", closefd=False) as reader:
                        got = reader.read()
                    status = program.wait(timeout=DEFAULT_TIMEOUT)
                finally:
                    os.close(read_end)
                    if write_end >= 0:
                        os.close(write_end)
                self.assertEqual(status, 1, got[filled:])
                self.assertEqual(got[:filled], b"." * filled)
                if file_error:
                    self.assertIsNotNone(report.fullmatch(got[filled:]), got[filled:])
                else:
                    self.assertEqual(got[filled:], line)


if __name__ == "__main__":
    CALC = exe_from_args(sys.argv, "CALC")
    unittest.main(verbosity=2)
