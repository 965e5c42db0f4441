"""mkbook_test.py: tools/mkbook.py writes SAN as the engine does, puts each
mark where a side leaves its repertoire, and normalises or reports data whose
spelling differs."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import mkbook  # noqa: E402


def san_after(fen, move_text):
    board = mkbook.Board(fen)
    legal = board.legal_moves()
    for m in legal:
        text = mkbook.sq_name(m.frm) + mkbook.sq_name(m.to) + m.promo.lower()
        if text == move_text:
            return board.san(m, legal)
    raise AssertionError("no legal move " + move_text)


class SanTest(unittest.TestCase):
    def test_spelling(self):
        cases = [
            ("4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"),
            ("4k3/8/8/8/8/8/4K3/R6R w - -", "a1d1", "Rad1"),
            ("4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "R1a3"),
            ("4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "a1b2", "Qa1b2"),
            ("4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", "O-O"),
            ("4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", "O-O-O"),
            ("4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6"),
            ("5r1k/4P1pp/8/8/8/8/8/4K3 w - -", "e7f8q", "exf8=Q#"),
            ("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -", "d8h4", "Qh4#"),
            ("4k3/8/8/8/8/8/8/4K2R w K -", "h1h8", "Rh8+"),
        ]
        for fen, move, want in cases:
            with self.subTest(fen=fen, move=move):
                self.assertEqual(san_after(fen, move), want)

    def test_pinned_rival_gives_no_disambiguation(self):
        # The knight on e2 is pinned by the rook on e8, so Nc3 needs no letter.
        self.assertEqual(san_after("4r1k1/8/8/8/8/8/4N3/1N2K3 w - -", "b1c3"), "Nc3")


class DataTest(unittest.TestCase):
    def read(self, rows):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "x.tsv"), "w", encoding="utf-8") as f:
                f.write("eco\tname\tpgn\n")
                for row in rows:
                    f.write(row + "\n")
            reports = []
            return mkbook.read_data(d, reports.append), reports

    def test_normalised_and_reported(self):
        lines, reports = self.read([
            "C50\tItalian\t1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. 0-0",
            "A00\tFool\t1. f3 e5 2. g4 Qh4+",
            "A00\tKnights\t1. Ngf3 e5!",
        ])
        self.assertEqual([l.sans for l in lines], [
            ["e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6", "O-O"],
            ["f3", "e5", "g4", "Qh4#"],
            ["Nf3", "e5"],
        ])
        self.assertEqual(len(reports), 4)

    def test_illegal_move_drops_the_line(self):
        lines, reports = self.read(["C00\tBad\t1. e4 e5 2. Ke3", "C00\tGood\t1. e4"])
        self.assertEqual([l.sans for l in lines], [["e4"]])
        self.assertEqual(len(reports), 1)


class MarkTest(unittest.TestCase):
    def test_marks_fall_where_a_side_leaves_its_repertoire(self):
        lines = [mkbook.Line("", "x", s.split(), None) for s in (
            "e4 e5 Nf3 Nc6 Bb5 a6",
            "g4 d5 Bg2 e5",
            "e4 e6 d4 d5",
        )]
        # read_data keeps the moves; rebuild them for these hand-made lines.
        for line in lines:
            board, line.moves = mkbook.Board(), []
            for san in line.sans:
                legal = board.legal_moves()
                m = next(m for m in legal if board.san(m, legal) == san)
                line.moves.append(m)
                board = board.make(m)
        graph = mkbook.build_graph(mkbook.build_tree(lines))
        rep = mkbook.Repertoire(graph, lambda text: None)
        writer = mkbook.Writer(graph, rep)
        writer.walk(mkbook.Board().key(), (False, False))
        text = "\n".join(writer.out)
        self.assertIn("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", text)
        self.assertIn("1. g4? d5 2. Bg2 e5", text)   # White's mark inherited by Bg2
        self.assertIn("1... e6? 2. d4 d5", text)     # Black's mark inherited by d5


if __name__ == "__main__":
    unittest.main()
