// board.js: the board on the page, a cm-chessboard board used through its
// public interface only: the position, the orientation, move input, and
// its markers and arrows extensions. The page's own marks (the last two
// moves, a king in check) are marker types of their own, which the board's
// move input (that clears its frames) leaves alone.
'use strict';

import { Chessboard, COLOR, INPUT_EVENT_TYPE } from './vendor/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from './vendor/cm-chessboard/src/extensions/markers/Markers.js';
import { Arrows, ARROW_TYPE } from './vendor/cm-chessboard/src/extensions/arrows/Arrows.js';
import {
  PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE,
} from './vendor/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';

const mkLAST = { class: 'marker-last', slice: 'markerSquare' };  // the last move
const mkPREVIOUS = { class: 'marker-previous', slice: 'markerFrame' };  // the move before it
const mkCHECK = { class: 'marker-check', slice: 'markerCircleFilled' };  // a king in check
// Arrows: the first line's move, and the others' (MultiPV).
const rgarrowLINE = [ARROW_TYPE.success, ARROW_TYPE.info, ARROW_TYPE.secondary, ARROW_TYPE.secondary,
  ARROW_TYPE.secondary];

const szPieceName = { p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' };

export class Board {
  // handlers: fCanStart(square) whether a move may start there (and its
  // legal moves are dotted by legalTargets(square)), onMove(from, to,
  // promotion) for a move made, which returns whether it was played.
  constructor(el, fen, co, handlers) {
    this.el = el;
    this.handlers = handlers;
    this.board = new Chessboard(el, {
      position: fen,
      orientation: co === 'w' ? COLOR.white : COLOR.black,
      assetsUrl: 'vendor/cm-chessboard/assets/',
      style: { pieces: { file: 'pieces/standard.svg' }, animationDuration: 200 },
      extensions: [{ class: Markers }, { class: Arrows }, { class: PromotionDialog }],
    });
    this.fen = fen;  // the position to show
    this.fenShown = fen;  // the position the board was last given
    this.coBottom = co;
    this.taskTurn = Promise.resolve();
    this.cBusy = 0;  // moves and turns under way (a test waits for none)
    this.szArrows = '';
    this.szMarks = '';
    // While a move made on the board is checked, and until the board has
    // moved its piece, the position is only noted: the board's own move
    // must find its piece where it was.
    this.fInMove = false;
    this.fPromoting = false;
    this.board.enableMoveInput((event) => this.OnInput(event));
  }

  FBusy() {
    return this.cBusy > 0;
  }

  // Shows fen, moving the pieces there.
  SetPosition(fen, fAnimate = true) {
    this.fen = fen;
    if (this.fInMove || fen === this.fenShown)
      return Promise.resolve();
    this.fenShown = fen;
    this.cBusy++;
    return this.board.setPosition(fen, fAnimate).finally(() => this.cBusy--);
  }

  // The board turns one turn at a time (it takes no second turn while it
  // turns): each waits for the one before.
  SetOrientation(co) {
    if (co === this.coBottom)
      return;
    this.coBottom = co;
    this.cBusy++;
    this.taskTurn = this.taskTurn.then(() => this.board.setOrientation(co === 'w' ? COLOR.white : COLOR.black))
      .finally(() => this.cBusy--);
  }

  Orientation() {
    return this.board.getOrientation();
  }

  // The marks: the last move and the one before it ({from, to} or null),
  // and the square of a king in check (or null).
  SetMarks(mvLast, mvPrevious, sqCheck) {
    const szMarks = JSON.stringify([mvLast?.from, mvLast?.to, mvPrevious?.from, mvPrevious?.to, sqCheck]);
    if (szMarks === this.szMarks)
      return;
    this.szMarks = szMarks;
    for (const mk of [mkLAST, mkPREVIOUS, mkCHECK])
      this.board.removeMarkers(mk);
    if (mvPrevious) {
      this.board.addMarker(mkPREVIOUS, mvPrevious.from);
      this.board.addMarker(mkPREVIOUS, mvPrevious.to);
    }
    if (mvLast) {
      this.board.addMarker(mkLAST, mvLast.from);
      this.board.addMarker(mkLAST, mvLast.to);
    }
    if (sqCheck)
      this.board.addMarker(mkCHECK, sqCheck);
  }

  // Arrows for the lines' first moves ("e2e4", best first); none for [].
  SetArrows(rgszMove) {
    const szArrows = rgszMove.join(' ');
    if (szArrows === this.szArrows)
      return;
    this.szArrows = szArrows;
    this.board.removeArrows();
    // The best line's arrow is drawn last, over the others.
    for (let i = Math.min(rgszMove.length, rgarrowLINE.length) - 1; i >= 0; i--) {
      const sz = rgszMove[i];
      if (sz && sz.length >= 4)
        this.board.addArrow(rgarrowLINE[i], sz.slice(0, 2), sz.slice(2, 4));
    }
  }

  OnInput(event) {
    switch (event.type) {
      case INPUT_EVENT_TYPE.moveInputStarted: {
        if (!this.handlers.fCanStart(event.squareFrom))
          return false;
        const rgsq = this.handlers.legalTargets(event.squareFrom);
        for (const sq of rgsq)
          this.board.addMarker(MARKER_TYPE.dot, sq);
        return rgsq.length > 0;
      }
      case INPUT_EVENT_TYPE.validateMoveInput: {
        this.board.removeMarkers(MARKER_TYPE.dot);
        this.fInMove = true;
        const fLegal = this.OnValidate(event.squareFrom, event.squareTo);
        if (!fLegal)
          this.fInMove = false;
        else
          setTimeout(() => this.EndMove(), 0);  // should the board not say it has finished
        return fLegal;
      }
      case INPUT_EVENT_TYPE.moveInputCanceled:
        this.board.removeMarkers(MARKER_TYPE.dot);
        break;
      case INPUT_EVENT_TYPE.moveInputFinished:
        // Castling, en passant: the board shows the position the move
        // made, once it has moved the piece (a promotion, once it is chosen).
        this.EndMove();
        break;
    }
    return undefined;
  }

  EndMove() {
    if (!this.fInMove)
      return;
    this.fInMove = false;
    if (!this.fPromoting) {
      this.fenShown = null;  // the board shows the piece it moved, not the whole move
      this.SetPosition(this.fen, true);
    }
  }

  OnValidate(sqFrom, sqTo) {
    if (!this.handlers.legalTargets(sqFrom).includes(sqTo))
      return false;
    if (this.handlers.fPromotion(sqFrom, sqTo)) {
      const co = this.board.getPiece(sqFrom)?.charAt(0) === 'b' ? COLOR.black : COLOR.white;
      this.fPromoting = true;
      this.board.showPromotionDialog(sqTo, co, (result) => {
        this.fPromoting = false;
        if (result && result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected)
          this.handlers.onMove(sqFrom, sqTo, result.piece.charAt(1));
        this.fenShown = null;  // the board shows the pawn it moved
        this.SetPosition(this.fen, true);
      });
      return true;
    }
    return this.handlers.onMove(sqFrom, sqTo, undefined);
  }
}

// The pieces on a chess.js board in words, for a screen reader: "White:
// king g1, queen d1, ...; Black: ...".
export function SzPiecesSpoken(chess) {
  const rgsz = { w: [], b: [] };
  const rgpcOrder = ['k', 'q', 'r', 'b', 'n', 'p'];
  const rgsq = chess.board().flat().filter(Boolean)
    .sort((a, b) => rgpcOrder.indexOf(a.type) - rgpcOrder.indexOf(b.type));
  for (const sq of rgsq)
    rgsz[sq.color].push(szPieceName[sq.type] + ' ' + sq.square);
  return 'White: ' + (rgsz.w.join(', ') || 'none') + '. Black: ' + (rgsz.b.join(', ') || 'none') + '.';
}

// A move in words: "knight from g1 to f3", "pawn takes on d5, check",
// "castles king side".
export function SzMoveSpoken(mv) {
  let sz;
  if (mv.san.startsWith('O-O-O'))
    sz = 'castles queen side';
  else if (mv.san.startsWith('O-O'))
    sz = 'castles king side';
  else
    sz = `${szPieceName[mv.piece]} from ${mv.from} ${mv.captured ? 'takes on' : 'to'} ${mv.to}`;
  if (mv.promotion)
    sz += ', promotes to ' + szPieceName[mv.promotion];
  if (mv.san.endsWith('#'))
    sz += ', checkmate';
  else if (mv.san.endsWith('+'))
    sz += ', check';
  return sz;
}
