#!/usr/bin/env python3
"""Calibrates Tolvex's levels (UCI_LimitStrength, UCI_Elo) on Stockfish's scale.

Usage: calibrate.py [options]          (calibrate.py --help lists them)

Each level from Stockfish's lowest UCI_Elo up (1350 in Debian's Stockfish
15.1) plays Stockfish limited to the same UCI_Elo; each level below it plays
the next level up, and its Elo is that level's measured Elo plus the
difference (a chain). This script is the interface for both engines, over
UCI: it keeps the game and the two clocks, sends every position whole, and
checks every move with tools/chessrules.py, the project's own rules.

Games start from opening lines of the shipped CC0 data (book/data/openings/
*.tsv, lines of 3 to 6 moves, drawn with a fixed seed), each line played
twice with the colours swapped. Games run in parallel (--jobs, each game is
two engine processes, one of them thinking at a time); a line is printed as
each game ends. A game ends by the rules (mate, stalemate, the fifty-move
rule, a threefold repetition, a dead position of bare kings or a king and
one minor piece against a king), or is adjudicated: a flag that falls loses
(a time forfeit, which counts as a fault when a Tolvex level's flag falls),
an illegal move or a missing answer loses (a fault), and a game still going
after 300 plies is a draw.

Each match's games are kept in OUT/<match>.json; the table (games, W/D/L,
score, Elo difference with its 95% interval, the measured Elo) is printed,
written to OUT/table.md, and drawn in OUT/calibration.png (the asked Elo
against the measured Elo with its interval, and the line y = x) with
matplotlib or gnuplot when either is there. --table-only remakes the table
and the plot from the games kept. The Elo and its interval are
tools/match.py's.

Calibrations are measurements run by hand, never tests: the result depends
on the machine and on chance.
"""

import argparse
import json
import math
import os
import queue
import random
import shutil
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

LEVELS = [600, 800, 1100, 1400, 1700, 1900]
PLY_LIMIT = 300
OPENING_SEED = 27
ANSWER_SLACK = 30.0  # seconds an engine may be silent beyond its clock


# --- Statistics and the table (pure) -------------------------------------------

def tally(games, player):
    """Wins, draws and losses of player (a name) in the games."""
    wins = draws = losses = 0
    for g in games:
        if g["result"] == "1/2-1/2":
            draws += 1
        elif (g["result"] == "1-0") == (g["white"] == player):
            wins += 1
        else:
            losses += 1
    return wins, draws, losses


def match_row(wins, draws, losses):
    """Score and Elo difference (with its 95% interval) of a match."""
    n = wins + draws + losses
    elo, low, high = match.elo_estimate(wins, draws, losses)
    return {"games": n, "wins": wins, "draws": draws, "losses": losses,
            "score": (wins + 0.5 * draws) / n if n else None,
            "diff": elo, "low": low, "high": high}


def chain(levels, sf_min, rows):
    """The measured Elo of every level, with its 95% interval. rows maps a
    level to its match row: against Stockfish at the same Elo for a level of
    sf_min or more (measured = level + difference), else against the next
    level up (measured = that level's measured + difference; the interval's
    halves add as independent errors do). Levels without a row are left out,
    and so are the levels below them."""
    measured = {}
    for level in sorted(levels, reverse=True):
        row = rows.get(level)
        if row is None or row["diff"] is None:
            continue
        lo = row["diff"] - row["low"]
        hi = row["high"] - row["diff"]
        if level >= sf_min:
            measured[level] = (level + row["diff"], lo, hi)
            continue
        up = min((l for l in levels if l > level), default=None)
        if up not in measured:
            continue
        base, base_lo, base_hi = measured[up]
        measured[level] = (base + row["diff"], math.hypot(lo, base_lo), math.hypot(hi, base_hi))
    return measured


def fmt(value, signed=False):
    if value is None:
        return "-"
    if math.isinf(value):
        return ("+" if value > 0 else "-") + "inf"
    return f"{value:+.0f}" if signed else f"{value:.0f}"


