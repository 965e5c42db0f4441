#!/usr/bin/env python3
"""node_match.py: the browser build, run under node, thinks and moves exactly
as the native build does.

    tests/web/node_match.py --native build --web build-web [--node node]

Each case is one session, run once with the native program (build/tolvex)
and once with the WebAssembly one (node build-web/tolvex.js), the same lines
sent and each search waited for; the two outputs must be the same line for
line, the times and speeds in thinking lines aside. The cases:
  - UCI: the bench positions and an opening searched to fixed depths (5, 8);
  - UCI: 500 KB of commands sent at once, more than the browser build's
    pipe from JavaScript holds: each is answered once, in order;
  - UCI: the largest table (512 MB) at start-up, then smaller, then the
    largest again, and a search with it;
  - UCI: a short game from the start, each move the last answer;
  - xboard: the bench positions to depth 7;
  - xboard: a short game, the engine playing both sides;
  - the bench tool (build/tools/bench 8 against node build-web/bench.js 8):
    the same thinking lines and node counts, so the same signature.
The book is off (UCI's OwnBook, xboard's -b0), since it chooses at random.
Ends with 'node-match: N passed, N failed'."""
import argparse
import os
import queue
import re
import subprocess
import sys
import threading
import time

TIMEOUT = 300  # seconds for one search: generous, never reached in practice

# The bench's positions, as tools/bench.cpp lists them (its first is the
# start position, by its name there).
def bench_fens():
    source = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                               "bench.cpp"), encoding="utf-8").read()
    listing = re.search(r"rgszFen\[\] = \{(.*?)\};", source, re.S).group(1)
    fens = re.findall(r"szSTARTFEN|\"([^\"]+)\"", listing)
    start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    return [fen or start for fen in fens]


BENCH_FENS = bench_fens()

# What ends a search: UCI's bestmove; under xboard the move, or a result
# when the game was over already.
RE_UCI_DONE = re.compile(r"^bestmove ")
RE_XB_DONE = re.compile(r"^(move |1-0|0-1|1/2-1/2|resign)")


class Session:
    """One running program: lines sent, lines read by a thread of its own."""

    def __init__(self, argv):
        self.argv = argv
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.lines = []
        self.queue = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.queue.put(line.rstrip("\n"))
        self.queue.put(None)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait_for(self, pattern, timeout=TIMEOUT):
        """Reads up to the first line that matches; returns it."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.queue.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise RuntimeError(f"{self.argv[0]}: nothing matching {pattern.pattern!r} "
                                   f"after {timeout} s; last lines: {self.lines[-5:]}")
            if line is None:
                raise RuntimeError(f"{self.argv[0]}: output ended before {pattern.pattern!r}; "
                                   f"last lines: {self.lines[-5:]}")
            self.lines.append(line)
            if pattern.search(line):
                return line

    def finish(self):
        """Sends quit, reads the rest of the output; returns every line."""
        try:
            self.send("quit")
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        while True:
            try:
                line = self.queue.get(timeout=TIMEOUT)
            except queue.Empty:
                self.proc.kill()
                raise RuntimeError(f"{self.argv[0]}: did not end after quit")
            if line is None:
                break
            self.lines.append(line)
        status = self.proc.wait(timeout=TIMEOUT)
        # The engine ends with status 1, after quit too.
        if status != 1:
            raise RuntimeError(f"{self.argv[0]}: exit status {status}, not 1")
        return self.lines


# The parts of thinking lines that are times, and so differ from run to run.
RE_UCI_TIME = re.compile(r"\b(time|nps) \d+")
RE_XB_THINKING = re.compile(r"^(\s*\d+\s+-?\d+\s+)\d+(\s+\d+\s)")
RE_BENCH_TIME = re.compile(r"^(# nodes \d+), [\d.]+ s$")
RE_BENCH_SPEED = re.compile(r"^# time [\d.]+ s, \d+ nodes/s$")
# The book file xboard's dialog shows: where each build has its book.
RE_XB_BOOKFILE = re.compile(r'^(feature option="Book file -file ).*(")$')


def masked(line):
    line = RE_BENCH_TIME.sub(lambda m: m.group(1) + ", T s", line)
    line = RE_BENCH_SPEED.sub("# time T", line)
    line = RE_UCI_TIME.sub(lambda m: m.group(1) + " T", line)
    line = RE_XB_BOOKFILE.sub(lambda m: m.group(1) + "BOOK" + m.group(2), line)
    return RE_XB_THINKING.sub(lambda m: m.group(1) + "T" + m.group(2), line)


# --- The sessions: each drives one program and returns its output ----------

def uci_start(session):
    session.send("uci")
    session.wait_for(re.compile(r"^uciok$"))
    session.send("setoption name OwnBook value false")
    session.send("isready")
    session.wait_for(re.compile(r"^readyok$"))


def uci_bench(argv):
    s = Session(argv)
    uci_start(s)
    positions = [f"fen {fen}" for fen in BENCH_FENS] + ["startpos moves e2e4 e7e5 g1f3 b8c6"]
    for depth in (5, 8):
        for position in positions:
            s.send("ucinewgame")
            s.send(f"position {position}")
            s.send(f"go depth {depth}")
            s.wait_for(RE_UCI_DONE)
    return s.finish()


def uci_hash(argv):
    """The table at its largest, as the settings' size and after others:
    the browser build's heap must grant it each time, as a system does."""
    s = Session(argv)
    s.send("uci")
    s.wait_for(re.compile(r"^uciok$"))
    for line in ("setoption name OwnBook value false", "setoption name Hash value 512", "isready",
                 "setoption name Hash value 300", "setoption name Hash value 1",
                 "setoption name Hash value 512", "isready", "position startpos", "go depth 6"):
        s.send(line)
    s.wait_for(RE_UCI_DONE)
    return s.finish()


