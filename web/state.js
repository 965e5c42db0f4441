// state.js: what the page holds, which its modules share: the settings (as
// the form shows them and the store keeps them), the game, its clocks, the
// engine's state, and the page's parts (the board, the thinking, the
// engine), which main.js makes at the start.
'use strict';

import { Clocks, ControlOfValue } from './clocks.js';
import { Game } from './game.js';
import * as store from './store.js';

export const $ = (id) => document.getElementById(id);

export const settings = {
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

export const app = {
  game: new Game(),
  clocks: null,  // a game's clocks, with a time control
  szDate: SzToday(),
  fResultShown: false,  // the dialog has shown this game's result
  szHalted: null,  // why the engine's turn has stopped (a move refused)
  searchPlay: null,  // the engine's search for its move
  szEngineState: 'starting',  // 'starting', 'ready', 'failed'
  szNotice: null,  // a note above the board (a failure, an engine's report)
  szBootProblem: window.tolvexBoot?.szProblem ?? null,  // why the engine cannot start here (boot.js)
  board: null,
  thinking: null,
  engine: null,
};

// The settings and the game kept from the last visit, where they can be
// read (a game that does not replay is dropped, and the page says so).
export function Restore() {
  const rec = store.Load();
  if (!rec)
    return;
  Object.assign(settings, rec.settings);
  // Settings this page no longer offers go back to their defaults.
  const FOffered = (szId, szValue) => [...$(szId).options].some((opt) => opt.value === szValue);
  if (!FOffered('time', settings.szTime))
    settings.szTime = 'move 1000';
  if (!FOffered('lines', String(settings.cLines)))
    settings.cLines = 3;
  if (!['w', 'b'].includes(settings.coHuman))
    settings.coHuman = 'w';
  if (!['w', 'b'].includes(settings.coBottom))
    settings.coBottom = settings.coHuman;
  if (!['play', 'analyse'].includes(settings.szMode))
    settings.szMode = 'play';
  const gameStored = rec.game ? Game.FromRecord(rec.game) : null;
  if (!gameStored) {
    app.szNotice = 'The game kept from the last visit could not be read; a new game starts.';
    return;
  }
  app.game = gameStored;
  app.szDate = rec.szDate ?? app.szDate;
  app.fResultShown = Boolean(rec.fResultShown);
  const control = ControlOfValue(settings.szTime);
  if (control)
    app.clocks = new Clocks(control, rec.rgmsClock);
}

export function Save() {
  store.Save({ settings, game: app.game.ToRecord(), szDate: app.szDate, fResultShown: app.fResultShown,
    rgmsClock: app.clocks?.Record() ?? null });
}

// Today as PGN writes a date: 2027.01.03.
export function SzToday() {
  const d = new Date();
  return d.getFullYear() + '.' + String(d.getMonth() + 1).padStart(2, '0') + '.' +
      String(d.getDate()).padStart(2, '0');
}
