// main.js: the page. A game against Tolvex, or an analysis, on a
// cm-chessboard board (board.js); the game and its moves in game.js (chess.js
// checks them); the engine in its web worker (engine.js), spoken to in UCI;
// its thinking shown by thinking.js; the clocks (clocks.js); what a reload
// keeps (store.js); the dialogs (dialogs.js). This file holds what the page
// does and draws it: Render() shows the state, after every change.
'use strict';

import { Engine } from './engine.js';
import { Game, MoveOfUci, MoveOfTyped, ResultOf } from './game.js';
import { Board, SzMoveSpoken, SzPiecesSpoken } from './board.js';
import { Thinking } from './thinking.js';
import { Clocks, ControlOfValue, SzClock } from './clocks.js';
import * as store from './store.js';
import * as dialogs from './dialogs.js';

const $ = (id) => document.getElementById(id);
const szBootProblem = window.tolvexBoot?.szProblem ?? null;

// --- The state ---------------------------------------------------------------

// The settings, as the form shows them and the store keeps them.
const settings = {
  szMode: 'play',  // 'play' or 'analyse'
  coHuman: 'w',
  szStrength: 'full',  // 'full', 'elo N' or 'depth N'
  szTime: 'move 1000',  // 'move MS' or 'clock MS INC'
  fBook: true,
  fShowThinking: true,
  cLines: 3,
  fAnalysing: true,  // the analysis runs (else it is stopped)
  coBottom: 'w',
};
let game = new Game();
let clocks = null;  // a game's clocks, with a time control
let szDate = SzToday();
let fResultShown = false;  // the dialog has shown this game's result
let szHalted = null;  // why the engine's turn has stopped (a move refused)
let searchPlay = null;  // the engine's search for its move
let szEngineState = 'starting';  // 'starting', 'ready', 'failed'
let szNotice = null;  // a note above the board (a failure, an engine's report)

Restore();
const board = new Board($('board'), game.FenAt(game.plyView), settings.coBottom, {
  fCanStart: (sq) => FCanMoveFrom(sq),
  legalTargets: (sq) => (FCanMoveFrom(sq) ? ChessInPlay().moves({ square: sq, verbose: true }).map((mv) => mv.to) : []),
  fPromotion: (sqFrom, sqTo) => ChessInPlay().moves({ square: sqFrom, verbose: true })
    .some((mv) => mv.to === sqTo && mv.promotion),
  onMove: (sqFrom, sqTo, promotion) => PlayHuman({ from: sqFrom, to: sqTo, promotion: promotion ?? 'q' }),
});
const thinking = new Thinking({ table: $('thinking'), progress: $('progress'), note: $('book-note'),
  bar: $('eval-bar'), barText: $('eval-text') });
thinking.SetMode(settings.szMode === 'analyse' ? 'lines' : 'history');
const engine = new Engine({ onState: OnEngineState, onNote: OnEngineNote, onOptions: SettingsForOptions });
const mapOptionSent = new Map();  // option -> the value last sent

function Restore() {
  const rec = store.Load();
  if (!rec)
    return;
  Object.assign(settings, rec.settings);
  const gameStored = rec.game ? Game.FromRecord(rec.game) : null;
  if (!gameStored) {
    szNotice = 'The game kept from the last visit could not be read; a new game starts.';
    return;
  }
  game = gameStored;
  szDate = rec.szDate ?? szDate;
  fResultShown = Boolean(rec.fResultShown);
  const control = ControlOfValue(settings.szTime);
  if (control)
    clocks = new Clocks(control, rec.rgmsClock);
}

function Save() {
  store.Save({ settings, game: game.ToRecord(), szDate, fResultShown, rgmsClock: clocks?.Record() ?? null });
}

function SzToday() {
  const d = new Date();
  return d.getFullYear() + '.' + String(d.getMonth() + 1).padStart(2, '0') + '.' +
      String(d.getDate()).padStart(2, '0');
}

// --- The engine --------------------------------------------------------------

