// play.js: a game against the engine: its turn (the search, its move or a
// move refused), what follows each move (clocks, the store, the result and
// its dialog, a flag), and the game's controls (new game, take back,
// resign, the side, the time control).
'use strict';

import { Analyse, CopyPgn } from './analysis.js';
import { SzMoveSpoken } from './board.js';
import { Clocks, ControlOfValue } from './clocks.js';
import * as dialogs from './dialogs.js';
import { Game, MoveOfUci } from './game.js';
import { Announce, SetBottom } from './input.js';
import { ApplyOptions } from './options.js';
import { $, Save, SzToday, app, settings } from './state.js';
import { Render, RenderArrows } from './view.js';

// What the engine does once it is ready, or after a reload: its move when
// it is its turn, or the analysis; in a game on the clock, the clock of the
// side to move runs again.
export function Resume() {
  if (settings.szMode === 'analyse') {
    Analyse();
    return;
  }
  if (app.clocks && app.game.Cply() > 0 && !app.game.Over())
    app.clocks.Start(app.game.chess.turn());
  EngineTurn();
}

// In a game that goes on, the engine's turn.
export function FEngineToMove() {
  return settings.szMode === 'play' && !app.game.Over() && app.game.chess.turn() !== settings.coHuman;
}

// Asks the engine for its move when it is its turn.
export function EngineTurn() {
  if (app.szEngineState !== 'ready' || app.searchPlay || app.szHalted || !FEngineToMove())
    return;
  ApplyOptions();
  const fen = app.game.chess.fen();
  let szGo;
  if (app.clocks) {
    const msInc = app.clocks.control.msInc;
    szGo = `go wtime ${Math.max(0, Math.round(app.clocks.MsLeft('w')))} btime ` +
      `${Math.max(0, Math.round(app.clocks.MsLeft('b')))} winc ${msInc} binc ${msInc}`;
  } else {
    szGo = 'go movetime ' + settings.szTime.split(' ')[1];
  }
  const depth = /^depth (\d+)$/.exec(settings.szStrength);
  if (depth)
    szGo += ' depth ' + depth[1];
  app.searchPlay = app.engine.Search(app.game.SzUciPosition(app.game.Cply()), szGo, {
    onStart: () => app.thinking.Clear(fen),
    onInfo: (rgsz) => {
      if (app.thinking.OnInfo(rgsz))
        RenderArrows();
    },
    onString: (sz) => app.thinking.OnString(sz),
    onBestMove: (szMove) => OnEngineMove(szMove),
  });
  Render();
}

// The engine's search for its move stops, and its move is dropped.
export function CancelEngineTurn() {
  if (app.searchPlay) {
    app.engine.Cancel(app.searchPlay);
    app.searchPlay = null;
  }
}

// The engine's move: played, or, when the page finds it not legal, the
// engine's turn stops there with a message (it is not asked again).
export function OnEngineMove(szMove) {
  app.searchPlay = null;
  const mv = /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(szMove) ? app.game.Play(MoveOfUci(szMove)) : null;
  if (!mv) {
    app.szHalted = `Tolvex answered "${szMove}", which is not a legal move here, so its turn has stopped. ` +
      'Take back your move or start a new game.';
    console.warn('the engine\'s move ' + szMove + ' is not legal in ' + app.game.chess.fen());
    app.clocks?.Stop();
    Announce(app.szHalted);
    Render();
    return;
  }
  AfterMove(mv, `Tolvex played ${mv.san}: ${SzMoveSpoken(mv)}.`);
}

// After either side's move: the clocks, what a screen reader hears, the
// store, and what comes next.
export function AfterMove(mv, szSpoken) {
  if (app.clocks && settings.szMode === 'play') {
    app.clocks.Moved(mv.color);
    if (!app.game.Over())
      app.clocks.Start(app.game.chess.turn());
  }
  const result = app.game.Result();
  Announce(szSpoken + (result ? ' ' + SzResultText(result) : ''));
  Save();
  Render();
  if (settings.szMode === 'analyse')
    Analyse();
  else if (app.game.Over())
    Finish();
  else
    EngineTurn();
}

// The game has ended: the clocks stop, and the dialog says how (once).
export async function Finish() {
  CancelEngineTurn();
  app.clocks?.Stop();
  Save();
  Render();
  if (app.fResultShown || settings.szMode !== 'play')
    return;
  app.fResultShown = true;
  Save();
  const result = app.game.Result();
  const szChoice = await dialogs.SzResultChoice(SzResultTitle(result),
    `The game ends ${result.szResult}, ${result.szReason}.`);
  if (szChoice === 'new')
    NewGame(false);
  else if (szChoice === 'copy')
    CopyPgn();
}

