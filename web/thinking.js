// thinking.js: the engine's thinking as the page shows it: its "info" lines
// read, the table of lines (a game's search: one row for each line, the
// newest on top; an analysis: one row for each of the MultiPV lines, by its
// number), the progress of a long depth, the book's note and the
// evaluation bar. Scores are shown from White's side.
'use strict';

import { RgszSanOfUci, SzSanLine } from './game.js';

const crowHISTORY = 200;  // rows a game's search keeps

// An "info" line's words as a record: depth, multipv, score {kind, val}
// (from the side to move), bound, nodes, nps, time, pv, currmove ...
export function InfoOfTokens(rgsz) {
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
    } else if (sz === 'currmove') {
      info.currmove = rgsz[++i];
    } else if (i + 1 < rgsz.length) {
      info[sz] = Number(rgsz[++i]);
    }
  }
  return info;
}

// 9876, 12.3 k, 123 k, 1.23 M, 12.3 M, 1.23 G.
export function SzCount(n) {
  if (!Number.isFinite(n))
    return '';
  const Fixed = (x) => (x < 10 ? x.toFixed(2) : x < 100 ? x.toFixed(1) : x.toFixed(0));
  if (n < 10000)
    return String(n);
  if (n < 1e6)
    return Fixed(n / 1e3) + '\u00a0k';
  if (n < 1e9)
    return Fixed(n / 1e6) + '\u00a0M';
  return Fixed(n / 1e9) + '\u00a0G';
}

