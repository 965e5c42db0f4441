#!/usr/bin/env python3
"""Runs one protocol transcript against the tolvex binary.

Usage: run_transcript.py BINARY TRANSCRIPT

The binary is copied into a fresh temporary directory, the files the
transcript declares are written there (so a tolvex.ini sits beside the copied
binary), and the copy is started with that directory as its working
directory. Input lines are sent in order; before each one the harness waits
until every expectation above it has been met (expect-style). Lines sent
after the program has stopped reading are dropped without error (the
expectations, the exit status and the absence checks judge such a run). When
the transcript ends (or at "@eof"), standard input is closed and the program
must exit.

Transcript format, one directive per line:

  # text            a comment (only at the start of a line); blank lines are skipped
  @args A B ...     command-line arguments, split as a shell would
  @inplace          run the binary where it was built (with the settings file
                    beside it) instead of a copy; the working directory is
                    still a fresh temporary one
  @file NAME        a file written into the run directory; its lines follow,
  ...               verbatim, up to a line holding only "@end"
  @end
  @fifo NAME        a named pipe made in the run directory (no one writes to it)
  @exit N           the expected exit status (default 1); "@exit any" skips the check
  @timeout S        hang guard for the whole run in seconds (default 60)
  @eof              close standard input here, before the expectations below
                    are looked for (lines sent after it are dropped)
  @stderr any       allow output on standard error (by default any is a failure,
                    which also catches sanitizer reports)
  > TEXT            send TEXT and a newline (everything after "> "; a line
                    holding only ">" sends an empty line)
  >= EXPR           send the value of a Python expression, e.g. >= "a" * 5000
  < TEXT            expect an output line equal to TEXT ("<" alone: an empty line)
  <= EXPR           expect an output line equal to the value of a Python expression
  ~ REGEX           expect an output line that REGEX matches in full
  @exact            the expectations up to "@endexact" must match consecutive
  @endexact         output lines; the first of them may come after unmatched lines.
                    Input lines may be sent inside the block.
  @none REGEX       no output line read while the next expectation is looked
                    for (from the previous one on) may match REGEX in full
  !< TEXT           no output line at all may equal TEXT
  !~ REGEX          no output line at all may match REGEX in full
  @count N REGEX    exactly N output lines match REGEX in full
  @lines K REGEX    the output lines from the one that meets the first expectation
  @endlines         after "@lines" to the one that meets the last before
                    "@endlines", those that REGEX matches in full, are the
                    thinking lines of a search that shows K lines a depth.
                    REGEX names the groups depth, score (an
                    integer) and move, and n (the line's number) where the
                    protocol has one. Each depth's lines come together and once:
                    exactly K of them, K different moves, scores from the highest
                    down, numbered 1 to K; and there is at least one depth.

Expectations are met in order; output lines they do not mention may come in
between (except inside an exact block). The checks of !<, !~ and @count look
at the whole output once the program has ended.

Exit status 0: the run met the transcript; 1: it did not (each fault on a
line of its own, then the output); 2: the transcript cannot be read. The
transcripts in must_fail/ must fail, one for each fault named above.
"""

import os
import re
import shlex
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from engine_process import Deadline, EngineProcess, Timeout, copy_binary  # noqa: E402


class TranscriptError(Exception):
    pass


def eval_text(expr, where):
    try:
        value = eval(expr, {"__builtins__": {}}, {})  # trusted test files only
    except Exception as exc:  # noqa: BLE001 - reported with its location
        raise TranscriptError(f"{where}: cannot evaluate {expr!r}: {exc}") from exc
    if not isinstance(value, str):
        raise TranscriptError(f"{where}: {expr!r} is not a string")
    return value


