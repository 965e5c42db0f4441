"""mkbook_test.py: tools/mkbook.py writes SAN as the engine does, reads its
repertoire file, puts each mark where a side leaves its repertoire, follows
the fallback rule and the avoided moves, and normalises or reports data
whose spelling differs."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import chessrules  # noqa: E402
import mkbook  # noqa: E402


def san_after(fen, move_text):
    position = chessrules.Position(fen)
    m = position.find_coord(move_text)
    if m is None:
        raise AssertionError("no legal move " + move_text)
    return position.san(m)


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
        self.assertEqual(reports, [
            'x.tsv:2: token 11 "0-0" written as "O-O"',
            'x.tsv:3: token 6 "Qh4+" written as "Qh4#"',
            'x.tsv:4: token 2 "Ngf3" written as "Nf3"',
            'x.tsv:4: token 3 "e5!" written as "e5"',
        ])

    def test_illegal_move_drops_the_line(self):
        lines, reports = self.read(["C00\tBad\t1. e4 e5 2. Ke3", "C00\tGood\t1. e4"])
        self.assertEqual([l.sans for l in lines], [["e4"]])
        self.assertEqual(reports, ['x.tsv:2: token 5 "Ke3" names no legal move; line skipped'])


class MarkTest(unittest.TestCase):
    @staticmethod
    def book(data, repertoire):
        """The book lines mkbook writes, without their trailing comments, for
        hand-made data lines (SAN) and a repertoire text; and the reports."""
        lines = []
        for text in data:
            position, moves = chessrules.Position(), []
            for san in text.split():
                m = position.find_san(san)
                moves.append(m)
                position = position.make(m)
            lines.append(mkbook.Line("", "x", text.split(), moves))
        graph = mkbook.build_graph(mkbook.build_tree(lines))
        reports = []
        rep = mkbook.Repertoire(graph, mkbook.parse_repertoire(repertoire, "test", reports.append),
                                reports.append)
        writer = mkbook.Writer(graph, rep)
        writer.walk(chessrules.Position().key(), (False, False))
        return [line.split(" (")[0] for line in writer.out], reports

    def test_marks_fall_where_a_side_leaves_its_repertoire(self):
        out, reports = self.book(
            ["e4 e5 Nf3 Nc6 Bb5 a6", "g4 d5 Bg2 e5", "e4 e6 d4 d5"],
            "[white]\ne4 e5 Nf3 Nc6 Bb5\ne4 e6 d4\n[black]\ne4 e5 Nf3 Nc6 Bb5 a6\ng4 d5\n")
        self.assertEqual(reports, [])
        text = "\n".join(out)
        self.assertIn("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", text)
        self.assertIn("1. g4? d5 2. Bg2 e5", text)   # White's mark inherited by Bg2
        self.assertIn("1... e6? 2. d4 d5", text)     # Black's mark inherited by d5

    def test_fallback_and_avoided_moves(self):
        # No line names the positions after 1. d4 d5 and 2. c4: each side
        # plays the data's main move there (2. c4 with two lines behind it;
        # 2... e6 before 2... c6, first in the data), unless it is avoided.
        data = ["d4 d5 c4 e6", "d4 d5 c4 c6", "d4 d5 Nf3 Nf6"]
        rep = "[white]\nd4\n[black]\nd4 d5\n"
        out, reports = self.book(data, rep)
        self.assertEqual(reports, [])
        self.assertEqual(out, ["1. d4 d5 2. c4 e6", "2... c6?", "2. Nf3? Nf6"])
        out, reports = self.book(data, rep + "[avoid]\nd4 d5 c4\nd4 d5 c4 e6\n")
        self.assertEqual(reports, [])
        self.assertEqual(out, ["1. d4 d5 2. Nf3 Nf6", "2. c4? c6", "2... e6?"])


class RepertoireFileTest(unittest.TestCase):
    def test_sections_and_faults_reported(self):
        reports = []
        rep = mkbook.parse_repertoire(
            "# comment\ne4\n[white]\n  e4 e5 Nf3  \n\n[black]\n# another\nd4 d5\n"
            "[openings]\nc4\n[avoid]\ne4 e5 d4\n", "r.txt", reports.append)
        self.assertEqual(rep, {"white": [["e4", "e5", "Nf3"]], "black": [["d4", "d5"]],
                               "avoid": [["e4", "e5", "d4"]]})
        self.assertEqual(reports, ["r.txt:2: line before the first section, skipped",
                                   "r.txt:9: unknown section [openings], its lines skipped"])

    def test_moves_that_are_no_legal_moves_are_reported(self):
        reports = []
        graph = {}
        mkbook.Repertoire(graph, {"white": [["e4", "e5", "Ke3"]], "black": [],
                                  "avoid": [["e4", "Nf9"]]}, reports.append)
        self.assertIn('repertoire: "Ke3" is not a legal move after e4 e5', reports)
        self.assertIn('repertoire: avoided "Nf9" is not a legal move after e4', reports)


if __name__ == "__main__":
    unittest.main()
