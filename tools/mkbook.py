#!/usr/bin/env python3
"""mkbook.py: builds Tolvex's opening book book/tolvex.opn from the opening
data in book/data/openings/*.tsv (columns eco, name, pgn).

Every line of the data goes into the book.  The engine's own repertoire is
chosen here: where a side plays a move outside its repertoire, that move is
marked "?", so its position is never stored and the engine never plays it,
while the replies to it stay in the book.  The book compiler inherits a mark
to all later moves of the same side in the line and in the lines that
continue it, so a mark is written exactly once, on the move where the side
leaves its repertoire.

The data's SAN is checked against the SAN the engine writes (disambiguation
only against a legal rival, "x" for captures, "=Q", "+" and "#" exactly when
the move checks or mates, "O-O"/"O-O-O").  Tokens that name a legal move in
another spelling are normalised and reported; tokens that name no legal move
drop their data line with a report.

Usage: tools/mkbook.py [--data DIR] [--out FILE] [--check] [--review]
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

# ---------------------------------------------------------------------------
# A small legal-move generator on a 0x88 board, enough to write SAN exactly as
# the engine does.

FILES = "abcdefgh"
KNIGHT_STEPS = (33, 31, 18, 14, -14, -18, -31, -33)
KING_STEPS = (1, -1, 16, -16, 17, 15, -15, -17)
BISHOP_STEPS = (17, 15, -15, -17)
ROOK_STEPS = (1, -1, 16, -16)


def on_board(sq):
    return (sq & 0x88) == 0


def sq_name(sq):
    return FILES[sq & 15] + str((sq >> 4) + 1)


def sq_parse(text):
    return (int(text[1]) - 1) * 16 + FILES.index(text[0])


def colour_of(piece):
    return 0 if piece.isupper() else 1


class Move:
    __slots__ = ("frm", "to", "promo", "capture", "ep", "castle", "double")

    def __init__(self, frm, to, promo="", capture=False, ep=False,
                 castle=False, double=False):
        self.frm, self.to, self.promo = frm, to, promo
        self.capture, self.ep, self.castle, self.double = capture, ep, castle, double


class Board:
    START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"

    def __init__(self, fen=START):
        placement, side, castling, ep = fen.split()[:4]
        self.sq = [None] * 128
        for rank_index, row in enumerate(placement.split("/")):
            rank = 7 - rank_index
            file = 0
            for ch in row:
                if ch.isdigit():
                    file += int(ch)
                else:
                    self.sq[rank * 16 + file] = ch
                    file += 1
        self.side = 0 if side == "w" else 1
        self.castling = "" if castling == "-" else castling
        self.ep = None if ep == "-" else sq_parse(ep)
        self.kings = [self.sq.index("K"), self.sq.index("k")]

    def copy(self):
        other = Board.__new__(Board)
        other.sq = self.sq[:]
        other.side, other.castling, other.ep = self.side, self.castling, self.ep
        other.kings = self.kings[:]
        return other

    def king(self, colour):
        return self.kings[colour]

    def attacked(self, sq, by):
        """True when colour `by` attacks square sq."""
        pawn, knight, bishop, rook, queen, king = ("PNBRQK" if by == 0 else "pnbrqk")
        back = -16 if by == 0 else 16
        for d in (back - 1, back + 1):
            t = sq + d
            if on_board(t) and self.sq[t] == pawn:
                return True
        for d in KNIGHT_STEPS:
            t = sq + d
            if on_board(t) and self.sq[t] == knight:
                return True
        for d in KING_STEPS:
            t = sq + d
            if on_board(t) and self.sq[t] == king:
                return True
        for steps, sliders in ((BISHOP_STEPS, (bishop, queen)), (ROOK_STEPS, (rook, queen))):
            for d in steps:
                t = sq + d
                while on_board(t):
                    p = self.sq[t]
                    if p is not None:
                        if p in sliders:
                            return True
                        break
                    t += d
        return False

    def pseudo_moves(self):
        us = self.side
        moves = []
        for frm in range(128):
            if not on_board(frm):
                continue
            p = self.sq[frm]
            if p is None or colour_of(p) != us:
                continue
            kind = p.upper()
            if kind == "P":
                fwd = 16 if us == 0 else -16
                start_rank = 1 if us == 0 else 6
                last_rank = 7 if us == 0 else 0
                t = frm + fwd
                if on_board(t) and self.sq[t] is None:
                    if (t >> 4) == last_rank:
                        for promo in "QRBN":
                            moves.append(Move(frm, t, promo))
                    else:
                        moves.append(Move(frm, t))
                        t2 = t + fwd
                        if (frm >> 4) == start_rank and self.sq[t2] is None:
                            moves.append(Move(frm, t2, double=True))
                for d in (fwd - 1, fwd + 1):
                    t = frm + d
                    if not on_board(t):
                        continue
                    q = self.sq[t]
                    if q is not None and colour_of(q) != us:
                        if (t >> 4) == last_rank:
                            for promo in "QRBN":
                                moves.append(Move(frm, t, promo, capture=True))
                        else:
                            moves.append(Move(frm, t, capture=True))
                    elif q is None and t == self.ep:
                        moves.append(Move(frm, t, capture=True, ep=True))
                continue
            if kind in "NK":
                for d in (KNIGHT_STEPS if kind == "N" else KING_STEPS):
                    t = frm + d
                    if not on_board(t):
                        continue
                    q = self.sq[t]
                    if q is None:
                        moves.append(Move(frm, t))
                    elif colour_of(q) != us:
                        moves.append(Move(frm, t, capture=True))
                if kind == "K":
                    moves.extend(self.castle_moves())
                continue
            steps = {"B": BISHOP_STEPS, "R": ROOK_STEPS, "Q": BISHOP_STEPS + ROOK_STEPS}[kind]
            for d in steps:
                t = frm + d
                while on_board(t):
                    q = self.sq[t]
                    if q is None:
                        moves.append(Move(frm, t))
                    else:
                        if colour_of(q) != us:
                            moves.append(Move(frm, t, capture=True))
                        break
                    t += d
        return moves

    def castle_moves(self):
        us = self.side
        them = us ^ 1
        out = []
        home = 4 if us == 0 else 116
        if self.sq[home] != ("K" if us == 0 else "k") or self.attacked(home, them):
            return out
        for right, empty, target in (("K", (1, 2), 2), ("Q", (-1, -2, -3), -2)):
            if (right if us == 0 else right.lower()) not in self.castling:
                continue
            rook = home + (3 if right == "K" else -4)
            if self.sq[rook] != ("R" if us == 0 else "r"):
                continue
            if any(self.sq[home + e] is not None for e in empty):
                continue
            if self.attacked(home + (1 if right == "K" else -1), them):
                continue
            out.append(Move(home, home + target, castle=True))
        return out

    def make(self, m):
        """Returns the board after move m."""
        b = self.copy()
        p = b.sq[m.frm]
        b.sq[m.frm] = None
        if m.ep:
            b.sq[m.to + (-16 if self.side == 0 else 16)] = None
        b.sq[m.to] = (m.promo if self.side == 0 else m.promo.lower()) if m.promo else p
        if p in "Kk":
            b.kings[self.side] = m.to
        if m.castle:
            if m.to & 15 == 6:
                b.sq[m.to + 1], b.sq[m.to - 1] = None, b.sq[m.to + 1]
            else:
                b.sq[m.to - 2], b.sq[m.to + 1] = None, b.sq[m.to - 2]
        lost = ""
        for sq in (m.frm, m.to):
            lost += {4: "KQ", 0: "Q", 7: "K", 116: "kq", 112: "q", 119: "k"}.get(sq, "")
        b.castling = "".join(c for c in b.castling if c not in lost)
        b.ep = (m.frm + m.to) // 2 if m.double else None
        b.side ^= 1
        return b

    def legal_moves(self):
        out = []
        for m in self.pseudo_moves():
            after = self.make(m)
            if not after.attacked(after.king(self.side), after.side):
                out.append(m)
        return out

    def in_check(self):
        return self.attacked(self.king(self.side), self.side ^ 1)

    def san(self, m, legal=None):
        """The SAN text of legal move m, written as the engine writes it."""
        if legal is None:
            legal = self.legal_moves()
        p = self.sq[m.frm].upper()
        if m.castle:
            text = "O-O" if m.to & 15 == 6 else "O-O-O"
        elif p == "P":
            text = FILES[m.frm & 15] + ("x" + sq_name(m.to) if m.capture else str((m.to >> 4) + 1))
        else:
            file_flag = rank_flag = rival = False
            for o in legal:
                if o.to == m.to and o.frm != m.frm and self.sq[o.frm].upper() == p:
                    rival = True
                    if (o.frm >> 4) == (m.frm >> 4):
                        file_flag = True
                    if (o.frm & 15) == (m.frm & 15):
                        rank_flag = True
            if rival and not file_flag and not rank_flag:
                file_flag = True
            text = p
            if file_flag:
                text += FILES[m.frm & 15]
            if rank_flag:
                text += str((m.frm >> 4) + 1)
            if m.capture:
                text += "x"
            text += sq_name(m.to)
        if m.promo:
            text += "=" + m.promo
        after = self.make(m)
        if after.in_check():
            text += "#" if not after.legal_moves() else "+"
        return text

    def key(self):
        """Position key: placement, side, castling, and the en-passant square
        only when an en-passant capture is legal (as the engine's full key)."""
        rows = []
        for rank in range(7, -1, -1):
            row, empty = "", 0
            for file in range(8):
                p = self.sq[rank * 16 + file]
                if p is None:
                    empty += 1
                else:
                    if empty:
                        row += str(empty)
                        empty = 0
                    row += p
            rows.append(row + (str(empty) if empty else ""))
        ep = "-"
        if self.ep is not None and any(m.ep for m in self.legal_moves()):
            ep = sq_name(self.ep)
        return "/".join(rows) + (" w " if self.side == 0 else " b ") + (self.castling or "-") + " " + ep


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
                board = Board()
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
    root = Node(None, 0, Board(), None)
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
# The repertoire.  Each line is a sequence of moves from the start; the moves
# of the named side are the moves it plays in the position before them (all
# the moves given for one position count, so a side may have several).  In a
# position of the data that no line names, a side in its repertoire plays the
# fallback move: the data move with the most data lines behind it that does
# not start a gambit of its own and is not listed in AVOID.

REPERTOIRE_WHITE = """
# 1.e4 e5: the Ruy Lopez (closed, open and Berlin main lines) and the Italian
e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3
e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 O-O c3
e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Nxe4 d4 b5 Bb3 d5 dxe5 Be6
e4 e5 Nf3 Nc6 Bb5 a6 Bxc6
e4 e5 Nf3 Nc6 Bb5 Nf6 O-O Nxe4 d4 Nd6 Bxc6 dxc6 dxe5 Nf5 Qxd8+ Kxd8
e4 e5 Nf3 Nc6 Bc4 Bc5 c3 Nf6 d3
e4 e5 Nf3 Nc6 Bc4 Bc5 c3 Nf6 d4
e4 e5 Nf3 Nc6 Bc4 Nf6 d3
e4 e5 Nf3 Nf6 Nxe5 d6 Nf3 Nxe4 d4
e4 e5 Nf3 d6 d4
# 1.e4 c5: the Open Sicilian
e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 Be3 e6 f3
e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 Bg5
e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 g6 Be3 Bg7 f3
e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 Nc6 Bg5
e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 e6 Be2
e4 c5 Nf3 Nc6 d4 cxd4 Nxd4
e4 c5 Nf3 e6 d4 cxd4 Nxd4
e4 c5 Nf3 g6 d4 cxd4 Nxd4
e4 c5 Nf3 a6 d4 cxd4 Nxd4
# 1.e4 e6: the French with 3.Nc3
e4 e6 d4 d5 Nc3 Bb4 e5 c5 a3 Bxc3+ bxc3
e4 e6 d4 d5 Nc3 Nf6 Bg5
e4 e6 d4 d5 Nc3 Nf6 e5
e4 e6 d4 d5 Nc3 dxe4 Nxe4
# 1.e4 c6: the Caro-Kann main line (3.Nc3 and 3.Nd2 transpose)
e4 c6 d4 d5 Nc3 dxe4 Nxe4
e4 c6 d4 d5 Nd2 dxe4 Nxe4 Bf5 Ng3 Bg6 h4 h6 Nf3 Nd7 h5
# 1.e4 against the Pirc, Modern, Scandinavian and Alekhine
e4 d6 d4 Nf6 Nc3 g6 Nf3
e4 d6 d4 Nf6 Nc3 g6 f4
e4 g6 d4 Bg7 Nc3
e4 d5 exd5 Qxd5 Nc3
e4 d5 exd5 Nf6 d4
e4 Nf6 e5 Nd5 d4 d6 Nf3
e4 Nc6 d4
# 1.d4 d5: the Queen's Gambit
d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3
d4 d5 c4 c6 Nf3 Nf6 Nc3
d4 d5 c4 dxc4 Nf3
# 1.d4 Nf6 2.c4: against the Nimzo-Indian, QGD, Queen's Indian, Catalan systems,
# King's Indian, Grunfeld and Benoni
d4 Nf6 c4 e6 Nc3 Bb4 e3
d4 Nf6 c4 e6 Nc3 Bb4 Qc2
d4 Nf6 c4 e6 Nc3 d5 Bg5
d4 Nf6 c4 e6 Nf3 b6 g3
d4 Nf6 c4 e6 Nf3 d5 Nc3
d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 Nf3 O-O Be2 e5 O-O
d4 Nf6 c4 g6 Nc3 d5 cxd5 Nxd5 e4 Nxc3 bxc3 Bg7 Bc4
d4 Nf6 c4 g6 Nc3 d5 cxd5 Nxd5 e4 Nxc3 bxc3 Bg7 Nf3
d4 Nf6 c4 c5 d5 e6 Nc3 exd5 cxd5 d6 e4
d4 Nf6 c4 c5 d5 b5 cxb5 a6 bxa6
d4 Nf6 c4 e5 dxe5
d4 f5 c4
d4 f5 g3
d4 e6 c4
"""

REPERTOIRE_BLACK = """
# against 1.e4: 1...e5 and the Sicilian
e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O
e4 e5 Nf3 Nc6 Bb5 a6 Bxc6 dxc6
e4 e5 Nf3 Nc6 Bc4 Bc5 c3 Nf6
e4 e5 Nf3 Nc6 Bc4 Nf6 Ng5 d5 exd5 Na5
e4 e5 Nf3 Nc6 d4 exd4 Nxd4 Nf6
e4 e5 Nf3 Nc6 Nc3 Nf6
e4 e5 Nf3 Nc6 c3 Nf6
e4 e5 Nc3 Nf6
e4 e5 Bc4 Nf6
e4 e5 f4 exf4 Nf3 d5
e4 e5 f4 exf4 Bc4 Nf6
e4 e5 d4 exd4 Nf3 Nc6
e4 e5 Nf3 Nc6 Bc4 Nf6 Ng5 d5 exd5 Na5 Bb5+ c6 dxc6 bxc6 Qf3 Rb8
e4 e5 d4 exd4 Qxd4 Nc6
e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6
e4 c5 Nf3 d6 Bb5+ Bd7
e4 c5 Nc3 Nc6
e4 c5 c3 Nf6
e4 c5 d4 cxd4 c3 Nf6
# against 1.d4: the Nimzo-Indian, Queen's Indian, QGD and King's Indian
d4 Nf6 c4 e6 Nc3 Bb4
d4 Nf6 c4 e6 Nc3 Bb4 Bg5 h6 Bh4 c5 d5 d6
d4 Nf6 c4 e6 Nf3 b6
d4 Nf6 c4 e6 Nf3 d5
d4 Nf6 c4 e6 g3 d5
d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 Nf3 O-O Be2 e5
d4 Nf6 c4 g6 Nf3 Bg7
d4 Nf6 c4 g6 g3 Bg7
d4 Nf6 Nf3 e6
d4 Nf6 Nf3 g6
d4 Nf6 Bg5 e6
d4 Nf6 Nc3 d5
d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 O-O Nf3
d4 d5 c4 e6 Nf3 Nf6
d4 d5 Nf3 Nf6
d4 d5 Bf4 c5
# against the flank openings
c4 e5 Nc3 Nf6
c4 e5 g3 Nf6
c4 Nf6 Nc3 e6
c4 Nf6 Nf3 e6
c4 Nf6 g3 g6
Nf3 d5 c4 e6
Nf3 d5 g3 Nf6
Nf3 Nf6 c4 e6
Nf3 Nf6 g3 g6
g3 d5
b3 e5
f4 d5
b4 e5
Nc3 d5
h3 e5
"""

# Data moves a side in its repertoire never plays although the fallback rule
# would choose them (sidelines whose data line names the gambit only after the
# reply): (moves before, move).
AVOID = {
    ("e4 e5 Nf3 Nc6 d3", "f5"),
    ("e4 e5 Qh5 Nc6 Bc4", "Nh6"),
    ("e4 c5 c4 d6 Nc3 Nc6 g3", "h5"),
    ("e3 e5 Bc4", "b5"),
}

GAMBIT_RE = re.compile(r"(?:^|\s)((?:\S+\s+)?\S*(?:Gambit|gambit))\b")


def gambit_phrases(name):
    out = set()
    for part in re.split(r"[:,]", name):
        for m in GAMBIT_RE.finditer(part.strip()):
            out.add(m.group(1))
    return out


class Repertoire:
    def __init__(self, graph, report):
        self.graph = graph
        self.explicit = {}  # position key -> set of SAN
        self.avoid = set()  # (position key, SAN)
        self.fallback_log = []
        self.cache = {}
        self.where = ""  # the path being written, for the review list
        for side, text in ((0, REPERTOIRE_WHITE), (1, REPERTOIRE_BLACK)):
            for raw in text.splitlines():
                raw = raw.strip()
                if not raw or raw.startswith("#"):
                    continue
                self._add_line(side, raw.split(), report)
        for before, san in AVOID:
            b = self._replay(before.split(), report)
            if b is not None:
                self.avoid.add((b.key(), san))

    def _replay(self, sans, report):
        b = Board()
        for san in sans:
            legal = b.legal_moves()
            m = next((m for m in legal if b.san(m, legal) == san), None)
            if m is None:
                report("repertoire: \"%s\" is not a legal move after %s" % (san, " ".join(sans)))
                return None
            b = b.make(m)
        return b

    def _add_line(self, side, sans, report):
        b = Board()
        for i, san in enumerate(sans):
            legal = b.legal_moves()
            m = next((m for m in legal if b.san(m, legal) == san), None)
            if m is None:
                report("repertoire: \"%s\" is not a legal move after %s" % (san, " ".join(sans[:i])))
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
    rep = Repertoire(graph, report)
    writer = Writer(graph, rep)
    writer.walk(Board().key(), (False, False))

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
