#!/usr/bin/env python3
"""The same engine under both protocols: for each position and depth, an
xboard session (setboard, sd, go) and a UCI session (position, go depth) of
the real program print the same thinking lines (depth, score, nodes, in
order) and choose the same move.

Usage: same_search_test.py BINARY
"""

import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from engine_process import EngineProcess, copy_binary  # noqa: E402

CASES = [  # FEN, depth
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6),
    ("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 5),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4),
    ("8/2k5/8/3P4/8/8/5K2/8 b - - 0 1", 8),
    ("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4),  # a mate in one
]
TIMEOUT = 120

RE_XBOARD = re.compile(r"^(\d+) (-?\d+) \d+ (\d+) .*$")
RE_UCI = re.compile(r"^info depth (\d+) score (cp|mate) (-?\d+)(?: lowerbound| upperbound)? "
                    r"nodes (\d+) .*$")


def read_until(proc, prefix):
    """The lines up to and including the first that begins with prefix."""
    lines = []
    while True:
        line = proc.read_line(timeout=TIMEOUT)
        if line is None:
            raise RuntimeError(f"the output ended before {prefix!r}: {lines[-5:]}")
        lines.append(line)
        if line.startswith(prefix):
            return lines


def xboard_search(exe, rundir, fen, depth):
    proc = EngineProcess(["./tolvex", "-b0"], cwd=rundir, executable=exe)
    for line in ("xboard", "protover 2", "easy", "post", "st 1000", f"sd {depth}",
                 f"setboard {fen}", "go"):
        proc.send(line)
    lines = read_until(proc, "move ")
    proc.send("quit")
    proc.finish(timeout=TIMEOUT)
    # "1 2 3 ..." thinking lines; a mate's raw score stays a number here.
    found = [RE_XBOARD.match(line) for line in lines]
    return ([(int(m.group(1)), int(m.group(2)), int(m.group(3))) for m in found if m],
            lines[-1].split()[1])


def uci_score(kind, value):
    """The raw score back from "cp" or "mate" (moves to the mate)."""
    if kind == "cp":
        return value
    return 32767 - (2 * value - 1) if value > 0 else -32767 - 2 * value


def uci_search(exe, rundir, fen, depth):
    proc = EngineProcess(["./tolvex"], cwd=rundir, executable=exe)
    for line in ("uci", "setoption name OwnBook value false", "isready",
                 f"position fen {fen}", f"go depth {depth}"):
        proc.send(line)
    lines = read_until(proc, "bestmove ")
    proc.send("quit")
    proc.finish(timeout=TIMEOUT)
    found = [RE_UCI.match(line) for line in lines]
    return ([(int(m.group(1)), uci_score(m.group(2), int(m.group(3))), int(m.group(4)))
             for m in found if m], lines[-1].split()[1])


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    failures = 0
    with tempfile.TemporaryDirectory() as rundir:
        exe = copy_binary(sys.argv[1], rundir)
        with open(os.path.join(rundir, "tolvex.ini"), "w") as ini:
            ini.write("[settings]\nUseBook=0\n")
        for fen, depth in CASES:
            xboard_lines, xboard_move = xboard_search(exe, rundir, fen, depth)
            uci_lines, uci_move = uci_search(exe, rundir, fen, depth)
            same = xboard_lines == uci_lines and xboard_move == uci_move and xboard_lines
            print(f"{'ok  ' if same else 'FAIL'} {fen} depth {depth}: {len(xboard_lines)} lines, "
                  f"move {xboard_move} / {uci_move}")
            if not same:
                failures += 1
                print(f"  xboard: {xboard_lines}\n  uci:    {uci_lines}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
