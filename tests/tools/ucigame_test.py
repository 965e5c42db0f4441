#!/usr/bin/env python3
"""Checks tools/ucigame.py, the games of the match tools: the end of a game
by the rules and at the ply limit, the shipped openings, the schedule and
the tally of a match, the options an engine offers; then short games
between tiny fake engines (fake_uci.py, which think not at all) for the
game loop and its adjudications (a mate, the ply limit, an illegal move, no
answer, an engine that ends, a fallen flag), the start of an engine (its
options, a missing one, a missing program), a match in parallel, and that
every engine process is ended. No game here measures anything.

Usage: ucigame_test.py
"""

import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools"))
import chessrules  # noqa: E402
import ucigame  # noqa: E402

FAKE = HERE / "fake_uci.py"
MOVETIME = ucigame.TimeControl(movetime=10)
failures = []


def check(what, ok):
    if not ok:
        failures.append(what)


def end_of(fen, keys=None, moves=0, ply_limit=ucigame.PLY_LIMIT):
    game = chessrules.Game(fen)
    game.moves = ["a1a1"] * moves  # only their number counts
    return ucigame.game_end(game, keys or [game.position.key()], ply_limit)


def check_game_end():
    start = chessrules.START_FEN
    for what, fen, expected in [
            ("mate", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", ("1-0", "mate")),
            ("Black mates", "8/8/8/8/8/6k1/6q1/7K w - - 0 1", ("0-1", "mate")),
            ("stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ("1/2-1/2", "stalemate")),
            ("fifty moves", "7k/8/6K1/8/8/8/8/R7 b - - 100 80", ("1/2-1/2", "fifty-move rule")),
            ("99 plies are not fifty moves", "7k/8/6K1/8/8/8/8/R7 b - - 99 80", None),
            ("bare kings", "7k/8/6K1/8/8/8/8/8 b - - 0 1", ("1/2-1/2", "insufficient material")),
            ("a bishop", "7k/8/6K1/8/8/8/8/5B2 b - - 0 1", ("1/2-1/2", "insufficient material")),
            ("a knight", "7k/8/6K1/8/8/8/8/5n2 b - - 0 1", ("1/2-1/2", "insufficient material")),
            ("a bishop each can still mate", "7k/8/6K1/8/8/8/8/4bB2 b - - 0 1", None),
            ("a pawn", "7k/8/6K1/8/8/8/P7/8 b - - 0 1", None),
            ("the start", start, None)]:
        check(f"game end: {what}", end_of(fen) == expected)
    key = chessrules.Position().key()
    check("threefold repetition", end_of(start, keys=[key, "x", key, "y", key]) == ("1/2-1/2", "threefold repetition"))
    check("twice is not a repetition", end_of(start, keys=["x", key, "y", key]) is None)
    check("the ply limit", end_of(start, moves=300) == ("1/2-1/2", "adjudicated after 300 plies"))
    check("a ply limit of its own", end_of(start, moves=40, ply_limit=40) == ("1/2-1/2", "adjudicated after 40 plies"))
    check("a mate on the last ply is a mate", end_of("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", moves=300) == ("1-0", "mate"))


def check_openings():
    lines = ucigame.openings(32, 27, 6, 12)
    check("32 openings of 3 to 6 moves", len(lines) == 32 and all(6 <= len(o.moves) <= 12 for o in lines))
    check("the same openings every time", lines == ucigame.openings(32, 27, 6, 12))
    check("another seed, other openings", lines != ucigame.openings(32, 28, 6, 12))
    check("named by ECO code and name", all(o.name[0] in "ABCDE" and o.name[3] == " " for o in lines))
    short = ucigame.openings(10, 29, 4, 8)
    check("lines of 4 to 8 plies", len(short) == 10 and all(4 <= len(o.moves) <= 8 for o in short))
    game = chessrules.Game()
    try:
        for opening in lines + short:
            game = chessrules.Game()
            for move in opening.moves:
                game.push(move)
        legal = True
    except Exception:  # noqa: BLE001 - any failure to play a line is the fault
        legal = False
    check("every line legal, in coordinates", legal)


def check_match_parts():
    lines = [ucigame.Opening("A", ["e2e4"]), ucigame.Opening("B", ["d2d4"])]
    games = ucigame.schedule(5, lines)
    check("schedule: each line twice, colours swapped, then again",
          [(n, o.name, w) for n, o, w in games]
          == [(0, "A", True), (1, "A", False), (2, "B", True), (3, "B", False), (4, "A", True)])
    records = [{"white": "a", "black": "b", "result": "1-0"}, {"white": "b", "black": "a", "result": "1-0"},
               {"white": "b", "black": "a", "result": "0-1"}, {"white": "a", "black": "b", "result": "1/2-1/2"}]
    check("tally from either colour", ucigame.tally(records, "a") == (2, 1, 1)
          and ucigame.tally(records, "b") == (1, 1, 2))
    reply = ["id name x", "option name Hash type spin default 16 min 1 max 64",
             "option name Clear Hash type button", "option name UCI_Elo type spin default 1 min 1 max 2", "uciok"]
    check("offered options", ucigame.offered_options(reply) == {"hash", "clear hash", "uci_elo"})
    check("a clock", ucigame.parse_tc("10+0.1") == ucigame.TimeControl(10.0, 0.1)
          and ucigame.parse_tc("60") == ucigame.TimeControl(60.0, 0.0))


def fake(name, *args, judged=True, options=(), required=(), seed_option=None):
    return ucigame.Side(name, [sys.executable, str(FAKE), *args], options=options, required=required,
                        seed_option=seed_option, judged=judged)


def game(white, black, moves, tc=MOVETIME, slack=5.0, ply_limit=ucigame.PLY_LIMIT, seed=0):
    return ucigame.play_game(white, black, ucigame.Opening("test line", moves), tc, slack, ply_limit, seed)


def check_games(tmp):
    log = str(tmp / "black.log")
    black = fake("b", "--log", log, "--without", "Threads", options=[("Hash", "8"), ("Threads", "2"),
                 ("Clear Hash", "")], seed_option="Seed")
    record = game(fake("w"), black, ["f2f3", "e7e5", "g2g4"], seed=7)
    check("a mate ends the game", (record["result"], record["reason"], record["plies"], record["fault"])
          == ("0-1", "mate", 4, None) and record["moves"][-1] == "d8h4")
    check("the record", {k: record[k] for k in ("white", "black", "opening")}
          == {"white": "w", "black": "b", "opening": "test line"})
    sent = Path(log).read_text().splitlines()
    check("what Black was sent: the options it offers, its seed, the position whole",
          sent[:7] == ["uci", "setoption name Hash value 8", "setoption name Clear Hash",
                       "setoption name Seed value 8", "ucinewgame", "isready",
                       "position startpos moves f2f3 e7e5 g2g4"]
          and sent[7:] == ["go movetime 10", "quit"])

    record = game(fake("w"), fake("b"), ["e2e4"], ply_limit=6)
    check("the ply limit", (record["result"], record["reason"], record["plies"]) == ("1/2-1/2", "adjudicated after 6 plies", 6))

    for what, white, black, tc, slack, expected in [
            ("an illegal move", fake("w", "illegal"), fake("b"), MOVETIME, 5.0, ("0-1", "illegal move a1h8")),
            ("no answer", fake("w"), fake("b", "silent"), MOVETIME, 0.2, ("1-0", "no answer")),
            ("an engine that ends", fake("w", "dies"), fake("b"), MOVETIME, 30.0, ("0-1", "no answer")),
            ("a fallen flag", fake("w"), fake("b", "slow=0.3"), ucigame.TimeControl(0.05, 0.0), 5.0,
             ("1-0", "time forfeit"))]:
        record = game(white, black, ["e2e4"], tc=tc, slack=slack)
        check(f"adjudicated: {what}", (record["result"], record["reason"], record["fault"]) == (*expected, expected[1]))
    record = game(fake("w", "illegal", judged=False), fake("b"), ["e2e4"])
    check("a fault of a side whose faults do not count", record["reason"] == "illegal move a1h8"
          and record["fault"] is None)
    check("every engine ended", not ucigame.Engine._open)


def check_start():
    for what, side, text in [
            ("a missing option", fake("w", "--without", "UCI_Elo", options=[("UCI_Elo", "1400")],
                                      required=("UCI_Elo",)), "w: the engine offers no UCI_Elo"),
            ("a missing program", ucigame.Side("x", [str(HERE / "no-such-engine")]), "cannot start it")]:
        try:
            game(side, fake("b"), ["e2e4"])
            check(f"start: {what}", False)
        except ucigame.EngineError as error:
            check(f"start: {what} ({error})", text in str(error))
    check("every engine ended after a failed start", not ucigame.Engine._open)


def check_match(tmp):
    ended = []
    lines = [ucigame.Opening("A", ["e2e4"]), ucigame.Opening("B", ["d2d4"])]
    records = ucigame.play_match(fake("first"), fake("second"), 4, MOVETIME, 2,
                                 lambda record, so_far: ended.append((record["number"], len(so_far))),
                                 lines, slack=5.0, ply_limit=4)
    check("a match: numbered records in order, colours swapped",
          [(r["number"], r["white"], r["opening"]) for r in records]
          == [(1, "first", "A"), (2, "second", "A"), (3, "first", "B"), (4, "second", "B")])
    check("a line as each game ends", sorted(n for n, _ in ended) == [1, 2, 3, 4]
          and [k for _, k in ended] == [1, 2, 3, 4])
    # A side that cannot start breaks the match off: the error goes on, no
    # engine is left, and the games not begun are not played.
    log = str(tmp / "first.log")
    try:
        ucigame.play_match(fake("first", "--log", log),
                           fake("second", "--without", "Seed", options=[("Seed", "1")], required=("Seed",)),
                           16, MOVETIME, 2, lambda record, so_far: None, lines, slack=5.0)
        check("a match broken off", False)
    except ucigame.EngineError as error:
        check("a match broken off: the error", "second: the engine offers no Seed" in str(error))
    check("a match broken off leaves no engine", not ucigame.Engine._open)
    starts = Path(log).read_text().splitlines().count("uci") if Path(log).exists() else 0
    check(f"a match broken off plays no more games ({starts} of 8 started)", starts < 8)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        check_game_end()
        check_openings()
        check_match_parts()
        check_games(Path(tmp))
        check_start()
        check_match(Path(tmp))  # last: a match broken off starts no engine after it
    for failure in failures:
        print("FAIL: " + failure)
    print(f"{'FAIL' if failures else 'PASS'}: ucigame.py")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
