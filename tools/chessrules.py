"""chessrules.py: the rules of chess for the project's Python tools and tests.

Positions from FEN on a 0x88 board with the engine's codes (square = rank *
16 + file, a1 = 0, h8 = 119; White 0, Black 1), the legal moves, playing
them, their coordinate text ("e2e4", "e7e8q", castling as the king's move),
their SAN exactly as the engine writes it, and a position key that tells
positions apart as the engine's full key does.

tools/mkbook.py writes the opening book with it; the stress tests keep the
game a GUI knows with it. It is plain and independent of the engine, so that
it can judge the engine; speed matters only as far as mkbook replays a few
thousand data lines.

Move order (the stress tests draw random moves from the list, so a seed
gives the same games only while the order stays): squares from a1 up to h8;
on each square a pawn's push (promotions Q, R, B, N), its double step, then
its captures towards the lower and the higher file (en passant included); a
knight's steps by KNIGHT_STEPS, a slider's or the king's rays by their step
tables; after the king's steps its castling, king side first.

Standard library only.
"""

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
WHITE, BLACK = 0, 1

FILES = "abcdefgh"
KNIGHT_STEPS = (14, 31, 33, 18, -14, -31, -33, -18)
BISHOP_STEPS = (15, 17, -15, -17)
ROOK_STEPS = (1, -1, 16, -16)
KING_STEPS = BISHOP_STEPS + ROOK_STEPS
PIECE_STEPS = {"N": KNIGHT_STEPS, "B": BISHOP_STEPS, "R": ROOK_STEPS,
               "Q": KING_STEPS, "K": KING_STEPS}
PROMOTIONS = "QRBN"

# The castling rights a move from or to a square takes away.
RIGHTS_LOST = {4: "KQ", 0: "Q", 7: "K", 116: "kq", 112: "q", 119: "k"}


def on_board(sq):
    return (sq & 0x88) == 0


def sq_name(sq):
    return FILES[sq & 15] + str((sq >> 4) + 1)


def sq_parse(text):
    return (int(text[1]) - 1) * 16 + FILES.index(text[0])


def colour_of(piece):
    return WHITE if piece.isupper() else BLACK


class Move:
    """A move: from and to square, the promotion piece ("" or one of
    "QRBN"), and what kind of move it is."""
    __slots__ = ("frm", "to", "promo", "capture", "ep", "castle", "double")

    def __init__(self, frm, to, promo="", capture=False, ep=False,
                 castle=False, double=False):
        self.frm, self.to, self.promo = frm, to, promo
        self.capture, self.ep, self.castle, self.double = capture, ep, castle, double

    def coord(self):
        """The move's coordinate text, as the protocol writes it."""
        return sq_name(self.frm) + sq_name(self.to) + self.promo.lower()

    def __repr__(self):
        return "Move(%s)" % self.coord()


