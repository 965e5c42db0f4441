#!/usr/bin/env python3
"""Protocol stress test of the real program: a GUI that sends interleaved
commands at random moments while the engine thinks, ponders and analyses.

Usage: stress_protocol.py BINARY [--seed N] [--actions N] [--watchdog S] [--cores]

The GUI keeps the game as it knows it (chessrules.Game) and plays in rounds
from a fixed random seed. In each round it sets up a position (new,
setboard, moves in force mode), then takes random actions after random
pauses: thinking-output switches, status, move-now, hints, book listing,
pings, pondering on and off, clocks, its own moves (the predicted one when
it knows it, for a ponder hit), go, force, undo, remove, analyze and exit,
new and setboard. A round ends with a barrier: force, hint and a ping; once
the pong is back the engine has finished everything before it, so the game
the GUI tracks is the engine's game again. With --cores the engine searches
on 2 to 4 threads, and the GUI changes their number ("cores N") and the
table's size ("memory N") at random moments, in the middle of searches too.

Checked:
  - every ping gets its pong, in order, and no barrier waits longer than
    the watchdog (a hang);
  - every move the engine sends is legal in the game as the GUI tracks it
    (in the rounds where the GUI knows that game exactly; a few rounds send
    position commands while a move of the engine may be on its way, like a
    careless GUI, and resynchronise at their barrier);
  - no "Error", "Illegal move", "tellusererror" or "Assert" line, no line
    that is neither a protocol line nor a comment, nothing on standard error
    (sanitizer reports), and exit status 1 after quit.
The figures (commands, pings, engine moves checked, time) are printed at the
end. Searches are bounded by depth limits and a second a move; the watchdog
is a hang guard only.
"""

import argparse
import os
import random
import re
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import chessrules  # noqa: E402 - tools/chessrules.py
from engine_process import Deadline, EngineProcess, Timeout  # noqa: E402

FENS = [
    chessrules.START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
    "6k1/5ppp/8/8/8/8/8/1R4K1 w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 w - - 0 1",
    "8/8/8/8/8/5k2/4p3/6K1 b - - 0 1",
    "8/P6k/8/8/8/8/6p1/K7 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
    "7k/QQQ5/8/8/8/8/5qqq/K7 w - - 0 1",
]

COORD = re.compile(r"[a-h][1-8][a-h][1-8][qrbn]?")
THINKING = re.compile(r"-?\d+ -?\d+ \d+ \d+ .*")
RESULT = re.compile(r"(1-0|0-1|1/2-1/2) \{[^}]*\}")
FEATURE = re.compile(r"feature .*")
FAULTS = ("Error", "Illegal move", "tellusererror", "Assert", "internal error")


class Failure(Exception):
    pass


class Engine:
    """The program under test; its process keeps the exchange in `log`."""

    def __init__(self, binary, args):
        self.proc = EngineProcess([binary] + args)
        self.log = self.proc.log  # (time, direction, text)

    def send(self, text):
        if not self.proc.send(text):
            raise Failure("the engine stopped reading its input")

    def read_line(self, timeout):
        """The next output line, None at its end; raises Timeout."""
        return self.proc.read_line(timeout)

    def close(self, timeout):
        try:
            return self.proc.finish(timeout)
        except Timeout:
            self.proc.kill()
            raise Failure("the engine did not end after quit and the end of its input") from None


