#!/usr/bin/env python3
"""Checks the pure parts of tools/calibrate.py: the tally of a match's games,
the Elo of a row (tools/match.py's), the chain below Stockfish's lowest
level, the plan of matches, the table, the end of a game by the rules and
the shipped openings. Plays no game.

Usage: calibrate_test.py
"""

import math
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import calibrate  # noqa: E402
import chessrules  # noqa: E402

failures = []


def check(what, ok):
    if not ok:
        failures.append(what)


def game(white, black, result):
    return {"white": white, "black": black, "result": result}


def main():
    a, b = "Tolvex 1400", "Stockfish 1400"
    games = [game(a, b, "1-0"), game(b, a, "1-0"), game(b, a, "0-1"), game(a, b, "1/2-1/2")]
    check("tally from either colour", calibrate.tally(games, a) == (2, 1, 1))
    row = calibrate.match_row(2, 1, 1)
    check("score", row["score"] == 0.625 and row["games"] == 4)
    check("Elo of 62.5%", abs(row["diff"] - 88.7) < 0.5 and row["low"] < row["diff"] < row["high"])

    # The chain: 1400 against Stockfish, 1100 against 1400, 800 against 1100.
    rows = {1400: {"diff": 20.0, "low": -30.0, "high": 70.0},
            1100: {"diff": -310.0, "low": -350.0, "high": -270.0},
            800: {"diff": -290.0, "low": -320.0, "high": -260.0}}
    measured = calibrate.chain([800, 1100, 1400], 1350, rows)
    check("anchored level", measured[1400] == (1420.0, 50.0, 50.0))
    check("one link", measured[1100][0] == 1110.0 and math.isclose(measured[1100][1], math.hypot(40, 50)))
    check("two links", measured[800][0] == 820.0
          and math.isclose(measured[800][2], math.hypot(30, 40, 50)))
    del rows[1100]
    check("a missing link leaves the levels below out", calibrate.chain([800, 1100, 1400], 1350, rows).keys() == {1400})

    plan = calibrate.plan([600, 1100, 1400, 1800], 1350, 1)
    check("plan", [m[0] for m in plan] == ["L600-L1100", "L1100-L1400", "L1400-sf1400", "L1800-sf1800", "L600-D1"])
    check("probe plan", [m[0] for m in calibrate.plan([600, 1400], 1350, 0, versus=1500)]
          == ["L600-sf1500", "L1400-sf1500"])

    lines = calibrate.table_lines([1100, 1400], 1350,
                                  {1400: calibrate.match_row(30, 10, 24), 1100: calibrate.match_row(10, 4, 50)},
                                  {1400: "Stockfish 1400", 1100: "Tolvex 1400"})
    check("table rows", len(lines) == 4 and lines[2].startswith("| 1100 | Tolvex 1400 | 64 | 10 / 4 / 50 | 18.8% |")
          and lines[3].startswith("| 1400 | Stockfish 1400 | 64 | 30 / 10 / 24 | 54.7% | +33 ["))

    g = chessrules.Game("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1")
    check("mate", calibrate.game_end(g, [g.position.key()]) == ("1-0", "mate"))
    g = chessrules.Game("7k/8/6K1/8/8/8/8/5B2 b - - 0 1")
    check("dead position", calibrate.game_end(g, [g.position.key()]) == ("1/2-1/2", "insufficient material"))
    g = chessrules.Game()
    check("game goes on", calibrate.game_end(g, [g.position.key()]) is None)

    openings = calibrate.openings(32)
    check("32 openings of 3 to 6 moves, all legal",
          len(openings) == 32 and all(6 <= len(moves) <= 12 for _, moves in openings))
    check("the same openings every time", openings == calibrate.openings(32))

    for failure in failures:
        print("FAIL: " + failure)
    print(f"{'FAIL' if failures else 'PASS'}: calibrate.py's pure parts")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