// The settings sent before "isready": threads (as many as the browser has
// cores, up to 4, when the engine takes more than one), and time kept back
// for the worker's messages when the engine plays on a clock.
function SettingsForOptions(options) {
  const rgsz = [];
  const optThreads = options.get('Threads');
  if (optThreads?.type === 'spin' && optThreads.max > 1) {
    const c = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, optThreads.max, 4));
    rgsz.push(`setoption name Threads value ${c}`);
  }
  if (options.has('Move Overhead'))
    rgsz.push('setoption name Move Overhead value 100');
  return rgsz;
}

function OnEngineState(szState, szText) {
  szEngineState = szState;
  $('engine-state').textContent = szText;
  $('engine-state').classList.toggle('failed', szState === 'failed');
  if (szState === 'failed') {
    searchPlay = null;
    szNotice = `The engine has stopped: ${szText}. Reload the page to start it again.`;
  } else if (szState === 'ready') {
    FillStrengths();
    Resume();
  }
  Render();
}

function OnEngineNote(sz) {
  szNotice = 'The engine wrote on its error stream: ' + sz;
  Render();
}

// An option set to value, unless it has that value already.
function SetOption(szName, value) {
  if (!engine.Option(szName) || mapOptionSent.get(szName) === String(value))
    return;
  mapOptionSent.set(szName, String(value));
  engine.SetOption(szName, value);
}

// The levels the engine offers: by Elo where it has the setting, else by
// depth (each within the time the time control gives).
function FillStrengths() {
  const select = $('strength');
  const rgopt = [['full', 'full strength']];
  const optElo = engine.Option('UCI_Elo');
  if (optElo && engine.Option('UCI_LimitStrength') && optElo.min < optElo.max) {
    const step = Math.max(100, Math.round((optElo.max - optElo.min) / 8 / 100) * 100);
    for (let elo = optElo.min; elo < optElo.max; elo += step)
      rgopt.push([`elo ${elo}`, `Elo ${elo}`]);
    rgopt.push([`elo ${optElo.max}`, `Elo ${optElo.max}`]);
  } else {
    for (const [d, sz] of [[2, ' (weakest)'], [4, ''], [6, ''], [8, '']])
      rgopt.push([`depth ${d}`, `depth ${d}${sz}`]);
  }
  select.replaceChildren(...rgopt.map(([szValue, szText]) => new Option(szText, szValue)));
  if (!rgopt.some(([szValue]) => szValue === settings.szStrength))
    settings.szStrength = 'full';
  select.value = settings.szStrength;
}

// The options for what the engine does next: its book, its strength and
// the number of lines in a game or in an analysis.
function ApplyOptions() {
  const fAnalyse = settings.szMode === 'analyse';
  SetOption('UCI_AnalyseMode', fAnalyse);
  SetOption('OwnBook', settings.fBook && !fAnalyse);
  SetOption('MultiPV', fAnalyse ? settings.cLines : 1);
  const elo = /^elo (\d+)$/.exec(settings.szStrength);
  SetOption('UCI_LimitStrength', Boolean(elo) && !fAnalyse);
  if (elo && !fAnalyse)
    SetOption('UCI_Elo', elo[1]);
}

// What the engine does once it is ready, or after a reload: its move when
// it is its turn, or the analysis.
function Resume() {
  if (settings.szMode === 'analyse')
    Analyse();
  else
    EngineTurn();
}

// --- A game against the engine -----------------------------------------------

function FEngineToMove() {
  return settings.szMode === 'play' && !game.Over() && game.chess.turn() !== settings.coHuman;
}

