// main.js: the page. A game against Tolvex on a cm-chessboard board; chess.js
// keeps the game and checks the moves made on the board. The engine runs in
// a web worker (engine-worker.js) and is spoken to in UCI, as any chess
// interface speaks to the native program: "position startpos moves ...",
// "go movetime N" or "go depth N"; it answers with "info" lines and one
// "bestmove".
import { Chessboard, COLOR, INPUT_EVENT_TYPE } from './vendor/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from './vendor/cm-chessboard/src/extensions/markers/Markers.js';
import {
  PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE,
} from './vendor/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Chess } from './vendor/chess.js/chess.js';

const $ = (id) => document.getElementById(id);
const cthinkMAX = 200;  // thinking lines kept on the page for one search

// Every line to the engine ('>') and from it ('<'), kept for whoever looks
// (the browser test reads it).
const rgLog = [];
window.tolvexLog = rgLog;

const game = new Chess();
// The side the player plays: the form's (a browser may keep it from the
// last visit, as it may keep the book's box and the level).
let coHuman = $('side').value;
let szGameDate = DateToday();

// The engine: 'starting', 'ready' (after uciok and readyok), or 'stopped'.
let engineState = 'starting';
// The search under way: {fen, fCancelled}; null while the engine is idle.
// Exactly one bestmove ends each go; a cancelled search's move is dropped.
let search = null;
// Lines held back until the engine is idle (a new game during a search).
const rgszIdle = [];
let fBookSent = true;  // the engine starts with its book on

const board = new Chessboard($('board'), {
  position: game.fen(),
  orientation: coHuman === 'w' ? COLOR.white : COLOR.black,
  assetsUrl: 'vendor/cm-chessboard/assets/',
  style: { pieces: { file: 'pieces/standard.svg' }, animationDuration: 200 },
  extensions: [{ class: Markers }, { class: PromotionDialog }],
});

// ---------------------------------------------------------------------------
// The engine's worker

const worker = new Worker('engine-worker.js');
worker.onmessage = (e) => {
  const msg = e.data;
  if (msg.line !== undefined)
    OnEngineLine(msg.line);
  else if (msg.error !== undefined) {
    console.error('engine: ' + msg.error);
    SetEngineState('stopped', 'the engine failed: ' + msg.error);
  } else if (msg.exit !== undefined)
    SetEngineState('stopped', 'the engine has ended');
};
worker.onerror = (e) => {
  console.error('engine worker: ' + e.message);
  SetEngineState('stopped', 'the engine could not be started');
};

function Send(sz) {
  rgLog.push('> ' + sz);
  worker.postMessage(sz);
}

// Sends at once while the engine is idle, else when the search has ended.
function SendWhenIdle(sz) {
  if (search)
    rgszIdle.push(sz);
  else
    Send(sz);
}

function OnEngineLine(sz) {
  rgLog.push('< ' + sz);
  const rgsz = sz.trim().split(/\s+/);
  switch (rgsz[0]) {
    case 'uciok':
      Send('isready');
      break;
    case 'readyok':
      if (engineState === 'starting') {
        SetEngineState('ready', 'engine ready');
        Update();
        StartSearch();
      }
      break;
    case 'info':
      if (search && !search.fCancelled)
        AddThinking(rgsz);
      break;
    case 'bestmove':
      OnBestMove(rgsz[1]);
      break;
  }
}

function SetEngineState(state, szText) {
  engineState = state;
  $('engine-state').textContent = szText;
}

// ---------------------------------------------------------------------------
// The engine's moves

// Asks the engine for a move when it is its turn.
function StartSearch() {
  if (engineState !== 'ready' || search || game.isGameOver() || game.turn() === coHuman)
    return;
  const fBook = $('book').checked;
  if (fBook !== fBookSent) {
    Send('setoption name OwnBook value ' + fBook);
    fBookSent = fBook;
  }
  const rgszMoves = game.history({ verbose: true }).map((mv) => mv.lan);
  Send('position startpos' + (rgszMoves.length ? ' moves ' + rgszMoves.join(' ') : ''));
  search = { fen: game.fen(), fCancelled: false };
  $('thinking').tBodies[0].replaceChildren();
  Send('go ' + $('level').value);
  Update();
}

// The running search's move is not wanted any more.
function CancelSearch() {
  if (search && !search.fCancelled) {
    search.fCancelled = true;
    Send('stop');
  }
}

function OnBestMove(szMove) {
  const s = search;
  search = null;
  if (s && !s.fCancelled) {
    let mv = null;
    try {
      mv = game.move(MoveFromUci(szMove));
    } catch (err) {
      console.error('the engine played an illegal move: ' + szMove + ' in ' + s.fen);
    }
    if (mv) {
      ShowGame();
      MarkMove(mv);
    }
  }
  while (rgszIdle.length && !search)
    Send(rgszIdle.shift());
  Update();
  StartSearch();
}

function MoveFromUci(szMove) {
  return { from: szMove.slice(0, 2), to: szMove.slice(2, 4), promotion: szMove[4] };
}

