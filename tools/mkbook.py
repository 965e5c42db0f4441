#!/usr/bin/env python3
"""mkbook.py: builds Tolvex's opening book book/tolvex.opn from the opening
data in book/data/openings/*.tsv (columns eco, name, pgn) and the engine's
repertoire in book/data/repertoire.txt (its format is described there).

Every line of the data goes into the book.  Where a side plays a move
outside its repertoire, that move is marked "?", so its position is never
stored and the engine never plays it, while the replies to it stay in the
book.  The book compiler inherits a mark
to all later moves of the same side in the line and in the lines that
continue it, so a mark is written exactly once, on the move where the side
leaves its repertoire.

The data's SAN is checked against the SAN the engine writes (disambiguation
only against a legal rival, "x" for captures, "=Q", "+" and "#" exactly when
the move checks or mates, "O-O"/"O-O-O").  Tokens that name a legal move in
another spelling are normalised and reported; tokens that name no legal move
drop their data line with a report.

Usage: tools/mkbook.py [--data DIR] [--repertoire FILE] [--out FILE] [--check] [--review]
  --check      writes nothing; fails when FILE is not the book it would build
  --review     lists, on standard error, the choices taken by the fallback
               rule (path, candidates with their weights) for checking by eye

Standard library only.
"""

import argparse
import glob
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chessrules import FILES, Position, sq_name  # noqa: E402 - the rules, as the engine plays them

# ---------------------------------------------------------------------------
# Reading the data's SAN, which may be spelt otherwise than the engine spells it.

SAN_RE = re.compile(r"^([NBRQK]?)([a-h]?)([1-8]?)(x?)([a-h][1-8])(?:=?([NBRQ]))?$")


def loose_match(board, token, legal):
    """The legal moves that token names when spelling (check marks, annotation,
    needless or missing disambiguation, 0-0) is ignored."""
    t = token.rstrip("+#!?").replace("0", "O")
    if t in ("O-O", "O-O-O"):
        return [m for m in legal if m.castle and ((m.to & 15 == 6) == (t == "O-O"))]
    mt = SAN_RE.match(t)
    if not mt:
        return []
    piece, ffile, frank, _, to, promo = mt.groups()
    piece = piece or "P"
    out = []
    for m in legal:
        if m.castle or sq_name(m.to) != to or board.sq[m.frm].upper() != piece:
            continue
        if ffile and FILES[m.frm & 15] != ffile:
            continue
        if frank and str((m.frm >> 4) + 1) != frank:
            continue
        if (promo or "") != m.promo:
            continue
        out.append(m)
    return out


# ---------------------------------------------------------------------------
# The opening data.

MOVE_NUMBER_RE = re.compile(r"^\d+\.+$")


class Line:
    __slots__ = ("eco", "name", "sans", "moves")

    def __init__(self, eco, name, sans, moves):
        self.eco, self.name, self.sans, self.moves = eco, name, sans, moves


def read_data(data_dir, report):
    """Reads every data line, replays it and returns the lines with their SAN
    normalised to the engine's spelling."""
    lines = []
    memo = {}  # tokens so far -> (board, normalised SAN); lines share prefixes
    paths = sorted(glob.glob(os.path.join(data_dir, "*.tsv")))
    if not paths:
        sys.exit("mkbook: no opening data in %s" % data_dir)
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for iline, text in enumerate(f, 1):
                text = text.rstrip("\r\n")
                fields = text.split("\t")
                if iline == 1 and fields[:3] == ["eco", "name", "pgn"]:
                    continue
                if len(fields) != 3:
                    report("%s:%d: expected 3 fields, line skipped" % (os.path.basename(path), iline))
                    continue
                eco, name, pgn = fields
                board = Position()
                sans, moves = [], []
                seen = ()
                ok = True
                for itoken, token in enumerate(pgn.split(), 1):
                    if MOVE_NUMBER_RE.match(token):
                        continue
                    seen += (token,)
                    if seen in memo:
                        board, san, m = memo[seen]
                        sans.append(san)
                        moves.append(m)
                        continue
                    legal = board.legal_moves()
                    # Only the moves the token could name need their SAN.
                    cands = loose_match(board, token, legal)
                    texts = [board.san(m, legal) for m in cands]
                    if token in texts:
                        m = cands[texts.index(token)]
                    else:
                        if len(cands) != 1:
                            report("%s:%d: token %d \"%s\" names %s legal move; line skipped"
                                   % (os.path.basename(path), iline, itoken, token,
                                      "no" if not cands else "more than one"))
                            ok = False
                            break
                        m = cands[0]
                        report("%s:%d: token %d \"%s\" written as \"%s\""
                               % (os.path.basename(path), iline, itoken, token, texts[0]))
                    san = board.san(m, legal)
                    sans.append(san)
                    moves.append(m)
                    board = board.make(m)
                    memo[seen] = (board, san, m)
                if ok and sans:
                    lines.append(Line(eco, name, sans, moves))
    return lines


