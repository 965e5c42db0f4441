// browser_test.mjs: the page in headless Chromium, driven by puppeteer-core
// (which uses the Chromium installed on the machine; it downloads none).
//
//   node tests/web/browser_test.mjs [--web build-web] [--screenshot FILE]
//
// It serves the browser build with web/serve.py on a free port of
// 127.0.0.1, loads the page, and plays on it as a person would, clicking the
// board's squares: a 10-move game against the engine (fixed depth, no book,
// so the same game every run), in which every answer of the engine must be
// a legal move found with thinking lines; take back, idle and during a
// search; new game, playing Black, flipping the board; the game as PGN.
// Throughout, the console must show no error.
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
const szScreenshot = Arg('--screenshot', null);
const tmWAIT = 120000;  // ms for the engine to answer: generous, never needed

// The page's own chess.js, to check the engine's moves independently.
const { Chess } = await import(pathToFileURL(path.join(szWeb, 'vendor/chess.js/chess.js')).href);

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

let server;
let browser;
let page;
let szUrl;
const rgszConsoleErrors = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(szWeb, 'tolvex.js')), `no ${szWeb}/tolvex.js: run make web`);
  server = spawn('python3', [path.join(szRoot, 'web/serve.py'), '--port', '0', '--quiet', szWeb],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  szUrl = await new Promise((resolve, reject) => {
    let sz = '';
    server.stdout.on('data', (buf) => {
      sz += buf;
      const match = /at (http:\S+)/.exec(sz);
      if (match)
        resolve(match[1]);
    });
    server.on('exit', (status) => reject(new Error(`serve.py ended with status ${status}`)));
  });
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
    defaultViewport: { width: 1200, height: 820 },
  });
  page = await browser.newPage();
  page.on('console', (msg) => {
    if (msg.type() === 'error')
      rgszConsoleErrors.push(msg.text());
  });
  page.on('pageerror', (err) => rgszConsoleErrors.push('page error: ' + err.message));
  page.on('requestfailed', (req) => rgszConsoleErrors.push('request failed: ' + req.url()));
});

after(async () => {
  if (browser) {
    const szDir = browser.process()?.spawnargs.find((sz) => sz.startsWith('--user-data-dir='));
    await browser.close();
    if (szDir)
      fs.rmSync(szDir.slice('--user-data-dir='.length), { recursive: true, force: true });
  }
  server?.kill();
});

// --- Reading and using the page ---------------------------------------------

const Page = (szFn, ...args) => page.evaluate((sz, ...a) => window.tolvexPage[sz](...a), szFn, ...args);

async function WaitFor(fn, szWhat) {
  try {
    await page.waitForFunction(fn, { timeout: tmWAIT, polling: 50 });
  } catch (err) {
    throw new Error(`waited in vain for ${szWhat}: ${err.message}`);
  }
}

// The engine idle, the board still, and the player to move (or the game over).
async function WaitForPlayer() {
  await WaitFor(() => !window.tolvexPage.thinking() && !window.tolvexPage.boardBusy() &&
      (window.tolvexPage.fen().split(' ')[1] === window.tolvexPage.side() || window.tolvexPage.over()),
  'the engine to answer');
}

// Chooses an option of a select, as a person does; it must be there.
async function Select(szSelector, szValue) {
  const rgsz = await page.select(szSelector, szValue);
  assert.deepEqual(rgsz, [szValue], `${szSelector} has no option ${szValue}`);
}

// The board's own orientation, once it has turned.
async function WaitForOrientation(co) {
  await WaitFor(`window.tolvexPage.orientation() === '${co}' && !window.tolvexPage.boardBusy()`, `the board with ${co} at the bottom`);
}

async function ClickSquare(szSquare) {
  const el = await page.$(`#board rect[data-square="${szSquare}"]`);
  assert.ok(el, `no square ${szSquare} on the board`);
  const box = await el.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// A move as a person makes it: a click on the piece, a click on its square.
async function PlayOnBoard(mv) {
  await ClickSquare(mv.from);
  await ClickSquare(mv.to);
}

// The player's choice: the move that keeps the most material after the
// opponent's best capture in reply, never one that allows a mate in one;
// among equals a move of a plain opening plan where there is one, else one
// picked by a fixed sequence, so that every run plays the same game.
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
// sent, the lines that came back, the move.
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
    else if (cur && sz.startsWith('< info depth ') && / pv /.test(sz))  // a thinking line
      cur.rgszInfo.push(sz.slice(2));
    else if (cur && sz.startsWith('< bestmove ')) {
      cur.szMove = sz.split(' ')[2];
      rgsearch.push(cur);
      cur = null;
    }
  }
  return rgsearch;
}

// The position of a "position startpos moves ..." line, in chess.js.
function ChessOfPosition(szPosition) {
  const rgsz = szPosition.split(' ');
  assert.equal(rgsz[1], 'startpos', szPosition);
  const chess = new Chess();
  for (const szMove of rgsz.slice(3))
    chess.move({ from: szMove.slice(0, 2), to: szMove.slice(2, 4), promotion: szMove[4] });
  return chess;
}

// --- The tests ----------------------------------------------------------------

test('the page loads, isolated, and the engine starts in its worker', async () => {
  await page.goto(szUrl, { waitUntil: 'load' });
  assert.equal(await page.evaluate(() => window.crossOriginIsolated), true,
    'the page has no shared memory: the isolation headers are missing');
  await WaitFor(() => window.tolvexPage && window.tolvexPage.engineState() === 'ready', 'the engine');
  const rgszLog = await page.evaluate(() => window.tolvexLog);
  assert.ok(rgszLog.includes('< uciok') && rgszLog.includes('< readyok'), rgszLog.join('\n'));
  assert.ok(rgszLog.includes('< id name Tolvex, Release 02 QX'), 'the engine names itself');
});

