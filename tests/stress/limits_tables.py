#!/usr/bin/env python3
"""The table sizes at their limits, with the real program.

Usage: limits_tables.py BINARY

Each case starts the program with size options (and a small book where the
book is on) in a fresh directory and checks the start-up comments: the
transposition table is the largest power of two of 32-byte buckets within
the budget, at least one and at most 2^24 buckets (2^29 bytes), the pawn
cache likewise with 16-byte entries (at most 2^25), a budget beyond the
largest table is cut and the size comment says so, the book store has at
most 2^26 slots (2^29 bytes) and says so only when it was cut, and a book
store too small for the book ends the start-up with a book error. A program that starts must then
search soundly with those tables (a mate in one, then a game's first moves).
With the data segment limited to 256 MB, each table too large for it is
refused with its own message and the program ends, and so is an engine
thread whose stack does not fit (the default stack size follows the stack
limit, here raised to 1 GB); sanitizer runtimes cannot start under such a
limit, so those cases are skipped in sanitizer builds.
"""

import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from engine_process import EngineProcess, Timeout, copy_binary  # noqa: E402

BOOK = "1. e4 e5 2. Nf3\n"  # three book positions

# What a program that has started is given, each step once the answer to the
# one before has come: a mate in one, then a game's first moves.
PLAY = [
    (["protover 2", "setboard 6k1/5ppp/8/8/8/8/8/1R4K1 w - - 0 1", "sd 3", "go"],
     ["move b1b8", "1-0 {White mates}"]),
    (["new", "sd 3", "go"], ["move "]),
    (["e7e5"], ["move "]),
    (["b8c6"], ["move "]),
]

# (options, the start-up comments expected in this order, whether the program
# starts and plays; one that does not start ends with status 1 before it
# reads its input).
CUT_MAIN = "# 536870912 bytes main hash memory (cut to the largest table)"
CUT_PAWN = "# 536870912 bytes pawn hash memory (cut to the largest table)"
CASES = [
    (["-b0", "-ht", "0", "-hp", "0"],
     ["# 32 bytes main hash memory", "# 16 bytes pawn hash memory"], True),
    (["-b0", "-ht63", "-hp31"],
     ["# 32 bytes main hash memory", "# 16 bytes pawn hash memory"], True),
    (["-b0", "-ht64", "-hp32"],
     ["# 64 bytes main hash memory", "# 32 bytes pawn hash memory"], True),
    (["-b0", "-ht", "2147483647"], [CUT_MAIN], True),
    # Beyond the range of an int a number is held at the largest one.
    (["-b0", "-ht99999999999"], [CUT_MAIN], True),
    (["-b0", "-ht", "536870911", "-hp", "1048575"],
     ["# 268435456 bytes main hash memory", "# 524288 bytes pawn hash memory"], True),
    # The largest tables themselves are not cut.
    (["-b0", "-ht", "1073741823", "-hp", "1073741823"],
     ["# 536870912 bytes main hash memory", "# 536870912 bytes pawn hash memory"], True),
    (["-b0", "-ht", "1073741824", "-hp", "1073741824"], [CUT_MAIN, CUT_PAWN], True),
    (["-b0", "-ht", "0", "-hp99999999999"], ["# 32 bytes main hash memory", CUT_PAWN], True),
    (["-bs99999999999", "-ht", "0", "-hp", "0"],
     ["# 536870912 bytes book memory (cut to the largest table)", "# 3 book positions"], True),
    (["-bs", "0"], ["# Book error (tolvex.opn, line 1) : Book memory full."], False),
    (["-bs", "8"], ["# Book error (tolvex.opn, line 1) : Book memory full."], False),
    # Four slots, full at three: two positions fit, the third does not.
    (["-bs", "32"], ["# Book error (tolvex.opn, line 1) : Book memory full."], False),
    (["-bs", "64", "-ht", "0", "-hp", "0"],
     ["# 3 book positions", "# 32 bytes main hash memory", "# 16 bytes pawn hash memory"], True),
    (["-ht", "-5"], ["# Usage: ./tolvex [flags]"], False),
]

# Cases run with the data segment limited to 256 MB: the table is refused.
LIMITED = [
    (["-b0", "-ht", "2147483647"], [CUT_MAIN, "# Can't allocate hash memory: 536870912 bytes"]),
    (["-b0", "-hp", "2147483647"], [CUT_PAWN, "# Can't allocate pawn hash memory: 536870912 bytes"]),
    (["-bs", "2147483647"], ["# 536870912 bytes book memory (cut to the largest table)",
                             "# Can't allocate book memory: 536870912 bytes"]),
]
LIMIT = 256 * 1024 * 1024