def read_file_block(lines, i, line, where):
    """The file of the "@file NAME" line whose body starts at lines[i]: its
    name, its text up to "@end", and the index of the line after that."""
    name = line[len("@file "):].strip()
    if not name or os.path.isabs(name) or ".." in name.split("/"):
        raise TranscriptError(f"{where}: bad file name {name!r}")
    body = []
    while i < len(lines) and lines[i] != "@end":
        body.append(lines[i])
        i += 1
    if i == len(lines):
        raise TranscriptError(f"{where}: @file without @end")
    return name, "".join(b + "\n" for b in body), i + 1


def fifo_name(line, where):
    """The name of the "@fifo NAME" line: a file of the run directory."""
    name = line[len("@fifo "):].strip()
    if not name or "/" in name:
        raise TranscriptError(f"{where}: bad fifo name {name!r}")
    return name


def lines_step(line, where):
    """The step of an "@lines K REGEX" line."""
    parts = line.split(" ", 2)
    if len(parts) != 3 or not parts[1].isdigit():
        raise TranscriptError(f"{where}: @lines needs a number and a regex")
    regex = re.compile(parts[2])
    if not {"depth", "score", "move"} <= set(regex.groupindex):
        raise TranscriptError(f"{where}: @lines needs the groups depth, score and move")
    return ("lines", int(parts[1]), regex, where)


def empty_plan():
    return {
        "args": [],
        "files": [],
        "fifos": [],
        "exit": 1,
        "timeout": 60.0,
        "stderr_any": False,
        "inplace": False,
        "steps": [],  # ("send", text, where) or ("expect", kind, pattern, exact, where)
        "absent": [],  # (kind, pattern, where)
        "counts": [],  # (n, regex, where)
    }


def parse(path):
    plan = empty_plan()
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    exact = None  # the number of the exact block being read, if any
    lines_open = None  # where the @lines block being read began, if any
    blocks = 0
    i = 0
    while i < len(lines):
        line = lines[i]
        where = f"{os.path.basename(path)}:{i + 1}"
        i += 1
        if line == "" or line.startswith("#"):
            continue
        if line.startswith("@file "):
            name, text, i = read_file_block(lines, i, line, where)
            plan["files"].append((name, text))
        elif line.startswith("@fifo "):
            plan["fifos"].append(fifo_name(line, where))
        elif line.startswith("@args"):
            plan["args"] = shlex.split(line[len("@args"):])
        elif line.startswith("@exit "):
            value = line[len("@exit "):].strip()
            plan["exit"] = None if value == "any" else int(value)
        elif line.startswith("@timeout "):
            plan["timeout"] = float(line[len("@timeout "):])
        elif line == "@inplace":
            plan["inplace"] = True
        elif line == "@eof":
            plan["steps"].append(("eof", where))
        elif line == "@stderr any":
            plan["stderr_any"] = True
        elif line == "@exact":
            blocks += 1
            exact = blocks
        elif line == "@endexact":
            exact = None
        elif line.startswith("@count "):
            parts = line.split(" ", 2)
            if len(parts) != 3:
                raise TranscriptError(f"{where}: @count needs a number and a regex")
            plan["counts"].append((int(parts[1]), re.compile(parts[2]), where))
        elif line == ">" or line.startswith("> "):
            plan["steps"].append(("send", line[2:], where))
        elif line.startswith(">= "):
            plan["steps"].append(("send", eval_text(line[3:], where), where))
        elif line == "<" or line.startswith("< "):
            plan["steps"].append(("expect", "text", line[2:], exact, where))
        elif line.startswith("<= "):
            plan["steps"].append(("expect", "text", eval_text(line[3:], where), exact, where))
        elif line.startswith("~ "):
            plan["steps"].append(("expect", "regex", re.compile(line[2:]), exact, where))
        elif line.startswith("@lines ") and not lines_open:  # blocks do not nest
            plan["steps"].append(lines_step(line, where))
            lines_open = where
        elif line == "@endlines" and lines_open:
            plan["steps"].append(("endlines", where))
            lines_open = None
        elif line.startswith("@none "):
            plan["steps"].append(("none", re.compile(line[len("@none "):]), where))
        elif line.startswith("!< "):
            plan["absent"].append(("text", line[3:], where))
        elif line.startswith("!~ "):
            plan["absent"].append(("regex", re.compile(line[3:]), where))
        else:
            raise TranscriptError(f"{where}: cannot read {line!r}")
    if exact is not None:
        raise TranscriptError(f"{path}: @exact without @endexact")
    if lines_open:
        raise TranscriptError(f"{lines_open}: @lines without @endlines")
    return plan


