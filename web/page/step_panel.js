// Step mode: the page holds GLUT's loop and the lesson makes its steps (lesson.js), one with
// each Next or, playing, one a delay; this panel shows the last step, what waits, the record
// after the step, and a teacher's notes on it and on the call that waits.
var StepPanel = (function() {
  var toggle = document.getElementById('step-toggle');
  var delay = document.getElementById('step-delay');
  // Playing: its timer, whether it waits for something to step, and whether it waits for the
  // learner's prediction (asked: Next, or Predict turned off, lets it go on); the last state's
  // pending steps, the step announced last, the delay's words shown.
  var s = {playing: false, timer: null, waiting: false, asked: false, pending: null, announced: null, ahead: null,
           delayShown: null};

  function stepText(run, event) {
    var text = Words.text;
    if (!event) return text('step.nothing');
    var step = event.what === 'idle' ? text('step.idle') : event.what === 'display' ? text('step.display')
                                                                                     : run.eventText(event, 1);
    return event.replayed ? text('step.replayed', {step: step}) : step;
  }

  // The record after the step shown, a row a field: each row kept, and written again only when
  // what it shows changes (its value, the value before, the language).
  var recordRows = [];
  function showRecord(run, state) {
    var body = document.querySelector('#step-record tbody');
    var rows = state.record ? run.recordRows(state.step ? state.step.before : null, state.record) : [];
    while (recordRows.length > rows.length) body.removeChild(recordRows.pop().element);
    rows.forEach(function(row, k) {
      var shows = [row.name, row.value, row.old, Words.language].join('\n'), kept = recordRows[k];
      if (kept && kept.shows === shows) return;
      if (!kept) {
        kept = recordRows[k] = {element: document.createElement('tr')};
        body.append(kept.element);
      }
      kept.shows = shows;
      var tr = kept.element, name = document.createElement('td'), value = document.createElement('td');
      name.textContent = row.name;
      if (row.old === null) {
        value.textContent = row.value;
      } else {
        var mark = document.createElement('mark');
        mark.textContent = row.value;
        value.append(mark, ' (' + Words.text('step.was', {value: row.old}) + ')');
      }
      tr.textContent = '';
      tr.append(name, value);
    });
  }

  // A teacher's notes, [{text, language}], as plain text in the language each was written in:
  // those of the step shown (step-note), or those of the call that waits (step-note-next).
  function showNote(notes, id) {
    var box = document.getElementById(id || 'step-note');
    box.textContent = '';
    box.hidden = !notes || !notes.length;
    (notes || []).forEach(function(n, k) {
      var part = document.createElement('span');
      part.lang = n.language;
      part.textContent = (k ? '\n' : '') + n.text;
      box.append(part);
    });
  }

  // A step with no call: the program's start, gone back to (step 0, from which Next walks on),
  // or nothing to step.
  function atStart(run, step) {
    return !step.event && run.timelineInfo && run.timelineInfo().position === 0;
  }
  // The step read out, in the page's language: the handler called, what it changed, and
  // whether it asked for a frame, apart from one that already waited.
  function announce(run, step) {
    var e = step && step.event;
    document.getElementById('step-announce').textContent =
        !step ? '' : e ? run.stepSummary(e, step.before, step.after, step.askedFrame, step.frameWaiting)
                       : Words.text(atStart(run, step) ? 'step.atStart' : 'step.nothing');
  }

  function show(state) {
    var text = Words.text, run = state.run;
    // The slider is read out as the words shown beside it, not as its raw number of ms: written
    // when step mode shows it, and again only when its value or the language changes.
    var delayShown = state.stepping ? delay.value + ' ' + Words.language : s.delayShown;
    if (delayShown !== s.delayShown) {
      s.delayShown = delayShown;
      var delayText = text('step.delayValue', {seconds: Words.number(Number(delay.value) / 1000)});
      document.getElementById('step-delay-value').textContent = delayText;
      delay.setAttribute('aria-valuetext', delayText);
    }
    if (toggle.getAttribute('aria-pressed') !== String(state.stepping)) toggle.setAttribute('aria-pressed', String(state.stepping));
    Page.hide(document.getElementById('stepper'), !state.stepping);
    document.querySelectorAll('#keys .step-only').forEach(function(b) { Page.hide(b, !state.stepping); });
    if (!state.stepping && s.playing) setPlaying(false);
    var announced = state.step ? state.step.id : null;
    if (announced !== s.announced) {
      s.announced = announced;
      showNote(state.step && state.step.notes);
      if (run && run.stepSummary) announce(run, state.step);
    }
    // A note on the call that waits shows before Next makes it, above the question.
    var ahead = state.ahead ? state.ahead.call : null;
    if (ahead !== s.ahead) {
      s.ahead = ahead;
      showNote(state.ahead && state.ahead.notes, 'step-note-next-text');
      document.getElementById('step-note-next').hidden = ahead === null;
    }
    // With nothing to step, play waits for something to come; stopped at an input to predict,
    // it goes on once that input is no longer asked about (Next delivered it, or Predict is off).
    if (state.pending !== s.pending) {
      s.pending = state.pending;
      if (s.playing && s.waiting) playStep();
    }
    if (s.playing && s.asked && !state.asking) playStep();
    showPlayWaits();
    if (!state.stepping || !run || !run.eventText) return;
    Page.text(document.getElementById('step-last'),
        !state.step ? text('step.lastNone') : atStart(run, state.step) ? text('step.atStart')
                    : text('step.last', {step: stepText(run, state.step.event)}));
    var p = state.pending, waiting = [];
    if (p) {
      waiting.push(p.queue.length ? text('step.waiting', {list: p.queue.map(function(e) { return run.eventText(e, 1); }).join(text('step.separator'))})
                                  : text('step.waitingNone'));
      // A frame that waits though the last step's handler asked for none was asked for before it.
      var e = state.step && state.step.event;
      if (p.frame) waiting.push(text(e && e.what !== 'display' && !state.step.askedFrame ? 'step.frameWaitingBefore' : 'step.frameWaiting'));
    }
    Page.text(document.getElementById('step-queue'), waiting.join(' '));
    showRecord(run, state);
  }

  // Play makes a step a delay, but never one that the learner is asked to predict: it stops
  // before it, and says so, so that no answer is marked before it is given.
  function playStep() {
    if (s.timer) return;
    s.waiting = false;
    s.asked = false;
    // At no delay, Play steps once in each of the browser's frames (Lesson.playFrame), making the
    // idle steps before a frame with it: each frame drawn and each input is shown in one of its own.
    var ms = Number(delay.value);
    var step = function() {
      s.timer = null;
      var state = Lesson.state;
      if (!s.playing || !state.stepping) return;
      if (state.asking) {
        s.asked = true;
        showPlayWaits();
      } else if (state.ended || (ms ? Lesson.next() : Lesson.playFrame()) === null) {
        // Once the program has ended (an Escape) there is nothing to step: the step shown stays
        // the one that ended it.
        s.waiting = true;
      } else {
        playStep();
      }
    };
    s.timer = ms ? {timeout: setTimeout(step, ms)} : {frame: requestAnimationFrame(step)};
  }
  function showPlayWaits() {
    Page.hide(document.getElementById('step-play-waits'), !(s.playing && s.asked));
  }
  function setPlaying(playing) {
    s.playing = playing;
    s.asked = false;
    showPlayWaits();
    document.querySelectorAll('#step-play, #stage-play').forEach(function(b) { b.setAttribute('aria-pressed', String(playing)); });
    if (s.timer && s.timer.frame) cancelAnimationFrame(s.timer.frame);
    else if (s.timer) clearTimeout(s.timer.timeout);
    s.timer = null;
    if (playing) playStep();
  }

  // What of the picture the learner needs in sight as step mode turns on or off, where the page's
  // scrolling takes it away: under a canvas that sticks at the top of the screen (a narrow one,
  // a view open), the key buttons, which scroll behind it; where the picture's column does not
  // stick (a narrow screen), the picture and its buttons. Where the column sticks, nothing: it
  // stays in sight by itself.
  function picture() {
    if (getComputedStyle(document.getElementById('canvas')).position === 'sticky') return document.getElementById('keys');
    return getComputedStyle(document.getElementById('picture')).position === 'sticky' ? null : document.getElementById('stage');
  }
  // Step mode left, from wherever the learner read its views: the page, shorter by them, keeps the
  // picture and its buttons in sight.
  function left() {
    var shown = picture();
    if (shown) Page.reveal(shown);
  }

  toggle.addEventListener('click', function() {
    Lesson.setStepping(!Lesson.state.stepping);
    // The controls that step, and the one that leaves step mode, where the learner looks, with
    // the program's keys above them in reach too.
    if (Lesson.state.stepping) Page.reveal(document.getElementById('step-controls'), picture());
    else left();
  });
  // Next and Play are among the picture's buttons too, for full screen.
  document.querySelectorAll('#step-next, #stage-next').forEach(function(b) { b.addEventListener('click', function() { Lesson.next(); }); });
  document.querySelectorAll('#step-play, #stage-play').forEach(function(b) {
    b.addEventListener('click', function() { setPlaying(!s.playing); });
  });
  document.getElementById('step-leave').addEventListener('click', function() {
    Lesson.setStepping(false);
    toggle.focus({preventScroll: true});
    left();
  });
  // Next and Play leave the keyboard focus where it was, as the key buttons do, so that keys
  // typed on the canvas and steps can alternate.
  document.querySelectorAll('#step-next, #step-play, #stage-next, #stage-play').forEach(function(button) {
    button.addEventListener('pointerdown', function(event) {
      if (event.button === 0) event.preventDefault();
    });
  });
  delay.addEventListener('input', function() { show(Lesson.state); });

  return Page.add({
    show: show,
    reset: function() {
      s.announced = s.ahead = null;
      document.getElementById('step-announce').textContent = '';
      showNote(null);
      showNote(null, 'step-note-next-text');
      document.getElementById('step-note-next').hidden = true;
    },
    redraw: function() {
      // The last step read out again, in the new language.
      var state = Lesson.state;
      if (state.run && state.run.stepSummary) announce(state.run, state.step);
    },
    // A new run in step mode starts held: its first reshape and frame are steps too. An
    // address with &step (or &at, a step to open at) opens held, a session it links to waiting
    // for its first call.
    start: function(run) {
      var address = run.options.address;
      if (address && (address.step || address.at !== null) && !Lesson.state.stepping) Lesson.setStepping(true);
      else if (Lesson.state.stepping) run.stepMode(true);
    },
  });
})();
