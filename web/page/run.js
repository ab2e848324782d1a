// The program's runs: the first starts once the page is whole and its text painted (boot.js
// calls startFirst), and Start again ends a run and starts another from the program's first
// frame. Each run has its own Module, what the
// page gives it and hears from it (window.Module is the current one); the status line says
// how it goes.
var Run = (function() {
  var output = document.getElementById('output');
  var restartButton = document.getElementById('restart');
  // The emulation's notices, that it is a set of workarounds, say nothing about this program;
  // everything else the runtime reports reaches the console.
  var kEmulationNotice = /^WARNING: using emscripten GL (emulation|immediate mode emulation)\b/;
  var status = {key: 'status.loading', values: null}; // kept as its key, to follow the language

  function setStatus(key, values) {
    status = {key: key, values: values || null};
    showStatus();
  }
  // A running program may be held in step mode, or paused: the line says which.
  function showStatus() {
    var key = status.key, values = status.values;
    if (key === 'status.noWebgl' && !values.reason) values = {reason: Words.text('status.noWebglReason')};
    if (key === 'status.running' && Lesson.state.stepping) key = 'status.held';
    else if (key === 'status.running' && Lesson.state.paused) key = 'status.paused';
    Page.text(document.getElementById('status'), Words.text(key, values));
  }
  function reportError(message) {
    setStatus('status.error', {message: message});
  }

  // A run's Module. What it asks for (options) belongs to it alone: the session it replays, and
  // for the first run (and a link followed on the page) the address's options, whose session
  // (if it links one) it replays: {replay} or {address}.
  function moduleFor(canvas, options) {
    var run = {
      canvas: canvas,
      options: options,
      linkCode: options.address && options.address.session || '',
      // The program's standard output, the OpenGL error line among it, as it happens.
      print: function(text) {
        output.textContent += text + '\n';
        output.scrollTop = output.scrollHeight;
        console.log(text);
      },
      printErr: function(text) {
        if (!kEmulationNotice.test(text)) console.warn(text);
      },
      onTitle: function(title) { document.getElementById('title').textContent = title; },
      onRuntimeInitialized: function() {
        setStatus('status.running');
        restartButton.disabled = false;
        Lesson.started(run);
        Page.start(run);
      },
      // The program has entered GLUT's loop: its first calls, or its replay, are made.
      onMainLoop: function() { Lesson.mainLoop(run); },
      onProgramEnd: function(code) {
        setStatus('status.ended', {status: code});
        Lesson.ended();
      },
      // No WebGL, or a picture lost: the program cannot go on, and the page says why.
      onGlutStopped: function(stop) {
        if (stop.reason === 'no-webgl') {
          // The browser's own words, where it gave any, are not translated.
          setStatus('status.noWebgl', {reason: stop.detail || null});
          restartButton.disabled = true;
        } else {
          setStatus('status.lost');
        }
        Lesson.stopped();
      },
    };
    Page.hooks(run);
    // A run that the page has left hears nothing more from the page, and tells it nothing.
    Object.keys(run).forEach(function(name) {
      var hook = run[name];
      if (typeof hook != 'function') return;
      run[name] = function() { if (current(run)) return hook.apply(null, arguments); };
    });
    return run;
  }
  function current(run) {
    return window.Module === run;
  }

  // The program's script is data until the page's text has been painted (see
  // web/build/program_as_data.cmake): parsing and compiling it, and creating the WebGL context,
  // can hold the page's thread for a second or more, and the page would stay blank until then.
  // how says what started it, for the page's tests and benchmark.
  function startProgram(canvas, options, how) {
    performance.mark('program-start', {detail: how || 'page'});
    if (typeof createRingScene === 'undefined') {
      var script = document.createElement('script');
      // Named as the page's own, for the browser's stacks and tools: run from a script made
      // here, it would otherwise have no name in some browsers.
      script.textContent = Boot.takeProgram() +
          '\n//# sourceURL=' + location.href.split(/[?#]/)[0] + '#program';
      document.body.appendChild(script);
    }
    var run = window.Module = moduleFor(canvas, options);
    // An error thrown while the program starts (in main, before GLUT's loop) comes back here.
    createRingScene(run).catch(function(e) { if (current(run)) reportError(e && e.message || String(e)); });
  }

  // Start again: the run ends, with nothing of it left (its listeners, its steps and frames,
  // its memory, its canvas and WebGL context), and a new one starts on a fresh canvas, from
  // the program's first frame, with the options given (a session to replay). A run still
  // loading is left to end at its first GLUT call.
  function startAgain(options) {
    var old = window.Module, canvas = old.canvas;
    old.abandoned = true;
    if (old.glutEnd) old.glutEnd();
    var fresh = canvas.cloneNode(false);
    var focused = document.activeElement === canvas;
    canvas.replaceWith(fresh);
    var lose = old.ctx && old.ctx.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    if (focused) fresh.focus({preventScroll: true});
    Page.reset();
    startProgram(fresh, options || {});
  }
  restartButton.addEventListener('click', function() { startAgain(); });
  // A link followed on the page (a session's, clicked where it is offered) starts the program
  // as opening the address does: its options, and the session it links to, replayed.
  window.addEventListener('hashchange', function() {
    var address = Boot.reread();
    if (address.language) Words.choose(address.language);
    showAddressNotice();
    if (Page.run()) startAgain({address: address});
  });
  window.addEventListener('error', function(event) { reportError(event.message); });

  // The address's options that the page cannot honour, one short line each.
  function showAddressNotice() {
    var notice = document.getElementById('address-notice'), problems = Boot.options.problems;
    notice.hidden = !problems.length;
    notice.textContent = problems.map(function(p) {
      var values = {};
      Object.keys(p.values || {}).forEach(function(k) {
        values[k] = typeof p.values[k] == 'number' ? Words.number(p.values[k]) : p.values[k];
      });
      return Words.text(p.key, values);
    }).join(' ');
  }

  // The first run, once the page is whole and painted (how: 'paint', 'frame' after two
  // animation frames, 'hidden' for a page in a background tab, or 'no-frame' where the
  // browser gave no frame in time).
  var startFirst = function(how) {
    startProgram(document.getElementById('canvas'), {address: Boot.options}, how);
  };
  Lesson.useRuns({startFirst: startFirst, startAgain: startAgain});
  var panel = Page.add({
    show: function() { showStatus(); },
    // A new run: its output is cleared, and it is loading until its runtime is ready.
    reset: function() {
      output.textContent = '';
      setStatus('status.loading');
      restartButton.disabled = true;
    },
    redraw: function() {
      showStatus();
      showAddressNotice();
    },
  });
  Words.apply();
  return panel;
})();