# ---------------------------------------------------------------------------
# The tree of all data lines.

class Node:
    __slots__ = ("san", "ply", "board", "children", "weight", "names", "parent", "approved")

    def __init__(self, san, ply, board, parent):
        self.san, self.ply, self.board, self.parent = san, ply, board, parent
        self.children = []   # in order of first appearance in the data
        self.weight = 0      # data lines through this node
        self.names = []      # data lines ending here: (eco, name)
        self.approved = None  # for the side to move here: moves it may play

    def child(self, san):
        for c in self.children:
            if c.san == san:
                return c
        return None

    def path(self):
        out, n = [], self
        while n.parent is not None:
            out.append(n.san)
            n = n.parent
        return out[::-1]


def build_tree(lines):
    root = Node(None, 0, Position(), None)
    for line in lines:
        node = root
        node.weight += 1
        for san, m in zip(line.sans, line.moves):
            nxt = node.child(san)
            if nxt is None:
                nxt = Node(san, node.ply + 1, node.board.make(m), node)
                node.children.append(nxt)
            node = nxt
            node.weight += 1
        node.names.append((line.eco, line.name))
    return root


class Pos:
    """One position of the data, all its move orders merged."""
    __slots__ = ("key", "board", "moves", "names", "defname", "ply", "defply")

    def __init__(self, key, board):
        self.key, self.board = key, board
        self.moves = {}      # SAN -> [key after it, data lines through it]
        self.names = []      # (eco, name) of the data lines ending here
        self.defname = None  # name of the shortest data line through here
        self.ply = None      # plies from the start
        self.defply = None   # where that shortest line ends


def build_graph(root):
    """Merges the tree's nodes by position key."""
    graph = {}
    shortest = {}

    def visit(node):
        key = node.board.key()
        pos = graph.get(key)
        if pos is None:
            pos = graph[key] = Pos(key, node.board)
        pos.names.extend(node.names)
        pos.ply = node.ply
        best = (node.ply, node.names[0][1]) if node.names else None
        for c in node.children:
            ckey, cbest = visit(c)
            entry = pos.moves.setdefault(c.san, [ckey, 0])
            entry[1] += c.weight
            if cbest is not None and (best is None or cbest[0] < best[0]):
                best = cbest
        if best is not None and (key not in shortest or best[0] < shortest[key][0]):
            shortest[key] = best
        return key, best

    sys.setrecursionlimit(10000)
    visit(root)
    for key, pos in graph.items():
        pos.defply, pos.defname = shortest[key] if key in shortest else (None, "")
    return graph


# ---------------------------------------------------------------------------
# The repertoire, read from book/data/repertoire.txt (the file describes its
# format).  Each line of a side's section is a sequence of moves from the
# start; the moves of that side are the moves it plays in the position before
# them (all the moves given for one position count, so a side may have
# several).  In a position of the data that no line names, a side in its
# repertoire plays the fallback move: the data move with the most data lines
# behind it that does not start a gambit of its own and is not avoided (the
# last move of a line of the avoid section, in the position before it).

SECTIONS = ("white", "black", "avoid")


