// clocks.js: the two clocks of a game with a time control, "minutes +
// seconds added a move" (5+3: five minutes each, three seconds more after
// each move). The clock of the side to move runs; a move stops it and adds
// the increment to it.
'use strict';

// "clock 300000 3000" -> {msBase, msInc}; null for a time per move.
export function ControlOfValue(szValue) {
  const match = /^clock (\d+) (\d+)$/.exec(szValue);
  return match ? { msBase: Number(match[1]), msInc: Number(match[2]) } : null;
}

export class Clocks {
  constructor(control, rgmsLeft = null) {
    this.control = control;
    this.rgmsLeft = rgmsLeft ? { ...rgmsLeft } : { w: control.msBase, b: control.msBase };
    this.coRunning = null;
    this.tmStart = 0;
  }

  // The time co has left now (its clock running or not), in ms.
  MsLeft(co) {
    let ms = this.rgmsLeft[co];
    if (co === this.coRunning)
      ms -= performance.now() - this.tmStart;
    return ms;
  }

  Start(co) {
    if (this.coRunning === co)
      return;
    this.Stop();
    this.coRunning = co;
    this.tmStart = performance.now();
  }

  // Stops the running clock, charging it the time it ran.
  Stop() {
    if (this.coRunning) {
      this.rgmsLeft[this.coRunning] = this.MsLeft(this.coRunning);
      this.coRunning = null;
    }
  }

  // co has moved: its clock stops and gains the increment.
  Moved(co) {
    if (this.coRunning === co)
      this.Stop();
    this.rgmsLeft[co] += this.control.msInc;
  }

  // What the store keeps: the times left now.
  Record() {
    return { w: Math.round(this.MsLeft('w')), b: Math.round(this.MsLeft('b')) };
  }
}

// 4:59, 0:09.3 (tenths under ten seconds), 0:00.
export function SzClock(ms) {
  const msShown = Math.max(0, ms);
  if (msShown < 10000)
    return '0:0' + (Math.floor(msShown / 100) / 10).toFixed(1);
  const s = Math.ceil(msShown / 1000);
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}
