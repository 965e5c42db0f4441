// browser_test.mjs: the page in headless Chromium, driven by puppeteer-core
// (which uses the Chromium installed on the machine; it downloads none).
//
//   node tests/web/browser_test.mjs [--web build-web]
//
// It serves the site (build-web/site) on free ports of 127.0.0.1 twice:
// with web/serve.py as a plain static host (no isolation headers: the page
// isolates itself with its service worker) and with the headers, and uses
// the page as people do, in one browser:
//   - opened as a file, the page says what to do and takes no move;
//   - a plain host: a 10-move game played by clicking the board, each
//     answer of the engine a legal move with thinking lines;
//   - a full game from a set-up position, to checkmate: the result in the
//     move list and in its dialog, the PGN;
//   - a reload during the engine's turn: the same game, the engine thinking
//     again, the settings kept; a new game asks first; resigning;
//   - the move list stepped through (clicks, arrow keys), the board showing
//     each position; check and the last two moves marked;
//   - a pasted PGN analysed with 3 lines and arrows, the analysis following
//     the steps and the moves made for either side;
//   - a move of the engine's that the page refuses ends its turn with a
//     message (no search again), and a line on its error stream leaves it
//     running; an engine that offers levels by Elo and threads gets them;
//   - clocks kept across a reload, the engine on its clock, a flag that
//     falls;
//   - a game played with the keyboard only;
//   - a phone (390x844, touch) and a 320x500 window: no sideways scrolling,
//     the board whole, the variations readable; screenshots kept in
//     build-web/test-artifacts/ (and text contrast checked);
//   - and no console error in any of them.
//
// Chromium: TOLVEX_CHROMIUM, else chromium (or google-chrome) on PATH.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const szRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function Arg(szName, szDefault) {
  const i = process.argv.indexOf(szName);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : szDefault;
}
const szWeb = path.resolve(Arg('--web', path.join(szRoot, 'build-web')));
const szSite = path.join(szWeb, 'site');
const szArtifacts = path.join(szWeb, 'test-artifacts');
const tmWAIT = 60000;  // ms for the engine to answer: generous, never needed

// The page's own chess.js, to check the engine's moves independently.
const { Chess } = await import(pathToFileURL(path.join(szSite, 'vendor/chess.js/chess.js')).href);

function SzChromium() {
  if (process.env.TOLVEX_CHROMIUM)
    return process.env.TOLVEX_CHROMIUM;
  for (const szName of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
    for (const szDir of (process.env.PATH || '').split(path.delimiter)) {
      const sz = path.join(szDir, szName);
      try {
        fs.accessSync(sz, fs.constants.X_OK);
        return sz;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no Chromium: install chromium or set TOLVEX_CHROMIUM');
}

// serve.py on a free port; resolves to {proc, szUrl}.
function Serve(rgszFlags) {
  const proc = spawn('python3', [path.join(szRoot, 'web/serve.py'), '--port', '0', '--quiet', ...rgszFlags, szSite],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let sz = '';
    proc.stdout.on('data', (buf) => {
      sz += buf;
      const match = /at (http:\S+)/.exec(sz);
      if (match)
        resolve({ proc, szUrl: match[1] });
    });
    proc.on('exit', (status) => reject(new Error(`serve.py ended with status ${status}`)));
  });
}

let plain;  // the plain static host
let isolated;  // the host that sends the isolation headers
let browser;
const rgszConsoleErrors = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(szSite, 'tolvex.js')), `no ${szSite}/tolvex.js: run make web`);
  fs.mkdirSync(szArtifacts, { recursive: true });
  [plain, isolated] = await Promise.all([Serve(['--no-isolation']), Serve([])]);
  const rgszFlags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  // Chromium will not start as root with its sandbox; as a user it keeps it.
  if (process.getuid?.() === 0)
    rgszFlags.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: SzChromium(),
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'tolvex-chromium-')),
    args: rgszFlags,
    defaultViewport: { width: 1366, height: 768 },
  });
});

after(async () => {
  if (browser) {
    const szDir = browser.process()?.spawnargs.find((sz) => sz.startsWith('--user-data-dir='));
    await browser.close();
    if (szDir)
      fs.rmSync(szDir.slice('--user-data-dir='.length), { recursive: true, force: true });
  }
  plain?.proc.kill();
  isolated?.proc.kill();
});

