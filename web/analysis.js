// analysis.js: the analysis of the position shown (without end, with the
// lines asked for), the change between a game and an analysis, a FEN or
// PGN loaded, and the game as PGN.
'use strict';

import { Clocks, ControlOfValue } from './clocks.js';
import * as dialogs from './dialogs.js';
import { Game, ResultOf } from './game.js';
import { Announce } from './input.js';
import { ApplyOptions } from './options.js';
import { CancelEngineTurn, FGameInProgress, Resume, StartGame } from './play.js';
import { $, Save, app, settings } from './state.js';
import { Render, RenderArrows } from './view.js';

// Searches the position shown, without end, with the lines asked for; or
// stops when it is stopped or the position has no move.
export function Analyse() {
  if (settings.szMode !== 'analyse' || app.szEngineState !== 'ready')
    return;
  const chess = app.game.ChessAt(app.game.plyView);
  // A stopped analysis keeps the lines it found for the position shown.
  if (settings.fAnalysing || app.thinking.fen !== chess.fen())
    app.thinking.Clear(chess.fen());
  const result = ResultOf(chess);
  if (!settings.fAnalysing || result) {
    app.engine.Cancel();
    if (result)
      app.thinking.ShowNote(`No move to analyse: the game has ended ${result.szReason}.`);
    Render();
    return;
  }
  ApplyOptions();
  app.engine.Search(app.game.SzUciPosition(app.game.plyView), 'go infinite', {
    onInfo: (rgsz) => {
      if (app.thinking.OnInfo(rgsz, settings.cLines))
        RenderArrows();
    },
    onString: (sz) => app.thinking.OnString(sz),
  });
  Render();
}

// A game ('play') or an analysis ('analyse') of the same moves. The clocks
// stand still in an analysis; back in the game, the last move is shown and
// the game goes on from there (on new clocks, where it had none).
export function SetMode(szMode) {
  if (szMode === settings.szMode)
    return;
  settings.szMode = szMode;
  CancelEngineTurn();
  app.engine.Cancel();
  app.clocks?.Stop();
  app.thinking.SetMode(szMode === 'analyse' ? 'lines' : 'history');
  if (szMode === 'play') {
    app.game.plyView = app.game.Cply();
    const control = ControlOfValue(settings.szTime);
    if (control && !app.clocks)
      app.clocks = new Clocks(control);
  }
  Save();
  Render();
  Resume();
}

// The position shown becomes a game to play, the player to move in it.
export function PlayFromHere() {
  const co = app.game.ChessAt(app.game.plyView).turn();
  app.game.Truncate(app.game.plyView);
  settings.szMode = 'play';
  app.thinking.SetMode('history');
  app.engine.Cancel();
  $('side').value = co;
  StartGame(app.game, co);
}

// A FEN or PGN pasted in the load dialog: analysed, or played from (the
// player to move, where the game has not ended).
export async function Load() {
  const choice = await dialogs.LoadChoice(Game.FromText,
    FGameInProgress() ? 'The game in progress will be lost.' : null);
  if (!choice)
    return;
  $('board').focus();
  const gameNew = choice.game;
  gameNew.plyView = gameNew.Cply();
  if (choice.szHow === 'play') {
    settings.szMode = 'play';
    app.thinking.SetMode('history');
    app.engine.Cancel();
    const co = gameNew.Over() ? settings.coHuman : gameNew.chess.turn();
    $('side').value = co;
    StartGame(gameNew, co);
    app.fResultShown = gameNew.Over();
    Save();
  } else {
    CancelEngineTurn();
    app.game = gameNew;
    app.szHalted = null;
    app.fResultShown = true;
    app.clocks = null;
    if (settings.szMode === 'analyse') {
      Save();
      Analyse();
    } else {
      SetMode('analyse');
    }
  }
}

// The game in PGN: its tags (the players, the date, the time control) and
// moves, from the position it started from.
export function SzPgn() {
  const szTolvex = 'Tolvex' + (settings.szStrength === 'full' ? '' : ` (${$('strength').selectedOptions[0]?.text})`);
  const fPlay = settings.szMode === 'play';
  const tags = { Event: fPlay ? 'Casual game' : 'Analysis', Site: 'Tolvex web page', Date: app.szDate,
    White: !fPlay ? '?' : settings.coHuman === 'w' ? 'You' : szTolvex,
    Black: !fPlay ? '?' : settings.coHuman === 'b' ? 'You' : szTolvex };
  const control = ControlOfValue(settings.szTime);
  if (control)
    tags.TimeControl = `${control.msBase / 1000}+${control.msInc / 1000}`;
  return app.game.SzPgn(tags);
}

// The PGN shown below the game, and copied where the browser lets the page.
export async function CopyPgn() {
  const szPgn = SzPgn();
  const textarea = $('pgn');
  textarea.value = szPgn;
  textarea.hidden = false;
  try {
    await navigator.clipboard.writeText(szPgn);
    Announce('The game is copied as PGN.');
    $('status').textContent = 'The game is copied as PGN.';
  } catch (err) {
    // No clipboard (not allowed here): the text is selected to copy by hand.
    textarea.select();
    $('status').textContent = 'The game in PGN is below, selected to copy.';
  }
}