def uci_stream(argv, count=12000):
    """Far more input at once than the browser build's pipe holds (64 KB):
    every line must come through, in order, once."""
    s = Session(argv)
    s.send("uci")
    s.wait_for(re.compile(r"^uciok$"))
    s.proc.stdin.write("".join(f"isready\nsetoption name Ponder value {'true' if i % 2 else 'false'}\n"
                               for i in range(count)))
    s.proc.stdin.flush()
    for _ in range(count):
        s.wait_for(re.compile(r"^readyok$"))
    return s.finish()


def uci_game(argv, plies=12, depth=7):
    s = Session(argv)
    uci_start(s)
    moves = []
    for _ in range(plies):
        s.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        s.send(f"go depth {depth}")
        best = s.wait_for(RE_UCI_DONE).split()
        if len(best) < 2 or best[1] == "0000":
            break
        moves.append(best[1])
    return s.finish()


def xboard_start(session):
    session.send("xboard")
    session.send("protover 2")
    session.wait_for(re.compile(r"^feature .*done=1"))
    # No pondering (its lines would depend on when the next command comes).
    for line in ("easy", "post", "level 0 120 0"):
        session.send(line)


# Both clocks at 100 minutes (in centiseconds), sent before each go as an
# interface does: far more than a search to the depth limit takes.
XB_CLOCKS = ("time 600000", "otim 600000")


def xboard_bench(argv, depth=7):
    s = Session(argv + ["-b0"])
    xboard_start(s)
    for fen in BENCH_FENS:
        for line in ("new", "force", f"setboard {fen}", f"sd {depth}", *XB_CLOCKS, "go"):
            s.send(line)
        s.wait_for(RE_XB_DONE)
    return s.finish()


def xboard_game(argv, plies=16, depth=7):
    s = Session(argv + ["-b0"])
    xboard_start(s)
    s.send("new")
    s.send(f"sd {depth}")
    # Each go makes the engine play the side to move: it plays both.
    for _ in range(plies):
        for line in (*XB_CLOCKS, "go"):
            s.send(line)
        if not s.wait_for(RE_XB_DONE).startswith("move "):
            break
    return s.finish()


def bench(argv, depth=8):
    out = subprocess.run(argv + [str(depth)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, timeout=TIMEOUT * 4, check=False)
    if out.returncode != 0:
        raise RuntimeError(f"{argv[0]}: exit status {out.returncode}")
    return out.stdout.splitlines()


def compare(name, native, web):
    a = [masked(line) for line in native]
    b = [masked(line) for line in web]
    if a == b:
        return None
    for i in range(max(len(a), len(b))):
        la = a[i] if i < len(a) else "<end>"
        lb = b[i] if i < len(b) else "<end>"
        if la != lb:
            return (f"{name}: line {i + 1} differs\n  native: {la}\n  web:    {lb}\n"
                    f"  ({len(a)} native lines, {len(b)} web lines)")
    return f"{name}: outputs differ"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--native", default="build", help="the native build directory")
    parser.add_argument("--web", default="build-web", help="the browser build directory")
    parser.add_argument("--node", default="node")
    args = parser.parse_args()
    native = [os.path.join(args.native, "tolvex")]
    web = [args.node, os.path.join(args.web, "tolvex.js")]
    cases = [
        ("UCI bench positions, depths 5 and 8", uci_bench, native, web),
        ("UCI game from the start, depth 7", uci_game, native, web),
        ("UCI: 500 KB of input at once", uci_stream, native, web),
        ("UCI: the largest table, at start-up and after others", uci_hash, native, web),
        ("xboard bench positions, depth 7", xboard_bench, native, web),
        ("xboard game, both sides, depth 7", xboard_game, native, web),
        ("bench 8", bench, [os.path.join(args.native, "tools", "bench")],
         [args.node, os.path.join(args.web, "bench.js")]),
    ]
    passed = failed = 0
    for name, run, argv_native, argv_web in cases:
        t0 = time.monotonic()
        try:
            fault = compare(name, run(argv_native), run(argv_web))
        except (RuntimeError, OSError, subprocess.SubprocessError) as err:
            fault = f"{name}: {err}"
        if fault:
            failed += 1
            print(f"FAIL {fault}", flush=True)
        else:
            passed += 1
            print(f"ok   {name} ({time.monotonic() - t0:.1f} s)", flush=True)
    print(f"node-match: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