// A new page in a context of its own (its own storage and service workers),
// its console errors collected.
async function NewPage(viewport = null) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (viewport)
    await page.setViewport(viewport);
  page.on('console', (msg) => {
    if (msg.type() === 'error')
      rgszConsoleErrors.push(msg.text());
  });
  page.on('pageerror', (err) => rgszConsoleErrors.push('page error: ' + err.message));
  page.on('requestfailed', (req) => {
    // A request that a load of the page cuts short is no fault.
    if (req.failure()?.errorText !== 'net::ERR_ABORTED')
      rgszConsoleErrors.push('request failed: ' + req.url() + ' ' + req.failure()?.errorText);
  });
  return page;
}

// --- Reading and using the page ---------------------------------------------

const Page = (page, szFn, ...args) => page.evaluate((sz, ...a) => window.tolvexPage[sz](...a), szFn, ...args);
const Log = (page) => page.evaluate(() => window.tolvexLog);

async function WaitFor(page, fn, szWhat, ...args) {
  try {
    await page.waitForFunction(fn, { timeout: tmWAIT, polling: 50 }, ...args);
  } catch (err) {
    throw new Error(`waited in vain for ${szWhat}: ${err.message}`);
  }
}

async function Open(page, szUrl) {
  await page.goto(szUrl, { waitUntil: 'load' });
  await WaitFor(page, () => window.tolvexPage?.engineState() === 'ready' && !window.tolvexPage.boardBusy(),
    'the engine to start');
}

// The engine idle, the board still, and the player to move (or the game over).
async function WaitForPlayer(page) {
  await WaitFor(page, () => !window.tolvexPage.thinking() && !window.tolvexPage.boardBusy() &&
      (window.tolvexPage.fen().split(' ')[1] === window.tolvexPage.side() || window.tolvexPage.over()),
  'the engine to answer');
}

async function Select(page, szSelector, szValue) {
  const rgsz = await page.select(szSelector, szValue);
  assert.deepEqual(rgsz, [szValue], `${szSelector} has no option ${szValue}`);
}

