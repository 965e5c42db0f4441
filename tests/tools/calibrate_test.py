#!/usr/bin/env python3
"""Checks tools/calibrate.py: the Elo of a row (tools/match.py's), the chain
below Stockfish's lowest level, the plan of matches, the table, and the
games a match keeps, from two short games of a tiny fake engine
(fake_uci.py) as both players. The games themselves, the openings and the
tally are tools/ucigame.py's (ucigame_test.py).

Usage: calibrate_test.py
"""

import json
import math
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools"))
import calibrate  # noqa: E402
import ucigame  # noqa: E402

failures = []


def check(what, ok):
    if not ok:
        failures.append(what)


def kept_games():
    """Two games of a level against Stockfish, both the fake engine."""
    fake = str(HERE / "fake_uci.py")
    calibrate.PLY_LIMIT = 14  # the openings have up to 12 plies
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp)
        matches = calibrate.plan([1400], 1350, 0)
        name, first, second, _ = matches[0]
        calibrate.play_match(name, calibrate.Player(*first, fake, fake), calibrate.Player(*second, fake, fake),
                             2, ucigame.TimeControl(10.0, 0.1), 2, out)
        data = json.loads((out / f"{name}.json").read_text())
        return data, calibrate.load_rows(out, matches)


def main():
    data, (rows, opponents, faults) = kept_games()
    check("a match's kept games",
          (data["first"], data["second"], data["tc"]) == ("Tolvex 1400", "Stockfish 1400", [10.0, 0.1])
          and [(g["number"], g["white"], g["reason"]) for g in data["games"]]
          == [(1, "Tolvex 1400", "adjudicated after 14 plies"), (2, "Stockfish 1400", "adjudicated after 14 plies")]
          and all(list(g) == ["white", "black", "opening", "result", "reason", "plies", "fault", "moves", "number"]
                  for g in data["games"]))
    check("the row of the kept games", rows[1400]["draws"] == 2 and opponents[1400] == "Stockfish 1400"
          and faults == [])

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

    for failure in failures:
        print("FAIL: " + failure)
    print(f"{'FAIL' if failures else 'PASS'}: calibrate.py")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