// Asks the engine for its move when it is its turn.
function EngineTurn() {
  if (szEngineState !== 'ready' || searchPlay || szHalted || !FEngineToMove())
    return;
  ApplyOptions();
  const fen = game.chess.fen();
  let szGo;
  if (clocks) {
    const msInc = clocks.control.msInc;
    szGo = `go wtime ${Math.max(0, Math.round(clocks.MsLeft('w')))} btime ` +
      `${Math.max(0, Math.round(clocks.MsLeft('b')))} winc ${msInc} binc ${msInc}`;
  } else {
    szGo = 'go movetime ' + settings.szTime.split(' ')[1];
  }
  const depth = /^depth (\d+)$/.exec(settings.szStrength);
  if (depth)
    szGo += ' depth ' + depth[1];
  searchPlay = engine.Search(game.SzUciPosition(game.Cply()), szGo, {
    onStart: () => thinking.Clear(fen),
    onInfo: (rgsz) => {
      if (thinking.OnInfo(rgsz))
        RenderArrows();
    },
    onString: (sz) => thinking.OnString(sz),
    onBestMove: (szMove) => OnEngineMove(szMove),
  });
  Render();
}

function CancelEngineTurn() {
  if (searchPlay) {
    engine.Cancel(searchPlay);
    searchPlay = null;
  }
}

// The engine's move: played, or, when the page finds it not legal, the
// engine's turn stops there with a message (it is not asked again).
function OnEngineMove(szMove) {
  searchPlay = null;
  const mv = /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(szMove) ? game.Play(MoveOfUci(szMove)) : null;
  if (!mv) {
    szHalted = `Tolvex answered "${szMove}", which is not a legal move here, so its turn has stopped. ` +
      'Take back your move or start a new game.';
    console.warn('the engine\'s move ' + szMove + ' is not legal in ' + game.chess.fen());
    clocks?.Stop();
    Announce(szHalted);
    Render();
    return;
  }
  AfterMove(mv, `Tolvex played ${mv.san}: ${SzMoveSpoken(mv)}.`);
}

// The player's move, from the board or typed: true when it is played.
function PlayHuman(mvWanted) {
  if (!FHumanMayMove())
    return false;
  if (settings.szMode === 'analyse' && !game.FAtEnd()) {
    // The game's next move steps forward; another starts a new line there.
    const mvNext = game.rgmv[game.plyView];
    if (mvNext.from === mvWanted.from && mvNext.to === mvWanted.to &&
        (!mvNext.promotion || mvNext.promotion === mvWanted.promotion)) {
      StepTo(game.plyView + 1);
      return true;
    }
    game.Truncate(game.plyView);
  }
  const mv = game.Play(mvWanted);
  if (!mv)
    return false;
  AfterMove(mv, `You played ${mv.san}: ${SzMoveSpoken(mv)}.`);
  return true;
}

// After either side's move: the clocks, what a screen reader hears, the
// store, and what comes next.
function AfterMove(mv, szSpoken) {
  if (clocks && settings.szMode === 'play') {
    clocks.Moved(mv.color);
    if (!game.Over())
      clocks.Start(game.chess.turn());
  }
  const result = game.Result();
  Announce(szSpoken + (result ? ' ' + SzResultText(result) : ''));
  Save();
  Render();
  if (game.Over())
    Finish();
  else if (settings.szMode === 'play')
    EngineTurn();
  else
    Analyse();
}

// The game has ended: the clocks stop, and the dialog says how (once).
async function Finish() {
  CancelEngineTurn();
  clocks?.Stop();
  Save();
  Render();
  if (fResultShown || settings.szMode !== 'play')
    return;
  fResultShown = true;
  Save();
  const result = game.Result();
  const szChoice = await dialogs.SzResultChoice(SzResultTitle(result),
    `The game ends ${result.szResult}, ${result.szReason}.`);
  if (szChoice === 'new')
    NewGame(false);
  else if (szChoice === 'copy')
    CopyPgn();
}

function SzResultTitle(result) {
  if (result.szResult === '1/2-1/2')
    return 'A draw';
  const coWinner = result.szResult === '1-0' ? 'w' : 'b';
  if (settings.szMode !== 'play')
    return coWinner === 'w' ? 'White wins' : 'Black wins';
  return coWinner === settings.coHuman ? 'You win' : 'Tolvex wins';
}

// "You win by checkmate (1-0).", "A draw by repetition (1/2-1/2)."
function SzResultText(result) {
  return `${SzResultTitle(result)} ${result.szReason} (${result.szResult}).`;
}

