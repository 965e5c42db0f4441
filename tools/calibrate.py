#!/usr/bin/env python3
"""Calibrates Tolvex's levels (UCI_LimitStrength, UCI_Elo) on Stockfish's scale.

Usage: calibrate.py [options]          (calibrate.py --help lists them)

Each level from Stockfish's lowest UCI_Elo up (1350 in Debian's Stockfish
15.1) plays Stockfish limited to the same UCI_Elo; each level below it plays
the next level up, and its Elo is that level's measured Elo plus the
difference (a chain). The games are tools/ucigame.py's, the interface for
both engines over UCI: it keeps the game and the two clocks, sends every
position whole, and checks every move with tools/chessrules.py, the
project's own rules.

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
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True
REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tools"))
import match  # noqa: E402  (the Elo and its interval)
import ucigame  # noqa: E402  (the engines, the openings, the games)

LEVELS = [600, 800, 1100, 1400, 1700, 1800]
PLY_LIMIT = 300
OPENING_SEED = 27
OPENING_PLIES = (6, 12)  # lines of 3 to 6 moves
ANSWER_SLACK = 30.0  # seconds an engine may be silent beyond its clock


# --- Statistics and the table (pure) -------------------------------------------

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


# --- Players -----------------------------------------------------------------------

class Player:
    """How to start one side: Tolvex at a level (or full strength at a depth),
    or Stockfish at a UCI_Elo."""

    def __init__(self, kind, value, tolvex, stockfish):
        self.kind, self.value, self.tolvex, self.stockfish = kind, value, tolvex, stockfish

    def name(self):
        return {"level": f"Tolvex {self.value}", "depth": f"Tolvex depth {self.value}",
                "stockfish": f"Stockfish {self.value}"}[self.kind]

    def side(self):
        """The side of a game (tools/ucigame.py): a level's seed is the game's,
        and only a level's faults count."""
        limit = [("UCI_LimitStrength", "true"), ("UCI_Elo", str(self.value))]
        if self.kind == "stockfish":
            return ucigame.Side(self.name(), [self.stockfish], cwd="/",
                                options=[("Threads", "1"), ("Hash", "16")] + limit,
                                required=("UCI_LimitStrength", "UCI_Elo"), judged=False)
        level = self.kind == "level"
        return ucigame.Side(self.name(), [self.tolvex], cwd=str(Path(self.tolvex).parent),
                            options=[("Hash", "16"), ("OwnBook", "false")] + (limit if level else []),
                            required=("UCI_LimitStrength", "UCI_Elo"),
                            go=f" depth {self.value}" if self.kind == "depth" else "",
                            seed_option="Seed" if level else None, judged=level)


# --- Matches -------------------------------------------------------------------------

def play_match(name, first, second, games, tc, jobs, out):
    """games games of first against second (each opening twice, colours
    swapped), jobs at a time; a line as each ends. Returns the records."""
    def on_end(record, records):
        w, d, l = ucigame.tally(records, first.name())
        fault = f" [{record['fault']}]" if record["fault"] else ""
        match.say(f"{name}: game {record['number']} of {games}: {record['white']} - {record['black']} "
                  f"{record['result']} {{{record['reason']}}}{fault}, {record['plies']} plies; "
                  f"{first.name()} {match.score_text(w, d, l)}, Elo {match.elo_text(w, d, l)}")

    lines = ucigame.openings((games + 1) // 2, OPENING_SEED, OPENING_PLIES[0], OPENING_PLIES[1])
    records = ucigame.play_match(first.side(), second.side(), games, tc, jobs, on_end, lines,
                                 slack=ANSWER_SLACK, ply_limit=PLY_LIMIT)
    (out / f"{name}.json").write_text(json.dumps(
        {"first": first.name(), "second": second.name(), "tc": [tc.base, tc.inc], "games": records},
        indent=1))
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
    engine = ucigame.Engine([program], cwd="/")
    try:
        engine.send("uci")
        lines = engine.wait_for("uciok", ucigame.UCI_TIMEOUT) or []
    finally:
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
            rows[level] = match_row(*ucigame.tally(data["games"], data["first"]))
            opponents[level] = data["second"]
    return rows, opponents, faults


# --- The plot -------------------------------------------------------------------------

def plot(measured, path):
    """The asked Elo against the measured Elo with its interval, and y = x:
    with matplotlib, else gnuplot; False when neither is there, None when
    no level has a measured Elo to draw."""
    # An interval without an end (a match all won or lost) is drawn to 1000.
    points = sorted((level, (m, min(lo, 1000.0), min(hi, 1000.0))) for level, (m, lo, hi) in measured.items()
                    if not math.isinf(m))
    if not points:
        return None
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
    text = "\n".join(lines) + f"\n\nTime control {tc.base:g} s + {tc.inc:g} s a move.\n"
    (out / "table.md").write_text(text)
    match.say(text)
    for name, first, second, level in matches:
        path = out / f"{name}.json"
        if level is None and path.exists():
            data = json.loads(path.read_text())
            w, d, l = ucigame.tally(data["games"], data["first"])
            match.say(f"{data['first']} vs {data['second']}: {match.score_text(w, d, l)}, "
                      f"Elo {match.elo_text(w, d, l)}")
    match.say("faults: " + ("; ".join(faults) if faults else "none"))
    drawn = plot(chain(levels, sf_min, rows), out / "calibration.png")
    if drawn:
        match.say(f"plot: {out / 'calibration.png'}")
    else:
        match.say("no plot: " + ("no level has a measured Elo" if drawn is None
                                 else "neither matplotlib nor gnuplot is installed"))
    return 1 if faults else 0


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
    tc = ucigame.parse_tc(args.tc)
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    try:
        sf_min = uci_elo_range(args.stockfish)[0]
        matches = plan(levels, sf_min, args.versus_depth, args.versus)
        if not args.table_only:
            only = {int(v) for v in args.only.split(",")} if args.only else None
            tolvex = str(Path(args.tolvex).resolve())
            for name, first, second, level in matches:
                if only is not None and (level or min(levels)) not in only:
                    continue
                match.say(f"{name}: {args.games} games at {args.tc}, {args.jobs} at a time")
                make = lambda kind_value: Player(kind_value[0], kind_value[1], tolvex, args.stockfish)  # noqa: E731
                play_match(name, make(first), make(second), args.games, tc, args.jobs, out)
    except (ucigame.EngineError, RuntimeError) as error:
        match.say(f"calibrate.py: {error}")
        return 2
    return report(levels, sf_min, matches, out, tc)


if __name__ == "__main__":
    sys.exit(main())
