// tolvex-pre.js: the JavaScript side of the browser build's platform layer
// (platform/weblayer.cpp), put at the head of tolvex.js and bench.js.
//
// It runs on the program's JavaScript thread: under node the process's own,
// in the browser the web worker that loads tolvex.js (web/engine-worker.js).
// The program's main thread and the engine thread are threads of their own;
// this thread only hands lines over and must never wait.
//
//   Module.tolvexWrite(p, cb)   the platform's output: cb bytes at p, whole
//                               lines; to Module.tolvexOnLine(line) for each
//                               line when it is set, else to fd 1 under node
//   Module.tolvexInput(text)    protocol text for the program's standard input
//   Module.tolvexCloseInput()   the end of its input
//
// Under node the program reads node's standard input, so that it runs as
// the native program does: `node tolvex.js < commands`.

(function () {
  var fNode = typeof process == 'object' && typeof process.versions == 'object' &&
      typeof process.versions.node == 'string';
  // tolvex.js is loaded by every thread's worker too: only the program's
  // JavaScript thread takes part.
  if (Module['ENVIRONMENT_IS_PTHREAD'])
    return;

  if (fNode && !Module['wasmBinary']) {
    // The loader would fetch() the .wasm file, which node's fetch cannot do
    // with a file name: read it here instead.
    Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
  }

  var szPartial = '';  // an output line not yet ended (none in practice)
  Module['tolvexWrite'] = function (p, cb) {
    // A copy: the heap is shared memory, which the decoders do not take.
    var rgb = HEAPU8.slice(p, p + cb);
    if (!Module['tolvexOnLine']) {
      if (fNode) {
        require('fs').writeSync(1, rgb);
        return;
      }
    }
    var rgsz = (szPartial + new TextDecoder().decode(rgb)).split('\n');
    szPartial = rgsz.pop();
    for (var i = 0; i < rgsz.length; i++) {
      if (Module['tolvexOnLine'])
        Module['tolvexOnLine'](rgsz[i]);
      else
        out(rgsz[i]);
    }
  };

  // Input waits here while the pipe in the shared memory is full, and is
  // offered again a few milliseconds later.
  var rgrgbPending = [];
  var fClosePending = false;
  var fRetry = false;
  function VPump() {
    fRetry = false;
    if (!runtimeInitialized) {
      addOnInit(VPump);
      return;
    }
    var pbStaged = _PbWebStaged();
    var cbMax = _CbWebStagedMax();
    while (rgrgbPending.length) {
      var rgb = rgrgbPending[0];
      var cb = Math.min(rgb.length, cbMax);
      HEAPU8.set(rgb.subarray(0, cb), pbStaged);
      var cbTaken = _CbWebInput(cb);
      if (cbTaken == rgb.length)
        rgrgbPending.shift();
      else
        rgrgbPending[0] = rgb.subarray(cbTaken);
      if (cbTaken < cb) {
        fRetry = true;
        setTimeout(VPump, 5);
        return;
      }
    }
    if (fClosePending) {
      fClosePending = false;
      _VWebCloseInput();
    }
  }
  function VQueue(rgb) {
    if (rgb.length)
      rgrgbPending.push(rgb);
    if (!fRetry)
      VPump();
  }
  Module['tolvexInput'] = function (sz) { VQueue(new TextEncoder().encode(sz)); };
  Module['tolvexCloseInput'] = function () {
    fClosePending = true;
    if (!fRetry)
      VPump();
  };

  if (fNode && !Module['tolvexNoStdin']) {
    Module['preRun'] = [].concat(Module['preRun'] || [], function () {
      process.stdin.on('data', function (buf) { VQueue(new Uint8Array(buf)); });
      process.stdin.on('end', Module['tolvexCloseInput']);
    });
  }
})();