def parse_repertoire(text, name, report):
    """The lines of each section of a repertoire text, as lists of SAN."""
    out = {section: [] for section in SECTIONS}
    section = None  # "" in a section of an unknown name, whose lines are skipped
    for iline, raw in enumerate(text.splitlines(), 1):
        raw = raw.strip()
        if not raw or raw.startswith("#"):
            continue
        if raw.startswith("[") and raw.endswith("]"):
            section = raw[1:-1].strip()
            if section not in out:
                report("%s:%d: unknown section %s, its lines skipped" % (name, iline, raw))
                section = ""
        elif section is None:
            report("%s:%d: line before the first section, skipped" % (name, iline))
        elif section:
            out[section].append(raw.split())
    return out


def read_repertoire(path, report):
    with open(path, encoding="utf-8") as f:
        return parse_repertoire(f.read(), os.path.basename(path), report)


GAMBIT_RE = re.compile(r"(?:^|\s)((?:\S+\s+)?\S*(?:Gambit|gambit))\b")


def gambit_phrases(name):
    out = set()
    for part in re.split(r"[:,]", name):
        for m in GAMBIT_RE.finditer(part.strip()):
            out.add(m.group(1))
    return out


class Repertoire:
    def __init__(self, graph, repertoire, report):
        """repertoire: the sections of parse_repertoire."""
        self.graph = graph
        self.explicit = {}  # position key -> set of SAN
        self.avoid = set()  # (position key, SAN)
        self.fallback_log = []
        self.cache = {}
        self.where = ""  # the path being written, for the review list
        for side, section in ((0, "white"), (1, "black")):
            for sans in repertoire[section]:
                self._add_line(side, sans, report)
        for sans in repertoire["avoid"]:
            b = self._replay(sans[:-1], report)
            if b is None:
                continue
            if b.find_san(sans[-1]) is None:
                report("repertoire: avoided \"%s\" is not a legal move after %s"
                       % (sans[-1], " ".join(sans[:-1]) or "the start"))
                continue
            self.avoid.add((b.key(), sans[-1]))

    @staticmethod
    def _replay(sans, report):
        b = Position()
        for i, san in enumerate(sans):
            m = b.find_san(san)
            if m is None:
                report("repertoire: \"%s\" is not a legal move after %s"
                       % (san, " ".join(sans[:i]) or "the start"))
                return None
            b = b.make(m)
        return b

    def _add_line(self, side, sans, report):
        b = Position()
        for i, san in enumerate(sans):
            m = b.find_san(san)
            if m is None:
                report("repertoire: \"%s\" is not a legal move after %s"
                       % (san, " ".join(sans[:i]) or "the start"))
                return
            if b.side == side:
                key = b.key()
                pos = self.graph.get(key)
                # A move the data does not give here may still transpose into it.
                if pos is None or (san not in pos.moves and b.make(m).key() not in self.graph):
                    report("repertoire: %s after %s is not in the data" % (san, " ".join(sans[:i]) or "the start"))
                self.explicit.setdefault(key, set()).add(san)
            b = b.make(m)

    def approved(self, pos, named):
        """The moves the side to move plays in pos while in its repertoire;
        named: the gambits the data has named on the way to pos."""
        if pos.key in self.explicit:
            return self.explicit[pos.key]
        if pos.key not in self.cache:
            self.cache[pos.key] = self._fallback(pos, named)
        return self.cache[pos.key]

    def names_of(self, key):
        """The data's names for a position: of the lines that end there."""
        return [name for _, name in self.graph[key].names]

    def _fallback(self, pos, own):
        # A move starts a gambit of its own when the data names the position
        # after it with a gambit not named on the way to the position before.
        ranked = sorted(pos.moves.items(), key=lambda kv: -kv[1][1])  # stable: data order on ties
        for san, (ckey, weight) in ranked:
            if (pos.key, san) in self.avoid:
                continue
            # Taking material offered is no gambit of one's own.
            if "x" not in san and any(gambit_phrases(name) - own for name in self.names_of(ckey)):
                continue
            self.fallback_log.append((self.where, pos, san, ranked))
            return {san}
        self.fallback_log.append((self.where, pos, None, ranked))
        return set()