// A clock that reaches zero loses the game (a draw when the other side
// has only its king).
function CheckFlags() {
  if (!clocks || clocks.coRunning === null || game.Over())
    return;
  const co = clocks.coRunning;
  if (clocks.MsLeft(co) > 0)
    return;
  clocks.Stop();
  const coOther = co === 'w' ? 'b' : 'w';
  const fBare = game.chess.board().flat().every((sq) => !sq || sq.color !== coOther || sq.type === 'k');
  game.End(fBare ? '1/2-1/2' : (co === 'w' ? '0-1' : '1-0'),
    fBare ? 'on time, as the other side cannot mate' : 'on time');
  Announce(SzResultText(game.Result()));
  Finish();
}

// --- An analysis ---------------------------------------------------------------

// Searches the position shown, without end, with the lines asked for; or
// stops when it is stopped or the position has no move.
function Analyse() {
  if (settings.szMode !== 'analyse' || szEngineState !== 'ready')
    return;
  const chess = game.ChessAt(game.plyView);
  thinking.Clear(chess.fen());
  const result = ResultOf(chess);
  if (!settings.fAnalysing || result) {
    engine.Cancel();
    if (result)
      thinking.ShowNote(`No move to analyse: the game has ended ${result.szReason}.`);
    Render();
    return;
  }
  ApplyOptions();
  engine.Search(game.SzUciPosition(game.plyView), 'go infinite', {
    onInfo: (rgsz) => {
      if (thinking.OnInfo(rgsz, settings.cLines))
        RenderArrows();
    },
    onString: (sz) => thinking.OnString(sz),
  });
  Render();
}

// --- The player's input ----------------------------------------------------------

// The position moves are made in: the game's last in a game, the one shown
// in an analysis.
function ChessInPlay() {
  return settings.szMode === 'analyse' ? game.ChessAt(game.plyView) : game.chess;
}

function FHumanMayMove() {
  if (szEngineState !== 'ready' || dialogs.FOpen())
    return false;
  if (settings.szMode === 'analyse')
    return !ResultOf(game.ChessAt(game.plyView));
  return game.FAtEnd() && !game.Over() && !searchPlay && game.chess.turn() === settings.coHuman;
}

function FCanMoveFrom(sq) {
  const piece = FHumanMayMove() ? ChessInPlay().get(sq) : null;
  return Boolean(piece) && piece.color === ChessInPlay().turn();
}

// Says why the player cannot move now, or null when they can.
function SzWhyNoMove() {
  if (szBootProblem || szEngineState === 'failed')
    return 'The engine is not running, so the board takes no move.';
  if (szEngineState !== 'ready')
    return 'Wait a moment: the engine is starting.';
  if (settings.szMode === 'play') {
    if (game.Over())
      return 'The game is over: start a new game, or analyse it.';
    if (!game.FAtEnd())
      return 'An earlier move is shown: go to the last move (End) to play.';
    if (game.chess.turn() !== settings.coHuman)
      return 'It is Tolvex\u2019s move.';
  }
  return null;
}

