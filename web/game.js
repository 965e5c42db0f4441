// game.js: a game as the page keeps it: the position it started from, its
// moves (chess.js's records), how it ended when not by the rules on the
// board (a resignation, a flag), and the move shown (plyView: the number of
// moves played on the board shown). chess.js checks every move.
'use strict';

import { Chess } from './vendor/chess.js/chess.js';

export const fenSTART = new Chess().fen();

// "e7e8q" as chess.js takes it.
export function MoveOfUci(szMove) {
  return { from: szMove.slice(0, 2), to: szMove.slice(2, 4), promotion: szMove[4] };
}

export class Game {
  constructor(fenStart = fenSTART) {
    this.chess = new Chess(fenStart);  // the position after the last move
    this.fenStart = this.chess.fen();
    this.rgmv = [];
    this.ending = null;  // {szResult, szReason} for a game ended off the board ("on time")
    this.plyView = 0;
  }

  Cply() {
    return this.rgmv.length;
  }

  FAtEnd() {
    return this.plyView === this.rgmv.length;
  }

  // A chess.js game at ply (the moves before it in its history).
  ChessAt(ply) {
    if (ply === this.rgmv.length)
      return this.chess;
    const chess = new Chess(this.fenStart);
    for (const mv of this.rgmv.slice(0, ply))
      chess.move(mv);
    return chess;
  }

  FenAt(ply) {
    return ply === 0 ? this.fenStart : this.rgmv[ply - 1].after;
  }

  // "position fen ... moves ..." (or "position startpos ...") for ply.
  SzUciPosition(ply) {
    const szMoves = this.rgmv.slice(0, ply).map((mv) => mv.lan).join(' ');
    const szStart = this.fenStart === fenSTART ? 'position startpos' : 'position fen ' + this.fenStart;
    return szStart + (szMoves ? ' moves ' + szMoves : '');
  }

  // Plays mvWanted (a chess.js move or SAN) after the last move; returns the
  // move, or null when it is not legal there.
  Play(mvWanted) {
    if (this.Over())
      return null;
    let mv = null;
    try {
      mv = this.chess.move(mvWanted);
    } catch (err) {
      return null;
    }
    this.rgmv.push(mv);
    this.plyView = this.rgmv.length;
    return mv;
  }

  // Drops the moves after ply (and an ending off the board).
  Truncate(ply) {
    while (this.rgmv.length > ply) {
      this.chess.undo();
      this.rgmv.pop();
    }
    this.ending = null;
    this.plyView = Math.min(this.plyView, ply);
  }

  End(szResult, szReason) {
    this.ending = { szResult, szReason };
  }

  // The result at the end: {szResult, szReason}, or null while it goes on.
  Result() {
    if (this.ending)
      return this.ending;
    return ResultOf(this.chess);
  }

  Over() {
    return this.Result() !== null;
  }

  // The game in PGN with the given tags (the result's own is added).
  SzPgn(tags) {
    const chess = new Chess(this.fenStart);
    for (const mv of this.rgmv)
      chess.move(mv);
    for (const [szKey, szValue] of Object.entries(tags))
      chess.setHeader(szKey, szValue);
    if (this.fenStart !== fenSTART) {
      chess.setHeader('SetUp', '1');
      chess.setHeader('FEN', this.fenStart);
    }
    chess.setHeader('Result', this.Result()?.szResult ?? '*');
    return chess.pgn({ maxWidth: 80 });
  }

  // What the store keeps, and the game made again from it (null when it
  // does not replay).
  ToRecord() {
    return { fenStart: this.fenStart, rgszMove: this.rgmv.map((mv) => mv.lan), ending: this.ending,
      plyView: this.plyView };
  }

  static FromRecord(rec) {
    try {
      const game = new Game(rec.fenStart);
      for (const szMove of rec.rgszMove)
        if (!game.Play(MoveOfUci(szMove)))
          return null;
      if (rec.ending)
        game.End(String(rec.ending.szResult), String(rec.ending.szReason));
      game.plyView = Math.max(0, Math.min(game.Cply(), Number(rec.plyView) || 0));
      return game;
    } catch (err) {
      return null;
    }
  }