// "info depth 7 score cp 21 nodes 354224 time 79 nps ... pv e2e4 e7e5 ...":
// one row of the table, the score from White's side, the line in SAN.
function AddThinking(rgsz) {
  const info = {};
  for (let i = 1; i < rgsz.length; i++) {
    const sz = rgsz[i];
    if (sz === 'pv') {
      info.pv = rgsz.slice(i + 1);
      break;
    }
    if (sz === 'score') {
      info.score = { kind: rgsz[i + 1], val: Number(rgsz[i + 2]) };
      i += 2;
    } else if (sz === 'lowerbound' || sz === 'upperbound') {
      info.bound = sz;
    } else if (sz === 'string') {
      return;
    } else if (i + 1 < rgsz.length) {
      info[sz] = rgsz[++i];
    }
  }
  if (!info.pv || !info.score)
    return;
  const chess = new Chess(search.fen);
  const sign = chess.turn() === 'w' ? 1 : -1;
  const rgszSan = [];
  for (const szMove of info.pv) {
    try {
      rgszSan.push(chess.move(MoveFromUci(szMove)).san);
    } catch (err) {
      console.error('the engine sent an illegal move in its line: ' + info.pv.join(' '));
      break;
    }
  }
  let szScore;
  if (info.score.kind === 'mate')
    szScore = '#' + sign * info.score.val;
  else
    szScore = ((sign * info.score.val) / 100).toFixed(2).replace(/^(?!-)/, '+');
  if (info.bound)
    szScore += info.bound === 'lowerbound' ? (sign > 0 ? '\u2191' : '\u2193') : (sign > 0 ? '\u2193' : '\u2191');
  const row = document.createElement('tr');
  for (const sz of [info.depth, szScore, info.nodes, (Number(info.time) / 1000).toFixed(2) + ' s',
    SanLine(search.fen, rgszSan)]) {
    const cell = document.createElement('td');
    cell.textContent = sz;
    row.appendChild(cell);
  }
  const body = $('thinking').tBodies[0];
  body.prepend(row);
  while (body.rows.length > cthinkMAX)
    body.deleteRow(-1);
}

// A line of SAN moves with move numbers, from the position of fen.
function SanLine(fen, rgszSan) {
  const rgszField = fen.split(' ');
  let n = Number(rgszField[5]);
  let fWhite = rgszField[1] === 'w';
  const rgsz = [];
  rgszSan.forEach((szSan, i) => {
    if (fWhite)
      rgsz.push(n + '. ' + szSan);
    else
      rgsz.push(i === 0 ? n + '... ' + szSan : szSan);
    if (!fWhite)
      n++;
    fWhite = !fWhite;
  });
  return rgsz.join(' ');
}

// ---------------------------------------------------------------------------
// The player's moves, on the board

function OnMoveInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      if (search || game.isGameOver() || game.turn() !== coHuman)
        return false;
      const rgmv = game.moves({ square: event.squareFrom, verbose: true });
      for (const mv of rgmv)
        board.addMarker(MARKER_TYPE.dot, mv.to);
      return rgmv.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      board.removeMarkers(MARKER_TYPE.dot);
      const rgmv = game.moves({ square: event.squareFrom, verbose: true })
        .filter((mv) => mv.to === event.squareTo);
      if (rgmv.length === 0)
        return false;
      if (rgmv[0].promotion) {
        board.showPromotionDialog(event.squareTo, coHuman === 'w' ? COLOR.white : COLOR.black, (result) => {
          if (result && result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected)
            PlayHumanMove({ from: event.squareFrom, to: event.squareTo, promotion: result.piece.charAt(1) });
          ShowGame();
        });
        return true;
      }
      // Castling, en passant: the board shows what chess.js made of it.
      event.chessboard.state.moveInputProcess.then(() => ShowGame());
      PlayHumanMove({ from: event.squareFrom, to: event.squareTo });
      return true;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
      board.removeMarkers(MARKER_TYPE.dot);
      break;
  }
  return undefined;
}

// The board shows the move already (the caller sets the position after it).
function PlayHumanMove(mvWanted) {
  const mv = game.move(mvWanted);
  MarkMove(mv);
  Update();
  StartSearch();
}

// The board shows the game, moving its pieces there. Until they have
// arrived the board is busy (a test waits for that before it clicks).
let cBoardBusy = 0;
function ShowGame() {
  cBoardBusy++;
  return board.setPosition(game.fen(), true).finally(() => cBoardBusy--);
}

function MarkMove(mv) {
  board.removeMarkers(MARKER_TYPE.frame);
  if (mv) {
    board.addMarker(MARKER_TYPE.frame, mv.from);
    board.addMarker(MARKER_TYPE.frame, mv.to);
  }
}

// ---------------------------------------------------------------------------
// The controls

