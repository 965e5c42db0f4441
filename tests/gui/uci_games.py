#!/usr/bin/env python3
"""Games in UCI as a UCI interface plays them: Tolvex against Stockfish.

Usage: uci_games.py BINARY OUTDIR [--stockfish PATH]

This script is the interface (no UCI client library is packaged for this
Debian release): it keeps the game and the clocks, sends every position
whole, and judges both engines' moves with tools/chessrules.py. Three
matches of two games each, colours swapped:

  - a fixed time per move ("go movetime 100"), with "isready" sent while
    Tolvex thinks;
  - a clock of 10 s and 0.1 s a move, Tolvex pondering on the move it
    expects ("go ponder", then "ponderhit" or "stop");
  - 20 moves in 8 s, repeating ("go ... movestogo").

It passes when Tolvex made only legal moves and legal ponder moves, wrote
only well-formed info lines whose variations are legal, answered isready
at once while thinking, kept within its time per move (with a second's
slack) and its clock, said nothing that shows a fault, and ended on quit.
A game lost to Stockfish is no failure. Games are adjudicated drawn by the
fifty-move rule, a threefold repetition, bare kings or 200 plies.

Needs the Debian package stockfish, and runs only when TOLVEX_GUI_TESTS=1
is set; otherwise it is skipped (exit status 77). OUTDIR keeps the exchange
with each engine (tolvex-N.log) and the games (games.txt).
"""

import argparse
import os
import re
import shutil
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True
ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(ROOT / "tests" / "support"))
import chessrules  # noqa: E402
from engine_process import EngineProcess, Timeout  # noqa: E402

SKIP = 77
SLACK = 1.0  # seconds an answer may come after its time
# A search whose last line reports at most this many milliseconds answered
# at once: an isready sent with its go may be answered after its bestmove.
QUICK_MS = 5
RE_TIME = re.compile(r" time (\d+)(?: |$)")
PLY_LIMIT = 200

# A variation (with its line's number when there are several), the
# progress of a long search, the totals before bestmove.
RE_INFO = re.compile(r"info depth \d+( multipv \d+)? score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? "
                     r"nodes \d+ time \d+ nps \d+( pv( [a-h][1-8][a-h][1-8][nbrq]?)+)?"
                     r"|info depth \d+ currmove [a-h][1-8][a-h][1-8][nbrq]? currmovenumber \d+ "
                     r"nodes \d+ nps \d+ time \d+"
                     r"|info depth \d+ nodes \d+ nps \d+ time \d+")
RE_FAULT = re.compile(r"info string (position:|illegal|no position|setoption:|unknown command|go:"
                      r"|a line of|\S+ takes no)|Assert Failed|Error")


class Fault(Exception):
    pass


class Engine:
    """A UCI engine as the interface sees it."""

    def __init__(self, argv, log_path, judged):
        self.proc = EngineProcess(argv, cwd=str(Path(log_path).parent))
        self.log_path = log_path
        self.judged = judged  # Tolvex: every line it writes is checked

    def send(self, line):
        self.proc.send(line)

    def read(self, timeout):
        line = self.proc.read_line(timeout=timeout)
        if line is None:
            raise Fault(f"{self.name()} ended unexpectedly")
        if self.judged and line.startswith("info") and not line.startswith("info string"):
            if not RE_INFO.fullmatch(line):
                raise Fault(f"malformed info line: {line}")
        if self.judged and RE_FAULT.match(line):
            raise Fault(f"Tolvex wrote: {line}")
        return line

    def wait_for(self, prefix, timeout=60):
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            lines.append(self.read(max(0.0, deadline - time.monotonic())))
            if lines[-1].split()[:1] == [prefix]:
                return lines

    def name(self):
        return "Tolvex" if self.judged else "Stockfish"

    def start(self, options):
        self.send("uci")
        self.wait_for("uciok")
        for name, value in options:
            self.send(f"setoption name {name} value {value}")
        self.send("isready")
        self.wait_for("readyok")

    def quit(self):
        self.send("quit")
        status = self.proc.finish(timeout=30)
        Path(self.log_path).write_text(
            "\n".join(f"{t:9.3f} {d} {text}" for t, d, text in self.proc.log) + "\n")
        return status