export function SzTime(ms) {
  if (!Number.isFinite(ms))
    return '';
  if (ms < 10000)
    return (ms / 1000).toFixed(2) + '\u00a0s';
  if (ms < 60000)
    return (ms / 1000).toFixed(1) + '\u00a0s';
  const s = Math.floor(ms / 1000);
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

// The score from White's side: {kind, val, bound} with bound 'lower' (at
// least this) or 'upper' (at most this) for White.
export function ScoreForWhite(info, coToMove) {
  const sign = coToMove === 'w' ? 1 : -1;
  let bound = null;
  if (info.bound)
    bound = (info.bound === 'lowerbound') === (sign > 0) ? 'lower' : 'upper';
  return { kind: info.score.kind, val: sign * info.score.val, bound };
}

// +0.25, -1.50, #3 (White mates in 3), #-2 (Black mates in 2); a bound as
// "≥ +0.25" or "≤ +0.25".
export function SzScore(score) {
  let sz;
  if (score.kind === 'mate')
    sz = '#' + score.val;
  else
    sz = (score.val / 100).toFixed(2).replace(/^(?!-)/, '+');
  if (score.bound)
    sz = (score.bound === 'lower' ? '\u2265\u00a0' : '\u2264\u00a0') + sz;
  return sz;
}

// The share of the evaluation bar that is White's, from 0 to 1.
export function FracWhite(score) {
  if (score.kind === 'mate')
    return score.val > 0 ? 1 : score.val < 0 ? 0 : 0.5;
  return 1 / (1 + Math.pow(10, -score.val / 400));
}

function Cell(szTag, sz, szClass) {
  const el = document.createElement(szTag);
  el.textContent = sz;
  if (szClass)
    el.className = szClass;
  return el;
}

export class Thinking {
  // els: table, progress, note, bar (the evaluation bar), barText.
  constructor(els) {
    this.els = els;
    this.szMode = 'history';
    this.Clear();
  }

  // 'history' (a game's search) or 'lines' (an analysis).
  SetMode(szMode) {
    this.szMode = szMode;
    const head = this.els.table.tHead.rows[0];
    head.replaceChildren(...(szMode === 'lines' ?
      ['line', 'depth', 'score (White)', 'variation'] :
      ['depth', 'score (White)', 'nodes', 'nodes/s', 'time', 'variation']).map((sz) => Cell('th', sz)));
    head.lastChild.className = 'pv';
    head.cells[szMode === 'lines' ? 2 : 1].className = 'score';
    this.els.table.classList.toggle('lines', szMode === 'lines');
    this.Clear();
  }

  // A new search of fen: what the last one showed goes.
  Clear(fen = null) {
    this.fen = fen;
    this.mapLines = new Map();  // multipv number -> the latest line of the deepest depth
    this.els.table.tBodies[0].replaceChildren();
    this.els.progress.textContent = '';
    this.els.note.textContent = '';
    this.els.note.hidden = true;
    this.rgszBook = null;
  }

  // The first moves of the lines shown, best first.
  RgszFirstMoves() {
    return [...this.mapLines.keys()].sort((a, b) => a - b).map((k) => this.mapLines.get(k).pv[0]);
  }

  // The best line's score from White's side, or null.
  ScoreBest() {
    const info = this.mapLines.get(1);
    return info ? ScoreForWhite(info, this.fen.split(' ')[1]) : null;
  }

  OnInfo(rgsz, cpvMax = 1) {
    const info = InfoOfTokens(rgsz);
    if (info.currmove) {
      this.els.progress.textContent = `Depth ${info.depth}: searching ${this.SzSan(info.currmove)}, ` +
        `move ${info.currmovenumber} \u00b7 ${SzCount(info.nodes)} nodes \u00b7 ` +
        `${SzCount(info.nps)} nodes/s \u00b7 ${SzTime(info.time)}`;
      return false;
    }
    if (!info.pv || !info.score) {
      if (info.nodes !== undefined)
        this.els.progress.textContent = `Done: depth ${info.depth} \u00b7 ${SzCount(info.nodes)} nodes \u00b7 ` +
          `${SzCount(info.nps)} nodes/s \u00b7 ${SzTime(info.time)}`;
      return false;
    }
    const k = info.multipv ?? 1;
    if (k > cpvMax)
      return false;
    const infoBefore = this.mapLines.get(k);
    if (infoBefore && infoBefore.depth > info.depth)
      return false;
    this.mapLines.set(k, info);
    this.els.progress.textContent = `Depth ${info.depth} \u00b7 ${SzCount(info.nodes)} nodes \u00b7 ` +
      `${SzCount(info.nps)} nodes/s \u00b7 ${SzTime(info.time)}`;
    if (this.szMode === 'lines')
      this.ShowLines();
    else
      this.AddRow(info);
    this.ShowBar(this.ScoreBest());
    return true;
  }

  SzSan(szMove) {
    return RgszSanOfUci(this.fen, [szMove])[0] ?? szMove;
  }

  // A row of the cells, the score's at iScore, and the variation in SAN.
  Row(info, rgszCells, iScore) {
    const row = document.createElement('tr');
    for (const sz of rgszCells)
      row.appendChild(Cell('td', sz));
    row.cells[iScore].className = 'score';
    const rgszSan = RgszSanOfUci(this.fen, info.pv);
    row.appendChild(Cell('td', SzSanLine(this.fen, rgszSan), 'pv'));
    const score = ScoreForWhite(info, this.fen.split(' ')[1]);
    if (score.bound)
      row.cells[iScore].title = score.bound === 'lower' ?
        'at least this: the search has found better and looks again' :
        'at most this: the search has found worse and looks again';
    return row;
  }

  AddRow(info) {
    const score = SzScore(ScoreForWhite(info, this.fen.split(' ')[1]));
    const row = this.Row(info, [String(info.depth), score, SzCount(info.nodes), SzCount(info.nps),
      SzTime(info.time)], 1);
    const body = this.els.table.tBodies[0];
    body.prepend(row);
    while (body.rows.length > crowHISTORY)
      body.deleteRow(-1);
  }

  ShowLines() {
    const rgrow = [...this.mapLines.keys()].sort((a, b) => a - b).map((k) => {
      const info = this.mapLines.get(k);
      const score = SzScore(ScoreForWhite(info, this.fen.split(' ')[1]));
      return this.Row(info, [String(k), String(info.depth), score], 2);
    });
    this.els.table.tBodies[0].replaceChildren(...rgrow);
  }

  // Fewer lines wanted: the others go.
  KeepLines(cpv) {
    for (const k of [...this.mapLines.keys()])
      if (k > cpv)
        this.mapLines.delete(k);
    if (this.szMode === 'lines')
      this.ShowLines();
  }

  // "book moves (d4, e4)", then "book move d2d4"; another text as it is.
  OnString(sz) {
    let match;
    if ((match = /^book moves \((.*)\)$/.exec(sz))) {
      this.rgszBook = match[1].split(/,\s*/);
      this.ShowNote(`Book: ${this.rgszBook.join(', ')}.`);
    } else if ((match = /^book move (\S+)$/.exec(sz))) {
      const szBook = this.rgszBook && this.rgszBook.length > 1 ? ` (one of ${this.rgszBook.join(', ')})` : '';
      this.ShowNote(`Book move: ${this.SzSan(match[1])}${szBook}, played from the opening book without a search.`);
    } else {
      this.ShowNote('The engine says: ' + sz);
    }
  }

  ShowNote(sz) {
    this.els.note.textContent = sz;
    this.els.note.hidden = false;
  }

  // The bar for a score from White's side; empty (even) for null.
  ShowBar(score) {
    const frac = score ? FracWhite(score) : 0.5;
    this.els.bar.style.setProperty('--white', (frac * 100).toFixed(1) + '%');
    this.els.barText.textContent = score ? SzScore({ ...score, bound: null }) : '';
    this.els.bar.title = score ? 'evaluation, from White\u2019s side: ' + SzScore(score) : 'no evaluation yet';
  }
}
