"""chessrules_test.py: the rules module the stress tests judge the engine's
moves by (tools/chessrules.py, also mkbook's): perft counts of the positions
in tests/data/perft.epd, the move order the seeded stress runs rely on, and
games kept in coordinate text."""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import chessrules  # noqa: E402

PERFT_EPD = os.path.join(HERE, "..", "data", "perft.epd")
MAX_LEAVES = 10000  # the deepest depth of each position up to this many leaves


def perft(position, depth):
    legal = position.legal_moves()
    if depth == 1:
        return len(legal)
    return sum(perft(position.make(m), depth - 1) for m in legal)


class PerftTest(unittest.TestCase):
    def test_perft_suite(self):
        cases = 0
        with open(PERFT_EPD, encoding="utf-8") as f:
            for line in f:
                if not line.strip() or line.startswith("#"):
                    continue
                fen, *depths = [field.strip() for field in line.split(";")]
                counts = [(int(d[1:].split()[0]), int(d.split()[1])) for d in depths]
                depth, leaves = max((d, n) for d, n in counts if n <= MAX_LEAVES)
                with self.subTest(fen=fen, depth=depth):
                    self.assertEqual(perft(chessrules.Position(fen), depth), leaves)
                cases += 1
        self.assertEqual(cases, 13, "perft.epd not read completely")


class MoveTextTest(unittest.TestCase):
    def test_generation_order(self):
        # Squares from a1 upwards; a king's steps by its table (diagonals,
        # then files and ranks), then castling, king side first; a pawn's
        # push (promotions Q, R, B, N) before its captures, lower file first.
        cases = [
            ("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
             "a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 e1d2 e1f2 e1f1 e1d1 e1e2 "
             "e1g1 e1c1 h1g1 h1f1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8"),
            ("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
             "e1d2 e1f2 e1f1 e1d1 e1e2 a7a8q a7a8r a7a8b a7a8n a7b8q a7b8r a7b8b a7b8n"),
            ("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
             "b1a3 b1c3 d1e2 d1f3 d1g4 d1h5 e1e2 f1e2 f1d3 f1c4 f1b5 f1a6 g1e2 g1f3 g1h3 "
             "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 e5e6 e5d6"),
        ]
        for fen, want in cases:
            with self.subTest(fen=fen):
                self.assertEqual(" ".join(chessrules.Position(fen).legal_coords()), want)

    def test_game_in_coordinates(self):
        game = chessrules.Game("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3")
        self.assertTrue(game.is_legal("e5d6"))
        self.assertFalse(game.is_legal("e5e6q"))
        for move in ("e5d6", "e7d6", "g1f3", "g8f6", "f1e2", "b8c6"):
            game.push(move)
        self.assertTrue(game.is_legal("e1g1"))
        game.push("e1g1")
        position = game.position
        self.assertEqual(position.key(), "r1bqkb1r/ppp2ppp/2np1n2/8/8/5N2/PPPPBPPP/RNBQ1RK1 b kq -")
        self.assertEqual((position.halfmoves, position.fullmoves), (5, 6))
        game.pop()
        self.assertEqual(game.moves[-1], "b8c6")
        with self.assertRaises(ValueError):
            game.push("e1e3")


if __name__ == "__main__":
    unittest.main()