def check_variation(game, line):
    """The variation of an info line must be legal from the game position."""
    words = line.split()
    if "currmove" in words and game.position.find_coord(words[words.index("currmove") + 1]) is None:
        raise Fault(f"illegal current move: {line}")
    if "pv" not in words:
        return
    position = game.position
    for move in words[words.index("pv") + 1:]:
        if position.find_coord(move) is None:
            raise Fault(f"illegal move {move} in the variation: {line}")
        position = position.play(move)


def game_over(game, keys):
    """The result text when the game has ended, else None."""
    position = game.position
    if not position.legal_moves():
        if position.in_check():
            return "0-1 mate" if position.side == chessrules.WHITE else "1-0 mate"
        return "1/2 stalemate"
    if position.halfmoves >= 100:
        return "1/2 fifty moves"
    if keys.count(keys[-1]) >= 3:
        return "1/2 repetition"
    if all(p in (None, "K", "k") for p in position.sq):
        return "1/2 bare kings"
    if len(game.moves) >= PLY_LIMIT:
        return "1/2 adjudicated"
    return None


def bestmove(engine, game, limit, isready=False):
    """Sends go, reads to bestmove; returns (move, ponder move, seconds).
    With isready, sends isready right after go: the readyok must come before
    the bestmove, unless the engine answered at once (a book move, or a
    search over within QUICK_MS by its own time, a mate in one found at the
    first depth for one), when the two may cross; it must come all the same."""
    start = time.monotonic()
    engine.send("go " + limit)
    if isready:
        engine.send("isready")
    ready, book, quick = not isready, False, False
    while True:
        line = engine.read(timeout=120)
        if line == "readyok":
            ready = True
        elif line.startswith("info string book move"):
            book = True
        elif line.startswith("info"):
            if engine.judged:
                check_variation(game, line)
            match = RE_TIME.search(line)
            quick = match is not None and int(match.group(1)) <= QUICK_MS
        elif line.startswith("bestmove"):
            seconds = time.monotonic() - start
            if not ready and not book and not quick:
                raise Fault("bestmove came before the readyok of an isready sent while thinking")
            if not ready:
                engine.wait_for("readyok")
            words = line.split()
            ponder = words[3] if len(words) >= 4 and words[2] == "ponder" else None
            return words[1], ponder, seconds


class Clock:
    def __init__(self, base, inc, moves_per_period=None):
        self.left = [base, base]
        self.base, self.inc, self.period = base, inc, moves_per_period

    def limit(self, game):
        ms = [max(0, int(t * 1000)) for t in self.left]
        text = f"wtime {ms[0]} btime {ms[1]}"
        if self.inc:
            text += f" winc {int(self.inc * 1000)} binc {int(self.inc * 1000)}"
        if self.period:
            made = len(game.moves) // 2
            text += f" movestogo {self.period - made % self.period}"
        return text

    def spend(self, side, seconds, game):
        """Charges the side's move; False when its flag has fallen."""
        self.left[side] -= seconds
        if self.left[side] < 0:
            return False
        self.left[side] += self.inc
        if self.period and (len(game.moves) + 1) // 2 % self.period == 0 and side == 1:
            self.left = [t + self.base for t in self.left]
        return True


