#!/usr/bin/env python3
"""Checks tools/ucimatch.py's command line and summary on two short matches
of a tiny fake engine (fake_uci.py) against itself: one whose first engine
plays an illegal move in every game, one refused for an option the engine
does not offer. The games themselves are tools/ucigame.py's
(ucigame_test.py).

Usage: ucimatch_test.py
"""

import contextlib
import io
import re
import shlex
import sys
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools"))
import ucimatch  # noqa: E402

FAKE = shlex.quote(sys.executable) + " " + shlex.quote(str(HERE / "fake_uci.py"))
failures = []


def check(what, ok):
    if not ok:
        failures.append(what)


def run(*args):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        status = ucimatch.main(list(args))
    return status, out.getvalue().splitlines(), err.getvalue()


def main():
    status, lines, _ = run("--first", FAKE + " illegal", "--second", FAKE, "--first-option", "Threads=2",
                           "--second-option", "Hash=8", "--games", "2", "--movetime", "10", "--jobs", "2")
    games = sorted(line for line in lines if line.startswith("game "))
    check("a line a game", len(games) == 2
          and re.fullmatch(r"game   1 \([12]/2\): first white, 0-1 \(illegal move a1h8, \d+ plies, [A-E]\d\d .+\); "
                           r"first \+0 =0 -[12]", games[0]) is not None
          and re.match(r"game   2 \([12]/2\): first black, 1-0 \(illegal move a1h8, ", games[1]) is not None)
    check("the summary", status == 0 and lines[-8] == ""
          and re.fullmatch(r"2 games in \d+ s, movetime 10 ms", lines[-7]) is not None
          and lines[-6:-4] == [f"first: {FAKE} illegal Threads=2", f"second: {FAKE} Hash=8"]
          and lines[-4].startswith("score of the first: +0 =0 -2 (0/2) = 0.0% +/- 0.0%; ")
          and lines[-3:] == ["faults: 2", "  game 1: illegal move a1h8", "  game 2: illegal move a1h8"])
    status, lines, err = run("--first", FAKE, "--second", FAKE + " --without Threads",
                             "--second-option", "Threads=2", "--games", "2", "--tc", "1+0.1")
    check("an option not offered", status == 2 and "second: the engine offers no Threads" in err)
    for failure in failures:
        print("FAIL: " + failure)
    print(f"{'FAIL' if failures else 'PASS'}: ucimatch.py")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
