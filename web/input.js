// input.js: the player's input: moves on the board and typed, the steps
// through the game (buttons and keys), and what a screen reader is told.
'use strict';

import { Analyse } from './analysis.js';
import { SzMoveSpoken } from './board.js';
import * as dialogs from './dialogs.js';
import { MoveOfTyped, ResultOf } from './game.js';
import { AfterMove } from './play.js';
import { $, Save, app, settings } from './state.js';
import { Render } from './view.js';

// The position moves are made in: the game's last in a game, the one shown
// in an analysis.
export function ChessInPlay() {
  return settings.szMode === 'analyse' ? app.game.ChessAt(app.game.plyView) : app.game.chess;
}

// Whether the player may move now: in a game, at its last move and on
// their turn; in an analysis, for either side, unless the game has ended
// at the position shown. Never before the engine is ready, nor under a
// dialog.
export function FHumanMayMove() {
  if (app.szEngineState !== 'ready' || dialogs.FOpen())
    return false;
  if (settings.szMode === 'analyse')
    return !ResultOf(app.game.ChessAt(app.game.plyView));
  return app.game.FAtEnd() && !app.game.Over() && !app.searchPlay && app.game.chess.turn() === settings.coHuman;
}

// Whether a move may start on sq: a piece of the side to move, now.
export function FCanMoveFrom(sq) {
  const piece = FHumanMayMove() ? ChessInPlay().get(sq) : null;
  return Boolean(piece) && piece.color === ChessInPlay().turn();
}

// Says why the player cannot move now, or null when they can.
export function SzWhyNoMove() {
  if (app.szBootProblem || app.szEngineState === 'failed')
    return 'The engine is not running, so the board takes no move.';
  if (app.szEngineState !== 'ready')
    return 'Wait a moment: the engine is starting.';
  if (settings.szMode === 'play') {
    if (app.game.Over())
      return 'The game is over: start a new game, or analyse it.';
    if (!app.game.FAtEnd())
      return 'An earlier move is shown: go to the last move (End) to play.';
    if (app.game.chess.turn() !== settings.coHuman)
      return 'It is Tolvex\u2019s move.';
  }
  return null;
}

// The player's move, from the board or typed: true when it is played.
export function PlayHuman(mvWanted) {
  if (!FHumanMayMove())
    return false;
  if (settings.szMode === 'analyse') {
    // The game's next move steps forward; another starts a new line there
    // (the moves after the one shown go, and an ending a PGN gave).
    const mvNext = app.game.rgmv[app.game.plyView];
    if (mvNext && mvNext.from === mvWanted.from && mvNext.to === mvWanted.to &&
        (!mvNext.promotion || mvNext.promotion === mvWanted.promotion)) {
      StepTo(app.game.plyView + 1);
      return true;
    }
    app.game.Truncate(app.game.plyView);
  }
  const mv = app.game.Play(mvWanted);
  if (!mv)
    return false;
  AfterMove(mv, `You played ${mv.san}: ${SzMoveSpoken(mv)}.`);
  return true;
}

// A move typed in the box under the board (Enter): played, or the box
// says why not.
export function OnTypedMove(e) {
  e.preventDefault();
  const input = $('move-entry');
  const szWhy = SzWhyNoMove();
  const mv = szWhy ? null : MoveOfTyped(ChessInPlay(), input.value);
  if (szWhy)
    $('move-error').textContent = szWhy;
  else if (!mv)
    $('move-error').textContent = `"${input.value.trim()}" is not a legal move here.`;
  else if (PlayHuman({ from: mv.from, to: mv.to, promotion: mv.promotion })) {
    $('move-error').textContent = '';
    input.value = '';
  }
}

// Shows the position after ply moves (the game goes on where it is).
export function StepTo(ply) {
  const plyNew = Math.max(0, Math.min(app.game.Cply(), ply));
  if (plyNew === app.game.plyView)
    return;
  app.game.plyView = plyNew;
  Save();
  const mv = app.game.rgmv[plyNew - 1];
  Announce(mv ? `Shown: after ${SzMoveNumber(plyNew - 1)} ${mv.san}.` : 'Shown: the start position.');
  if (settings.szMode === 'analyse')
    Analyse();
  Render();
}

// The number before the move at ply: "12." for White's, "12..." for Black's.
export function SzMoveNumber(ply) {
  const [, szColor, , , , szNumber] = app.game.fenStart.split(' ');
  const iPly = ply + (szColor === 'b' ? 1 : 0);
  return (Number(szNumber) + Math.floor(iPly / 2)) + (iPly % 2 ? '...' : '.');
}

// The arrow keys, Home and End step through the game, except in a field
// that takes them itself.
export function OnKey(e) {
  if (e.altKey || e.ctrlKey || e.metaKey || dialogs.FOpen())
    return;
  const el = e.target;
  if (el instanceof HTMLInputElement || el instanceof HTMLSelectElement || el instanceof HTMLTextAreaElement)
    return;
  const mapKey = { ArrowLeft: -1, ArrowRight: 1, Home: -Infinity, End: Infinity };
  if (!(e.key in mapKey))
    return;
  e.preventDefault();
  const d = mapKey[e.key];
  StepTo(Number.isFinite(d) ? app.game.plyView + d : (d < 0 ? 0 : app.game.Cply()));
}

// The board with co at the bottom.
export function SetBottom(co) {
  settings.coBottom = co;
  app.board.SetOrientation(co);
}

// What a screen reader says next (a live region).
export function Announce(sz) {
  $('announce').textContent = sz;
}
