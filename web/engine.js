// engine.js: the engine in its web worker (engine-worker.js), spoken to in
// UCI as any chess interface speaks to the native program.
//
// Start-up: "uci", the options the engine offers (read from its reply),
// the settings the page gives it, then "isready"; the engine is ready at
// "readyok". It fails, for good, when its worker cannot run, when the
// runtime aborts or ends, or when it is not ready within tmSTARTUP; a line
// on its error stream is only reported.
//
// Searches: Search() asks for one; exactly one "bestmove" ends each "go".
// A search asked for while another runs stops that one (its move is
// dropped) and starts when its "bestmove" has come. Other lines (options, a
// new game) wait until the engine is idle.
'use strict';

const tmSTARTUP = 30000;  // ms from the worker's start to "readyok"
const clineLOG = 2000;  // lines the log keeps (the last ones)

// The last lines to the engine ('> ') and from it ('< '), and notes ('# ').
export class Log {
  constructor(cline = clineLOG) {
    this.cline = cline;
    this.rgsz = [];
  }

  Add(sz) {
    this.rgsz.push(sz);
    if (this.rgsz.length > this.cline + this.cline / 4)
      this.rgsz.splice(0, this.rgsz.length - this.cline);
  }

  Lines() {
    return this.rgsz.slice(-this.cline);
  }
}

// "option name Hash type spin default 10 min 1 max 512": {name, type,
// default, min, max, vars}; null for another line.
export function OptionOfLine(sz) {
  const match = /^option name (.+?) type (\S+)(.*)$/.exec(sz.trim());
  if (!match)
    return null;
  const opt = { name: match[1], type: match[2], vars: [] };
  const rgsz = match[3].trim().split(/\s+/);
  for (let i = 0; i + 1 < rgsz.length; i += 2) {
    if (rgsz[i] === 'var')
      opt.vars.push(rgsz[i + 1]);
    else if (['default', 'min', 'max'].includes(rgsz[i]))
      opt[rgsz[i]] = opt.type === 'spin' ? Number(rgsz[i + 1]) : rgsz[i + 1];
  }
  return opt;
}

export class Engine {
  // handlers: onState(state, szText) for 'starting', 'ready', 'failed';
  // onNote(sz) for what the engine wrote on its error stream; onOptions(map)
  // once its options are known, returning the "setoption" lines to send
  // before "isready".
  constructor(handlers, szWorker = 'engine-worker.js') {
    this.handlers = handlers;
    this.szWorker = szWorker;
    this.log = new Log();
    this.state = 'starting';
    this.options = new Map();
    this.worker = null;
    this.timerStartup = 0;
    this.current = null;  // the search whose "bestmove" comes next
    this.pending = null;  // the search that starts after it
    this.rgszIdle = [];  // lines held back until the engine is idle
    this.fStopSent = false;
  }

  Start() {
    try {
      this.worker = new Worker(this.szWorker);
    } catch (err) {
      this.Fail('the engine could not be started (' + err.message + ')');
      return;
    }
    this.worker.onmessage = (e) => this.OnMessage(e.data);
    this.worker.onerror = (e) => {
      e.preventDefault();
      this.Fail('the engine could not be run (' + (e.message || 'its worker failed') + ')');
    };
    this.worker.onmessageerror = () => this.Fail('the engine sent what the page cannot read');
    this.timerStartup = setTimeout(() => {
      if (this.state === 'starting')
        this.Fail(`the engine did not start within ${tmSTARTUP / 1000} s`);
    }, tmSTARTUP);
    this.SendNow('uci');
  }

  OnMessage(msg) {
    if (this.state === 'failed')
      return;
    if (msg.line !== undefined)
      this.OnLine(String(msg.line));
    else if (msg.error !== undefined)
      this.Note(String(msg.error));
    else if (msg.abort !== undefined)
      this.Fail('the engine stopped with an error (' + msg.abort + ')');
    else if (msg.exit !== undefined)
      this.Fail('the engine has ended (status ' + msg.exit + ')');
  }