class Gui:
    def __init__(self, engine, rng, watchdog, cores=False):
        self.cores = cores
        self.engine = engine
        self.rng = rng
        self.watchdog = watchdog
        self.game = chessrules.Game()
        self.force = False
        self.analyze = False
        self.pending = False  # a think is running whose move has not arrived
        self.dirty = False  # the game may differ from the engine's until the barrier
        self.hint = None  # (plies of the game, move) from a "hint" while pondering
        self.ping_sent = 0
        self.pong_seen = 0
        self.eof = False
        self.stats = {"commands": 0, "pings": 0, "moves checked": 0, "moves unchecked": 0,
                      "ponder hits tried": 0, "barriers": 0, "rounds": 0, "dirty rounds": 0}

    # -- output ---------------------------------------------------------------
    def handle(self, line):
        if line.startswith("#") or line == "" or line.startswith(" ") or line in ("++", "--"):
            return
        if line.startswith("Illegal move: ") and self.dirty:
            return  # a careless GUI's move may well be illegal by the time it arrives
        for fault in FAULTS:
            if line.startswith(fault) or fault == "internal error" and fault in line:
                raise Failure(f"the engine wrote: {line}")
        if line.startswith("pong "):
            n = int(line[5:])
            if n != self.pong_seen + 1:
                raise Failure(f"pong {n} after pong {self.pong_seen}: out of order or lost")
            self.pong_seen = n
        elif line.startswith("move "):
            self.engine_move(line[5:])
        elif line.startswith("Hint: "):
            move = line[6:]
            if COORD.fullmatch(move):
                self.hint = (len(self.game.moves), move)
        elif RESULT.fullmatch(line) or THINKING.fullmatch(line) or FEATURE.fullmatch(line) \
                or line.startswith("stat01: ") or line == "offer draw":
            pass
        else:
            raise Failure(f"unexpected output line: {line!r}")

    def engine_move(self, move):
        if not COORD.fullmatch(move):
            raise Failure(f"engine move {move!r} is not in coordinate form")
        if self.dirty:
            self.stats["moves unchecked"] += 1
            return
        if not self.pending:
            raise Failure(f"engine move {move} while no think was running")
        if not self.game.is_legal(move):
            raise Failure(f"engine move {move} is not legal after {self.game.fen} "
                          f"moves {' '.join(self.game.moves)}")
        self.stats["moves checked"] += 1
        self.game.push(move)
        self.pending = False

    def pump(self, wait=0.0):
        """Handles the output that is there, waiting up to `wait` seconds."""
        deadline = Deadline(wait)
        while True:
            try:
                line = self.engine.read_line(deadline.remaining())
            except Timeout:
                return
            if line is None:
                self.eof = True
                raise Failure("the engine ended its output")
            self.handle(line)

    # -- input ----------------------------------------------------------------
    def send(self, text):
        self.stats["commands"] += 1
        self.engine.send(text)

    def ping(self):
        self.ping_sent += 1
        self.stats["pings"] += 1
        self.send(f"ping {self.ping_sent}")
        return self.ping_sent

    def barrier(self):
        """force, hint and ping: the pong comes once the engine has done
        everything sent before (the hint waits until force has stopped any
        search), so every move it will send has been sent."""
        self.send("force")
        self.force = True
        self.send("hint")
        n = self.ping()
        deadline = Deadline(self.watchdog)
        while self.pong_seen < n:
            if deadline.expired():
                raise Failure(f"no pong {n} within {self.watchdog} s: the engine hangs")
            self.pump(0.2)
        self.pending = False
        self.stats["barriers"] += 1

    def usermove(self, move):
        """The GUI's move: recorded in force mode, analysed in analyze mode,
        answered by the engine otherwise."""
        self.send(move)
        self.pending = not self.force and not self.analyze
        self.game.push(move)

    # -- rounds ---------------------------------------------------------------
    def setup(self):
        """A new position in force mode; the engine is idle (after a barrier)."""
        rng = self.rng
        if self.analyze:
            self.send("exit")
            self.analyze = False
        fresh = rng.random() < 0.6
        if fresh:
            self.send("new")
            self.force = False
            self.analyze = False
            self.game = chessrules.Game()
            self.send("force")
            self.force = True
        else:
            fen = rng.choice(FENS)
            self.send("setboard " + fen)
            self.game = chessrules.Game(fen)
        for _ in range(rng.randrange(0, 7)):
            legal = self.game.position.legal_coords()
            if not legal:
                break
            self.usermove(rng.choice(legal))
        # A depth limit mostly; after new sometimes none at all, so that
        # pondering goes on until the next command (thinking stops after a
        # second). Depth 1 gives no predicted reply, so no pondering.
        if not fresh or rng.random() < 0.5:
            self.send(f"sd {rng.choice([1, 2, 3, 4, 6, 8])}")
        self.send("st 1")
        self.send(rng.choice(["post", "nopost"]))
        self.send(rng.choice(["hard", "hard", "hard", "easy"]))
        self.send(f"time {rng.randrange(50, 3000)}")
        self.send(f"otim {rng.randrange(50, 3000)}")
        if self.cores:
            self.send(f"cores {rng.randrange(2, 5)}")

    def informational(self):
        rng = self.rng
        choice = rng.choice(["post", "nopost", ".", "?", "hint", "bk", "ping", "easy", "hard",
                             "time", "otim"] + (["cores", "cores", "memory"] if self.cores else []))
        if choice == "cores":
            self.send(f"cores {rng.randrange(2, 5)}")
        elif choice == "memory":
            self.send(f"memory {rng.choice([1, 2, 4])}")
        elif choice == "ping":
            self.ping()
        elif choice in ("time", "otim"):
            self.send(f"{choice} {rng.randrange(10, 5000)}")
        else:
            self.send(choice)

    def reply(self):
        """The GUI's move in play mode once the engine has moved: often the
        move the engine ponders on, asked for with hint, for a ponder hit."""
        legal = self.game.position.legal_coords()
        if not legal:
            self.position_command()
            return
        if self.rng.random() < 0.8:
            self.send("hint")
            self.pump(0.05)
        known = self.hint if self.hint and self.hint[0] == len(self.game.moves) else None
        if known and known[1] in legal and self.rng.random() < 0.8:
            self.stats["ponder hits tried"] += 1
            self.usermove(known[1])
        else:
            self.usermove(self.rng.choice(legal))

    def position_command(self):
        """A command that changes the game, sent when no move of the engine
        can be on its way (no think pending), so the GUI knows its effect."""
        rng = self.rng
        legal = self.game.position.legal_coords()
        choice = rng.choice(["move", "move", "move", "undo", "remove", "new", "setboard",
                             "go", "analyze", "exit", "force"])
        if choice == "move" and legal:
            known = self.hint if self.hint and self.hint[0] == len(self.game.moves) else None
            if known and known[1] in legal and rng.random() < 0.7:
                self.stats["ponder hits tried"] += 1
                move = known[1]
            else:
                move = rng.choice(legal)
            self.usermove(move)
        elif choice == "undo":
            self.send("undo")
            self.game.pop()
        elif choice == "remove":
            self.send("remove")
            self.game.pop()
            self.game.pop()
        elif choice == "new":
            self.send("new")
            self.force = False
            self.game = chessrules.Game()
            if not self.analyze:
                self.send("force")  # new leaves force mode; the GUI stays out of play
                self.force = True
            self.send(f"sd {rng.randrange(1, 6)}")
        elif choice == "setboard":
            fen = rng.choice(FENS)
            self.send("setboard " + fen)
            self.game = chessrules.Game(fen)
        elif choice == "go" and legal:
            self.send("go")
            self.force = False
            self.analyze = False
            self.pending = True
        elif choice == "analyze":
            self.send("analyze")
            self.force = False
            self.analyze = True
        elif choice == "exit":
            self.send("exit")
            self.analyze = False
        elif choice == "force":
            self.send("force")
            self.force = True

    def careless(self):
        """A position command while a move of the engine may be on its way:
        the engine must cope; the GUI loses track until the barrier."""
        rng = self.rng
        self.dirty = True
        choice = rng.choice(["undo", "remove", "new", "setboard", "move", "analyze", "go"])
        if choice == "move":
            legal = self.game.position.legal_coords()
            self.send(rng.choice(legal) if legal else "e2e4")
        elif choice == "setboard":
            self.send("setboard " + rng.choice(FENS))
        else:
            self.send(choice)
        if choice in ("new", "go"):
            self.force = False
        if choice == "analyze":
            self.force = False
            self.analyze = True

    def round(self, actions):
        rng = self.rng
        self.stats["rounds"] += 1
        self.setup()
        start = rng.choice(["go", "go", "analyze"])
        self.send(start)
        self.force = False
        self.analyze = start == "analyze"
        self.pending = start == "go"
        careless = rng.random() < 0.15
        for _ in range(actions):
            time.sleep(rng.choice([0, 0, 0.002, 0.01, 0.03, 0.08, 0.15]))
            self.pump()
            if careless and rng.random() < 0.1:
                self.careless()
            elif self.pending:
                if rng.random() < 0.05:
                    self.send("force")  # a move may still come, legal all the same
                    self.force = True
                else:
                    self.informational()
            elif rng.random() < 0.3:
                self.informational()
            elif not self.force and not self.analyze and rng.random() < 0.6:
                self.reply()
            else:
                self.position_command()
            self.pump()
        if self.dirty:
            self.stats["dirty rounds"] += 1
        self.barrier()
        if self.dirty:
            # The engine's game is unknown: start again from a known one.
            self.dirty = False
            self.send("new")
            self.game = chessrules.Game()
            self.send("force")
            self.barrier()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--seed", type=int, default=20261)
    parser.add_argument("--actions", type=int, default=700, help="random actions in all")
    parser.add_argument("--watchdog", type=float, default=120.0, help="hang guard per barrier, s")
    parser.add_argument("--cores", action="store_true", help="search on 2 to 4 threads, changed at random")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    engine = Engine(os.path.abspath(args.binary),
                    ["-ht", "4000000", "-hp", "200000"] + (["-c", "2"] if args.cores else []))
    gui = Gui(engine, rng, args.watchdog, args.cores)
    started = time.monotonic()
    status = None
    try:
        gui.send("xboard")
        gui.send("protover 2")
        gui.barrier()
        done = 0
        while done < args.actions:
            n = rng.randrange(5, 40)
            gui.round(n)
            done += n
        gui.send("quit")
        status = engine.close(args.watchdog)
        while not gui.eof:
            try:
                line = engine.read_line(args.watchdog)
            except Timeout:
                raise Failure("the output did not end after quit") from None
            if line is None:
                gui.eof = True
            else:
                gui.handle(line)
        if gui.pong_seen != gui.ping_sent:
            raise Failure(f"{gui.ping_sent} pings, {gui.pong_seen} pongs")
        if status != 1:
            raise Failure(f"exit status {status}, expected 1")
        if engine.proc.stderr:
            raise Failure("output on standard error:\n"
                          + "\n".join(engine.proc.stderr.splitlines()[:80]))
    except Failure as exc:
        engine.proc.kill()
        time.sleep(0.2)
        print(f"FAILED (seed {args.seed}): {exc}")
        print("--- last 60 lines of the exchange (seconds, direction, text)")
        for when, direction, text in engine.log[-60:]:
            print(f"{when:8.3f} {direction} {text[:200]}")
        if engine.proc.stderr:
            print("--- standard error")
            print("\n".join(engine.proc.stderr.splitlines()[:200]))
        return 1
    elapsed = time.monotonic() - started
    figures = ", ".join(f"{value} {name}" for name, value in gui.stats.items())
    print(f"passed (seed {args.seed}) in {elapsed:.1f} s: {figures}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