def matches(kind, pattern, line):
    if kind == "text":
        return line == pattern
    return pattern.fullmatch(line) is not None


def check_lines(output, k, regex, where):
    """The faults of the thinking lines in output (see @lines), one text each."""
    faults = []
    groups = []  # [depth, [(score, move, n), ...]] in the order they came
    for line in output:
        m = regex.fullmatch(line)
        if not m:
            continue
        depth = int(m.group("depth"))
        entry = (int(m.group("score")), m.group("move"),
                 m.group("n") if "n" in regex.groupindex else None)
        if groups and groups[-1][0] == depth:
            groups[-1][1].append(entry)
        else:
            groups.append([depth, [entry]])
    if not groups:
        faults.append(f"{where}: no thinking lines")
    seen = set()
    for depth, entries in groups:
        if depth in seen:
            faults.append(f"{where}: depth {depth} shown again")
        seen.add(depth)
        scores = [e[0] for e in entries]
        moves = [e[1] for e in entries]
        if len(entries) != k:
            faults.append(f"{where}: depth {depth} has {len(entries)} lines, expected {k}")
        if len(set(moves)) != len(moves):
            faults.append(f"{where}: depth {depth} shows a move twice: {' '.join(moves)}")
        if scores != sorted(scores, reverse=True):
            faults.append(f"{where}: depth {depth} scores out of order: {scores}")
        numbers = [e[2] for e in entries]
        if numbers[0] is not None and numbers != [str(i) for i in range(1, len(entries) + 1)]:
            faults.append(f"{where}: depth {depth} lines numbered {' '.join(numbers)}")
    return faults


def describe(kind, pattern):
    return repr(pattern) if kind == "text" else f"~/{pattern.pattern}/"


class Run:
    def __init__(self, binary, plan, rundir):
        self.plan = plan
        self.deadline = Deadline(plan["timeout"])
        if plan["inplace"]:
            exe = os.path.abspath(binary)
        else:
            exe = copy_binary(binary, rundir)
        for name, body in plan["files"]:
            target = os.path.join(rundir, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "w", encoding="utf-8", newline="") as f:
                f.write(body)
        for name in plan["fifos"]:
            os.mkfifo(os.path.join(rundir, name))
        self.proc = EngineProcess(["./tolvex"] + plan["args"], cwd=rundir, executable=exe)
        self.output = []  # every line read so far
        self.next = 0  # index of the next output line to look at
        self.none = []  # (regex, where) barred until the next expectation is met

    @property
    def stderr(self):
        return self.proc.stderr

    def next_line(self, what):
        """The next output line, or None at the end of the output."""
        if self.next < len(self.output):
            line = self.output[self.next]
            self.next += 1
            return line
        if self.deadline.expired():  # also with lines waiting: a flood is no excuse
            raise TranscriptError(f"timed out waiting for {what}")
        try:
            line = self.proc.read_line(self.deadline.remaining())
        except Timeout:
            raise TranscriptError(f"timed out waiting for {what}") from None
        if line is None:
            return None
        self.output.append(line)
        self.next += 1
        return line

    def send(self, text, where):
        """Sends a line. A program that has already ended (or closed its
        input) is no failure by itself: the expectations, the exit status
        and the absence checks judge the run."""
        self.proc.send(text)

    def expect(self, kind, pattern, exact, first_of_block, where):
        """Reads up to the line that meets the expectation; inside an exact
        block every line after the block's first must meet its expectation."""
        what = f"{describe(kind, pattern)} ({where})"
        while True:
            line = self.next_line(what)
            if line is None:
                raise TranscriptError(f"{where}: output ended before {describe(kind, pattern)}")
            for regex, where_none in self.none:
                if regex.fullmatch(line):
                    raise TranscriptError(
                        f"{where_none}: {line!r} appeared before {describe(kind, pattern)}")
            if matches(kind, pattern, line):
                self.none = []
                return
            if exact and not first_of_block:
                raise TranscriptError(
                    f"{where}: expected {describe(kind, pattern)} as the next line, got {line!r}")

    def finish(self):
        try:
            self.proc.finish(self.deadline.remaining())
        except Timeout:
            raise TranscriptError("timed out waiting for the program to exit") from None
        self.output.extend(self.proc.remaining_lines())

    def kill(self):
        self.proc.kill()


