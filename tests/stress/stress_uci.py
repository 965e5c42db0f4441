#!/usr/bin/env python3
"""UCI stress test of the real program on several threads: an interface that
starts, stops, ponders and resizes searches at random moments.

Usage: stress_uci.py BINARY [--seed N] [--searches N] [--watchdog S]

The interface keeps the game (chessrules.Game) and, from a fixed random
seed, sets up positions (the start position or a FEN, then random legal
moves), changes Threads (1 to 4), Hash and MultiPV between searches and at
times during one, and starts searches of every kind: depth, nodes, movetime,
clocks, mate, searchmoves, infinite and ponder. While a search runs it
waits a random moment, then sends isready, stop, ponderhit (to a pondering
search), a setoption, or a new position and go at once (a careless
interface), and sometimes nothing; infinite and pondering searches are
always ended with stop or ponderhit. The session ends with quit at a random
moment, sometimes in the middle of a search.

Checked:
  - every go is answered by exactly one bestmove, in order, and every
    isready by one readyok; no answer takes longer than the watchdog (a
    hang guard only: the searches are small);
  - every bestmove is legal in the position its go searched (0000 only where
    there is no legal move), and so is its ponder move after it;
  - no "Assert" or "Error" line, nothing on standard error (sanitizer
    reports), and exit status 1 after quit.
"""

import argparse
import os
import random
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import chessrules  # noqa: E402 - tools/chessrules.py
from engine_process import Deadline, EngineProcess, Timeout  # noqa: E402

FENS = [
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 w - - 0 1",
    "k7/8/1Q6/2K5/8/8/8/8 b - - 0 1",
    "8/P6k/8/8/8/8/6p1/K7 w - - 0 1",
]
FAULTS = ("Assert", "Error", "Illegal")


class Failure(Exception):
    pass


