#!/usr/bin/env python3
"""The checks of the gui test see real faults under xboard.

Usage: gui_detects_faults.py OUTDIR

In place of Tolvex, faulty_engine.py plays fairymax under xboard, once with
each fault: an illegal move, a crash, a hang (its clock runs out) and an
"Error" line (after which it resigns, a fair end). The records of xboard
must show the fault made, counted where tools/match.py and the gui test
count it, and no other. The four matches run at once; those that leave xboard
waiting on the broken engine end at their deadline, and every process is
ended by its id.

Like the gui test, it runs only with TOLVEX_GUI_TESTS=1 (exit status 77,
skipped, otherwise).
"""

import sys
import threading
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools"))
import match  # noqa: E402 - the match driver of tools/match.py


# fault -> the count it must raise (one a game it reaches); all others stay 0
CASES = {"illegal": "illegal", "crash": "crashes", "hang": "forfeits", "error": "errors"}
COUNTED = ("illegal", "forfeits", "crashes", "errors", "rejected", "asserts")


def counts(summary):
    return {key: len(summary[key]) if isinstance(summary[key], list) else summary[key]
            for key in COUNTED}


def main():
    blocked = match.gui_test_blocked("play games under xboard")
    if blocked is not None:
        return blocked
    outdir = Path(sys.argv[1])
    fairymax = match.shlex.quote(match.find_program("fairymax"))
    summaries, errors = {}, {}

    def run(fault):
        try:
            summaries[fault] = match.play(
                str(HERE / "faulty_engine.py"), fairymax, 2, match.xboard_time_options(st=1),
                outdir / fault, tolvex_args=[fault], timeout=60, log=lambda text: None)
        except match.MatchError as exc:
            errors[fault] = exc

    threads = [threading.Thread(target=run, args=(fault,)) for fault in CASES]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    failures = []
    for fault, key in CASES.items():
        if fault in errors:
            failures.append(f"{fault}: {errors[fault]}")
            continue
        got = counts(summaries[fault])
        print(f"{fault:8s} counted {got}")
        if got[key] < 1 or any(n for other, n in got.items() if other != key):
            failures.append(f"{fault}: only {key} should be counted, counted {got} "
                            f"(records in {outdir / fault})")
    if summaries.get("error"):
        ends = [g["reason"] for g in summaries["error"]["games"]]
        if len(ends) != 2 or not all(match.RE_FAIR_END.search(r) for r in ends):
            failures.append(f"error: both games should end by resignation, ended {ends}")
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("PASS: each fault was seen, and no other")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