function OnTypedMove(e) {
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
function StepTo(ply) {
  const plyNew = Math.max(0, Math.min(game.Cply(), ply));
  if (plyNew === game.plyView)
    return;
  game.plyView = plyNew;
  Save();
  const mv = game.rgmv[plyNew - 1];
  Announce(mv ? `Shown: after ${SzMoveNumber(plyNew - 1)} ${mv.san}.` : 'Shown: the start position.');
  if (settings.szMode === 'analyse')
    Analyse();
  Render();
}

function SzMoveNumber(ply) {
  const [, szColor, , , , szNumber] = game.fenStart.split(' ');
  const iPly = ply + (szColor === 'b' ? 1 : 0);
  return (Number(szNumber) + Math.floor(iPly / 2)) + (iPly % 2 ? '...' : '.');
}

function OnKey(e) {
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
  StepTo(Number.isFinite(d) ? game.plyView + d : (d < 0 ? 0 : game.Cply()));
}

// --- The controls ------------------------------------------------------------------

// A game with moves that has not ended: lost by a new one, so asked first.
function FGameInProgress() {
  return game.Cply() > 0 && !game.Over();
}

async function FMayDiscard(szDoing) {
  if (!FGameInProgress())
    return true;
  return dialogs.FConfirm(`${szDoing} The game in progress will be lost.`, 'Yes, go on', 'No, keep it');
}

async function NewGame(fAsk = true) {
  if (fAsk && !(await FMayDiscard('Start a new game?')))
    return;
  StartGame(new Game(), $('side').value);
}

// Starts game (a new one, or one loaded) with the player on co.
function StartGame(gameNew, co) {
  CancelEngineTurn();
  game = gameNew;
  settings.coHuman = co;
  szDate = SzToday();
  fResultShown = false;
  szHalted = null;
  const control = ControlOfValue(settings.szTime);
  clocks = control ? new Clocks(control) : null;
  SetBottom(co);
  thinking.Clear();
  thinking.ShowBar(null);
  engine.Send('ucinewgame');
  Save();
  Render();
  Resume();
}

// Takes back the player's last move and the engine's answer to it (or the
// search for one), so that the player is to move again.
function TakeBack() {
  const iLast = game.rgmv.findLastIndex((mv) => mv.color === settings.coHuman);
  if (iLast < 0)
    return;
  CancelEngineTurn();
  game.Truncate(iLast);
  game.plyView = game.Cply();
  szHalted = null;
  fResultShown = false;
  if (clocks && game.Cply() > 0)
    clocks.Start(game.chess.turn());
  Save();
  Render();
}

async function Resign() {
  if (!FGameInProgress() || settings.szMode !== 'play')
    return;
  if (!(await dialogs.FConfirm('Resign this game?', 'Yes, resign', 'No, play on')))
    return;
  game.End(settings.coHuman === 'w' ? '0-1' : '1-0', 'by resignation');
  Announce(SzResultText(game.Result()));
  Finish();
}

async function OnSideChange() {
  const co = $('side').value;
  if (game.Cply() === 0) {
    // Nothing played yet: the same position, the other side for each.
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

async function OnTimeChange() {
  const szTime = $('time').value;
  const fClock = ControlOfValue(szTime) || ControlOfValue(settings.szTime);
  if (fClock && FGameInProgress() && !(await FMayDiscard('A new time control starts a new game.'))) {
    $('time').value = settings.szTime;
    return;
  }
  settings.szTime = szTime;
  if (fClock && game.Cply() > 0)
    StartGame(new Game(), settings.coHuman);
  else {
    const control = ControlOfValue(szTime);
    clocks = control ? new Clocks(control) : null;
    Save();
    Render();
  }
}

function SetMode(szMode) {
  if (szMode === settings.szMode)
    return;
  settings.szMode = szMode;
  CancelEngineTurn();
  engine.Cancel();
  clocks?.Stop();
  thinking.SetMode(szMode === 'analyse' ? 'lines' : 'history');
  if (szMode === 'play') {
    game.plyView = game.Cply();
    if (clocks && game.Cply() > 0 && !game.Over())
      clocks.Start(game.chess.turn());
  }
  Save();
  Render();
  Resume();
}

// The position shown becomes a game to play, the player to move in it.
function PlayFromHere() {
  const co = game.ChessAt(game.plyView).turn();
  game.Truncate(game.plyView);
  settings.szMode = 'play';
  thinking.SetMode('history');
  engine.Cancel();
  $('side').value = co;
  StartGame(game, co);
}

async function Load() {
  const choice = await dialogs.LoadChoice(Game.FromText,
    FGameInProgress() ? 'The game in progress will be lost.' : null);
  if (!choice)
    return;
  $('board').focus();
  const gameNew = choice.game;
  gameNew.plyView = gameNew.Cply();
  if (choice.szHow === 'play') {
    settings.szMode = 'play';
    thinking.SetMode('history');
    engine.Cancel();
    const co = gameNew.Over() ? settings.coHuman : gameNew.chess.turn();
    $('side').value = co;
    StartGame(gameNew, co);
    fResultShown = gameNew.Over();
  } else {
    CancelEngineTurn();
    game = gameNew;
    szHalted = null;
    fResultShown = true;
    clocks = null;
    if (settings.szMode === 'analyse') {
      Save();
      Analyse();
    } else {
      SetMode('analyse');
    }
  }
}

function SzPgn() {
  const szTolvex = 'Tolvex' + (settings.szStrength === 'full' ? '' : ` (${$('strength').selectedOptions[0]?.text})`);
  const tags = { Event: settings.szMode === 'play' ? 'Casual game' : 'Analysis', Site: 'Tolvex web page',
    Date: szDate, White: settings.coHuman === 'w' ? 'You' : szTolvex,
    Black: settings.coHuman === 'b' ? 'You' : szTolvex };
  const control = ControlOfValue(settings.szTime);
  if (control)
    tags.TimeControl = `${control.msBase / 1000}+${control.msInc / 1000}`;
  return game.SzPgn(tags);
}

async function CopyPgn() {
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

function SetBottom(co) {
  settings.coBottom = co;
  board.SetOrientation(co);
}

function Announce(sz) {
  $('announce').textContent = sz;
}

// --- What the page shows ------------------------------------------------------------

function Render() {
  const chess = game.ChessAt(game.plyView);
  board.SetPosition(chess.fen());
  const mvLast = game.rgmv[game.plyView - 1] ?? null;
  const mvPrevious = game.rgmv[game.plyView - 2] ?? null;
  const sqCheck = chess.inCheck() ? chess.findPiece({ type: 'k', color: chess.turn() })[0] : null;
  board.SetMarks(mvLast, mvPrevious, sqCheck);
  RenderArrows();
  RenderMoves();
  RenderClocks();
  const fAnalyse = settings.szMode === 'analyse';
  $('status').textContent = SzStatus();
  $('notice').textContent = szHalted ?? szNotice ?? '';
  $('notice').hidden = !(szHalted ?? szNotice);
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
  $('take-back').disabled = !game.rgmv.some((mv) => mv.color === settings.coHuman);
  $('resign').disabled = !FGameInProgress();
  $('nav-first').disabled = $('nav-prev').disabled = game.plyView === 0;
  $('nav-next').disabled = $('nav-last').disabled = game.FAtEnd();
  $('thinking-box').hidden = !settings.fShowThinking && !fAnalyse;
  $('eval-bar').classList.toggle('off', !settings.fShowThinking && !fAnalyse);
  $('eval-bar').classList.toggle('black-below', settings.coBottom === 'b');
  $('move-entry').disabled = szEngineState !== 'ready';
  $('board').setAttribute('aria-label', `Chess board, ${settings.coBottom === 'w' ? 'White' : 'Black'} at the ` +
    `bottom, ${chess.turn() === 'w' ? 'White' : 'Black'} to move` + (mvLast ? `, after ${mvLast.san}` : ''));
  $('board-pieces').textContent = SzPiecesSpoken(chess);
  RenderLog();
}

// The arrows: the lines' first moves in an analysis, the engine's best so
// far while it thinks in a game; none when the thinking is hidden.
function RenderArrows() {
  let rgszMove = [];
  if (settings.szMode === 'analyse')
    rgszMove = thinking.RgszFirstMoves();
  else if (searchPlay && settings.fShowThinking)
    rgszMove = thinking.RgszFirstMoves().slice(0, 1);
  board.SetArrows(rgszMove);
}

// The moves, each full move (its number, White's, Black's) in a group of
// its own; the result after them.
function RenderMoves() {
  const list = $('moves');
  const rgel = [];
  let group = null;
  game.rgmv.forEach((mv, i) => {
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
    if (i + 1 === game.plyView)
      button.setAttribute('aria-current', 'step');
    group.appendChild(button);
  });
  const result = game.Result();
  if (result)
    rgel.push(Object.assign(document.createElement('span'), { className: 'result',
      textContent: `${result.szResult} ${result.szReason}` }));
  list.replaceChildren(...rgel);
  const elCurrent = list.querySelector('[aria-current]');
  if (elCurrent && game.FAtEnd() && !result)
    list.scrollTop = list.scrollHeight;
  else if (elCurrent)
    list.scrollTop = Math.max(0, elCurrent.offsetTop - list.offsetTop - list.clientHeight / 2);
  else
    list.scrollTop = game.plyView === 0 ? 0 : list.scrollHeight;
}

function RenderClocks() {
  const fShow = clocks !== null && settings.szMode === 'play';
  for (const [szId, co] of [['clock-top', settings.coBottom === 'w' ? 'b' : 'w'], ['clock-bottom', settings.coBottom]]) {
    const el = $(szId);
    el.hidden = !fShow;
    if (!fShow)
      continue;
    el.querySelector('.who').textContent = co === settings.coHuman ? 'You' : 'Tolvex';
    el.querySelector('.time').textContent = SzClock(clocks.MsLeft(co));
    el.classList.toggle('running', clocks.coRunning === co);
    el.classList.toggle('low', clocks.MsLeft(co) < 10000);
  }
}

function SzStatus() {
  if (szBootProblem)
    return 'The engine cannot start here (see above).';
  if (szEngineState === 'failed')
    return 'The engine has stopped.';
  if (szEngineState !== 'ready')
    return 'Starting the engine\u2026';
  const result = game.Result();
  if (settings.szMode === 'analyse')
    return !settings.fAnalysing ? 'The analysis is stopped.' : 'Analysing the position shown. Move for either side.';
  if (!game.FAtEnd())
    return `An earlier position is shown (move ${game.plyView} of ${game.Cply()}): End shows the last.`;
  if (result)
    return SzResultText(result);
  if (szHalted)
    return 'Tolvex\u2019s turn has stopped.';
  if (game.chess.turn() !== settings.coHuman)
    return 'Tolvex is thinking\u2026';
  return game.chess.inCheck() ? 'Your move: you are in check.' : 'Your move.';
}

let fLogQueued = false;
function RenderLog() {
  if (!$('log-box').open || fLogQueued)
    return;
  fLogQueued = true;
  requestAnimationFrame(() => {
    fLogQueued = false;
    $('log').textContent = engine.log.Lines().slice(-300).join('\n');
  });
}

// --- Start ---------------------------------------------------------------------------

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
    thinking.KeepLines(settings.cLines);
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
  $('nav-prev').addEventListener('click', () => StepTo(game.plyView - 1));
  $('nav-next').addEventListener('click', () => StepTo(game.plyView + 1));
  $('nav-last').addEventListener('click', () => StepTo(game.Cply()));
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
    if (!clocks || clocks.coRunning === null)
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
  fen: () => game.chess.fen(),
  viewFen: () => game.FenAt(game.plyView),
  viewPly: () => game.plyView,
  history: () => game.rgmv.map((mv) => mv.san),
  thinking: () => searchPlay !== null,
  side: () => settings.coHuman,
  mode: () => settings.szMode,
  over: () => game.Over(),
  result: () => game.Result(),
  halted: () => szHalted,
  orientation: () => board.Orientation(),
  boardBusy: () => board.FBusy(),
  engineState: () => szEngineState,
  engineBusy: () => engine.FBusy(),
  lines: () => [...thinking.mapLines.entries()].map(([k, info]) => ({ k, depth: info.depth, pv: info.pv })),
  arrows: () => board.szArrows,
  pgn: SzPgn,
};
Object.defineProperty(window, 'tolvexLog', { get: () => engine.log.Lines() });

Wire();
if (szBootProblem) {
  // Said above the page (boot.js): the board shows, and takes no move.
  szEngineState = 'failed';
  $('engine-state').textContent = 'the engine cannot start here';
  $('engine-state').classList.add('failed');
}
Render();
if (!szBootProblem)
  engine.Start();
