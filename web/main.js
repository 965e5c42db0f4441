// main.js: the page. A game against Tolvex, or an analysis, on a
// cm-chessboard board (board.js); the game and its moves in game.js (chess.js
// checks them); the engine in its web worker (engine.js), spoken to in UCI;
// its thinking shown by thinking.js. What the page does is in play.js (a
// game), analysis.js (an analysis, loading, PGN) and input.js (the
// player's moves and steps), what it asks of the engine in options.js, what
// it shows in view.js, and what they share in state.js. This file makes the
// parts, wires the controls and starts the engine.
'use strict';

import { Engine } from './engine.js';
import { Board } from './board.js';
import { Thinking } from './thinking.js';
import { CopyPgn, Analyse, Load, PlayFromHere, SetMode } from './analysis.js';
import { ChessInPlay, FCanMoveFrom, OnKey, OnTypedMove, PlayHuman, SetBottom, StepTo } from './input.js';
import { FillStrengths, SettingsForOptions } from './options.js';
import { CheckFlags, NewGame, OnSideChange, OnTimeChange, Resign, Resume, TakeBack } from './play.js';
import { $, Restore, Save, app, settings } from './state.js';
import { Render, RenderClocks, RenderLog } from './view.js';

// The engine has started (it is ready: the levels it offers, then what it
// is to do) or has failed (the page says so, and takes no move).
function OnEngineState(szState, szText) {
  app.szEngineState = szState;
  $('engine-state').textContent = szText;
  $('engine-state').classList.toggle('failed', szState === 'failed');
  if (szState === 'failed') {
    app.searchPlay = null;
    app.szNotice = `The engine has stopped: ${szText}. Reload the page to start it again.`;
  } else if (szState === 'ready') {
    FillStrengths();
    Resume();
  }
  Render();
}

// A line on the engine's error stream: shown, and the engine goes on.
function OnEngineNote(sz) {
  app.szNotice = 'The engine wrote on its error stream: ' + sz;
  Render();
}

// The controls, the keys and the clocks' ticks.
function Wire() {
  $('new-game').addEventListener('click', () => NewGame(true));
  $('side').addEventListener('change', OnSideChange);
  $('strength').addEventListener('change', () => {
    settings.szStrength = $('strength').value;
    Save();
  });
  $('time').addEventListener('change', OnTimeChange);
  $('book').addEventListener('change', () => {
    settings.fBook = $('book').checked;
    Save();
  });
  $('show-thinking').addEventListener('change', () => {
    settings.fShowThinking = $('show-thinking').checked;
    Save();
    Render();
  });
  $('take-back').addEventListener('click', TakeBack);
  $('resign').addEventListener('click', Resign);
  $('flip').addEventListener('click', () => {
    SetBottom(settings.coBottom === 'w' ? 'b' : 'w');
    Save();
    Render();
  });
  $('copy-pgn').addEventListener('click', CopyPgn);
  $('load').addEventListener('click', Load);
  for (const el of document.querySelectorAll('input[name=mode]'))
    el.addEventListener('change', () => SetMode(el.value));
  $('lines').addEventListener('change', () => {
    settings.cLines = Number($('lines').value);
    app.thinking.KeepLines(settings.cLines);
    Save();
    Analyse();
  });
  $('analyse-toggle').addEventListener('click', () => {
    settings.fAnalysing = !settings.fAnalysing;
    Save();
    Analyse();
  });
  $('play-from-here').addEventListener('click', PlayFromHere);
  $('nav-first').addEventListener('click', () => StepTo(0));
  $('nav-prev').addEventListener('click', () => StepTo(app.game.plyView - 1));
  $('nav-next').addEventListener('click', () => StepTo(app.game.plyView + 1));
  $('nav-last').addEventListener('click', () => StepTo(app.game.Cply()));
  $('moves').addEventListener('click', (e) => {
    const ply = e.target.closest('button.ply')?.dataset.ply;
    if (ply)
      StepTo(Number(ply));
  });
  $('move-form').addEventListener('submit', OnTypedMove);
  $('log-box').addEventListener('toggle', RenderLog);
  document.addEventListener('keydown', OnKey);
  // The clocks: shown ten times a second, and kept now and then.
  let cTick = 0;
  setInterval(() => {
    if (!app.clocks || app.clocks.coRunning === null)
      return;
    RenderClocks();
    CheckFlags();
    if (++cTick % 20 === 0)
      Save();
  }, 100);
  window.addEventListener('pagehide', Save);
}

// For tests and the curious: the page's state.
window.tolvexPage = {
  fen: () => app.game.chess.fen(),
  viewFen: () => app.game.FenAt(app.game.plyView),
  viewPly: () => app.game.plyView,
  history: () => app.game.rgmv.map((mv) => mv.san),
  thinking: () => app.searchPlay !== null,
  side: () => settings.coHuman,
  mode: () => settings.szMode,
  over: () => app.game.Over(),
  result: () => app.game.Result(),
  halted: () => app.szHalted,
  orientation: () => app.board.Orientation(),
  boardBusy: () => app.board.FBusy(),
  engineState: () => app.szEngineState,
  engineBusy: () => app.engine.FBusy(),
  lines: () => [...app.thinking.mapLines.entries()].map(([k, info]) => ({ k, depth: info.depth, pv: info.pv })),
  arrows: () => app.board.szArrows,
};
Object.defineProperty(window, 'tolvexLog', { get: () => app.engine.log.Lines() });

Restore();
app.board = new Board($('board'), app.game.FenAt(app.game.plyView), settings.coBottom, {
  fCanStart: (sq) => FCanMoveFrom(sq),
  legalTargets: (sq) => (FCanMoveFrom(sq) ? ChessInPlay().moves({ square: sq, verbose: true }).map((mv) => mv.to) : []),
  fPromotion: (sqFrom, sqTo) => ChessInPlay().moves({ square: sqFrom, verbose: true })
    .some((mv) => mv.to === sqTo && mv.promotion),
  onMove: (sqFrom, sqTo, promotion) => PlayHuman({ from: sqFrom, to: sqTo, promotion: promotion ?? 'q' }),
});
app.thinking = new Thinking({ table: $('thinking'), progress: $('progress'), note: $('book-note'),
  bar: $('eval-bar'), barText: $('eval-text') });
app.thinking.SetMode(settings.szMode === 'analyse' ? 'lines' : 'history');
app.engine = new Engine({ onState: OnEngineState, onNote: OnEngineNote, onOptions: SettingsForOptions });
Wire();
if (app.szBootProblem) {
  // Said above the page (boot.js): the board shows, and takes no move.
  app.szEngineState = 'failed';
  $('engine-state').textContent = 'the engine cannot start here';
  $('engine-state').classList.add('failed');
}
Render();
if (!app.szBootProblem)
  app.engine.Start();