class Position:
    """A position: the board (128 squares, a piece letter or None), the side
    to move (WHITE/BLACK), the castling rights (a string of "KQkq"), the
    en-passant square (or None), the half-move clock and the move number."""

    def __init__(self, fen=START_FEN):
        fields = fen.split()
        placement, side, castling, ep = fields[:4]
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
        self.side = WHITE if side == "w" else BLACK
        self.castling = "" if castling == "-" else castling
        self.ep = None if ep == "-" else sq_parse(ep)
        self.halfmoves = int(fields[4]) if len(fields) > 4 else 0
        self.fullmoves = int(fields[5]) if len(fields) > 5 else 1
        self.kings = [self.sq.index("K"), self.sq.index("k")]

    def copy(self):
        other = Position.__new__(Position)
        other.sq = self.sq[:]
        other.side, other.castling, other.ep = self.side, self.castling, self.ep
        other.halfmoves, other.fullmoves = self.halfmoves, self.fullmoves
        other.kings = self.kings[:]
        return other

    def king(self, colour):
        return self.kings[colour]

    def attacked(self, sq, by):
        """True when colour `by` attacks square sq."""
        pawn, knight, bishop, rook, queen, king = "PNBRQK" if by == WHITE else "pnbrqk"
        back = -16 if by == WHITE else 16
        board = self.sq
        for d in (back - 1, back + 1):
            t = sq + d
            if on_board(t) and board[t] == pawn:
                return True
        for steps, piece in ((KNIGHT_STEPS, knight), (KING_STEPS, king)):
            for d in steps:
                t = sq + d
                if on_board(t) and board[t] == piece:
                    return True
        for steps, sliders in ((BISHOP_STEPS, (bishop, queen)), (ROOK_STEPS, (rook, queen))):
            for d in steps:
                t = sq + d
                while on_board(t):
                    p = board[t]
                    if p is not None:
                        if p in sliders:
                            return True
                        break
                    t += d
        return False

    def in_check(self):
        return self.attacked(self.king(self.side), self.side ^ 1)

    def pseudo_moves(self):
        """The moves that obey the rules but may leave the king attacked."""
        moves = []
        for frm in range(128):
            p = self.sq[frm] if on_board(frm) else None
            if p is None or colour_of(p) != self.side:
                continue
            kind = p.upper()
            if kind == "P":
                self._pawn_moves(frm, moves)
                continue
            slide = kind in "BRQ"
            for d in PIECE_STEPS[kind]:
                t = frm + d
                while on_board(t):
                    q = self.sq[t]
                    if q is not None:
                        if colour_of(q) != self.side:
                            moves.append(Move(frm, t, capture=True))
                        break
                    moves.append(Move(frm, t))
                    if not slide:
                        break
                    t += d
            if kind == "K":
                moves.extend(self._castle_moves(frm))
        return moves

    def _pawn_moves(self, frm, moves):
        us = self.side
        fwd = 16 if us == WHITE else -16
        last_rank = 7 if us == WHITE else 0
        t = frm + fwd
        if on_board(t) and self.sq[t] is None:
            if (t >> 4) == last_rank:
                moves.extend(Move(frm, t, promo) for promo in PROMOTIONS)
            else:
                moves.append(Move(frm, t))
                if (frm >> 4) == (1 if us == WHITE else 6) and self.sq[t + fwd] is None:
                    moves.append(Move(frm, t + fwd, double=True))
        for d in (fwd - 1, fwd + 1):
            t = frm + d
            if not on_board(t):
                continue
            q = self.sq[t]
            if q is not None and colour_of(q) != us:
                if (t >> 4) == last_rank:
                    moves.extend(Move(frm, t, promo, capture=True) for promo in PROMOTIONS)
                else:
                    moves.append(Move(frm, t, capture=True))
            elif q is None and t == self.ep:
                moves.append(Move(frm, t, capture=True, ep=True))

    def _castle_moves(self, frm):
        us = self.side
        them = us ^ 1
        home = 4 if us == WHITE else 116
        if frm != home or self.attacked(home, them):
            return []
        out = []
        for right, empty, rook, target in (("K", (1, 2), 3, 2), ("Q", (-1, -2, -3), -4, -2)):
            if (right if us == WHITE else right.lower()) not in self.castling:
                continue
            if self.sq[home + rook] != ("R" if us == WHITE else "r"):
                continue
            if any(self.sq[home + e] is not None for e in empty):
                continue
            if self.attacked(home + target // 2, them):
                continue
            out.append(Move(home, home + target, castle=True))
        return out

    def make(self, m):
        """The position after move m."""
        b = self.copy()
        p = b.sq[m.frm]
        b.sq[m.frm] = None
        if m.ep:
            b.sq[m.to + (-16 if self.side == WHITE else 16)] = None
        b.sq[m.to] = (m.promo if self.side == WHITE else m.promo.lower()) if m.promo else p
        if p in "Kk":
            b.kings[self.side] = m.to
        if m.castle:
            if m.to & 15 == 6:
                b.sq[m.to + 1], b.sq[m.to - 1] = None, b.sq[m.to + 1]
            else:
                b.sq[m.to - 2], b.sq[m.to + 1] = None, b.sq[m.to - 2]
        lost = RIGHTS_LOST.get(m.frm, "") + RIGHTS_LOST.get(m.to, "")
        if lost:
            b.castling = "".join(c for c in b.castling if c not in lost)
        b.ep = (m.frm + m.to) // 2 if m.double else None
        b.halfmoves = 0 if m.capture or p in "Pp" else self.halfmoves + 1
        b.fullmoves += self.side == BLACK
        b.side ^= 1
        return b

    def legal_moves(self):
        out = []
        for m in self.pseudo_moves():
            after = self.make(m)
            if not after.attacked(after.king(self.side), after.side):
                out.append(m)
        return out

    def legal_coords(self):
        """The legal moves as coordinate text."""
        return [m.coord() for m in self.legal_moves()]

    def find_coord(self, text):
        """The legal move with coordinate text `text`, or None."""
        return next((m for m in self.legal_moves() if m.coord() == text), None)

    def find_san(self, text, legal=None):
        """The legal move whose SAN (as the engine writes it) is `text`, or None."""
        if legal is None:
            legal = self.legal_moves()
        return next((m for m in legal if self.san(m, legal) == text), None)

    def play(self, text):
        """The position after the legal move given as coordinate text."""
        m = self.find_coord(text)
        if m is None:
            raise ValueError("no legal move %s" % text)
        return self.make(m)

    def san(self, m, legal=None):
        """The SAN text of legal move m, written as the engine writes it:
        disambiguation only against a legal rival (file first, rank when the
        file does not tell), "x" for captures, "=Q", and "+" or "#" exactly
        when the move checks or mates."""
        if legal is None:
            legal = self.legal_moves()
        p = self.sq[m.frm].upper()
        if m.castle:
            text = "O-O" if m.to & 15 == 6 else "O-O-O"
        elif p == "P":
            text = FILES[m.frm & 15] + ("x" + sq_name(m.to) if m.capture else str((m.to >> 4) + 1))
        else:
            text = p + self._disambiguation(m, p, legal) + ("x" if m.capture else "") + sq_name(m.to)
        if m.promo:
            text += "=" + m.promo
        after = self.make(m)
        if after.in_check():
            text += "#" if not after.legal_moves() else "+"
        return text

    def _disambiguation(self, m, p, legal):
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
        return (FILES[m.frm & 15] if file_flag else "") + (str((m.frm >> 4) + 1) if rank_flag else "")

    def key(self):
        """Placement, side, castling, and the en-passant square only when an
        en-passant capture is legal (as the engine's full key)."""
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
        return "/".join(rows) + (" w " if self.side == WHITE else " b ") + (self.castling or "-") + " " + ep


class Game:
    """A game as a GUI keeps it: the position it started from and the moves
    played since, in coordinate text."""

    def __init__(self, fen=START_FEN):
        self.fen = fen
        self.moves = []
        self.positions = [Position(fen)]

    @property
    def position(self):
        return self.positions[-1]

    def is_legal(self, text):
        return self.position.find_coord(text) is not None

    def push(self, text):
        self.positions.append(self.position.play(text))
        self.moves.append(text)

    def pop(self):
        if self.moves:
            self.moves.pop()
            self.positions.pop()
