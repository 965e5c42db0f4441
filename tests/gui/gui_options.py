#!/usr/bin/env python3
"""Tolvex's settings changed by xboard through its dialog's command.

Usage: gui_options.py BINARY OUTDIR [--tc TC] [--deadline SECONDS]

xboard (in a real window on a private Xvfb display) plays one game of Tolvex,
first engine, against fairymax, and sets Tolvex's options as its Engine
Settings dialog does: -firstOptions makes it send "option NAME=VALUE" for a
check box, a file and a button while the engine announces them, and its
hash size goes as "memory N". The book file named is a small book written
into OUTDIR, which Tolvex compiles on the spot. The test passes when

  - xboard sent the three option lines and the memory line, and Tolvex
    answered with the new book's size and the new table's size,
  - Tolvex's first move comes from the new book (e2e4 with White, e7e5
    against 1. e4),
  - and the game went on to its end as gui_games.py requires: by the rules,
    by resignation or agreement or on fairymax's clock, with no refused or
    illegal move, no time forfeit of Tolvex's, no Error line, no crash.

Needs the Debian packages xboard, xvfb and fairymax, and runs only when
TOLVEX_GUI_TESTS=1 is set; otherwise it is skipped (exit status 77).
"""

import argparse
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import match  # noqa: E402 - the match driver of tools/match.py


# The small book: 1. e4 e5 2. Nf3 Nc6, four positions.
BOOK = "1. e4 e5 2. Nf3 Nc6\n"
BOOK_POSITIONS = 4


def first_engine_lines(debug_log):
    """The lines xboard sent the first engine ('>') and read from it ('<')."""
    lines = []
    text = debug_log.read_text(errors="replace") if debug_log.exists() else ""
    for line in text.splitlines():
        m = re.match(r"^\d+ ([<>])first\s*: ?(.*)$", line)
        if m:
            lines.append((m.group(1), m.group(2).rstrip()))
    return lines


def check_exchange(lines, book, colour):
    """What the exchange with Tolvex lacks, as a list of failures."""
    failures = []
    sent = [text for way, text in lines if way == ">"]
    read = [text for way, text in lines if way == "<"]
    for wanted in (f"option Book file={book}", "option Resign=0", "option Clear Hash"):
        if wanted not in sent:
            failures.append(f"xboard did not send {wanted!r}")
    if not any(re.fullmatch(r"memory \d+", text) for text in sent):
        failures.append("xboard did not send memory")
    if f"# {BOOK_POSITIONS} book positions" not in read:
        failures.append(f"Tolvex did not compile the book xboard named ({BOOK_POSITIONS} positions)")
    # The start-up table and the one memory asked for: two size comments.
    if sum(1 for text in read if re.fullmatch(r"# \d+ bytes main hash memory", text)) < 2:
        failures.append("Tolvex made no new table for xboard's memory command")
    moves = [text.split()[1] for text in read if re.fullmatch(r"move \S+", text)]
    replies = [text for text in sent if re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", text)]
    if colour == "white":
        wanted = "e2e4"
    elif colour == "black" and replies and replies[0] == "e2e4":
        wanted = "e7e5"
    else:
        wanted = None  # a first move the book has no answer to
    if not moves:
        failures.append("Tolvex made no move")
    elif wanted and moves[0] != wanted:
        failures.append(f"Tolvex's first move {moves[0]} is not the book's {wanted}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--tc", default="0:20", help="time control MIN[+INC] (default 0:20)")
    parser.add_argument("--deadline", type=float, default=600,
                        help="seconds the game may take (default 600)")
    args = parser.parse_args()

    tolvex, blocked = match.gui_test_start("play a game under xboard", args.binary)
    if blocked is not None:
        return blocked
    outdir = Path(args.outdir).resolve()
    outdir.mkdir(parents=True, exist_ok=True)
    book = outdir / "small.opn"
    book.write_text(BOOK)
    options = ["-firstOptions", f"Resign=0,Book file={book},Clear Hash"]
    try:
        summary = match.play(
            tolvex[0], match.shlex.quote(match.find_program("fairymax")), 1,
            match.xboard_time_options(tc=args.tc), outdir, timeout=args.deadline,
            tolvex_dir=tolvex[1], xboard_options=options)
    except match.MatchError as exc:
        print(f"FAIL: {exc}")
        return 1

    debug_log = outdir / "xboard-debug.log"
    match.report(summary, "fairymax")
    print((outdir / "games.pgn").read_text(errors="replace")
          if (outdir / "games.pgn").exists() else "(no games were saved)")
    colour = summary["games"][0]["colour"] if summary["games"] else None
    failures = check_exchange(first_engine_lines(debug_log), book, colour)
    failures += match.match_failures(summary, "game", args.deadline)
    counts = [("illegal moves", summary["illegal"]), ("time forfeits", summary["forfeits"]),
              ("crashes", summary["crashes"]), ("Error lines", len(summary["errors"])),
              ("rejected moves", len(summary["rejected"])),
              ("assertions", len(summary["asserts"]))]
    failures += [f"{name}: {n}" for name, n in counts if n]
    if failures:
        if debug_log.exists():
            print("--- last lines of the xboard debug log ---")
            print("\n".join(debug_log.read_text(errors="replace").splitlines()[-60:]))
        for failure in failures:
            print("FAIL: " + failure)
        return 1
    print("PASS: xboard set Tolvex's options and memory, Tolvex opened from the book it "
          "named, and the game ended by the rules without faults")
    return 0


if __name__ == "__main__":
    sys.exit(main())
