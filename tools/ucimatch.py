#!/usr/bin/env python3
"""Plays two UCI engines against each other and reports the score and Elo.

Usage: ucimatch.py [options] --first CMD --second CMD

Each side is an engine command (a shell command line) with its own UCI
options (--first-option NAME=VALUE, repeatable; likewise --second-option), so
the same program can play itself with different settings: for example
Threads=4 against Threads=1; an option the engine does not offer is an
error. The games are tools/ucigame.py's, the interface for both engines: it
keeps the game and the two clocks, sends every position whole ("position
... moves ..."), and checks every move with tools/chessrules.py, the
project's own rules. Pondering is off.

Games start from opening lines of the shipped CC0 data (book/data/openings/
*.tsv, lines of 4 to 8 plies, drawn with a fixed seed), each line played
twice with the colours swapped. Games run in parallel (--jobs; each game is
two engine processes, one thinking at a time). A game ends by the rules
(mate, stalemate, the fifty-move rule, a threefold repetition, bare kings or
a king and one minor piece against a king) or is adjudicated: a flag that
falls loses (a time forfeit), an illegal move or no answer within the clock
(or the move time) and --slack seconds loses (a fault of either engine),
and a game still going after 300 plies is a draw. A line is printed as each
game ends; then the score of the first engine, its Elo difference with the
95% interval (tools/match.py's), and the faults.

Time controls: --tc BASE+INC in seconds (10+0.1), or --movetime MS (a fixed
time per move, "go movetime"). Matches are measurements run by hand, never
tests: the result depends on the machine and on chance.
"""

import argparse
import shlex
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True
REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tools"))
import match  # noqa: E402  (the Elo and its interval)
import ucigame  # noqa: E402  (the engines, the openings, the games)

PLY_LIMIT = 300
OPENING_PLIES = (4, 8)


def parse_option(text):
    name, _, value = text.partition("=")
    return name, value


def side(name, command, options):
    """A side of the games: an engine command with its options, every one of
    which it must offer."""
    return ucigame.Side(name, shlex.split(command), options=options,
                        required=tuple(n for n, _ in options))


def arguments(argv):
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
    args = parser.parse_args(argv)
    if args.games < 1 or args.jobs < 1:
        parser.error("--games and --jobs must be 1 or more")
    return args


def summary(args, records, seconds):
    """The lines after the games: the score of the first engine with its
    interval and its Elo, and the faults."""
    wins, draws, losses = ucigame.tally(records, "first")
    score = (wins + 0.5 * draws) / len(records)
    # The score's 95% interval (the normal approximation tools/match.py takes for the Elo).
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / len(records)
    margin = 1.96 * (variance / len(records)) ** 0.5
    faults = [r for r in records if r["fault"]]
    return [f"\n{len(records)} games in {seconds:.0f} s, "
            f"{'movetime ' + str(args.movetime) + ' ms' if args.movetime else 'tc ' + args.tc}",
            f"first: {args.first} {' '.join(f'{n}={v}' for n, v in args.first_option)}",
            f"second: {args.second} {' '.join(f'{n}={v}' for n, v in args.second_option)}",
            f"score of the first: {match.score_text(wins, draws, losses)} = {100 * score:.1f}% "
            f"+/- {100 * margin:.1f}%; {match.elo_text(wins, draws, losses)}",
            f"faults: {len(faults)}" + "".join(f"\n  game {r['number']}: {r['reason']}" for r in faults)]


def main(argv=None):
    args = arguments(argv)
    tc = ucigame.parse_tc(args.tc)
    if args.movetime:
        tc = ucigame.TimeControl(movetime=args.movetime)
    first = side("first", args.first, args.first_option)
    second = side("second", args.second, args.second_option)

    def on_end(record, records):
        wins, draws, losses = ucigame.tally(records, "first")
        print(f"game {record['number']:3d} ({len(records)}/{args.games}): "
              f"first {'white' if record['white'] == 'first' else 'black'}, {record['result']} "
              f"({record['reason']}, {record['plies']} plies, {record['opening']}); "
              f"first +{wins} ={draws} -{losses}", flush=True)

    started = time.monotonic()
    try:
        lines = ucigame.openings((args.games + 1) // 2, args.seed, *OPENING_PLIES)
        records = ucigame.play_match(first, second, args.games, tc, args.jobs, on_end, lines,
                                     slack=args.slack, ply_limit=PLY_LIMIT)
    except ucigame.EngineError as error:
        print(f"ucimatch.py: {error}", file=sys.stderr)
        return 2
    print("\n".join(summary(args, records, time.monotonic() - started)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