test('a 10-move game on the board: the engine answers each move legally, with thinking lines', async () => {
  await Select('#level', 'depth 4');
  await page.click('#book');  // off: the book chooses at random
  assert.equal(await page.$eval('#book', (el) => el.checked), false);
  for (let imove = 0; imove < 10; imove++) {
    assert.equal(await Page('over'), false, `the game ended after ${imove} moves`);
    const cplyBefore = (await Page('history')).length;
    const mv = ChooseMove(await Page('fen'));
    await PlayOnBoard(mv);
    await WaitFor(`window.tolvexPage.history().length > ${cplyBefore}`, `the move ${mv.san} on the board`);
    await WaitForPlayer();
    const rgszSan = await Page('history');
    assert.equal(rgszSan[cplyBefore], mv.san, 'the move made on the board is the one played');
    if (!(await Page('over')))
      assert.equal(rgszSan.length, cplyBefore + 2, 'the engine answered');
  }
  if (szScreenshot)
    await page.screenshot({ path: szScreenshot });
  // The engine's every move, checked against the position the page sent.
  const rgsearch = RgSearches(await page.evaluate(() => window.tolvexLog));
  assert.equal(rgsearch.length, 10);
  const rgszSan = await Page('history');
  rgsearch.forEach((search, i) => {
    assert.equal(search.szGo, 'go depth 4');
    const chess = ChessOfPosition(search.szPosition);
    assert.equal(chess.history().length, 2 * i + 1, 'the position sent holds the game so far');
    const mv = chess.move({ from: search.szMove.slice(0, 2), to: search.szMove.slice(2, 4),
      promotion: search.szMove[4] });  // throws when illegal
    assert.equal(mv.san, rgszSan[2 * i + 1], "the page played the engine's move");
    assert.ok(search.rgszInfo.some((sz) => / depth 4 .* pv /.test(sz)), search.rgszInfo.join('\n'));
  });
  // What the page shows: the moves, and the last search's thinking lines.
  const rgszShown = await page.$$eval('#moves .ply', (rgel) => rgel.map((el) => el.textContent));
  assert.deepEqual(rgszShown, rgszSan);
  const rgszRows = await page.$$eval('#thinking tbody tr', (rgel) => rgel.map((el) => el.textContent));
  assert.equal(rgszRows.length, rgsearch[9].rgszInfo.length, 'one row for each thinking line');
});

test('take back: the last move and its answer; during a search, the move alone', async () => {
  const rgszBefore = await Page('history');
  const fenEarlier = new Chess();
  for (const szSan of rgszBefore.slice(0, -2))
    fenEarlier.move(szSan);
  await page.click('#take-back');
  assert.deepEqual(await Page('history'), rgszBefore.slice(0, -2));
  assert.equal(await Page('fen'), fenEarlier.fen());
  await WaitForPlayer();

  // A slow search, taken back while it runs: its move is never played.
  await Select('#level', 'movetime 10000');
  const rgszNow = await Page('history');
  await PlayOnBoard(ChooseMove(await Page('fen')));
  await WaitFor('window.tolvexPage.thinking()', 'the search to start');
  await page.click('#take-back');
  assert.deepEqual(await Page('history'), rgszNow);
  await WaitFor('!window.tolvexPage.thinking()', 'the stopped search to end');
  await WaitForPlayer();
  assert.deepEqual(await Page('history'), rgszNow, 'the stopped search played no move');
  const rgsearch = RgSearches(await page.evaluate(() => window.tolvexLog));
  assert.equal(rgsearch[rgsearch.length - 1].fStopped, true);
  await Select('#level', 'depth 4');
  await PlayOnBoard(ChooseMove(await Page('fen')));
  await WaitForPlayer();
  assert.equal((await Page('history')).length, rgszNow.length + 2, 'the game goes on after it');
});

test('new game, playing Black with the book, and the board flipped', async () => {
  await page.click('#new-game');
  assert.deepEqual(await Page('history'), []);
  assert.equal(await Page('fen'), new Chess().fen());
  await page.click('#book');  // on again
  await Select('#side', 'b');  // a new game, the engine White
  await WaitForPlayer();
  const rgszSan = await Page('history');
  assert.equal(rgszSan.length, 1, 'the engine opened the game');
  await WaitForOrientation('b');
  const rgsearch = RgSearches(await page.evaluate(() => window.tolvexLog));
  const search = rgsearch[rgsearch.length - 1];
  assert.equal(search.szPosition, 'position startpos');
  assert.equal(new Chess().move(search.szMove.slice(0, 2) + search.szMove.slice(2, 4)).san, rgszSan[0]);
  await page.click('#flip');
  await page.click('#flip');
  await page.click('#flip');  // three turns given at once: all are made
  await WaitForOrientation('w');
  await page.click('#flip');
  await WaitForOrientation('b');
  await PlayOnBoard(ChooseMove(await Page('fen')));
  await WaitForPlayer();
  assert.equal((await Page('history')).length, 3);
});

test('the game as PGN', async () => {
  await page.click('#copy-pgn');
  assert.equal(await page.$eval('#pgn', (el) => el.hidden), false);
  const szPgn = await page.$eval('#pgn', (el) => el.value);
  assert.match(szPgn, /\[White "Tolvex"\]/);
  assert.match(szPgn, /\[Black "You"\]/);
  const chess = new Chess();
  chess.loadPgn(szPgn);
  assert.deepEqual(chess.history(), await Page('history'));
});

test('the console shows no error', () => {
  assert.deepEqual(rgszConsoleErrors, []);
});