function NewGame() {
  CancelSearch();
  game.reset();
  szGameDate = DateToday();
  coHuman = $('side').value;
  SetOrientation(coHuman);
  ShowGame();
  MarkMove(null);
  $('thinking').tBodies[0].replaceChildren();
  $('pgn').hidden = true;
  SendWhenIdle('ucinewgame');
  Update();
  StartSearch();
}

// Takes back the player's last move and the engine's answer to it (or the
// search for one), so that the player is to move again.
function TakeBack() {
  if (!game.history({ verbose: true }).some((mv) => mv.color === coHuman))
    return;
  CancelSearch();
  for (;;) {
    const mv = game.undo();
    if (!mv || mv.color === coHuman)
      break;
  }
  ShowGame();
  const rgmv = game.history({ verbose: true });
  MarkMove(rgmv.length ? rgmv[rgmv.length - 1] : null);
  Update();
}

// The board turns one turn at a time (it takes no second turn while it
// turns): each waits for the one before.
let coBottom = coHuman;
let taskTurn = Promise.resolve();
function SetOrientation(co) {
  if (co === coBottom)
    return;
  coBottom = co;
  cBoardBusy++;
  taskTurn = taskTurn.then(() => board.setOrientation(co === 'w' ? COLOR.white : COLOR.black))
    .finally(() => cBoardBusy--);
}

function Flip() {
  SetOrientation(coBottom === 'w' ? 'b' : 'w');
}

function DateToday() {
  const d = new Date();
  return d.getFullYear() + '.' + String(d.getMonth() + 1).padStart(2, '0') + '.' +
      String(d.getDate()).padStart(2, '0');
}

function SzResult() {
  if (game.isCheckmate())
    return game.turn() === 'w' ? '0-1' : '1-0';
  return game.isDraw() || game.isStalemate() ? '1/2-1/2' : '*';
}

function SzPgn() {
  const chess = new Chess();
  for (const mv of game.history({ verbose: true }))
    chess.move(mv.san);
  chess.setHeader('Event', 'Casual game');
  chess.setHeader('Site', 'Tolvex web page');
  chess.setHeader('Date', szGameDate);
  chess.setHeader('White', coHuman === 'w' ? 'You' : 'Tolvex');
  chess.setHeader('Black', coHuman === 'b' ? 'You' : 'Tolvex');
  chess.setHeader('Result', SzResult());
  return chess.pgn();
}

async function CopyPgn() {
  const szPgn = SzPgn();
  const textarea = $('pgn');
  textarea.value = szPgn;
  textarea.hidden = false;
  try {
    await navigator.clipboard.writeText(szPgn);
    $('status').textContent = 'The game is copied as PGN.';
  } catch (err) {
    // No clipboard (not allowed here): the text is selected to copy by hand.
    textarea.select();
    $('status').textContent = 'The game in PGN is below, selected to copy.';
  }
}

// ---------------------------------------------------------------------------
// What the page shows

function Update() {
  const list = $('moves');
  list.replaceChildren();
  const rgszSan = game.history();
  for (let i = 0; i < rgszSan.length; i += 2) {
    const number = document.createElement('span');
    number.className = 'number';
    number.textContent = i / 2 + 1 + '.';
    list.appendChild(number);
    for (const szSan of rgszSan.slice(i, i + 2)) {
      const span = document.createElement('span');
      span.className = 'ply';
      span.textContent = szSan;
      list.appendChild(span);
    }
  }
  list.scrollTop = list.scrollHeight;
  $('status').textContent = SzStatus();
  $('take-back').disabled = !game.history({ verbose: true }).some((mv) => mv.color === coHuman);
}

function SzStatus() {
  if (game.isCheckmate())
    return game.turn() === coHuman ? 'Checkmate: Tolvex wins.' : 'Checkmate: you win.';
  if (game.isStalemate())
    return 'Stalemate: a draw.';
  if (game.isInsufficientMaterial())
    return 'A draw: neither side can mate.';
  if (game.isThreefoldRepetition())
    return 'A draw by repetition.';
  if (game.isDraw())
    return 'A draw by the fifty-move rule.';
  if (engineState !== 'ready')
    return game.turn() === coHuman ? 'Your move (the engine is not ready yet).' : 'Waiting for the engine.';
  if (game.turn() !== coHuman)
    return 'Tolvex is thinking\u2026';
  return game.inCheck() ? 'Your move: you are in check.' : 'Your move.';
}

board.enableMoveInput(OnMoveInput);
$('new-game').addEventListener('click', NewGame);
$('side').addEventListener('change', NewGame);
$('take-back').addEventListener('click', TakeBack);
$('flip').addEventListener('click', Flip);
$('copy-pgn').addEventListener('click', CopyPgn);

// For tests and the curious: the game as the page has it.
window.tolvexPage = {
  fen: () => game.fen(),
  history: () => game.history(),
  thinking: () => search !== null,
  side: () => coHuman,
  over: () => game.isGameOver(),
  orientation: () => board.getOrientation(),
  boardBusy: () => cBoardBusy > 0,
  engineState: () => engineState,
  pgn: SzPgn,
};

Update();
Send('uci');
