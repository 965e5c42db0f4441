"""The rules of chess as a GUI needs them to keep track of a game: positions
from FEN, the legal moves in coordinate form ("e2e4", "e7e8q", castling as
the king's move), and playing them. Written for the stress tests, plain and
independent of the engine; speed does not matter here.
"""

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

KNIGHT = (14, 31, 33, 18, -14, -31, -33, -18)
BISHOP = (15, 17, -15, -17)
ROOK = (1, -1, 16, -16)
KING = BISHOP + ROOK


def on_board(sq):
    return (sq & 0x88) == 0


def sq_name(sq):
    return "abcdefgh"[sq & 15] + "12345678"[sq >> 4]


def name_sq(text):
    return "abcdefgh".index(text[0]) + 16 * "12345678".index(text[1])


def colour(piece):
    return "w" if piece.isupper() else "b"


class Position:
    """A position: board (0x88 list of piece letters or None), side to move
    ("w"/"b"), castling rights (a set of "KQkq"), en-passant square (or
    None), half-move clock and full-move number."""

    def __init__(self, fen=START_FEN):
        fields = fen.split()
        self.board = [None] * 128
        rank, file = 7, 0
        for ch in fields[0]:
            if ch == "/":
                rank, file = rank - 1, 0
            elif ch.isdigit():
                file += int(ch)
            else:
                self.board[rank * 16 + file] = ch
                file += 1
        self.side = fields[1]
        self.castling = set(fields[2]) - {"-"}
        self.ep = None if fields[3] == "-" else name_sq(fields[3])
        self.halfmoves = int(fields[4]) if len(fields) > 4 else 0
        self.fullmoves = int(fields[5]) if len(fields) > 5 else 1

    def copy(self):
        other = Position.__new__(Position)
        other.board = list(self.board)
        other.side = self.side
        other.castling = set(self.castling)
        other.ep = self.ep
        other.halfmoves = self.halfmoves
        other.fullmoves = self.fullmoves
        return other

    def king(self, side):
        letter = "K" if side == "w" else "k"
        return self.board.index(letter)

    def attacked(self, sq, by):
        """Whether side `by` attacks square sq."""
        board = self.board
        pawn = "P" if by == "w" else "p"
        for d in ((-15, -17) if by == "w" else (15, 17)):
            t = sq + d
            if on_board(t) and board[t] == pawn:
                return True
        for steps, letters in ((KNIGHT, "N"), (KING, "K")):
            for d in steps:
                t = sq + d
                if on_board(t) and board[t] is not None and board[t].upper() == letters \
                        and colour(board[t]) == by:
                    return True
        for steps, letters in ((BISHOP, "BQ"), (ROOK, "RQ")):
            for d in steps:
                t = sq + d
                while on_board(t):
                    piece = board[t]
                    if piece is not None:
                        if colour(piece) == by and piece.upper() in letters:
                            return True
                        break
                    t += d
        return False

    def in_check(self, side=None):
        side = side or self.side
        return self.attacked(self.king(side), "b" if side == "w" else "w")

    def pseudo_moves(self):
        board, side = self.board, self.side
        them = "b" if side == "w" else "w"
        moves = []
        for sq in range(128):
            piece = board[sq]
            if piece is None or colour(piece) != side:
                continue
            kind = piece.upper()
            if kind == "P":
                push = 16 if side == "w" else -16
                last = 7 if side == "w" else 0
                promos = "qrbn"
                t = sq + push
                if on_board(t) and board[t] is None:
                    if t >> 4 == last:
                        moves += [sq_name(sq) + sq_name(t) + p for p in promos]
                    else:
                        moves.append(sq_name(sq) + sq_name(t))
                        start = 1 if side == "w" else 6
                        if sq >> 4 == start and board[t + push] is None:
                            moves.append(sq_name(sq) + sq_name(t + push))
                for d in (push - 1, push + 1):
                    t = sq + d
                    if not on_board(t):
                        continue
                    if (board[t] is not None and colour(board[t]) == them) or t == self.ep:
                        if t >> 4 == last:
                            moves += [sq_name(sq) + sq_name(t) + p for p in promos]
                        else:
                            moves.append(sq_name(sq) + sq_name(t))
                continue
            steps = {"N": KNIGHT, "B": BISHOP, "R": ROOK, "Q": KING, "K": KING}[kind]
            slide = kind in "BRQ"
            for d in steps:
                t = sq + d
                while on_board(t):
                    if board[t] is not None:
                        if colour(board[t]) == them:
                            moves.append(sq_name(sq) + sq_name(t))
                        break
                    moves.append(sq_name(sq) + sq_name(t))
                    if not slide:
                        break
                    t += d
            if kind == "K" and not self.in_check():
                rank = 0 if side == "w" else 112
                rights = ("K", "Q") if side == "w" else ("k", "q")
                if rights[0] in self.castling and sq == rank + 4 and \
                        board[rank + 5] is None and board[rank + 6] is None and \
                        not self.attacked(rank + 5, them):
                    moves.append(sq_name(sq) + sq_name(rank + 6))
                if rights[1] in self.castling and sq == rank + 4 and \
                        board[rank + 3] is None and board[rank + 2] is None and \
                        board[rank + 1] is None and not self.attacked(rank + 3, them):
                    moves.append(sq_name(sq) + sq_name(rank + 2))
        return moves

    def play(self, move):
        """The position after a move given in coordinate form (not checked)."""
        nxt = self.copy()
        board = nxt.board
        frm, to = name_sq(move[0:2]), name_sq(move[2:4])
        piece = board[frm]
        capture = board[to] is not None
        board[to], board[frm] = piece, None
        if piece.upper() == "P":
            if to == self.ep:
                board[to + (-16 if self.side == "w" else 16)] = None
                capture = True
            if len(move) == 5:
                board[to] = move[4].upper() if self.side == "w" else move[4]
        nxt.ep = None
        if piece.upper() == "P" and abs(to - frm) == 32:
            nxt.ep = (frm + to) // 2
        if piece.upper() == "K" and abs(to - frm) == 2:
            rook_from, rook_to = (frm + 3, frm + 1) if to > frm else (frm - 4, frm - 1)
            board[rook_to], board[rook_from] = board[rook_from], None
        for sq, right in ((4, "KQ"), (0, "Q"), (7, "K"), (116, "kq"), (112, "q"), (119, "k")):
            if frm == sq or to == sq:
                nxt.castling -= set(right)
        nxt.halfmoves = 0 if capture or piece.upper() == "P" else self.halfmoves + 1
        if self.side == "b":
            nxt.fullmoves += 1
        nxt.side = "b" if self.side == "w" else "w"
        return nxt

    def legal_moves(self):
        legal = []
        for move in self.pseudo_moves():
            after = self.play(move)
            if not after.attacked(after.king(self.side), after.side):
                legal.append(move)
        return legal


class Game:
    """A game as the GUI keeps it: the position it started from and the
    moves played since."""

    def __init__(self, fen=START_FEN):
        self.fen = fen
        self.moves = []
        self.positions = [Position(fen)]

    @property
    def position(self):
        return self.positions[-1]

    def is_legal(self, move):
        return move in self.position.legal_moves()

    def push(self, move):
        self.moves.append(move)
        self.positions.append(self.position.play(move))

    def pop(self):
        if self.moves:
            self.moves.pop()
            self.positions.pop()
