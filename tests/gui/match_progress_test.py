#!/usr/bin/env python3
"""match.py's progress lines, without xboard: a PGN file grows the way
xboard writes it, and each game is reported once, only when it has ended and
its text is complete, with the running score."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import match  # noqa: E402 - the match driver of tools/match.py


def pgn_game(round_number, white, black, moves, result):
    return (f'[Event "Ruy Lopez"]\n[Site "?"]\n[Date "2026.12.22"]\n'
            f'[Round "{round_number}"]\n[White "{white}"]\n[Black "{black}"]\n'
            f'[Result "{result}"]\n\n{moves}\n\n')


GAME1 = pgn_game(1, "Tolvex", "Fairy-Max 5.0b",
                 "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O {+0.31/9 1s}\n"
                 "5... Be7 6. Qh5 {Black resigns} 1-0", "1-0")
GAME2 = pgn_game(2, "Fairy-Max 5.0b", "Tolvex",
                 "1. e4 e5 2. Nf3 Nc6 3. Ng1 Nb8 4. Nf3 Nc6 5. Ng1 Nb8\n"
                 "{Draw by repetition} 1/2-1/2", "1/2-1/2")


class FollowerTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = Path(self.dir.name) / "games.pgn"
        self.follower = match.PgnFollower(self.path)

    def tearDown(self):
        self.dir.cleanup()

    def append(self, text):
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(text)

    def numbers(self, final=False):
        return [number for number, _ in self.follower.poll(final)]

    def test_each_game_once_when_complete_and_settled(self):
        self.assertEqual(self.numbers(), [])          # no file yet
        cut = GAME1.index("5... Be7")
        self.append(GAME1[:cut])                      # header says 1-0, moves unfinished
        self.assertEqual(self.numbers(), [])          # still growing
        self.assertEqual(self.numbers(), [])          # settled, but the game has not ended
        self.append(GAME1[cut:])
        self.assertEqual(self.numbers(), [])          # growing: not read yet
        self.assertEqual(self.numbers(), [1])
        self.assertEqual(self.numbers(), [])          # reported once
        self.append(GAME2)
        self.assertEqual(self.numbers(), [])
        games = self.follower.poll()
        self.assertEqual([n for n, _ in games], [2])
        self.assertEqual((games[0][1]["result"], games[0][1]["reason"]),
                         ("1/2-1/2", "Draw by repetition"))

    def test_final_poll_reads_a_file_that_just_grew(self):
        self.append(GAME1 + GAME2)
        self.assertEqual(self.numbers(final=True), [1, 2])


class ProgressTest(unittest.TestCase):
    def test_lines_carry_the_game_and_the_running_score(self):
        lines = []
        progress = match.Progress(2, lines.append)
        for number, text in ((1, GAME1), (2, GAME2)):
            with tempfile.TemporaryDirectory() as d:
                path = Path(d) / "g.pgn"
                path.write_text(text)
                pgn = match.parse_pgn(path)[0]
            progress.game_ended(match.game_record(number, pgn, None, "Ruy Lopez"))
        self.assertEqual(lines, [
            "game 1 of 2: Ruy Lopez, Tolvex white, 1-0 {Black resigns}, 6 moves; "
            "score +1 =0 -0 (1/1), Elo +infinity (all games won)",
            "game 2 of 2: Ruy Lopez, Tolvex black, 1/2-1/2 {Draw by repetition}, 5 moves; "
            "score +1 =1 -0 (1.5/2), Elo +191 (95% interval -68 to +infinity)",
        ])

    def test_a_loss_on_time_is_marked_as_a_fault(self):
        lines = []
        pgn = {"tags": {"White": "Tolvex", "Black": "Fairy-Max"}, "result": "0-1",
               "reason": "Black wins on time", "plies": 40}
        match.Progress(1, lines.append).game_ended(match.game_record(1, pgn, None, "Slav"))
        self.assertIn("0-1 {Black wins on time} [time forfeit], 20 moves", lines[0])
        self.assertIn("score +0 =0 -1 (0/1), Elo -infinity (all games lost)", lines[0])



class GameFailureTest(unittest.TestCase):
    def test_only_tolvex_faults_and_unruly_ends_fail_a_game(self):
        cases = [  # (Tolvex's colour, result, reason, failure)
            ("white", "1-0", "White mates", None),
            ("white", "0-1", "Black resigns", None),
            ("black", "1/2-1/2", "Draw by repetition", None),
            ("white", "1-0", "White wins on time", None),  # the opponent's clock
            ("black", "1-0", "White wins on time", "time forfeit"),
            ("white", "0-1", "False illegal-move claim", "unusual end"),
            ("white", "1-0", "Black forfeit due to illegal move", "unfair end"),
            ("white", "*", "unfinished", "unfinished"),
        ]
        for colour, result, reason, failure in cases:
            names = ("Tolvex", "Fairy-Max") if colour == "white" else ("Fairy-Max", "Tolvex")
            pgn = {"tags": {"White": names[0], "Black": names[1]}, "result": result,
                   "reason": reason, "plies": 30}
            with self.subTest(reason=reason, colour=colour):
                self.assertEqual(match.game_failure(match.game_record(1, pgn, None, "Slav")),
                                 failure)

if __name__ == "__main__":
    unittest.main()