class Gui:
    def __init__(self, proc, rng, watchdog):
        self.proc = proc
        self.rng = rng
        self.watchdog = watchdog
        self.game = chessrules.Game()
        self.searches = []  # the positions of the searches whose bestmove is owed, oldest first
        self.ready_owed = 0
        self.stats = {"go": 0, "bestmove": 0, "stop": 0, "ponderhit": 0, "isready": 0,
                      "threads": 0, "careless": 0}

    def send(self, text):
        if not self.proc.send(text):
            raise Failure("the engine stopped reading its input")

    def handle(self, line):
        for fault in FAULTS:
            if line.startswith(fault) or line.startswith("info string " + fault):
                raise Failure(f"the engine wrote: {line}")
        if line == "readyok":
            if self.ready_owed == 0:
                raise Failure("readyok without isready")
            self.ready_owed -= 1
        elif line.startswith("bestmove"):
            self.bestmove(line.split())
        elif not (line.startswith("info ") or line.startswith("id ") or line.startswith("option ")
                  or line == "uciok" or line.startswith("# ")):
            raise Failure(f"unexpected output line: {line!r}")

    def bestmove(self, words):
        if not self.searches:
            raise Failure(f"{' '.join(words)} without a go")
        game = self.searches.pop(0)
        self.stats["bestmove"] += 1
        move = words[1] if len(words) > 1 else ""
        legal = game.position.legal_coords()
        if move == "0000" and not legal:
            return
        if move not in legal:
            raise Failure(f"bestmove {move} is not legal after {game.fen} moves {' '.join(game.moves)}")
        if len(words) >= 4 and words[2] == "ponder":
            after = chessrules.Game(game.fen)
            for m in game.moves + [move]:
                after.push(m)
            if words[3] not in after.position.legal_coords():
                raise Failure(f"ponder move {words[3]} is not legal after {move}")

    def pump(self, wait=0.0):
        deadline = Deadline(wait)
        while True:
            try:
                line = self.proc.read_line(deadline.remaining())
            except Timeout:
                return
            if line is None:
                raise Failure("the engine ended its output")
            self.handle(line)

    def settle(self):
        """Waits until every answer owed has come."""
        deadline = Deadline(self.watchdog)
        while self.searches or self.ready_owed:
            if deadline.expired():
                raise Failure(f"no answer within {self.watchdog} s: the engine hangs")
            self.pump(0.1)

    # -- commands -------------------------------------------------------------
    def position(self):
        rng = self.rng
        fen = None if rng.random() < 0.5 else rng.choice(FENS)
        self.game = chessrules.Game(fen or chessrules.START_FEN)
        for _ in range(rng.randrange(0, 9)):
            legal = self.game.position.legal_coords()
            if not legal:
                break
            self.game.push(rng.choice(legal))
        head = "position startpos" if fen is None else f"position fen {fen}"
        self.send(head + (" moves " + " ".join(self.game.moves) if self.game.moves else ""))

    def setoption(self):
        rng = self.rng
        kind = rng.choice(["Threads", "Threads", "Threads", "Hash", "MultiPV"])
        value = {"Threads": rng.randrange(1, 5), "Hash": rng.choice([1, 2, 4, 16]),
                 "MultiPV": rng.choice([1, 1, 2, 3])}[kind]
        self.stats["threads"] += kind == "Threads"
        self.send(f"setoption name {kind} value {value}")

    def go(self):
        """Starts a search; returns its kind."""
        rng = self.rng
        kind = rng.choice(["depth", "depth", "nodes", "movetime", "clock", "mate", "searchmoves",
                           "infinite", "ponder"])
        legal = self.game.position.legal_coords()
        text = {
            "depth": f"go depth {rng.randrange(1, 6)}",
            "nodes": f"go nodes {rng.randrange(1, 60000)}",
            "movetime": f"go movetime {rng.randrange(1, 120)}",
            "clock": f"go wtime {rng.randrange(1, 3000)} btime {rng.randrange(1, 3000)} winc 10 binc 10",
            "mate": f"go mate {rng.randrange(1, 3)} depth 5",
            "searchmoves": "go depth 4 searchmoves " + " ".join(rng.sample(legal, min(3, len(legal)))),
            "infinite": "go infinite",
            "ponder": f"go ponder wtime {rng.randrange(50, 2000)} btime {rng.randrange(50, 2000)}",
        }[kind]
        if kind == "searchmoves" and not legal:
            text = "go depth 2"
        self.searches.append(chessrules.Game(self.game.fen))
        for m in self.game.moves:
            self.searches[-1].push(m)
        self.stats["go"] += 1
        self.send(text)
        return kind

    def during(self, kind):
        """What the interface does while the search runs."""
        rng = self.rng
        for _ in range(rng.randrange(0, 4)):
            time.sleep(rng.choice([0, 0.001, 0.005, 0.02, 0.06]))
            self.pump()
            action = rng.random()
            if action < 0.25:
                self.ready_owed += 1
                self.stats["isready"] += 1
                self.send("isready")
            elif action < 0.4:
                self.setoption()
            elif action < 0.47 and self.searches:
                self.stats["careless"] += 1
                self.position()
                kind = self.go()
        if kind in ("infinite", "ponder") or rng.random() < 0.3:
            if kind == "ponder" and rng.random() < 0.6:
                self.stats["ponderhit"] += 1
                self.send("ponderhit")
            else:
                self.stats["stop"] += 1
                self.send("stop")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--seed", type=int, default=2029)
    parser.add_argument("--searches", type=int, default=120)
    parser.add_argument("--watchdog", type=float, default=120.0)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    proc = EngineProcess([os.path.abspath(args.binary), "-b0"])
    gui = Gui(proc, rng, args.watchdog)
    started = time.monotonic()
    try:
        gui.send("uci")
        gui.send("setoption name Threads value 2")
        gui.ready_owed += 1
        gui.send("isready")
        gui.settle()
        while gui.stats["go"] < args.searches:
            for _ in range(rng.randrange(0, 3)):
                gui.setoption() if rng.random() < 0.6 else gui.send("ucinewgame")
            gui.position()
            kind = gui.go()
            gui.during(kind)
            if rng.random() < 0.8:
                gui.settle()
        if rng.random() < 0.5:  # quit in the middle of a search: it still answers
            gui.position()
            gui.send("go infinite")
            gui.stats["go"] += 1
            gui.searches.append(chessrules.Game(gui.game.fen))
            for m in gui.game.moves:
                gui.searches[-1].push(m)
            time.sleep(0.05)
        gui.send("quit")
        status = proc.finish(args.watchdog)
        for line in proc.remaining_lines():
            gui.handle(line)
        if gui.searches or gui.ready_owed:
            raise Failure(f"{len(gui.searches)} bestmoves and {gui.ready_owed} readyoks owed at the end")
        if status != 1:
            raise Failure(f"exit status {status}, expected 1")
        if proc.stderr:
            raise Failure("output on standard error:\n" + "\n".join(proc.stderr.splitlines()[:80]))
    except (Failure, Timeout) as exc:
        proc.kill()
        print(f"FAILED (seed {args.seed}): {exc}")
        print("--- last 60 lines of the exchange (seconds, direction, text)")
        for when, direction, text in proc.log[-60:]:
            print(f"{when:8.3f} {direction} {text[:200]}")
        if proc.stderr:
            print("--- standard error")
            print("\n".join(proc.stderr.splitlines()[:200]))
        return 1
    figures = ", ".join(f"{value} {name}" for name, value in gui.stats.items())
    print(f"passed (seed {args.seed}) in {time.monotonic() - started:.1f} s: {figures}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