def play_game(tolvex, stockfish, tolvex_white, mode):
    """One game; returns its result text. mode: "movetime", "clock", "period"."""
    game = chessrules.Game()
    keys = [game.position.key()]
    clock = {"clock": Clock(10.0, 0.1), "period": Clock(8.0, 0.0, 20)}.get(mode)
    for engine in (tolvex, stockfish):
        engine.send("ucinewgame")
        engine.send("isready")
        engine.wait_for("readyok")
    pondering = None  # Tolvex's expected move while it ponders
    while True:
        result = game_over(game, keys)
        if result:
            if pondering:
                tolvex.send("stop")
                tolvex.wait_for("bestmove")
            return result
        side = game.position.side
        engine = tolvex if (side == chessrules.WHITE) == tolvex_white else stockfish
        position = "position startpos" + (" moves " + " ".join(game.moves) if game.moves else "")
        if engine is tolvex and pondering:
            if game.moves[-1] == pondering:
                start = time.monotonic()
                tolvex.send("ponderhit")
                move, ponder, _ = bestmove_after_ponderhit(tolvex, game)
                seconds = time.monotonic() - start
            else:
                tolvex.send("stop")
                tolvex.wait_for("bestmove")
                pondering = None
        if engine is not tolvex or not pondering:
            engine.send(position)
            limit = "movetime 100" if mode == "movetime" else clock.limit(game)
            move, ponder, seconds = bestmove(engine, game, limit, engine is tolvex and mode == "movetime")
            if mode == "movetime" and seconds > 0.1 + SLACK:
                raise Fault(f"{engine.name()} took {seconds:.2f} s for a move of 0.1 s")
        if engine is tolvex:
            pondering = None
        if not game.is_legal(move):
            raise Fault(f"{engine.name()} played the illegal move {move} after {' '.join(game.moves)}")
        if clock and not clock.spend(side, seconds, game):
            if engine is tolvex:
                raise Fault("Tolvex lost on time")
            return "1-0 time" if side == chessrules.BLACK else "0-1 time"
        game.push(move)
        keys.append(game.position.key())
        if engine is tolvex and ponder:
            if not game.is_legal(ponder):
                raise Fault(f"Tolvex expects the illegal reply {ponder}")
            if mode == "clock" and not game_over(game, keys):
                # Ponder on the position after the expected reply.
                tolvex.send("position startpos moves " + " ".join(game.moves + [ponder]))
                tolvex.send("go ponder " + clock.limit(game))
                pondering = ponder


def bestmove_after_ponderhit(tolvex, game):
    """After ponderhit: the rest of the pondering search, to its bestmove.
    Its variations start from the position after the expected move."""
    while True:
        line = tolvex.read(timeout=120)
        if line.startswith("info"):
            check_variation(game, line)
        elif line.startswith("bestmove"):
            words = line.split()
            return words[1], words[3] if len(words) >= 4 else None, 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--stockfish", default=None)
    args = parser.parse_args()
    if os.environ.get("TOLVEX_GUI_TESTS") != "1":
        print("skipped: set TOLVEX_GUI_TESTS=1 to play UCI games against Stockfish "
              "(needs the package stockfish)")
        return SKIP
    stockfish_path = args.stockfish or shutil.which("stockfish") or (
        "/usr/games/stockfish" if Path("/usr/games/stockfish").exists() else None)
    if not stockfish_path:
        print("FAIL: TOLVEX_GUI_TESTS=1 but stockfish is not installed")
        return 1
    outdir = Path(args.outdir).resolve()
    outdir.mkdir(parents=True, exist_ok=True)
    binary = str(Path(args.binary).resolve())
    failures, records, number = [], [], 0
    for mode in ("movetime", "clock", "period"):
        for tolvex_white in (True, False):
            number += 1
            tolvex = Engine([binary], outdir / f"tolvex-{number}.log", True)
            stockfish = Engine([stockfish_path], outdir / f"stockfish-{number}.log", False)
            try:
                tolvex.start([("Hash", "16"), ("OwnBook", "true"), ("Ponder", "true")])
                stockfish.start([("Skill Level", "0"), ("Hash", "16")])
                result = play_game(tolvex, stockfish, tolvex_white, mode)
            except (Fault, Timeout) as exc:
                result = f"FAULT: {exc}"
                failures.append(f"game {number} ({mode}, Tolvex {'white' if tolvex_white else 'black'}): {exc}")
            status = tolvex.quit()
            stockfish.quit()
            if status != 1:
                failures.append(f"game {number}: Tolvex ended with status {status}, not 1")
            records.append(f"game {number} {mode} Tolvex {'white' if tolvex_white else 'black'}: {result}")
            print(records[-1], flush=True)
    (outdir / "games.txt").write_text("\n".join(records) + "\n")
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print(f"PASS: {number} games in UCI without faults")
    return 0


if __name__ == "__main__":
    sys.exit(main())
