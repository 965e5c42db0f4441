#!/usr/bin/env python3
"""A tiny UCI engine for the tests of tools/ucigame.py and the tools that use
it: it plays a mate when it has one, else its first legal move, or
misbehaves as asked. It thinks not at all.

Usage: fake_uci.py [MODE] [--log FILE] [--without NAME]...

MODE: play (the default); illegal (answers a1h8); silent (never answers a
go); slow=SECONDS (sleeps before it answers); dies (ends at its first go).
--log FILE: appends every line it reads to FILE. --without NAME: does not
offer that option (it offers Hash, Threads, OwnBook, UCI_LimitStrength,
UCI_Elo from 1350 to 2850, Seed, and the button Clear Hash).
"""

import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import chessrules  # noqa: E402

OPTIONS = {"Hash": "type spin default 16 min 1 max 1024", "Threads": "type spin default 1 min 1 max 8",
           "OwnBook": "type check default true", "UCI_LimitStrength": "type check default false",
           "UCI_Elo": "type spin default 1350 min 1350 max 2850", "Seed": "type spin default 0 min 0 max 99999",
           "Clear Hash": "type button"}


def best(game):
    moves = game.position.legal_moves()
    for move in moves:
        after = game.position.make(move)
        if after.in_check() and not after.legal_moves():
            return move.coord()
    return moves[0].coord()


def say(text):
    print(text, flush=True)


def main(argv):
    mode, log, without = "play", None, set()
    words = iter(argv)
    for word in words:
        if word == "--log":
            log = open(next(words), "a", encoding="utf-8")
        elif word == "--without":
            without.add(next(words))
        else:
            mode = word
    game = chessrules.Game()
    for line in sys.stdin:
        line = line.strip()
        if log:
            log.write(line + "\n")
            log.flush()
        words = line.split()
        if line == "uci":
            say("id name fake")
            for name, kind in OPTIONS.items():
                if name not in without:
                    say(f"option name {name} {kind}")
            say("uciok")
        elif line == "isready":
            say("readyok")
        elif words[:2] == ["position", "startpos"]:
            game = chessrules.Game()
            for move in words[3:]:
                game.push(move)
        elif words[:1] == ["go"]:
            if mode == "dies":
                return 0
            if mode == "silent":
                continue
            if mode.startswith("slow="):
                time.sleep(float(mode[5:]))
            say("bestmove a1h8" if mode == "illegal" else f"bestmove {best(game)}")
        elif line == "quit":
            return 0
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