def table_lines(levels, sf_min, rows, opponents):
    """The table, as Markdown lines."""
    measured = chain(levels, sf_min, rows)
    lines = ["| level | opponent | games | W / D / L | score | Elo difference (95%) | measured Elo (95%) |",
             "|---|---|---|---|---|---|---|"]
    for level in sorted(levels):
        row = rows.get(level)
        if row is None:
            continue
        m = measured.get(level)
        diff = f"{fmt(row['diff'], True)} [{fmt(row['low'], True)}, {fmt(row['high'], True)}]"
        meas = f"{fmt(m[0])} [{fmt(m[0] - m[1])}, {fmt(m[0] + m[2])}]" if m else "-"
        lines.append(f"| {level} | {opponents[level]} | {row['games']} | "
                     f"{row['wins']} / {row['draws']} / {row['losses']} | {100 * row['score']:.1f}% | "
                     f"{diff} | {meas} |")
    return lines


# --- Players and openings --------------------------------------------------------

def level_name(level):
    return f"Tolvex {level}"


def openings(count):
    """count opening lines of 3 to 6 moves from the shipped data, as
    (name, coordinate moves), drawn with a fixed seed."""
    lines = []
    for path in sorted((REPO / "book" / "data" / "openings").glob("*.tsv")):
        for row in path.read_text(encoding="utf-8").splitlines()[1:]:
            fields = row.split("\t")
            if len(fields) == 3:
                sans = [t for t in fields[2].split() if not t.endswith(".")]
                if 6 <= len(sans) <= 12:
                    lines.append((f"{fields[0]} {fields[1]}", sans))
    chosen = random.Random(OPENING_SEED).sample(lines, min(count, len(lines)))
    out = []
    for name, sans in chosen:
        position, coords = chessrules.Position(), []
        for san in sans:
            move = position.find_san(san)
            if move is None:
                break
            coords.append(move.coord())
            position = position.make(move)
        out.append((name, coords))
    return out


class Engine:
    """A UCI engine process: lines in, lines out through a reader thread."""

    def __init__(self, argv, cwd):
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except OSError:
            pass

    def wait_for(self, word, timeout):
        """The lines up to the first that begins with word; None on a time-out
        or when the engine ends."""
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            lines.append(line)
            if line.split()[:1] == [word]:
                return lines

    def close(self):
        self.send("quit")
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Player:
    """How to start one side: Tolvex at a level (or full strength at a depth),
    or Stockfish at a UCI_Elo."""

    def __init__(self, kind, value, tolvex, stockfish, seed=0):
        self.kind, self.value, self.tolvex, self.stockfish, self.seed = kind, value, tolvex, stockfish, seed

    def name(self):
        return {"level": f"Tolvex {self.value}", "depth": f"Tolvex depth {self.value}",
                "stockfish": f"Stockfish {self.value}"}[self.kind]

    def start(self, seed):
        if self.kind == "stockfish":
            engine = Engine([self.stockfish], cwd="/")
            options = [("Threads", "1"), ("Hash", "16"), ("UCI_LimitStrength", "true"),
                       ("UCI_Elo", str(self.value))]
        else:
            engine = Engine([self.tolvex], cwd=str(Path(self.tolvex).parent))
            options = [("Hash", "16"), ("OwnBook", "false")]
            if self.kind == "level":
                options += [("UCI_LimitStrength", "true"), ("UCI_Elo", str(self.value)),
                            ("Seed", str(seed))]
        engine.send("uci")
        offered = engine.wait_for("uciok", 30) or []
        for name, value in options:
            if any(f"option name {name} " in line for line in offered):
                engine.send(f"setoption name {name} value {value}")
            elif name in ("UCI_LimitStrength", "UCI_Elo"):
                engine.close()
                raise RuntimeError(f"{self.name()}: the engine offers no {name}")
        engine.send("isready")
        if engine.wait_for("readyok", 30) is None:
            engine.close()
            raise RuntimeError(f"{self.name()} did not start")
        return engine

    def go_extra(self):
        return f" depth {self.value}" if self.kind == "depth" else ""

    def judged(self):
        """Whether its faults count: a Tolvex level's."""
        return self.kind == "level"


