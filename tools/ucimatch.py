#!/usr/bin/env python3
"""Plays two UCI engines against each other and reports the score and Elo.

Usage: ucimatch.py [options] --first CMD --second CMD

Each side is an engine command (a shell command line) with its own UCI
options (--first-option NAME=VALUE, repeatable; likewise --second-option), so
the same program can play itself with different settings: for example
Threads=4 against Threads=1. This script is the interface for both: it keeps
the game and the two clocks, sends every position whole ("position ...
moves ..."), and checks every move with tools/chessrules.py, the project's
own rules. Pondering is off.

Games start from opening lines of the shipped CC0 data (book/data/openings/
*.tsv, lines of 4 to 8 plies, drawn with a fixed seed), each line played
twice with the colours swapped. Games run in parallel (--jobs; each game is
two engine processes, one thinking at a time). A game ends by the rules
(mate, stalemate, the fifty-move rule, a threefold repetition, bare kings or
a king and one minor piece against a king) or is adjudicated: a flag that
falls loses (a time forfeit), an illegal move or no answer within the clock
and --slack seconds loses, and a game still going after 300 plies is a
draw. A line is printed as each game ends; then the score of the first
engine, its Elo difference with the 95% interval (tools/match.py's), and the
faults.

Time controls: --tc BASE+INC in seconds (10+0.1), or --movetime MS (a fixed
time per move, "go movetime"). Matches are measurements run by hand, never
tests: the result depends on the machine and on chance.
"""

import argparse
import csv
import random
import shlex
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.dont_write_bytecode = True
REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tools"))
import chessrules  # noqa: E402
import match  # noqa: E402  (the Elo and its interval)

PLY_LIMIT = 300


class Engine:
    """One UCI engine process; lines are read by a thread into a list."""

    def __init__(self, command, options):
        self.proc = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = []
        self.cv = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.send("uci")
        self.wait_for(lambda line: line == "uciok", 30)
        for name, value in options:
            self.send(f"setoption name {name} value {value}")
        self.send("isready")
        self.wait_for(lambda line: line == "readyok", 60)

    def _read(self):
        for line in self.proc.stdout:
            with self.cv:
                self.lines.append(line.rstrip("\n"))
                self.cv.notify_all()
        with self.cv:
            self.lines.append(None)
            self.cv.notify_all()

    def send(self, text):
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass

    def wait_for(self, pred, timeout):
        """The first line from here on that pred accepts, or None (the end of
        the output, or nothing within timeout seconds)."""
        deadline = time.monotonic() + timeout
        with self.cv:
            while True:
                while self.lines:
                    line = self.lines.pop(0)
                    if line is None:
                        self.lines.append(None)
                        return None
                    if pred(line):
                        return line
                left = deadline - time.monotonic()
                if left <= 0 or not self.cv.wait(left):
                    if deadline - time.monotonic() <= 0:
                        return None

    def close(self):
        self.send("quit")
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def openings(count, seed):
    """count opening lines (SAN move lists of 4 to 8 plies), drawn with the seed."""
    lines = []
    for path in sorted((REPO / "book" / "data" / "openings").glob("*.tsv")):
        with open(path, encoding="utf-8") as f:
            for row in csv.DictReader(f, delimiter="\t"):
                sans = [t for t in row["pgn"].split() if not t.endswith(".")]
                if 4 <= len(sans) <= 8:
                    lines.append((row["name"], sans))
    random.Random(seed).shuffle(lines)
    return lines[:count]


def end_by_rules(game, keys):
    """The result and reason when the game's position ends it, else None."""
    pos = game.position
    if not pos.legal_moves():
        if pos.in_check():
            return ("0-1" if pos.side == chessrules.WHITE else "1-0"), "mate"
        return "1/2-1/2", "stalemate"
    if pos.halfmoves >= 100:
        return "1/2-1/2", "fifty moves"
    if keys.count(keys[-1]) >= 3:
        return "1/2-1/2", "repetition"
    pieces = sorted(p.upper() for p in pos.sq if p is not None and p not in "Kk")
    if not pieces or pieces in (["B"], ["N"]):
        return "1/2-1/2", "insufficient material"
    return None