# ---------------------------------------------------------------------------
# Writing the book.
#
# The positions are walked depth-first from the start, every data move of a
# position in turn, and each path to a leaf becomes one book line in the
# compact form: a line starts where it leaves the line before it.  A mark "?"
# goes on the move where its side leaves its repertoire; later moves of that
# side inherit it.  A position reached again by another move order is walked
# again only when fewer sides are out of their repertoire on the new path than
# on every earlier walk of it, so each position's moves are stored once for
# every side that may still play them.

MAX_LINE_TEXT = 200  # a longer line goes on as a continuation line


class Writer:
    def __init__(self, graph, rep):
        self.graph, self.rep = graph, rep
        self.walked = {}    # position key -> mark states it was walked with
        self.path = []      # (ply, move text) of the current path
        self.named = [set()]  # gambits named on the way, per ply of the path
        self.start = 0      # ply where the line being built starts
        self.out = []
        self.cplies = 0

    def flush(self, names):
        moves = self.path[self.start:]
        chunk = []
        for i, item in enumerate(moves):
            chunk.append(item)
            last = i == len(moves) - 1
            text = self.format(chunk)
            if last:
                if names:
                    eco, name = names[0]
                    text += " (%s %s)" % (eco, name)
                self.out.append(text)
            elif len(text) >= MAX_LINE_TEXT:
                self.out.append(text)
                chunk = []
        self.start = len(self.path)

    @staticmethod
    def format(chunk):
        words = []
        for i, (ply, text) in enumerate(chunk):
            number = ply // 2 + 1
            if i == 0:
                words.append("%d." % number if ply % 2 == 0 else "%d..." % number)
            elif ply % 2 == 0:
                words.append("%d." % number)
            words.append(text)
        return " ".join(words)

    def walk(self, key, marks):
        pos = self.graph[key]
        ply = len(self.path)
        seen = self.walked.setdefault(key, [])
        if any(w <= marks[0] and b <= marks[1] for w, b in seen) or not pos.moves:
            self.flush(pos.names)
            return
        seen.append(marks)
        side = pos.board.side
        self.rep.where = " ".join(text for _, text in self.path)
        named = self.named[-1] | set().union(*(gambit_phrases(n) for _, n in pos.names))
        approved = set() if marks[side] else self.rep.approved(pos, named)
        order = sorted(pos.moves.items(), key=lambda kv: (kv[0] not in approved, -kv[1][1]))
        for san, (ckey, _) in order:
            child_marks = marks
            text = san
            if not marks[side] and san not in approved:
                text += "?"
                child_marks = (True, marks[1]) if side == 0 else (marks[0], True)
            if self.start > ply:
                self.start = ply
            self.path.append((ply, text))
            self.named.append(named)
            self.cplies = max(self.cplies, ply + 1)
            self.walk(ckey, child_marks)
            self.named.pop()
            self.path.pop()
            # The next move at this ply starts a new line here.
            self.start = min(self.start, ply)


