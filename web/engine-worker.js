// engine-worker.js: runs Tolvex (tolvex.js, the WebAssembly build) in a web
// worker, off the page's thread. The page posts protocol lines as strings;
// the worker posts back {line} for each line the engine writes, {ready} once
// the program runs, {error} for each line on its error stream (a report, the
// engine goes on), {abort} when the runtime stops on an error, and {exit}
// when the program ends. The engine's own threads are workers of this
// worker; this one only carries lines.
'use strict';

var Module = {
  // The threads' workers load the program by this name (beside this file).
  mainScriptUrlOrBlob: 'tolvex.js',
  tolvexOnLine: function (line) { postMessage({ line: line }); },
  print: function (line) { postMessage({ line: line }); },
  printErr: function (text) { postMessage({ error: String(text) }); },
  onRuntimeInitialized: function () { postMessage({ ready: true }); },
  onAbort: function (what) { postMessage({ abort: String(what) }); },
  onExit: function (status) { postMessage({ exit: status }); },
};

onmessage = function (e) {
  Module.tolvexInput(String(e.data) + '\n');
};

importScripts('tolvex.js');
