"""engine_process.py: the program under test as a child process, for the
Python tests that drive it (the transcript harness, the stress tests).

One reader thread takes its standard output line by line into a queue,
another collects its standard error; lines go to its standard input; every
wait for output or for the end of the process is bounded, and a wait that
runs out raises Timeout. Output is read as bytes and decoded as Latin-1, so
any byte the program writes arrives as one character and no line can stop
the reader. Standard library only.

    proc = EngineProcess(["./tolvex", "-b0"], cwd=rundir, executable=exe)
    proc.send("ping 1")                   # False once the program stopped reading
    line = proc.read_line(timeout=60)     # None at the end of the output
    status = proc.finish(timeout=60)      # closes the input, waits, joins the readers
    rest, errors = proc.remaining_lines(), proc.stderr
"""

import os
import queue
import resource
import shutil
import subprocess
import threading
import time


class Timeout(Exception):
    """Nothing came, or the program did not end, within the time allowed."""


class Deadline:
    """A point in time, some seconds from now, on the monotonic clock."""

    def __init__(self, seconds):
        self.end = time.monotonic() + seconds

    def remaining(self):
        return max(0.0, self.end - time.monotonic())

    def expired(self):
        return time.monotonic() >= self.end


def copy_binary(binary, directory, name="tolvex"):
    """Copies the program into directory (where a settings file beside it
    then belongs to the copy alone); returns the copy's path."""
    target = os.path.join(directory, name)
    shutil.copy2(binary, target)
    return target


class EngineProcess:
    """The running program. `log` keeps the exchange as (seconds since the
    start, ">" for a line sent or "<" for a line read, text)."""

    READER_JOIN = 10.0  # seconds to wait for a reader once the program has ended

    def __init__(self, argv, cwd=None, executable=None, data_limit=None, stack_limit=None):
        """argv[0] is the name the program sees (a relative name is looked up
        in cwd); executable, when given, is the file actually run. With
        data_limit the program's data segment is limited to that many bytes;
        with stack_limit its stack (and so the default stack of the threads
        it creates) to that many."""
        def limit():
            if data_limit is not None:
                resource.setrlimit(resource.RLIMIT_DATA, (data_limit, data_limit))
            if stack_limit is not None:
                resource.setrlimit(resource.RLIMIT_STACK,
                                   (stack_limit, resource.getrlimit(resource.RLIMIT_STACK)[1]))

        limited = data_limit is not None or stack_limit is not None
        self.proc = subprocess.Popen(
            argv, executable=executable, cwd=cwd,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            preexec_fn=limit if limited else None)
        self.start = time.monotonic()
        self.log = []
        self.input_closed = False
        self._lines = queue.Queue()  # output lines; None once the output has ended
        self._stderr = []
        self._readers = [threading.Thread(target=self._read_stdout, daemon=True),
                         threading.Thread(target=self._read_stderr, daemon=True)]
        for reader in self._readers:
            reader.start()

    def _read_stdout(self):
        for raw in self.proc.stdout:
            self._lines.put(raw.rstrip(b"\n").decode("latin-1"))
        self._lines.put(None)

    def _read_stderr(self):
        for raw in self.proc.stderr:
            self._stderr.append(raw)

    def _note(self, direction, text):
        self.log.append((time.monotonic() - self.start, direction, text))

    def send(self, text):
        """Sends text and a newline. Returns False, and sends nothing from
        then on, once the program has stopped reading its input."""
        if self.input_closed:
            return False
        self._note(">", text)
        try:
            self.proc.stdin.write(text.encode("latin-1") + b"\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.input_closed = True
            return False
        return True

    def read_line(self, timeout):
        """The next output line, waiting at most timeout seconds (0: only a
        line already there); None once the output has ended. Raises Timeout."""
        try:
            line = self._lines.get(timeout=max(0.0, timeout))
        except queue.Empty:
            raise Timeout(f"no output line within {timeout:g} s") from None
        if line is None:
            self._lines.put(None)  # the end stays the end
            return None
        self._note("<", line)
        return line

    def remaining_lines(self):
        """The output lines not read yet that have arrived (all of them once
        finish has returned)."""
        lines = []
        while True:
            try:
                line = self._lines.get_nowait()
            except queue.Empty:
                break
            if line is None:
                self._lines.put(None)
                break
            self._note("<", line)
            lines.append(line)
        return lines

    def close_input(self):
        self.input_closed = True
        try:
            self.proc.stdin.close()
        except (BrokenPipeError, ConnectionResetError, OSError):
            pass

    def finish(self, timeout):
        """Closes the input and waits at most timeout seconds for the program
        to end (raises Timeout, leaving it running), then for the readers.
        Returns the exit status."""
        self.close_input()
        try:
            self.proc.wait(timeout=max(0.0, timeout))
        except subprocess.TimeoutExpired:
            raise Timeout(f"the program did not end within {timeout:g} s") from None
        for reader in self._readers:
            reader.join(timeout=self.READER_JOIN)
        return self.proc.returncode

    def kill(self):
        """Ends the program if it still runs, and reaps it."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    @property
    def returncode(self):
        return self.proc.poll()

    @property
    def stderr(self):
        """What the program wrote on standard error so far (all of it once
        finish has returned)."""
        return b"".join(self._stderr).decode("latin-1")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        self.close_input()
        return False