async function SquareCentre(page, szSquare) {
  const el = await page.$(`#board rect[data-square="${szSquare}"]`);
  assert.ok(el, `no square ${szSquare} on the board`);
  const box = await el.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// A move as a person makes it: a click (or a tap) on the piece, then on its square.
async function PlayOnBoard(page, mv, fTouch = false) {
  for (const sq of [mv.from, mv.to]) {
    const pt = await SquareCentre(page, sq);
    if (fTouch)
      await page.touchscreen.tap(pt.x, pt.y);
    else
      await page.mouse.click(pt.x, pt.y);
  }
}

// The pieces the board shows, as a FEN's first field.
async function BoardPlacement(page) {
  const rgpiece = await page.$$eval('#board .pieces g[data-piece]', (rgel) =>
    rgel.map((el) => [el.getAttribute('data-square'), el.getAttribute('data-piece')]));
  const chess = new Chess();
  chess.clear();
  for (const [sq, sz] of rgpiece)
    chess.put({ color: sz[0], type: sz[1] }, sq);
  return chess.fen().split(' ')[0];
}

async function WaitForBoard(page, fen) {
  await WaitFor(page, () => !window.tolvexPage.boardBusy(), 'the board to stop moving');
  assert.equal(await BoardPlacement(page), fen.split(' ')[0], 'the board shows the position');
}

// The player's choice: the move that keeps the most material after the
// opponent's best capture in reply, never one that allows a mate in one;
// among equals a move of a plain opening plan where there is one, else one
// picked by a fixed sequence.
const rgszPlan = ['e4', 'Nf3', 'Bc4', 'd3', 'O-O', 'Nc3', 'Be3', 'h3', 'Qd2', 'a3', 'Rfe1', 'Rae1'];
const rgvalPiece = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
function ValMaterial(chess, co) {
  let val = 0;
  for (const row of chess.board())
    for (const sq of row)
      if (sq)
        val += (sq.color === co ? 1 : -1) * rgvalPiece[sq.type];
  return val;
}
let uSeed = 12345;
function ChooseMove(fen) {
  const chess = new Chess(fen);
  const co = chess.turn();
  let best = null;
  for (const mv of chess.moves({ verbose: true })) {
    if (mv.promotion && mv.promotion !== 'q')
      continue;
    chess.move(mv);
    let val;
    if (chess.isCheckmate()) {
      val = 1000;
    } else {
      val = Infinity;
      for (const mvReply of chess.moves({ verbose: true })) {
        chess.move(mvReply);
        const valReply = chess.isCheckmate() ? -1000 : ValMaterial(chess, co);
        chess.undo();
        val = Math.min(val, valReply);
      }
      if (val === Infinity)
        val = 0;  // stalemate
    }
    chess.undo();
    uSeed = (uSeed * 1103515245 + 12345) % 2147483648;
    const iPlan = rgszPlan.indexOf(mv.san);
    const valTie = iPlan >= 0 ? 2 + rgszPlan.length - iPlan : uSeed / 2147483648;
    if (!best || val > best.val || (val === best.val && valTie > best.valTie))
      best = { mv, val, valTie };
  }
  return best.mv;
}

// Every search the page asked for, from the log of its lines: the position
// sent, the go, the thinking lines that came back, the move.
function RgSearches(rgszLog) {
  const rgsearch = [];
  let szPosition = null;
  let cur = null;
  for (const sz of rgszLog) {
    if (sz.startsWith('> position '))
      szPosition = sz.slice(2);
    else if (sz.startsWith('> go '))
      cur = { szPosition, szGo: sz.slice(2), rgszInfo: [], fStopped: false };
    else if (sz === '> stop' && cur)
      cur.fStopped = true;
    else if (cur && sz.startsWith('< info depth ') && / pv /.test(sz))
      cur.rgszInfo.push(sz.slice(2));
    else if (cur && sz.startsWith('< bestmove ')) {
      cur.szMove = sz.split(' ')[2];
      rgsearch.push(cur);
      cur = null;
    }
  }
  return rgsearch;
}

// The position of a "position startpos|fen F moves ..." line, in chess.js.
function ChessOfPosition(szPosition) {
  const match = /^position (?:startpos|fen (\S+ \S+ \S+ \S+ \S+ \S+))(?: moves (.*))?$/.exec(szPosition);
  assert.ok(match, szPosition);
  const chess = new Chess(match[1] ?? undefined);
  for (const szMove of match[2] ? match[2].split(' ') : [])
    chess.move({ from: szMove.slice(0, 2), to: szMove.slice(2, 4), promotion: szMove[4] });
  return chess;
}

// Each of the engine's moves a legal one in the position the page sent,
// found with thinking lines, and played.
function AssertEngineMoves(rgsearch, rgszSan) {
  for (const search of rgsearch) {
    const chess = ChessOfPosition(search.szPosition);
    const ply = chess.history().length;
    const mv = chess.move({ from: search.szMove.slice(0, 2), to: search.szMove.slice(2, 4),
      promotion: search.szMove[4] });  // throws when illegal
    assert.equal(mv.san, rgszSan[ply], "the page played the engine's move");
    assert.ok(search.rgszInfo.length > 0, 'thinking lines came with the move');
  }
}

// Loads a FEN or a PGN with the load dialog, to analyse or play from.
async function Load(page, szText, szHow) {
  const chess = new Chess();
  if (/^\S+ [wb] /.test(szText))
    chess.load(szText);
  else
    chess.loadPgn(szText);
  await page.click('#load');
  await page.$eval('#load-text', (el, sz) => { el.value = sz; }, szText);
  await page.click(`#load-dialog button[value=${szHow}]`);
  await WaitFor(page, (fen, szMode) => window.tolvexPage.fen() === fen &&
      window.tolvexPage.mode() === (szMode === 'play' ? 'play' : 'analyse') && !window.tolvexPage.boardBusy(),
  'the game loaded', chess.fen(), szHow);
}

// --- The tests ----------------------------------------------------------------

test('opened as a file, the page says what to do and takes no move', async () => {
  const page = await NewPage();
  await page.goto(pathToFileURL(path.join(szSite, 'index.html')).href, { waitUntil: 'load' });
  const szProblem = await page.$eval('#boot-problem', (el) => (el.hidden ? '' : el.textContent));
  assert.match(szProblem, /opened as a file/);
  assert.match(szProblem, /make serve/);
  assert.equal(await page.$('#board svg'), null, 'no board to move on');
  assert.equal(await page.$eval('main', (el) => el.hidden), true, 'only the message');
  await page.close();
});

let pagePlain;

test('a plain static host: the page isolates itself; a 10-move game on the board', async () => {
  pagePlain = await NewPage();
  const response = await pagePlain.goto(plain.szUrl, { waitUntil: 'load' });
  assert.equal(response.headers()['cross-origin-opener-policy'], undefined, 'the host sends no isolation');
  await Open(pagePlain, plain.szUrl);
  assert.equal(await pagePlain.evaluate(() => window.crossOriginIsolated), true);
  assert.ok(await pagePlain.evaluate(() => navigator.serviceWorker.controller !== null), 'the service worker serves');
  const rgszLog = await Log(pagePlain);
  assert.ok(rgszLog.includes('< id name Tolvex, Release 02 QX'), 'the engine names itself');
  await Select(pagePlain, '#time', 'move 500');
  await pagePlain.click('#book');  // off: the book chooses at random
  for (let imove = 0; imove < 10 && !(await Page(pagePlain, 'over')); imove++) {
    const cplyBefore = (await Page(pagePlain, 'history')).length;
    const mv = ChooseMove(await Page(pagePlain, 'fen'));
    await PlayOnBoard(pagePlain, mv);
    await WaitFor(pagePlain, (c) => window.tolvexPage.history().length > c, `the move ${mv.san}`, cplyBefore);
    await WaitForPlayer(pagePlain);
    assert.equal((await Page(pagePlain, 'history'))[cplyBefore], mv.san, 'the move made on the board is played');
  }
  const rgszSan = await Page(pagePlain, 'history');
  const rgsearch = RgSearches(await Log(pagePlain));
  assert.equal(rgsearch.length, Math.floor(rgszSan.length / 2));
  assert.ok(rgsearch.every((search) => search.szGo === 'go movetime 500'));
  AssertEngineMoves(rgsearch, rgszSan);
  await WaitForBoard(pagePlain, await Page(pagePlain, 'fen'));
  // What the page shows: the moves, the thinking lines in SAN with their
  // numbers readable, and how far the search went.
  const rgszShown = await pagePlain.$$eval('#moves .ply', (rgel) => rgel.map((el) => el.textContent));
  assert.deepEqual(rgszShown, rgszSan);
  const rgrow = await pagePlain.$$eval('#thinking tbody tr', (rgel) =>
    rgel.map((el) => [...el.cells].map((cell) => cell.textContent)));
  assert.equal(rgrow.length, rgsearch.at(-1).rgszInfo.length, 'one row for each thinking line');
  assert.match(rgrow[0][5], /^\d+\.(\.\.)?\u00a0(O-O|[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8])/, 'the variation in SAN');
  assert.ok(rgrow.some((row) => /^\d+(\.\d+)?\u00a0[kM]$/.test(row[2]) && /\u00a0[kM]$/.test(row[3])),
    'nodes and nodes per second in thousands or millions');
  assert.match(await pagePlain.$eval('#progress', (el) => el.textContent), /^(Done: )?[Dd]epth \d+/);
});

test('a full game from a set-up position, to checkmate: the result shown, the PGN', async () => {
  const page = pagePlain;
  await Load(page, '7k/8/5K2/8/8/8/8/Q7 w - - 0 1', 'play');
  assert.equal(await Page(page, 'side'), 'w', 'the player takes the side to move');
  await Select(page, '#side', 'b');  // nothing played yet: the engine plays White here
  for (let imove = 0; imove < 12 && !(await Page(page, 'over')); imove++) {
    await WaitForPlayer(page);
    if (await Page(page, 'over'))
      break;
    const cplyBefore = (await Page(page, 'history')).length;
    await PlayOnBoard(page, ChooseMove(await Page(page, 'fen')));
    await WaitFor(page, (c) => window.tolvexPage.history().length > c, 'the move', cplyBefore);
  }
  await WaitFor(page, () => document.querySelector('#result-dialog').open, 'the result dialog');
  assert.deepEqual(await Page(page, 'result'), { szResult: '1-0', szReason: 'by checkmate' });
  assert.equal(await page.$eval('#result-title', (el) => el.textContent), 'Tolvex wins');
  assert.equal(await page.$eval('#moves .result', (el) => el.textContent), '1-0 by checkmate');
  const rgsearch = RgSearches(await Log(page));
  AssertEngineMoves(rgsearch.filter((s) => s.szPosition.startsWith('position fen 7k/')), await Page(page, 'history'));
  await page.click('#result-dialog button[value=copy]');
  await WaitFor(page, () => document.querySelector('#pgn').value !== '', 'the PGN');
  const szPgn = await page.$eval('#pgn', (el) => el.value);
  assert.match(szPgn, /\[FEN "7k\/8\/5K2\/8\/8\/8\/8\/Q7 w - - 0 1"\]/);
  assert.match(szPgn, /\[Result "1-0"\]/);
  const chess = new Chess();
  chess.loadPgn(szPgn);
  assert.deepEqual(chess.history(), await Page(page, 'history'));
  assert.ok(chess.isCheckmate());
});

test('a reload during the engine\u2019s turn: the same game, the engine thinking again', async () => {
  const page = pagePlain;
  await Select(page, '#side', 'w');  // a new game: the last is over, so nothing to ask
  assert.deepEqual(await Page(page, 'history'), []);
  await PlayOnBoard(page, { from: 'e2', to: 'e4' });
  await WaitForPlayer(page);
  await Select(page, '#time', 'move 10000');
  await PlayOnBoard(page, ChooseMove(await Page(page, 'fen')));
  await WaitFor(page, () => window.tolvexPage.thinking(), 'the engine to think');
  const rgszBefore = await Page(page, 'history');
  await page.reload({ waitUntil: 'load' });
  await WaitFor(page, () => window.tolvexPage?.engineState() === 'ready' && window.tolvexPage.thinking(),
    'the engine to think again');
  assert.deepEqual(await Page(page, 'history'), rgszBefore);
  assert.equal(await page.$eval('#time', (el) => el.value), 'move 10000');
  assert.equal(await page.$eval('#book', (el) => el.checked), false);
  const rgszLog = await Log(page);
  const szPosition = 'position startpos moves ' + ChessOfPositionLine(rgszBefore);
  assert.ok(rgszLog.includes('> ' + szPosition) && rgszLog.includes('> go movetime 10000'), rgszLog.join('\n'));
  // A new game asks first; "No" keeps this one (and the engine's search).
  await page.click('#new-game');
  await WaitFor(page, () => document.querySelector('#confirm-dialog').open, 'the question');
  await page.click('#confirm-no');
  assert.deepEqual(await Page(page, 'history'), rgszBefore);
  assert.equal(await Page(page, 'thinking'), true);
  await page.click('#take-back');  // the search stops; its move is dropped
  await WaitFor(page, () => !window.tolvexPage.engineBusy(), 'the stopped search to end');
  assert.deepEqual(await Page(page, 'history'), rgszBefore.slice(0, -1));
  await Select(page, '#time', 'move 500');
  // Resigned (when the player says so): the game ends, and the dialog says how.
  await page.click('#resign');
  await WaitFor(page, () => document.querySelector('#confirm-dialog').open, 'the question');
  await page.click('#confirm-yes');
  await WaitFor(page, () => document.querySelector('#result-dialog').open, 'the result dialog');
  assert.deepEqual(await Page(page, 'result'), { szResult: '0-1', szReason: 'by resignation' });
  await page.click('#result-dialog button[value=close]');
});

function ChessOfPositionLine(rgszSan) {
  const chess = new Chess();
  return rgszSan.map((sz) => chess.move(sz).lan).join(' ');
}

const szRUY = '[Event "Test"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *';

test('a pasted PGN analysed with 3 lines and arrows; the analysis follows steps and moves', async () => {
  const page = pagePlain;
  await Load(page, szRUY, 'analyse');
  assert.equal(await Page(page, 'mode'), 'analyse');
  await WaitFor(page, () => window.tolvexPage.lines().length === 3 &&
      window.tolvexPage.lines().every((line) => line.depth >= 6), '3 lines at depth 6');
  const rgrow = await page.$$eval('#thinking tbody tr', (rgel) =>
    rgel.map((el) => [...el.cells].map((cell) => cell.textContent)));
  assert.equal(rgrow.length, 3);
  rgrow.forEach((row, i) => {
    assert.equal(row[0], String(i + 1), 'the lines by their number');
    assert.match(row[2], /^([\u2265\u2264]\u00a0)?([+-]\d+\.\d\d|#-?\d+)$/, 'a score in pawns');
    assert.match(row[3], /^6\.\u00a0\S/, 'the variation in SAN, from the move shown');
  });
  assert.equal(await page.$$eval('#board .arrow', (rgel) => rgel.length), 3, 'an arrow for each line');
  assert.notEqual(await page.$eval('#eval-text', (el) => el.textContent), '');
  let rgszLog = await Log(page);
  assert.ok(rgszLog.includes('> setoption name MultiPV value 3'));
  const iPosition = rgszLog.lastIndexOf('> position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7');
  assert.ok(iPosition >= 0 && rgszLog[iPosition + 1] === '> go infinite', rgszLog.slice(-20).join('\n'));

  // A step back: the position before Be7, Black to move, analysed.
  await page.keyboard.press('ArrowLeft');
  assert.equal(await Page(page, 'viewPly'), 9);
  await WaitFor(page, () => window.tolvexPage.lines().length === 3 &&
      window.tolvexPage.lines().every((line) => line.depth >= 4), 'the lines of the position before');
  const rgszPv = await page.$$eval('#thinking tbody tr td.pv', (rgel) => rgel.map((el) => el.textContent));
  assert.ok(rgszPv.every((sz) => sz.startsWith('5...\u00a0')), rgszPv.join('\n'));
  // A move for Black other than the game's: a new line from there.
  const mv = new Chess(await Page(page, 'viewFen')).moves({ verbose: true }).find((m) => m.san === 'b5');
  await PlayOnBoard(page, mv);
  await WaitFor(page, () => window.tolvexPage.history().length === 10 && window.tolvexPage.history()[9] === 'b5',
    'the new move');
  await WaitFor(page, () => window.tolvexPage.lines().length === 3, 'the lines after b5');
  rgszLog = await Log(page);
  assert.ok(rgszLog.includes('> position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 b7b5'));
  await Select(page, '#lines', '1');
  await WaitFor(page, () => window.tolvexPage.lines().length === 1 &&
      document.querySelectorAll('#board .arrow').length === 1, 'one line, one arrow');
});

test('the move list steps through the game; check and the last two moves are marked', async () => {
  const page = pagePlain;
  await Load(page, '1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0', 'analyse');
  const Marks = () => page.evaluate(() => {
    const Squares = (szClass) => [...document.querySelectorAll(`#board .markers use.${szClass}`)]
      .map((el) => el.parentNode.getAttribute('data-square')).sort().join(' ');
    return { last: Squares('marker-last'), previous: Squares('marker-previous'), check: Squares('marker-check') };
  });
  await WaitFor(page, () => !window.tolvexPage.boardBusy(), 'the board');
  assert.deepEqual(await Marks(), { last: 'f7 h5', previous: 'f6 g8', check: 'e8' });
  assert.equal(await page.$eval('#moves .result', (el) => el.textContent), '1-0 by checkmate');
  const chess = new Chess();
  const rgfen = [chess.fen()];
  for (const sz of ['e4', 'e5', 'Bc4', 'Nc6', 'Qh5', 'Nf6', 'Qxf7#'])
    rgfen.push(chess.move(sz).after);
  // A click on a move shows the board after it; the keys step from there.
  await page.click('#moves button.ply[data-ply="3"]');
  assert.equal(await Page(page, 'viewFen'), rgfen[3]);
  await WaitForBoard(page, rgfen[3]);
  assert.deepEqual(await Marks(), { last: 'c4 f1', previous: 'e5 e7', check: '' });
  await page.keyboard.press('ArrowRight');
  await WaitForBoard(page, rgfen[4]);
  await page.keyboard.press('Home');
  await WaitForBoard(page, rgfen[0]);
  assert.deepEqual(await Marks(), { last: '', previous: '', check: '' });
  await page.keyboard.press('ArrowLeft');  // nothing before the start
  assert.equal(await Page(page, 'viewPly'), 0);
  await page.keyboard.press('End');
  await WaitForBoard(page, rgfen[7]);
  await page.click('#nav-prev');
  await WaitForBoard(page, rgfen[6]);
  // In a game, too: back in play mode the board shows the last move.
  await page.click('input[name=mode][value=play]');
  assert.equal(await Page(page, 'viewPly'), 7);
  await page.click('#nav-first');
  await WaitForBoard(page, rgfen[0]);
  assert.match(await page.$eval('#status', (el) => el.textContent), /An earlier position is shown/);
});

test('a move the page refuses ends the engine\u2019s turn with a message; an error line is only shown; ' +
    'the levels by Elo and the threads an engine offers', async () => {
  const page = await NewPage();
  // The engine's worker as the page sees it: the options of an engine with
  // levels by Elo and threads in its reply to "uci", its first move made one
  // that is not legal, and a line on its error stream once it is ready.
  await page.evaluateOnNewDocument(() => {
    const WorkerReal = window.Worker;
    window.Worker = class extends WorkerReal {
      set onmessage(fn) {
        let fBadSent = false;
        super.onmessage = (e) => {
          const msg = e.data;
          if (msg.line === 'uciok') {
            for (const sz of ['option name Threads type spin default 1 min 1 max 8',
              'option name UCI_LimitStrength type check default false',
              'option name UCI_Elo type spin default 1500 min 1000 max 2200'])
              fn({ data: { line: sz } });
          }
          if (!fBadSent && typeof msg.line === 'string' && msg.line.startsWith('bestmove ')) {
            fBadSent = true;
            fn({ data: { line: 'bestmove a1a8' } });
            return;
          }
          fn(e);
          if (msg.line === 'readyok')
            fn({ data: { error: 'a test line on the error stream' } });
        };
      }
    };
  });
  await Open(page, isolated.szUrl);
  assert.match(await page.$eval('#notice', (el) => el.textContent), /a test line on the error stream/);
  let rgszLog = await Log(page);
  const cThreads = await page.evaluate(() => Math.min(navigator.hardwareConcurrency, 8, 4));
  assert.ok(rgszLog.indexOf(`> setoption name Threads value ${cThreads}`) < rgszLog.indexOf('> isready'));
  const rgszLevel = await page.$$eval('#strength option', (rgel) => rgel.map((el) => el.value));
  assert.equal(rgszLevel[0], 'full');
  assert.equal(rgszLevel[1], 'elo 1000');
  assert.equal(rgszLevel.at(-1), 'elo 2200');
  assert.ok(rgszLevel.every((sz) => !sz.startsWith('depth')), rgszLevel.join(' '));
  await Select(page, '#strength', 'elo 1200');
  await Select(page, '#time', 'move 500');
  await page.type('#move-entry', 'e4');
  await page.keyboard.press('Enter');
  await WaitFor(page, () => window.tolvexPage.halted() !== null, 'the refused move');
  await new Promise((resolve) => setTimeout(resolve, 1000));  // time for a loop to show
  rgszLog = await Log(page);
  const iGo = rgszLog.findIndex((sz) => sz.startsWith('> go '));
  assert.ok(rgszLog.indexOf('> setoption name UCI_LimitStrength value true') < iGo);
  assert.ok(rgszLog.indexOf('> setoption name UCI_Elo value 1200') < iGo);
  assert.equal(rgszLog.filter((sz) => sz.startsWith('> go ')).length, 1, 'the engine is not asked again');
  assert.match(await page.$eval('#notice', (el) => el.textContent), /"a1a8", which is not a legal move here/);
  assert.deepEqual(await Page(page, 'history'), ['e4']);
  assert.equal(await Page(page, 'engineState'), 'ready');
  // Taken back, the game goes on with a move that is played.
  await page.click('#take-back');
  assert.equal(await Page(page, 'halted'), null);
  await page.type('#move-entry', 'd4');
  await page.keyboard.press('Enter');
  await WaitForPlayer(page);
  assert.equal((await Page(page, 'history')).length, 2);
  await page.close();
});

test('clocks kept across a reload: the engine plays on its clock, a flag that falls loses', async () => {
  const page = await NewPage();
  // A game on the clock as the page keeps it: 1. e4 e5, the engine White
  // to move with 20 s left, the player (Black) with 1.5 s.
  const rec = { nVersion: 1, settings: { szMode: 'play', coHuman: 'b', szStrength: 'full',
    szTime: 'clock 300000 3000', fBook: false, fShowThinking: true, cLines: 3, fAnalysing: true, coBottom: 'b' },
  game: { fenStart: new Chess().fen(), rgszMove: ['e2e4', 'e7e5'], ending: null, plyView: 2 },
  szDate: '2027.01.03', fResultShown: false, rgmsClock: { w: 20000, b: 1500 } };
  await page.evaluateOnNewDocument((sz) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('tolvex-page', sz);
    }
  }, JSON.stringify(rec));
  await Open(page, isolated.szUrl);
  await WaitFor(page, () => document.querySelector('#result-dialog').open, 'the flag to fall');
  assert.deepEqual(await Page(page, 'result'), { szResult: '1-0', szReason: 'on time' });
  assert.equal(await page.$eval('#clock-bottom .time', (el) => el.textContent), '0:00.0');
  const rgsearch = RgSearches(await Log(page));
  assert.equal(rgsearch.length, 1);
  assert.match(rgsearch[0].szGo, /^go wtime (\d+) btime 1500 winc 3000 binc 3000$/);
  assert.ok(Number(/wtime (\d+)/.exec(rgsearch[0].szGo)[1]) <= 20000);
  AssertEngineMoves(rgsearch, await Page(page, 'history'));
  await page.close();
});

test('a game played with the keyboard alone', async () => {
  const page = await NewPage();
  await Open(page, isolated.szUrl);
  await Select(page, '#time', 'move 500');
  await page.evaluate(() => document.activeElement?.blur());
  // Tab reaches the board and then the move entry.
  const rgszFocused = [];
  for (let i = 0; i < 10 && rgszFocused.at(-1) !== 'move-entry'; i++) {
    await page.keyboard.press('Tab');
    rgszFocused.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(rgszFocused.slice(-2), ['board', 'move-entry'], rgszFocused.join(' '));
  for (const szTyped of ['e4', 'g1f3', 'bc4', 'e5e6']) {
    const cplyBefore = (await Page(page, 'history')).length;
    await page.keyboard.type(szTyped);
    await page.keyboard.press('Enter');
    if (szTyped === 'e5e6') {
      assert.match(await page.$eval('#move-error', (el) => el.textContent), /"e5e6" is not a legal move here/);
      break;
    }
    await WaitForPlayer(page);
    assert.equal((await Page(page, 'history')).length, cplyBefore + 2, `${szTyped} played and answered`);
    assert.match(await page.$eval('#announce', (el) => el.textContent), /^Tolvex played \S+: \w+ from [a-h][1-8]/);
  }
  assert.deepEqual((await Page(page, 'history')).filter((sz, i) => i % 2 === 0), ['e4', 'Nf3', 'Bc4']);
  // On to the move list, and back through the game with the arrow keys.
  for (let i = 0; i < 40 && (await page.evaluate(() => document.activeElement.id)) !== 'moves'; i++)
    await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'moves');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await Page(page, 'viewPly'), 4);
  await page.keyboard.press('End');
  assert.equal(await Page(page, 'viewPly'), 6);
  // New game, from the keyboard: asked first, Escape keeps the game.
  for (let i = 0; i < 40 && (await page.evaluate(() => document.activeElement.id)) !== 'new-game'; i++)
    await page.keyboard.down('Shift'), await page.keyboard.press('Tab'), await page.keyboard.up('Shift');
  await page.keyboard.press('Enter');
  await WaitFor(page, () => document.querySelector('#confirm-dialog').open, 'the question');
  await page.keyboard.press('Escape');
  assert.equal((await Page(page, 'history')).length, 6);
  await page.close();
});

