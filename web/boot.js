// boot.js: the page's first script, a plain one (not a module), so that it
// runs also where the modules cannot: opened as a file, or in an old
// browser. It finds out whether the engine can run here and says what to do
// where it cannot; then it loads the page's modules (main.js), except where
// they cannot run at all.
//
// The engine's threads share memory, which a browser grants only to a page
// that is cross-origin isolated. A server may send the isolation headers
// itself (web/serve.py does, and a server can be told to: README,
// "Publishing the page"); a static host that sends none (GitHub Pages and
// most others) gets them from the service worker coi-serviceworker.js, which
// adds them to every file of the site it serves: the first visit registers
// it and loads the page once more, now through it.
//
// window.tolvexBoot tells main.js what was found: szProblem is null where
// the engine can start, else the text that says why not.
'use strict';

(function () {
  var boot = window.tolvexBoot = { szProblem: null };
  var szRELOADS = 'tolvex-isolation-reloads';  // loads made to be isolated, this tab

  var szServe = 'Serve the folder over http instead: run "make serve" and open ' +
      'http://127.0.0.1:8000/, or run "python3 -m http.server" in the folder and open ' +
      'http://localhost:8000/, or put it on a web host (README: "Publishing the page").';
  var szHeaders = 'The site\'s server can also send the isolation headers itself ' +
      '(README: "Publishing the page").';

  // The problem above the page; where the page cannot run at all, in place
  // of it.
  function Show(szProblem, fModules) {
    var el = document.getElementById('boot-problem');
    el.textContent = szProblem;
    el.hidden = false;
    document.getElementById('engine-state').textContent = 'the engine cannot start here';
    if (!fModules)
      document.querySelector('main').hidden = true;
  }

  // Says why the engine cannot start; fModules: the page's modules are still
  // loaded, to show the board (which then takes no move).
  function Problem(szProblem, fModules) {
    boot.szProblem = szProblem;
    if (document.readyState === 'loading')
      document.addEventListener('DOMContentLoaded', function () { Show(szProblem, fModules); });
    else
      Show(szProblem, fModules);
    if (fModules)
      LoadModules();
  }

  function LoadModules() {
    var script = document.createElement('script');
    script.type = 'module';
    script.src = 'main.js';
    document.head.appendChild(script);
  }

  function CReloads() {
    try {
      return Number(sessionStorage.getItem(szRELOADS)) || 0;
    } catch (err) {
      return 0;
    }
  }

  function SetReloads(c) {
    try {
      if (c)
        sessionStorage.setItem(szRELOADS, String(c));
      else
        sessionStorage.removeItem(szRELOADS);
    } catch (err) {
      // no session storage: at most the problem below shows one load early
    }
  }

  // Loads the page again, now through the service worker; twice at most in
  // a row, so that a worker that does not help never makes a loop of loads.
  // The load replaces this one in the tab's history (a reload would let
  // Chromium keep this page, not isolated, and show it again at the next
  // reload).
  function Reload() {
    var c = CReloads();
    if (c >= 2) {
      SetReloads(0);
      Problem('The page could not be isolated by its service worker, so the engine cannot start. ' +
          'Reload the page; if this message stays, open the page in a normal (not a private) window. ' +
          szHeaders, true);
      return;
    }
    SetReloads(c + 1);
    location.replace(location.href);
  }

  // A page that the browser kept and shows again as it was (its back and
  // forward cache) runs none of this again: where it is not isolated, it is
  // loaded anew.
  window.addEventListener('pageshow', function (e) {
    if (e.persisted && !window.crossOriginIsolated && location.protocol !== 'file:')
      location.replace(location.href);
  });

  if (location.protocol === 'file:') {
    Problem('This page was opened as a file, and a browser runs no engine from a file. ' + szServe,
        false);
    return;
  }
  var rgszMissing = [];
  if (typeof WebAssembly !== 'object')
    rgszMissing.push('WebAssembly');
  if (typeof Worker !== 'function')
    rgszMissing.push('web workers');
  if (typeof Atomics !== 'object')
    rgszMissing.push('atomics');
  if (typeof HTMLScriptElement === 'undefined' || !('noModule' in HTMLScriptElement.prototype))
    rgszMissing.push('modules');
  if (typeof HTMLDialogElement !== 'function')
    rgszMissing.push('dialogs');
  if (rgszMissing.length) {
    Problem('This browser is too old for the page (it has no ' + rgszMissing.join(', ') +
        '). Open it in a current Chrome, Edge, Firefox or Safari.', false);
    return;
  }
  if (window.crossOriginIsolated) {
    SetReloads(0);
    LoadModules();
    return;
  }
  if (!window.isSecureContext) {
    Problem('The engine needs shared memory, which a browser grants only to a page served over ' +
        'https (or from this machine, as localhost). Open the page at its https address. ' + szHeaders,
        true);
    return;
  }
  var container = navigator.serviceWorker;
  if (!container) {
    Problem('The server sends no cross-origin isolation headers, and this browser gives the page ' +
        'no service worker to add them (a private window may not), so the engine cannot start. ' +
        'Open the page in a normal window. ' + szHeaders, true);
    return;
  }
  container.register('coi-serviceworker.js').then(function (registration) {
    // Controlled but not isolated: an older worker, or a load that went
    // round it (a forced reload); else the new worker takes the page.
    if (container.controller || registration.active) {
      Reload();
      return;
    }
    container.addEventListener('controllerchange', Reload);
    setTimeout(function () {
      if (!container.controller)
        Problem('The page\'s service worker did not start, so the engine cannot start. ' +
            'Reload the page. ' + szHeaders, true);
    }, 15000);
  }, function (err) {
    Problem('The page could not start its service worker (' + err.message + '), so the engine ' +
        'cannot start. Reload the page. ' + szHeaders, true);
  });
})();