// "You win", "Tolvex wins", "A draw" (in an analysis: "White wins", ...).
export function SzResultTitle(result) {
  if (result.szResult === '1/2-1/2')
    return 'A draw';
  const coWinner = result.szResult === '1-0' ? 'w' : 'b';
  if (settings.szMode !== 'play')
    return coWinner === 'w' ? 'White wins' : 'Black wins';
  return coWinner === settings.coHuman ? 'You win' : 'Tolvex wins';
}

// "You win by checkmate (1-0).", "A draw by repetition (1/2-1/2)."
export function SzResultText(result) {
  return `${SzResultTitle(result)} ${result.szReason} (${result.szResult}).`;
}

// A clock that reaches zero loses the game (a draw when the other side
// has only its king).
export function CheckFlags() {
  if (!app.clocks || app.clocks.coRunning === null || app.game.Over())
    return;
  const co = app.clocks.coRunning;
  if (app.clocks.MsLeft(co) > 0)
    return;
  app.clocks.Stop();
  const coOther = co === 'w' ? 'b' : 'w';
  const fBare = app.game.chess.board().flat().every((sq) => !sq || sq.color !== coOther || sq.type === 'k');
  app.game.End(fBare ? '1/2-1/2' : (co === 'w' ? '0-1' : '1-0'),
    fBare ? 'on time, as the other side cannot mate' : 'on time');
  Announce(SzResultText(app.game.Result()));
  Finish();
}

// A game with moves that has not ended: lost by a new one, so asked first.
export function FGameInProgress() {
  return app.game.Cply() > 0 && !app.game.Over();
}

// Whether the game may go: at once where none is in progress, else when
// the player says so.
export async function FMayDiscard(szDoing) {
  if (!FGameInProgress())
    return true;
  return dialogs.FConfirm(`${szDoing} The game in progress will be lost.`, 'Yes, go on', 'No, keep it');
}

// A new game from the start, the player on the side the form says.
export async function NewGame(fAsk = true) {
  if (fAsk && !(await FMayDiscard('Start a new game?')))
    return;
  StartGame(new Game(), $('side').value);
}

// Starts game (a new one, or one loaded) with the player on co.
export function StartGame(gameNew, co) {
  CancelEngineTurn();
  app.game = gameNew;
  settings.coHuman = co;
  app.szDate = SzToday();
  app.fResultShown = false;
  app.szHalted = null;
  const control = ControlOfValue(settings.szTime);
  app.clocks = control ? new Clocks(control) : null;
  SetBottom(co);
  app.thinking.Clear();
  app.thinking.ShowBar(null);
  app.engine.Send('ucinewgame');
  Save();
  Render();
  Resume();
}

// Takes back the player's last move and the engine's answer to it (or the
// search for one), so that the player is to move again.
export function TakeBack() {
  const iLast = app.game.rgmv.findLastIndex((mv) => mv.color === settings.coHuman);
  if (iLast < 0)
    return;
  CancelEngineTurn();
  app.game.Truncate(iLast);
  app.game.plyView = app.game.Cply();
  app.szHalted = null;
  app.fResultShown = false;
  if (app.clocks && app.game.Cply() > 0)
    app.clocks.Start(app.game.chess.turn());
  Save();
  Render();
}

// The player gives up the game, once they have said so.
export async function Resign() {
  if (!FGameInProgress() || settings.szMode !== 'play')
    return;
  if (!(await dialogs.FConfirm('Resign this game?', 'Yes, resign', 'No, play on')))
    return;
  app.game.End(settings.coHuman === 'w' ? '0-1' : '1-0', 'by resignation');
  Announce(SzResultText(app.game.Result()));
  Finish();
}

// The side the player takes: before the first move in the same position
// (the engine moves if it is its turn), later in a new game.
export async function OnSideChange() {
  const co = $('side').value;
  if (app.game.Cply() === 0) {
    // Nothing played yet: the same position, the other side for each.
    CancelEngineTurn();
    settings.coHuman = co;
    SetBottom(co);
    Save();
    Render();
    EngineTurn();
    return;
  }
  if (await FMayDiscard('Start a new game with the other side?'))
    StartGame(new Game(), co);
  else
    $('side').value = settings.coHuman;
}

// A time a move changes from the engine's next move on; a change to or
// from clocks starts a new game (asked first where one is in progress).
export async function OnTimeChange() {
  const szTime = $('time').value;
  const fClock = ControlOfValue(szTime) || ControlOfValue(settings.szTime);
  if (fClock && FGameInProgress() && !(await FMayDiscard('A new time control starts a new game.'))) {
    $('time').value = settings.szTime;
    return;
  }
  settings.szTime = szTime;
  if (fClock && app.game.Cply() > 0)
    StartGame(new Game(), settings.coHuman);
  else {
    const control = ControlOfValue(szTime);
    app.clocks = control ? new Clocks(control) : null;
    Save();
    Render();
  }
}