# --- One game ----------------------------------------------------------------------

def game_end(game, keys):
    """The result and its reason when the game has ended by the rules, else None."""
    position = game.position
    if not position.legal_moves():
        if position.in_check():
            return ("0-1" if position.side == chessrules.WHITE else "1-0"), "mate"
        return "1/2-1/2", "stalemate"
    if position.halfmoves >= 100:
        return "1/2-1/2", "fifty-move rule"
    if keys.count(keys[-1]) >= 3:
        return "1/2-1/2", "threefold repetition"
    pieces = sorted(p.upper() for p in position.sq if p is not None and p.upper() != "K")
    if pieces in ([], ["B"], ["N"]):
        return "1/2-1/2", "insufficient material"
    if len(game.moves) >= PLY_LIMIT:
        return "1/2-1/2", f"adjudicated after {PLY_LIMIT} plies"
    return None


def lost_by(side, reason):
    return ("0-1" if side == chessrules.WHITE else "1-0"), reason


def one_move(engine, player, game, clock, inc):
    """Asks the engine for its move; returns (move or None, seconds)."""
    engine.send("position startpos" + (" moves " + " ".join(game.moves) if game.moves else ""))
    ms = [max(0, int(t * 1000)) for t in clock]
    engine.send(f"go wtime {ms[0]} btime {ms[1]} winc {int(inc * 1000)} binc {int(inc * 1000)}"
                + player.go_extra())
    start = time.monotonic()
    lines = engine.wait_for("bestmove", clock[game.position.side] + ANSWER_SLACK)
    seconds = time.monotonic() - start
    if not lines:
        return None, seconds
    words = lines[-1].split()
    return (words[1] if len(words) > 1 else None), seconds


def play_game(white, black, opening, tc, seed):
    """One game from an opening line; returns its record."""
    base, inc = tc
    players = (white, black)
    engines = [white.start(seed), black.start(seed + 1)]
    game = chessrules.Game()
    for move in opening[1]:
        game.push(move)
    keys = [p.key() for p in game.positions]
    clock = [base, base]
    fault = None
    try:
        while True:
            end = game_end(game, keys)
            if end:
                break
            side = game.position.side
            move, seconds = one_move(engines[side], players[side], game, clock, inc)
            clock[side] -= seconds
            if move is None or not game.is_legal(move):
                what = "no answer" if move is None else f"illegal move {move}"
                end, fault = lost_by(side, what), (players[side].judged() and what)
                break
            if clock[side] < 0:
                end, fault = lost_by(side, "time forfeit"), (players[side].judged() and "time forfeit")
                break
            clock[side] += inc
            game.push(move)
            keys.append(game.position.key())
    finally:
        for engine in engines:
            engine.close()
    return {"white": white.name(), "black": black.name(), "opening": opening[0],
            "result": end[0], "reason": end[1], "plies": len(game.moves), "fault": fault or None,
            "moves": game.moves}


# --- Matches -------------------------------------------------------------------------