  // A line on the engine's error stream: shown, and the engine goes on.
  Note(sz) {
    this.log.Add('# ' + sz);
    console.warn('engine: ' + sz);
    this.handlers.onNote?.(sz);
  }

  Fail(szWhy) {
    if (this.state === 'failed')
      return;
    clearTimeout(this.timerStartup);
    this.log.Add('# failed: ' + szWhy);
    this.state = 'failed';
    this.worker?.terminate();
    const rgs = [this.current, this.pending];
    this.current = this.pending = null;
    this.handlers.onState?.('failed', szWhy);
    for (const s of rgs)
      if (s && !s.fCancelled)
        s.handler.onFailed?.();
  }

  SendNow(sz) {
    this.log.Add('> ' + sz);
    this.worker.postMessage(sz);
  }

  // A line for the engine when it is idle (at once if it is).
  Send(sz) {
    if (this.state === 'failed')
      return;
    if (this.current || this.state !== 'ready')
      this.rgszIdle.push(sz);
    else
      this.SendNow(sz);
  }

  SetOption(szName, value) {
    if (this.options.has(szName))
      this.Send(`setoption name ${szName} value ${value}`);
  }

  Option(szName) {
    return this.options.get(szName) ?? null;
  }

  // Searches szPosition ("position ...") with szGo ("go ..."). handler:
  // onInfo(rgszTokens), onString(sz), onBestMove(szMove) (not for a
  // cancelled search), onStart() when its "go" is sent. Returns the search;
  // Cancel(search) or a later Search() drops its move.
  Search(szPosition, szGo, handler) {
    const s = { szPosition, szGo, handler, fCancelled: false, tmGo: 0 };
    if (this.pending)
      this.pending.fCancelled = true;
    this.pending = s;
    if (this.current)
      this.StopCurrent();
    else
      this.Pump();
    return s;
  }

  // Drops the search's move (stopping it if it runs); any search when none
  // is given.
  Cancel(s = null) {
    if (this.pending && (!s || s === this.pending)) {
      this.pending.fCancelled = true;
      this.pending = null;
    }
    if (this.current && (!s || s === this.current))
      this.StopCurrent();
  }

  StopCurrent() {
    this.current.fCancelled = true;
    if (!this.fStopSent) {
      this.fStopSent = true;
      this.SendNow('stop');
    }
  }

  FBusy() {
    return this.current !== null || this.pending !== null;
  }

  // The engine is idle: the lines held back, then the next search.
  Pump() {
    if (this.state !== 'ready' || this.current)
      return;
    while (this.rgszIdle.length)
      this.SendNow(this.rgszIdle.shift());
    const s = this.pending;
    if (!s)
      return;
    this.pending = null;
    this.current = s;
    this.fStopSent = false;
    this.SendNow(s.szPosition);
    s.tmGo = performance.now();
    this.SendNow(s.szGo);
    s.handler.onStart?.();
  }

  OnLine(sz) {
    this.log.Add('< ' + sz);
    const rgsz = sz.trim().split(/\s+/);
    switch (rgsz[0]) {
      case 'option': {
        const opt = OptionOfLine(sz);
        if (opt)
          this.options.set(opt.name, opt);
        break;
      }
      case 'uciok':
        for (const szLine of this.handlers.onOptions?.(this.options) ?? [])
          this.SendNow(szLine);
        this.SendNow('isready');
        break;
      case 'readyok':
        if (this.state === 'starting') {
          clearTimeout(this.timerStartup);
          this.state = 'ready';
          this.handlers.onState?.('ready', 'engine ready');
          this.Pump();
        }
        break;
      case 'info':
        if (this.current && !this.current.fCancelled) {
          if (rgsz[1] === 'string')
            this.current.handler.onString?.(sz.trim().slice('info string '.length));
          else
            this.current.handler.onInfo?.(rgsz);
        }
        break;
      case 'bestmove':
        this.OnBestMove(rgsz[1] ?? '');
        break;
    }
  }

  OnBestMove(szMove) {
    const s = this.current;
    this.current = null;
    if (s && !s.fCancelled)
      s.handler.onBestMove?.(szMove, performance.now() - s.tmGo);
    this.Pump();
  }
}
