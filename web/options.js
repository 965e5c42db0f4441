// options.js: what the page asks of the engine through its options: the
// settings given at start-up (threads, the time its messages take), its
// levels (by Elo where it offers them, else by depth), and before each
// search the book, the strength and the number of lines.
'use strict';

import { $, app, settings } from './state.js';

// The settings sent before "isready": threads (as many as the browser has
// cores, up to 4, when the engine takes more than one), and time kept back
// for the worker's messages when the engine plays on a clock.
export function SettingsForOptions(options) {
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

const mapOptionSent = new Map();  // option -> the value last sent

// An option set to value, unless it has that value already.
export function SetOption(szName, value) {
  if (!app.engine.Option(szName) || mapOptionSent.get(szName) === String(value))
    return;
  mapOptionSent.set(szName, String(value));
  app.engine.SetOption(szName, value);
}

// The levels the engine offers: by Elo where it has the setting, else by
// depth (each within the time the time control gives).
export function FillStrengths() {
  const select = $('strength');
  const rgopt = [['full', 'full strength']];
  const optElo = app.engine.Option('UCI_Elo');
  if (optElo && app.engine.Option('UCI_LimitStrength') && optElo.min < optElo.max) {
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
export function ApplyOptions() {
  const fAnalyse = settings.szMode === 'analyse';
  SetOption('UCI_AnalyseMode', fAnalyse);
  SetOption('OwnBook', settings.fBook && !fAnalyse);
  SetOption('MultiPV', fAnalyse ? settings.cLines : 1);
  const elo = /^elo (\d+)$/.exec(settings.szStrength);
  SetOption('UCI_LimitStrength', Boolean(elo) && !fAnalyse);
  if (elo && !fAnalyse)
    SetOption('UCI_Elo', elo[1]);
}
