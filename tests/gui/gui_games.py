#!/usr/bin/env python3
"""Two games under the real interface: xboard runs Tolvex against fairymax.

Usage: gui_games.py BINARY OUTDIR [--games N] [--st SECONDS] [--protocol 1|2]
                    [--deadline SECONDS]

xboard (in a real window on a private Xvfb display) plays a two-game match
(or --games N), Tolvex first, colours swapped, at a fixed time per move, with
its flag calling on. BINARY is a built tolvex, or a command name that is
looked up on PATH and started by that name in the current directory (the
installed package's "tolvex", as "xboard -fcp tolvex" starts it). OUTDIR keeps xboard's protocol debug log (xboard-debug.log), the
games (games.pgn) and xboard's own output. The test passes when

  - every game ends by the rules of chess or by resignation or agreement,
    or by the opponent's time forfeit (a lost game is no failure: strength
    depends on the machine, and so does the opponent's clock),
  - Tolvex made no move xboard refused, never lost on time,
  - wrote no "Error" line, rejected none of xboard's moves, failed no
    assertion,
  - and its process lived until xboard told it to quit.

Tolvex keeps a tenth of a fixed time per move in hand, so with a few seconds
a move a time forfeit means the engine overran its own budget, not that the
machine was slow.

The test needs the Debian packages xboard, xvfb and fairymax, and runs only
when TOLVEX_GUI_TESTS=1 is set (CI sets it); otherwise it is skipped (exit
status 77), and with the variable set a missing package is a failure. The
whole match is bounded by --deadline; every process it started is ended by
its id.
"""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import match  # noqa: E402 - the match driver of tools/match.py


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--games", type=int, default=2, help="number of games (default 2)")
    parser.add_argument("--st", type=int, default=3, help="seconds per move (default 3)")
    parser.add_argument("--protocol", type=int, choices=(1, 2), default=2,
                        help="protocol version xboard speaks to Tolvex (default 2)")
    parser.add_argument("--deadline", type=float, default=2400,
                        help="seconds the whole match may take (default 2400)")
    args = parser.parse_args()

    tolvex, blocked = match.gui_test_start("play games under xboard", args.binary)
    if blocked is not None:
        return blocked
    outdir = Path(args.outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    try:
        summary = match.play(
            tolvex[0], match.shlex.quote(match.find_program("fairymax")),
            args.games, match.xboard_time_options(st=args.st), outdir, timeout=args.deadline,
            protocol=args.protocol, tolvex_dir=tolvex[1])
    except match.MatchError as exc:
        print(f"FAIL: {exc}")
        return 1

    print(f"xboard debug log: {outdir / 'xboard-debug.log'}")
    print(f"games:            {outdir / 'games.pgn'}")
    print()
    match.report(summary, "fairymax")
    print()
    print((outdir / "games.pgn").read_text(errors="replace")
          if (outdir / "games.pgn").exists() else "(no games were saved)")

    failures = match.match_failures(summary, "match", args.deadline)
    if not summary["tolvex_pids"]:
        failures.append("Tolvex was never started")
    counts = [("illegal moves", summary["illegal"]), ("time forfeits", summary["forfeits"]),
              ("crashes", summary["crashes"]), ("Error lines", len(summary["errors"])),
              ("rejected moves", len(summary["rejected"])),
              ("assertions", len(summary["asserts"]))]
    failures += [f"{name}: {n}" for name, n in counts if n]
    if failures:
        debug_log = outdir / "xboard-debug.log"
        if debug_log.exists():
            print("--- last lines of the xboard debug log ---")
            print("\n".join(debug_log.read_text(errors="replace").splitlines()[-60:]))
        for failure in failures:
            print("FAIL: " + failure)
        return 1
    print(f"PASS: every game ({args.games}) ended by the rules, by resignation or on the "
          "opponent's clock, without faults")
    return 0


if __name__ == "__main__":
    sys.exit(main())