  // A game from pasted text: a FEN, or a PGN (possibly from a position of
  // its own); {game} or {szError}.
  static FromText(szText) {
    const sz = szText.trim();
    if (!sz)
      return { szError: 'Paste a FEN or a PGN first.' };
    if (/^[1-8pnbrqkPNBRQK/]+\s+[wb](\s|$)/.test(sz)) {
      try {
        return { game: new Game(sz) };
      } catch (err) {
        return { szError: 'That FEN is not a legal position: ' + err.message };
      }
    }
    const chess = new Chess();
    try {
      chess.loadPgn(sz);
    } catch (err) {
      return { szError: 'That is neither a FEN nor a PGN that can be read: ' + err.message };
    }
    const game = new Game(chess.getHeaders().FEN ?? fenSTART);
    for (const mv of chess.history({ verbose: true }))
      game.Play(mv);
    const szResult = chess.getHeaders().Result;
    if (!game.Over() && ['1-0', '0-1', '1/2-1/2'].includes(szResult))
      game.End(szResult, 'as the PGN says');
    return { game };
  }
}

// How a chess.js position has ended by the rules, or null: the result and
// the reason in words ("by checkmate").
export function ResultOf(chess) {
  if (chess.isCheckmate())
    return { szResult: chess.turn() === 'w' ? '0-1' : '1-0', szReason: 'by checkmate' };
  if (chess.isStalemate())
    return { szResult: '1/2-1/2', szReason: 'by stalemate' };
  if (chess.isInsufficientMaterial())
    return { szResult: '1/2-1/2', szReason: 'as neither side can mate' };
  if (chess.isThreefoldRepetition())
    return { szResult: '1/2-1/2', szReason: 'by repetition' };
  if (chess.isDrawByFiftyMoves())
    return { szResult: '1/2-1/2', szReason: 'by the fifty-move rule' };
  return null;
}

// SAN moves from the position of fen, with move numbers: "12... Nf6 13. e5".
export function SzSanLine(fen, rgszSan) {
  const rgszField = fen.split(' ');
  let n = Number(rgszField[5]) || 1;
  let fWhite = rgszField[1] === 'w';
  const rgsz = [];
  rgszSan.forEach((szSan, i) => {
    if (fWhite)
      rgsz.push(n + '.\u00a0' + szSan);
    else
      rgsz.push(i === 0 ? n + '...\u00a0' + szSan : szSan);
    if (!fWhite)
      n++;
    fWhite = !fWhite;
  });
  return rgsz.join(' ');
}

// A line of UCI moves from fen in SAN, up to the first that is not legal.
export function RgszSanOfUci(fen, rgszUci) {
  const chess = new Chess(fen);
  const rgszSan = [];
  for (const szMove of rgszUci) {
    try {
      rgszSan.push(chess.move(MoveOfUci(szMove)).san);
    } catch (err) {
      break;
    }
  }
  return rgszSan;
}

// A typed move: coordinates ("e2e4", "e7-e8q") or SAN ("Nf3", "nf3",
// "O-O", "0-0", "exd5"), as chess.js's move, or null when it is not legal.
export function MoveOfTyped(chess, szTyped) {
  const sz = szTyped.trim().replace(/[!?+#]+$/, '');
  const coord = /^([a-h][1-8])[-x]?([a-h][1-8])=?([qrbnQRBN])?$/.exec(sz);
  const rgmvLegal = chess.moves({ verbose: true });
  if (coord) {
    const promotion = coord[3]?.toLowerCase();
    return rgmvLegal.find((mv) => mv.from === coord[1] && mv.to === coord[2] &&
        (mv.promotion ?? undefined) === (promotion ?? (mv.promotion ? 'q' : undefined))) ?? null;
  }
  const castle = /^[oO0]-[oO0](-[oO0])?$/.exec(sz);
  const szSan = castle ? (castle[1] ? 'O-O-O' : 'O-O') : sz;
  const rgszTry = [szSan];
  // A piece letter typed small: "nf3" is Nf3 (but "bxc3" is a pawn's first).
  if (/^[nbrqk]/.test(szSan))
    rgszTry.push(szSan[0].toUpperCase() + szSan.slice(1));
  const Bare = (szMove) => szMove.replace(/[+#]$/, '');
  for (const szTry of rgszTry) {
    const szPromotion = szTry.replace(/=?([QRBNqrbn])$/, (m, c) => '=' + c.toUpperCase());
    const mv = rgmvLegal.find((m) => Bare(m.san) === szTry || Bare(m.san) === szPromotion);
    if (mv)
      return mv;
  }
  return null;
}
