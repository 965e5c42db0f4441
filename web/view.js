// view.js: what the page shows. Render() draws the state after every
// change: the board (position, marks, arrows), the moves, the clocks, the
// status, the controls.
'use strict';

import { SzPiecesSpoken } from './board.js';
import { SzClock } from './clocks.js';
import { SzMoveNumber } from './input.js';
import { FGameInProgress, SzResultText } from './play.js';
import { $, app, settings } from './state.js';

// The whole page from the state.
export function Render() {
  const chess = app.game.ChessAt(app.game.plyView);
  app.board.SetPosition(chess.fen());
  const mvLast = app.game.rgmv[app.game.plyView - 1] ?? null;
  const mvPrevious = app.game.rgmv[app.game.plyView - 2] ?? null;
  const sqCheck = chess.inCheck() ? chess.findPiece({ type: 'k', color: chess.turn() })[0] : null;
  app.board.SetMarks(mvLast, mvPrevious, sqCheck);
  RenderArrows();
  RenderMoves();
  RenderClocks();
  const fAnalyse = settings.szMode === 'analyse';
  $('status').textContent = SzStatus();
  $('notice').textContent = app.szHalted ?? app.szNotice ?? '';
  $('notice').hidden = !(app.szHalted ?? app.szNotice);
  for (const el of document.querySelectorAll('input[name=mode]'))
    el.checked = el.value === settings.szMode;
  $('play-controls').hidden = fAnalyse;
  $('analyse-controls').hidden = !fAnalyse;
  $('side').value = settings.coHuman;
  $('time').value = settings.szTime;
  $('book').checked = settings.fBook;
  $('lines').value = String(settings.cLines);
  $('show-thinking').checked = settings.fShowThinking;
  $('analyse-toggle').textContent = settings.fAnalysing ? 'Stop' : 'Analyse';
  $('take-back').disabled = !app.game.rgmv.some((mv) => mv.color === settings.coHuman);
  $('resign').disabled = !FGameInProgress();
  $('nav-first').disabled = $('nav-prev').disabled = app.game.plyView === 0;
  $('nav-next').disabled = $('nav-last').disabled = app.game.FAtEnd();
  $('thinking-box').hidden = !settings.fShowThinking && !fAnalyse;
  $('eval-bar').classList.toggle('off', !settings.fShowThinking && !fAnalyse);
  $('eval-bar').classList.toggle('black-below', settings.coBottom === 'b');
  $('move-entry').disabled = app.szEngineState !== 'ready';
  $('board').setAttribute('aria-label', `Chess board, ${settings.coBottom === 'w' ? 'White' : 'Black'} at the ` +
    `bottom, ${chess.turn() === 'w' ? 'White' : 'Black'} to move` + (mvLast ? `, after ${mvLast.san}` : ''));
  $('board-pieces').textContent = SzPiecesSpoken(chess);
  RenderLog();
}

// The arrows: the lines' first moves in an analysis, the engine's best so
// far while it thinks in a game; none when the thinking is hidden.
export function RenderArrows() {
  let rgszMove = [];
  if (settings.szMode === 'analyse')
    rgszMove = app.thinking.RgszFirstMoves();
  else if (app.searchPlay && settings.fShowThinking)
    rgszMove = app.thinking.RgszFirstMoves().slice(0, 1);
  app.board.SetArrows(rgszMove);
}

// The moves, each full move (its number, White's, Black's) in a group of
// its own; the result after them.
export function RenderMoves() {
  const list = $('moves');
  const rgel = [];
  let group = null;
  app.game.rgmv.forEach((mv, i) => {
    if (mv.color === 'w' || i === 0) {
      group = Object.assign(document.createElement('span'), { className: 'full-move' });
      group.appendChild(Object.assign(document.createElement('span'), { className: 'number',
        textContent: SzMoveNumber(i) }));
      if (mv.color === 'b')
        group.appendChild(Object.assign(document.createElement('span'), { className: 'ply none' }));
      rgel.push(group);
    }
    const button = Object.assign(document.createElement('button'), { type: 'button', className: 'ply',
      textContent: mv.san, tabIndex: -1 });
    button.dataset.ply = String(i + 1);
    if (i + 1 === app.game.plyView)
      button.setAttribute('aria-current', 'step');
    group.appendChild(button);
  });
  const result = app.game.Result();
  if (result)
    rgel.push(Object.assign(document.createElement('span'), { className: 'result',
      textContent: `${result.szResult} ${result.szReason}` }));
  list.replaceChildren(...rgel);
  const elCurrent = list.querySelector('[aria-current]');
  if (elCurrent && app.game.FAtEnd() && !result)
    list.scrollTop = list.scrollHeight;
  else if (elCurrent)
    list.scrollTop = Math.max(0, elCurrent.offsetTop - list.offsetTop - list.clientHeight / 2);
  else
    list.scrollTop = app.game.plyView === 0 ? 0 : list.scrollHeight;
}

// The clocks in a game with a time control: the top one the side at the
// top of the board's; the running one marked, and one under 10 s in red.
export function RenderClocks() {
  const fShow = app.clocks !== null && settings.szMode === 'play';
  for (const [szId, co] of [['clock-top', settings.coBottom === 'w' ? 'b' : 'w'], ['clock-bottom', settings.coBottom]]) {
    const el = $(szId);
    el.hidden = !fShow;
    if (!fShow)
      continue;
    el.querySelector('.who').textContent = co === settings.coHuman ? 'You' : 'Tolvex';
    el.querySelector('.time').textContent = SzClock(app.clocks.MsLeft(co));
    el.classList.toggle('running', app.clocks.coRunning === co);
    el.classList.toggle('low', app.clocks.MsLeft(co) < 10000);
  }
}

// The line under the board: whose move it is, what the engine does, how
// the game ended.
export function SzStatus() {
  if (app.szBootProblem)
    return 'The engine cannot start here (see above).';
  if (app.szEngineState === 'failed')
    return 'The engine has stopped.';
  if (app.szEngineState !== 'ready')
    return 'Starting the engine\u2026';
  const result = app.game.Result();
  if (settings.szMode === 'analyse')
    return !settings.fAnalysing ? 'The analysis is stopped.' : 'Analysing the position shown. Move for either side.';
  if (!app.game.FAtEnd())
    return `An earlier position is shown (move ${app.game.plyView} of ${app.game.Cply()}): End shows the last.`;
  if (result)
    return SzResultText(result);
  if (app.szHalted)
    return 'Tolvex\u2019s turn has stopped.';
  if (app.game.chess.turn() !== settings.coHuman)
    return 'Tolvex is thinking\u2026';
  return app.game.chess.inCheck() ? 'Your move: you are in check.' : 'Your move.';
}

let fLogQueued = false;

// The last lines of the engine's log, while it is open.
export function RenderLog() {
  if (!$('log-box').open || fLogQueued)
    return;
  fLogQueued = true;
  requestAnimationFrame(() => {
    fLogQueued = false;
    $('log').textContent = app.engine.log.Lines().slice(-300).join('\n');
  });
}