def play_match(name, first, second, games, tc, jobs, out):
    """games games of first against second (each opening twice, colours
    swapped), jobs at a time; a line as each ends. Returns the records."""
    lines = openings((games + 1) // 2)
    lock = threading.Lock()
    records = []

    def run(number):
        opening = lines[(number // 2) % len(lines)]
        white, black = (first, second) if number % 2 == 0 else (second, first)
        record = play_game(white, black, opening, tc, seed=1000 * (number + 1))
        record["number"] = number + 1
        with lock:
            records.append(record)
            w, d, l = tally(records, first.name())
            fault = f" [{record['fault']}]" if record["fault"] else ""
            match.say(f"{name}: game {number + 1} of {games}: {record['white']} - {record['black']} "
                      f"{record['result']} {{{record['reason']}}}{fault}, {record['plies']} plies; "
                      f"{first.name()} {match.score_text(w, d, l)}, Elo {match.elo_text(w, d, l)}")
        return record

    with ThreadPoolExecutor(max_workers=jobs) as pool:
        list(pool.map(run, range(games)))
    records.sort(key=lambda r: r["number"])
    (out / f"{name}.json").write_text(json.dumps(
        {"first": first.name(), "second": second.name(), "tc": list(tc), "games": records}, indent=1))
    return records


def plan(levels, sf_min, versus_depth, versus=None):
    """The matches: (name, first player's kind and value, second's, the
    level they measure). versus: a Stockfish UCI_Elo for every level, to
    probe them (not a calibration)."""
    matches = []
    for level in sorted(levels):
        if versus:
            matches.append((f"L{level}-sf{versus}", ("level", level), ("stockfish", versus), None))
        elif level >= sf_min:
            matches.append((f"L{level}-sf{level}", ("level", level), ("stockfish", level), level))
        else:
            up = min((l for l in levels if l > level), default=None)
            if up is not None:
                matches.append((f"L{level}-L{up}", ("level", level), ("level", up), level))
    if versus_depth:
        low = min(levels)
        matches.append((f"L{low}-D{versus_depth}", ("level", low), ("depth", versus_depth), None))
    return matches


def uci_elo_range(program):
    """The min and max of an engine's UCI_Elo option, from its uci reply."""
    engine = Engine([program], cwd="/")
    engine.send("uci")
    lines = engine.wait_for("uciok", 30) or []
    engine.close()
    for line in lines:
        words = line.split()
        if words[:3] == ["option", "name", "UCI_Elo"]:
            return int(words[words.index("min") + 1]), int(words[words.index("max") + 1])
    raise RuntimeError(f"{program} offers no UCI_Elo")


def load_rows(out, matches):
    """The match rows of the levels whose games are kept in out, and the
    faults of every match kept."""
    rows, opponents, faults = {}, {}, []
    for name, first, second, level in matches:
        path = out / f"{name}.json"
        if not path.exists():
            continue
        data = json.loads(path.read_text())
        faults += [f"{name} game {g['number']}: {g['fault']}" for g in data["games"] if g["fault"]]
        if level is not None:
            rows[level] = match_row(*tally(data["games"], data["first"]))
            opponents[level] = data["second"]
    return rows, opponents, faults


# --- The plot -------------------------------------------------------------------------

def plot(measured, path):
    """The asked Elo against the measured Elo with its interval, and y = x:
    with matplotlib, else gnuplot; False when neither is there."""
    # An interval without an end (a match all won or lost) is drawn to 1000.
    points = sorted((level, (m, min(lo, 1000.0), min(hi, 1000.0))) for level, (m, lo, hi) in measured.items()
                    if not math.isinf(m))
    if not points:
        return False
    try:
        import matplotlib  # noqa: PLC0415 - only when plotting
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt  # noqa: PLC0415
    except ImportError:
        return plot_gnuplot(points, path)
    fig, ax = plt.subplots(figsize=(6.4, 5.2), dpi=100)
    asked = [p[0] for p in points]
    ax.errorbar(asked, [p[1][0] for p in points],
                yerr=[[p[1][1] for p in points], [p[1][2] for p in points]],
                fmt="o", capsize=4, label="measured (95% interval)")
    lo, hi = min(asked) - 100, max(asked) + 100
    ax.plot([lo, hi], [lo, hi], "--", color="grey", label="y = x")
    ax.set_xlabel("UCI_Elo asked")
    ax.set_ylabel("Elo measured (Stockfish 15.1's UCI_Elo scale)")
    ax.set_title("Tolvex's levels")
    ax.grid(True, alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path)
    return True


def plot_gnuplot(points, path):
    gnuplot = shutil.which("gnuplot")
    if not gnuplot:
        return False
    data = "\n".join(f"{a} {m} {m - lo} {m + hi}" for a, (m, lo, hi) in points)
    lo, hi = points[0][0] - 100, points[-1][0] + 100
    script = (f"set terminal png size 640,520 noenhanced\nset output '{path}'\nset key top left\n"
              f"set xlabel 'UCI_Elo asked'\nset ylabel 'Elo measured'\nset grid\n"
              f"set xrange [{lo}:{hi}]\nset yrange [{lo - 200}:{hi + 200}]\n"
              f"plot '-' using 1:2:3:4 with yerrorbars title 'measured (95%)', x title 'y = x'\n"
              f"{data}\ne\n")
    return subprocess.run([gnuplot], input=script, text=True).returncode == 0


# --- Main -------------------------------------------------------------------------------

def report(levels, sf_min, matches, out, tc):
    rows, opponents, faults = load_rows(out, matches)
    lines = table_lines(levels, sf_min, rows, opponents)
    text = "\n".join(lines) + f"\n\nTime control {tc[0]:g} s + {tc[1]:g} s a move.\n"
    (out / "table.md").write_text(text)
    match.say(text)
    for name, first, second, level in matches:
        path = out / f"{name}.json"
        if level is None and path.exists():
            data = json.loads(path.read_text())
            w, d, l = tally(data["games"], data["first"])
            match.say(f"{data['first']} vs {data['second']}: {match.score_text(w, d, l)}, "
                      f"Elo {match.elo_text(w, d, l)}")
    match.say("faults: " + ("; ".join(faults) if faults else "none"))
    if plot(chain(levels, sf_min, rows), out / "calibration.png"):
        match.say(f"plot: {out / 'calibration.png'}")
    else:
        match.say("no plot: neither matplotlib nor gnuplot is installed")
    return 1 if faults else 0


def parse_tc(text):
    base, _, inc = text.partition("+")
    return float(base), float(inc or 0)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Calibrates Tolvex's levels against Stockfish's UCI_Elo.")
    parser.add_argument("--tolvex", default=str(REPO / "build" / "tolvex"), help="the Tolvex binary")
    parser.add_argument("--stockfish", default=shutil.which("stockfish") or "/usr/games/stockfish",
                        help="the Stockfish binary (Debian's package stockfish)")
    parser.add_argument("--levels", default=",".join(map(str, LEVELS)),
                        help=f"the levels (default {','.join(map(str, LEVELS))})")
    parser.add_argument("--only", default=None,
                        help="play only the matches of these levels (comma-separated); the others' kept games count")
    parser.add_argument("--games", type=int, default=64, help="games a match (default 64)")
    parser.add_argument("--tc", default="10+0.1", help="seconds a game + a move (default 10+0.1)")
    parser.add_argument("--jobs", type=int, default=4, help="games at once (default 4)")
    parser.add_argument("--versus-depth", type=int, default=1,
                        help="the lowest level also plays Tolvex at this depth (0: not)")
    parser.add_argument("--versus", type=int, default=None,
                        help="probe: every level plays Stockfish at this UCI_Elo instead")
    parser.add_argument("--out", default=str(REPO / "build" / "calibration"),
                        help="directory of the kept games, the table and the plot")
    parser.add_argument("--table-only", action="store_true", help="only the table and plot from kept games")
    args = parser.parse_args(argv)
    levels = sorted(int(v) for v in args.levels.split(","))
    tc = parse_tc(args.tc)
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    sf_min = uci_elo_range(args.stockfish)[0]
    matches = plan(levels, sf_min, args.versus_depth, args.versus)
    if not args.table_only:
        only = {int(v) for v in args.only.split(",")} if args.only else None
        tolvex = str(Path(args.tolvex).resolve())
        for name, first, second, level in matches:
            if only is not None and (level or min(levels)) not in only:
                continue
            match.say(f"{name}: {args.games} games at {args.tc}, {args.jobs} at a time")
            make = lambda spec: Player(spec[0], spec[1], tolvex, args.stockfish)  # noqa: E731
            play_match(name, make(first), make(second), args.games, tc, args.jobs, out)
    return report(levels, sf_min, matches, out, tc)


if __name__ == "__main__":
    sys.exit(main())