def play_game(args, index, opening, first_white):
    """One game; returns a record of it."""
    name, sans = opening
    sides = [Engine(args.first, args.first_option), Engine(args.second, args.second_option)]
    white, black = (sides[0], sides[1]) if first_white else (sides[1], sides[0])
    game = chessrules.Game()
    for san in sans:
        move = game.position.find_san(san)
        game.push(move.coord())
    keys = [p.key() for p in game.positions]
    clock = [args.base * 1000.0, args.base * 1000.0]
    result, reason, fault = None, None, None
    for engine in sides:
        engine.send("ucinewgame")
    try:
        while result is None:
            ended = end_by_rules(game, keys)
            if ended:
                result, reason = ended
                break
            if len(game.moves) >= PLY_LIMIT:
                result, reason = "1/2-1/2", "ply limit"
                break
            side = game.position.side
            engine = white if side == chessrules.WHITE else black
            engine.send("position startpos moves " + " ".join(game.moves))
            if args.movetime:
                engine.send(f"go movetime {args.movetime}")
                allowed = args.movetime / 1000.0 + args.slack
            else:
                engine.send(f"go wtime {int(clock[0])} btime {int(clock[1])} "
                            f"winc {int(args.inc * 1000)} binc {int(args.inc * 1000)}")
                allowed = clock[side] / 1000.0 + args.slack
            start = time.monotonic()
            line = engine.wait_for(lambda text: text.startswith("bestmove"), allowed)
            used = (time.monotonic() - start) * 1000.0
            loser = "0-1" if side == chessrules.WHITE else "1-0"
            if line is None:
                result, reason, fault = loser, "no answer", "no answer"
                break
            move = line.split()[1] if len(line.split()) > 1 else ""
            if not game.is_legal(move):
                result, reason, fault = loser, f"illegal move {move}", "illegal move"
                break
            if not args.movetime:
                clock[side] -= used
                if clock[side] < 0:
                    result, reason, fault = loser, "time forfeit", "time forfeit"
                    break
                clock[side] += args.inc * 1000.0
            game.push(move)
            keys.append(game.position.key())
    finally:
        for engine in sides:
            engine.close()
    first_score = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
    if not first_white:
        first_score = 1.0 - first_score
    return {"index": index, "opening": name, "first_white": first_white, "result": result,
            "reason": reason, "fault": fault, "plies": len(game.moves), "first_score": first_score}


def parse_option(text):
    name, _, value = text.partition("=")
    return name, value


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n", 2)[2])
    parser.add_argument("--first", required=True, help="the first engine's command")
    parser.add_argument("--second", required=True, help="the second engine's command")
    parser.add_argument("--first-option", action="append", default=[], type=parse_option,
                        help="a UCI option of the first engine, NAME=VALUE")
    parser.add_argument("--second-option", action="append", default=[], type=parse_option,
                        help="a UCI option of the second engine, NAME=VALUE")
    parser.add_argument("--games", type=int, default=64, help="games, an even number (default 64)")
    parser.add_argument("--tc", default="10+0.1", help="BASE+INC in seconds (default 10+0.1)")
    parser.add_argument("--movetime", type=int, default=0, help="a fixed time per move in ms instead")
    parser.add_argument("--jobs", type=int, default=2, help="games at once (default 2)")
    parser.add_argument("--slack", type=float, default=5.0,
                        help="seconds an engine may be silent beyond its clock (default 5)")
    parser.add_argument("--seed", type=int, default=29, help="the seed that draws the openings")
    args = parser.parse_args()
    base, _, inc = args.tc.partition("+")
    args.base, args.inc = float(base), float(inc or 0)

    lines = openings((args.games + 1) // 2, args.seed)
    schedule = [(2 * i + k, lines[i], k == 0) for i in range(len(lines)) for k in range(2)][:args.games]
    records = []
    lock = threading.Lock()

    def run(item):
        record = play_game(args, *item)
        with lock:
            records.append(record)
            wins = sum(r["first_score"] == 1.0 for r in records)
            draws = sum(r["first_score"] == 0.5 for r in records)
            print(f"game {record['index'] + 1:3d} ({len(records)}/{len(schedule)}): "
                  f"first {'white' if record['first_white'] else 'black'}, {record['result']} "
                  f"({record['reason']}, {record['plies']} plies, {record['opening']}); "
                  f"first +{wins} ={draws} -{len(records) - wins - draws}", flush=True)
        return record

    started = time.monotonic()
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        list(pool.map(run, schedule))
    wins = sum(r["first_score"] == 1.0 for r in records)
    draws = sum(r["first_score"] == 0.5 for r in records)
    losses = len(records) - wins - draws
    faults = [r for r in records if r["fault"]]
    score = (wins + 0.5 * draws) / len(records)
    # The score's 95% interval (the normal approximation tools/match.py takes for the Elo).
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / len(records)
    margin = 1.96 * (variance / len(records)) ** 0.5
    print(f"\n{len(records)} games in {time.monotonic() - started:.0f} s, "
          f"{'movetime ' + str(args.movetime) + ' ms' if args.movetime else 'tc ' + args.tc}")
    print(f"first: {args.first} {' '.join(f'{n}={v}' for n, v in args.first_option)}")
    print(f"second: {args.second} {' '.join(f'{n}={v}' for n, v in args.second_option)}")
    print(f"score of the first: {match.score_text(wins, draws, losses)} = {100 * score:.1f}% "
          f"+/- {100 * margin:.1f}%; {match.elo_text(wins, draws, losses)}")
    print(f"faults: {len(faults)}" + "".join(f"\n  game {r['index'] + 1}: {r['reason']}" for r in faults))
    return 0


if __name__ == "__main__":
    sys.exit(main())