// The contrast of the text of selector against its background (the
// nearest one that is not transparent), by WCAG's formula.
async function RgContrast(page, rgszSelector) {
  return page.evaluate((rgsz) => {
    const Rgb = (sz) => (sz.match(/[\d.]+/g) ?? []).map(Number);
    const Lum = ([r, g, b]) => {
      const C = (c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * C(r) + 0.7152 * C(g) + 0.0722 * C(b);
    };
    return rgsz.map((sz) => {
      const el = document.querySelector(sz);
      const style = getComputedStyle(el);
      let ink = Rgb(style.color);
      let bg = null;
      if (el instanceof SVGElement) {  // a coordinate: drawn on a square
        ink = Rgb(style.fill);
        bg = Rgb(getComputedStyle(document.querySelector(`#board .square.${el.classList.contains('black') ? 'black' : 'white'}`)).fill);
      }
      for (let e = el; !bg && e; e = e.parentElement) {
        const rgb = Rgb(getComputedStyle(e).backgroundColor);
        if (rgb.length === 3 || (rgb.length === 4 && rgb[3] > 0))
          bg = rgb.slice(0, 3);
      }
      const [l1, l2] = [Lum(ink), Lum(bg)].sort((a, b) => b - a);
      return [sz, (l1 + 0.05) / (l2 + 0.05)];
    });
  }, rgszSelector);
}

test('a phone and a 320 px window: no sideways scrolling, the board whole, readable lines', async () => {
  for (const [szName, viewport] of [
    ['phone-390x844', { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 }],
    ['narrow-320x500', { width: 320, height: 500, isMobile: true, hasTouch: true, deviceScaleFactor: 1 }],
  ]) {
    const page = await NewPage(viewport);
    await Open(page, isolated.szUrl);
    await Load(page, szRUY, 'analyse');
    await page.evaluate(() => window.scrollTo(0, 0));
    await WaitFor(page, () => window.tolvexPage.lines().length === 3 &&
        window.tolvexPage.lines().every((line) => line.depth >= 6), '3 lines');
    // A move tapped on the board.
    await PlayOnBoard(page, { from: 'c2', to: 'c3' }, true);
    await WaitFor(page, () => window.tolvexPage.history()[10] === 'c3', 'the tapped move');
    await WaitFor(page, () => window.tolvexPage.lines().length === 3 && !window.tolvexPage.boardBusy(), '3 lines');
    await page.evaluate(() => window.scrollTo(0, 0));
    const layout = await page.evaluate(() => ({
      cxPage: document.documentElement.scrollWidth,
      cxWindow: window.innerWidth,
      yBoardBottom: document.querySelector('#board').getBoundingClientRect().bottom,
      rgcxVariation: [...document.querySelectorAll('#thinking td.pv')].map((el) => el.getBoundingClientRect().width),
    }));
    assert.ok(layout.cxPage <= layout.cxWindow, `${szName}: the page is ${layout.cxPage} px wide`);
    assert.ok(layout.yBoardBottom <= viewport.height, `${szName}: the board ends at ${layout.yBoardBottom} px`);
    assert.equal(layout.rgcxVariation.length, 3);
    assert.ok(layout.rgcxVariation.every((cx) => cx >= 0.8 * viewport.width), `${szName}: variations ${layout.rgcxVariation}`);
    await page.screenshot({ path: path.join(szArtifacts, szName + '.png'), fullPage: true });
    if (szName.startsWith('phone')) {
      const rgcontrast = await RgContrast(page, ['#moves .number', '.legend', 'footer', '#status',
        '#board .coordinate.black', '#board .coordinate.white']);
      for (const [sz, contrast] of rgcontrast)
        assert.ok(contrast >= 4.5, `${sz}: contrast ${contrast.toFixed(2)}`);
    }
    await page.close();
  }
});

test('the console shows no error', async () => {
  await pagePlain?.close();
  assert.deepEqual(rgszConsoleErrors, []);
});