def check(binary, plan):
    with tempfile.TemporaryDirectory(prefix="tolvex-transcript-") as rundir:
        run = Run(binary, plan, rundir)
        try:
            errors = []
            lines_faults = []  # those of the @lines blocks, reported with the rest
            try:
                block = None  # the exact block of the last expectation
                lines = None  # the open @lines block: K, regex, where, first line
                for step in plan["steps"]:
                    if step[0] == "send":
                        run.send(step[1], step[2])
                    elif step[0] == "eof":
                        run.proc.close_input()
                    elif step[0] == "none":
                        run.none.append((step[1], step[2]))
                    elif step[0] == "lines":
                        lines = [step[1], step[2], step[3], None]
                    elif step[0] == "endlines":
                        k, regex, where, start = lines
                        shown = run.output[start:run.next] if start is not None else []
                        lines_faults.extend(check_lines(shown, k, regex, where))
                        lines = None
                    else:
                        _, kind, pattern, exact, where = step
                        first_of_block = exact is not None and exact != block
                        run.expect(kind, pattern, exact is not None, first_of_block, where)
                        block = exact
                        if lines is not None and lines[3] is None:
                            lines[3] = run.next - 1  # the line that met it
                run.finish()
            except TranscriptError as exc:
                errors.append(str(exc))
                run.kill()
                run.finish()
            if not errors:
                errors.extend(lines_faults)
                status = run.proc.returncode
                if plan["exit"] is not None and status != plan["exit"]:
                    errors.append(f"exit status {status}, expected {plan['exit']}")
                for kind, pattern, where in plan["absent"]:
                    for n, line in enumerate(run.output, 1):
                        if matches(kind, pattern, line):
                            errors.append(f"{where}: output line {n} is {line!r}, "
                                          f"which must not appear")
                for count, regex, where in plan["counts"]:
                    found = sum(1 for line in run.output if regex.fullmatch(line))
                    if found != count:
                        errors.append(f"{where}: {found} lines match ~/{regex.pattern}/, "
                                      f"expected {count}")
                if run.stderr and not plan["stderr_any"]:
                    errors.append("output on standard error")
            return errors, run
        finally:
            run.kill()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, path = sys.argv[1], sys.argv[2]
    try:
        plan = parse(path)
    except TranscriptError as exc:
        print(f"bad transcript: {exc}")
        return 2
    errors, run = check(binary, plan)
    if not errors:
        print(f"{os.path.basename(path)}: ok ({len(run.output)} output lines)")
        return 0
    print(f"{os.path.basename(path)}: FAILED")
    for error in errors:
        print(f"  {error}")
    print(f"--- output ({len(run.output)} lines; exit status {run.proc.returncode})")
    for n, line in enumerate(run.output, 1):
        shown = line if len(line) <= 200 else line[:200] + f"... ({len(line)} chars)"
        print(f"{n:4}: {shown}")
    if run.stderr:
        print("--- standard error")
        print(run.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
