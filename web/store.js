// store.js: what the page keeps across a reload, in the browser's local
// storage: the game, the side, the level, the time control, the settings.
// A browser that keeps nothing (storage off or full) only loses that.
'use strict';

const szKEY = 'tolvex-page';
const nVERSION = 1;

export function Load() {
  try {
    const rec = JSON.parse(localStorage.getItem(szKEY) ?? 'null');
    return rec && rec.nVersion === nVERSION ? rec : null;
  } catch (err) {
    return null;
  }
}

export function Save(rec) {
  try {
    localStorage.setItem(szKEY, JSON.stringify({ ...rec, nVersion: nVERSION }));
    return true;
  } catch (err) {
    return false;
  }
}