# Run with the same data limit and a stack limit of 1 GB: the tables fit, the
# engine thread's stack does not.
THREAD = (["-b0"], ["# 8388608 bytes main hash memory", "# 524288 bytes pawn hash memory",
                    "# Can't create the engine thread"])
STACK = 1024 * 1024 * 1024


class Failure(Exception):
    pass


class Session:
    """The program in a fresh directory with the small book beside it; lines
    are sent and answers awaited one step at a time."""

    def __init__(self, binary, options, limit=None, stack=None):
        self.rundir = tempfile.mkdtemp(prefix="tolvex-limits-")
        copy_binary(binary, self.rundir)
        with open(os.path.join(self.rundir, "tolvex.opn"), "w", encoding="utf-8") as f:
            f.write(BOOK)
        self.proc = EngineProcess(["./tolvex"] + options, cwd=self.rundir, data_limit=limit,
                                  stack_limit=stack)
        self.output = []

    def send(self, lines):
        # A program that has ended takes nothing; the expectations say what went wrong.
        for line in lines:
            self.proc.send(line)

    def expect(self, where, prefixes, watchdog=300):
        """Waits for lines beginning with each prefix in turn."""
        for prefix in prefixes:
            while True:
                try:
                    line = self.proc.read_line(watchdog)
                except Timeout:
                    raise Failure(f"{where}: no {prefix!r} within {watchdog} s (a hang)") from None
                if line is None:
                    raise Failure(f"{where}: the output ended before {prefix!r}:\n"
                                  + "\n".join(self.output))
                self.output.append(line)
                if line.startswith(prefix):
                    break

    def finish(self, watchdog=300):
        """Closes the input; the exit status, all output and standard error."""
        try:
            status = self.proc.finish(watchdog)
        except Timeout:
            self.proc.kill()
            raise Failure("the program did not end at the end of its input") from None
        self.output.extend(self.proc.remaining_lines())
        shutil.rmtree(self.rundir, ignore_errors=True)
        return status, self.output, self.proc.stderr


def expect_in_order(where, output, expected):
    at = 0
    for want in expected:
        try:
            at = output.index(want, at) + 1
        except ValueError:
            raise Failure(f"{where}: no line {want!r} (in order) in:\n" + "\n".join(output)) from None
    return at


def check_case(binary, options, comments, plays):
    where = " ".join(options)
    session = Session(binary, options)
    if plays:
        for lines, answers in PLAY:
            session.send(lines)
            session.expect(where, answers)
        session.send(["quit"])
    else:
        session.send(["protover 2", "ping 1"])
    status, output, stderr = session.finish()
    if stderr:
        raise Failure(f"{where}: standard error:\n{stderr}")
    if status != 1:
        raise Failure(f"{where}: exit status {status}, expected 1")
    expect_in_order(where, output, comments)
    if not plays:
        if "pong 1" in output:
            raise Failure(f"{where}: the program read its input although it did not start")
        return
    moves = [line for line in output if line.startswith("move ")]
    if "-b0" not in options and moves[1:3] != ["move e2e4", "move g1f3"]:
        raise Failure(f"{where}: the book moves were not played: {moves}")
    for line in output:
        if line.startswith(("Error", "Illegal move", "tellusererror")):
            raise Failure(f"{where}: the program wrote {line!r}")


def check_limited(binary, options, comments, stack=None):
    where = " ".join(options) + " (data segment 256 MB" + (", stack 1 GB)" if stack else ")")
    session = Session(binary, options, LIMIT, stack)
    session.send(["protover 2", "ping 1"])
    status, output, stderr = session.finish()
    if "Sanitizer" in stderr:
        return False
    if stderr:
        raise Failure(f"{where}: standard error:\n{stderr}")
    if status != 1:
        raise Failure(f"{where}: exit status {status}, expected 1")
    expect_in_order(where, output, comments)
    if "pong 1" in output:
        raise Failure(f"{where}: the program read its input after the failed allocation")
    return True


def main():
    binary = os.path.abspath(sys.argv[1])
    try:
        for options, comments, plays in CASES:
            check_case(binary, options, comments, plays)
        ran = sum(check_limited(binary, options, comments) for options, comments in LIMITED)
        ran += check_limited(binary, *THREAD, stack=STACK)
    except Failure as exc:
        print(f"FAILED: {exc}")
        return 1
    skipped = len(LIMITED) + 1 - ran
    print(f"passed: {len(CASES)} size cases, {ran} allocation failures"
          + (f" ({skipped} skipped: a sanitizer runtime needs more memory)" if skipped else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
