#!/usr/bin/env python3
"""Games under xboard through Debian's polyglot adapter: Tolvex speaks UCI.

Usage: polyglot_games.py BINARY OUTDIR [--games N] [--st SECONDS] [--tc TC]
                         [--deadline SECONDS]

xboard (in a real window on a private Xvfb display) plays a match of Tolvex
against fairymax as gui_games.py does, but its first engine is polyglot,
which starts Tolvex and speaks UCI to it (an explicit polyglot ini in OUTDIR
sets its Hash and OwnBook options and logs the whole UCI exchange to
OUTDIR/polyglot.log). The test passes when every game ends by the rules of
chess, by resignation or agreement or by fairymax's time forfeit, xboard
refused no move, Tolvex did not lose on time, no engine crashed, and Tolvex
said nothing in the UCI exchange that shows a fault: no refused position,
move, option or command, no assertion, no "bestmove 0000" (the adapter asks
for a move only when there is one).

Needs the Debian packages xboard, xvfb, fairymax and polyglot, and runs only
when TOLVEX_GUI_TESTS=1 is set; otherwise it is skipped (exit status 77).
"""

import argparse
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import match  # noqa: E402 - the match driver of tools/match.py


# Lines from Tolvex in polyglot's log that show a fault of the engine.
RE_ENGINE_FAULT = re.compile(
    r"Engine->Adapter: (info string (position:|illegal|no position|setoption:|unknown command"
    r"|go:|a line of|\S+ takes no)|Assert Failed|bestmove 0000).*")


def write_ini(path, tolvex, log):
    path.write_text(
        "[PolyGlot]\n"
        f"EngineDir = {Path(tolvex).resolve().parent}\n"
        f"EngineCommand = {Path(tolvex).resolve()}\n"
        "EngineName = Tolvex (UCI)\n"
        "Book = false\n"
        "Log = true\n"
        f"LogFile = {log}\n"
        "[Engine]\n"
        "Hash = 16\n"
        "OwnBook = true\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--games", type=int, default=2, help="number of games (default 2)")
    parser.add_argument("--st", type=int, default=None, help="seconds per move")
    parser.add_argument("--tc", default=None, help="time control MIN[+INC] or MOVES/MIN")
    parser.add_argument("--deadline", type=float, default=2400,
                        help="seconds the whole match may take (default 2400)")
    args = parser.parse_args()

    blocked = match.gui_test_blocked("play games under xboard through polyglot",
                                     match.XBOARD_PROGRAMS + ("polyglot",))
    if blocked is not None:
        return blocked
    if not Path(args.binary).is_file():
        print(f"FAIL: no Tolvex at {args.binary}")
        return 1
    outdir = Path(args.outdir).resolve()
    outdir.mkdir(parents=True, exist_ok=True)
    ini = outdir / "tolvex-polyglot.ini"
    log = outdir / "polyglot.log"
    if log.exists():
        log.unlink()
    write_ini(ini, args.binary, log)
    time_options = match.xboard_time_options(tc=args.tc, st=args.st if args.st or not args.tc else None)
    try:
        summary = match.play(
            match.find_program("polyglot"), match.shlex.quote(match.find_program("fairymax")),
            args.games, time_options, outdir, tolvex_args=[str(ini)], timeout=args.deadline,
            tolvex_dir=outdir)
    except match.MatchError as exc:
        print(f"FAIL: {exc}")
        return 1

    match.report(summary, "fairymax")
    print((outdir / "games.pgn").read_text(errors="replace")
          if (outdir / "games.pgn").exists() else "(no games were saved)")
    exchange = log.read_text(errors="replace").splitlines() if log.exists() else []
    faults = [line for line in exchange if RE_ENGINE_FAULT.search(line)]
    bestmoves = sum(1 for line in exchange if "Engine->Adapter: bestmove " in line)

    failures = match.match_failures(summary, "match", args.deadline)
    counts = [("illegal moves", summary["illegal"]), ("time forfeits", summary["forfeits"]),
              ("crashes", summary["crashes"]), ("faults in the UCI exchange", len(faults))]
    failures += [f"{name}: {n}" for name, n in counts if n]
    if not exchange:
        failures.append(f"polyglot wrote no log at {log}")
    elif bestmoves == 0:
        failures.append("Tolvex never answered with a bestmove")
    for line in faults[:20]:
        print("fault: " + line)
    if failures:
        print("--- last lines of the UCI exchange ---")
        print("\n".join(exchange[-60:]))
        for failure in failures:
            print("FAIL: " + failure)
        return 1
    print(f"PASS: every game ({args.games}) ended by the rules, by resignation or on the "
          f"opponent's clock, without faults; Tolvex answered {bestmoves} times in UCI")
    return 0


if __name__ == "__main__":
    sys.exit(main())