HEADER = """\
# Tolvex opening book, built by tools/mkbook.py from the opening data in
# book/data/openings (CC0 1.0, see COPYING.txt there). Rebuild it with
#     python3 tools/mkbook.py
# rather than editing it by hand.
#
# Every line of the data is in the book, so Tolvex answers any of them from
# the book; a "?" marks the move where a side leaves Tolvex's repertoire and
# keeps its position out of the book (later moves of that side in the line
# inherit the mark), so Tolvex never plays it.
#
# Tolvex's repertoire as White: 1.e4 and 1.d4.
#   1.e4 e5: 2.Nf3, the Ruy Lopez (Closed with 9.h3, Open with 6.d4, the
#     Berlin endgame, the Exchange) and the Italian (3...Bc5 4.c3, 3...Nf6
#     4.d3); 3.Nxe5 against the Petrov, 3.d4 against the Philidor.
#   1.e4 c5: the Open Sicilian; 6.Be3 or 6.Bg5 against the Najdorf, the
#     Yugoslav Attack against the Dragon, the Richter-Rauzer against the
#     Classical.
#   1.e4 e6: 3.Nc3 (4.e5 against the Winawer, 4.Bg5 or 4.e5 against the
#     Classical).  1.e4 c6: the main line with 4.Nxe4.  1.e4 d6: the Pirc
#     with 4.Nf3 or 4.f4; 1.e4 g6: 3.Nc3.  1.e4 d5: 2.exd5.  1.e4 Nf6: the
#     Modern Variation with 4.Nf3.
#   1.d4 d5: the Queen's Gambit (4.Bg5 against the QGD, the main Slav, 3.Nf3
#     against the QGA).
#   1.d4 Nf6 2.c4: 4.e3 or 4.Qc2 against the Nimzo-Indian, 4.g3 against the
#     Queen's Indian, the Classical King's Indian, the Exchange Grunfeld, the
#     Modern Benoni with 6.e4, the Benko accepted, 3.dxe5 against the
#     Budapest; 2.c4 or 2.g3 against the Dutch.
# Tolvex's repertoire as Black:
#   against 1.e4: 1...e5 (the Closed Ruy Lopez, 3...Bc5 or 3...Nf6 against
#     the Italian, 4...Nf6 against the Scotch, 3...Nf6 against the Four
#     Knights, the King's Gambit accepted with 3...d5) and the Sicilian
#     (the Najdorf, 3...Bd7 against 3.Bb5+, 2...Nc6 against the Closed,
#     2...Nf6 against the Alapin and 3...Nf6 against the Smith-Morra).
#   against 1.d4: 1...Nf6 with the Nimzo-Indian (3.Nc3 Bb4), the Queen's
#     Indian or QGD (3.Nf3 b6 / d5), 3...d5 against the Catalan, and the
#     King's Indian (2...g6); 1...d5 with the Queen's Gambit Declined.
#   against 1.c4: 1...e5 or 1...Nf6; against 1.Nf3: 1...d5 or 1...Nf6;
#     1...d5 against 1.g3, 1.f4 and 1.Nc3; 1...e5 against 1.b3, 1.b4, 1.h3.
# After the opponent leaves its repertoire, Tolvex's side keeps answering
# with the data's main reply (the move with the most data lines behind it
# that does not start a gambit of its own).
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    project = os.path.dirname(here)
    ap = argparse.ArgumentParser(description="Builds the opening book from the opening data.")
    ap.add_argument("--data", default=os.path.join(project, "book", "data", "openings"))
    ap.add_argument("--repertoire", default=os.path.join(project, "book", "data", "repertoire.txt"))
    ap.add_argument("--out", default=os.path.join(project, "book", "tolvex.opn"))
    ap.add_argument("--check", action="store_true",
                    help="write nothing; fail when the book file differs from what would be built")
    ap.add_argument("--review", action="store_true",
                    help="list the fallback choices on standard error")
    args = ap.parse_args()

    problems = []

    def report(text):
        problems.append(text)
        print("mkbook: " + text, file=sys.stderr)

    lines = read_data(args.data, report)
    graph = build_graph(build_tree(lines))
    rep = Repertoire(graph, read_repertoire(args.repertoire, report), report)
    writer = Writer(graph, rep)
    writer.walk(Position().key(), (False, False))

    text = HEADER + "".join(line + "\n" for line in writer.out)
    if args.check:
        try:
            with open(args.out, encoding="utf-8", newline="") as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            print("mkbook: %s is not the book the data and repertoire give; rebuild it with "
                  "tools/mkbook.py" % args.out, file=sys.stderr)
            return 1
        print("mkbook: %s is up to date" % args.out, file=sys.stderr)
        return 1 if problems else 0
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("mkbook: %d data lines, %d positions, %d book lines, longest %d plies -> %s"
          % (len(lines), len(graph), len(writer.out), writer.cplies, args.out), file=sys.stderr)

    if args.review:
        for where, pos, san, ranked in rep.fallback_log:
            if len(ranked) > 1:
                cands = ", ".join("%s %d" % (s, w) for s, (_, w) in ranked)
                print("%s | %s | %s -> %s" % (where, pos.defname, cands, san or "(none)"), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
