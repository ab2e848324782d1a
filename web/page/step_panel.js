// Step mode: the page holds GLUT's loop and makes its steps, one with each Next or, playing,
// one a delay; the last step, what waits, and the record after the step are shown, with the
// lines it ran (the source panel) and the frame it drew (the frame panel).
var StepPanel = (function() {
  var toggle = document.getElementById('step-toggle');
  var play = document.getElementById('step-play');
  var delay = document.getElementById('step-delay');
  var s = {on: false, playing: false, timer: null, waiting: false, pending: null, last: null,
           before: null, after: null};

  function stepText(run, event) {
    var text = Words.text;
    if (!event) return text('step.nothing');
    var step = event.what === 'idle' ? text('step.idle') : event.what === 'display' ? text('step.display')
                                                                                     : run.eventText(event, 1);
    return event.replayed ? text('step.replayed', {step: step}) : step;
  }

  function showRecord(run) {
    var body = document.querySelector('#step-record tbody');
    body.textContent = '';
    if (!s.after) return;
    run.recordRows(s.before, s.after).forEach(function(row) {
      var tr = document.createElement('tr'), name = document.createElement('td'), value = document.createElement('td');
      name.textContent = row.name;
      if (row.old === null) {
        value.textContent = row.value;
      } else {
        var mark = document.createElement('mark');
        mark.textContent = row.value;
        value.append(mark, ' (' + Words.text('step.was', {value: row.old}) + ')');
      }
      tr.append(name, value);
      body.append(tr);
    });
  }

  function show() {
    var text = Words.text, run = Page.run();
    // The slider is read out as the words shown beside it, not as its raw number of ms.
    var delayText = text('step.delayValue', {seconds: Words.number(Number(delay.value) / 1000)});
    document.getElementById('step-delay-value').textContent = delayText;
    delay.setAttribute('aria-valuetext', delayText);
    if (!s.on || !run || !run.eventText) return;
    document.getElementById('step-last').textContent =
        s.last === null ? text('step.lastNone') : text('step.last', {step: stepText(run, s.last.event)});
    var p = s.pending, waiting = [];
    if (p) {
      waiting.push(p.queue.length ? text('step.waiting', {list: p.queue.map(function(e) { return run.eventText(e, 1); }).join(text('step.separator'))})
                                  : text('step.waitingNone'));
      if (p.frame) waiting.push(text('step.frameWaiting'));
    }
    document.getElementById('step-queue').textContent = waiting.join(' ');
    showRecord(run);
  }

  // A step: the record before and after it, the lines of the handlers' files that it ran, and
  // the calls of the frame, if it drew one. Where the lesson went back on its timeline, Next
  // walks the steps it went back from, unless an input waits to be delivered there.
  function oneStep() {
    var run = Page.run(), info = run.timelineInfo(), said = PredictPanel.before(run);
    if (info.position < info.count && (info.replaying || !s.pending || !s.pending.queue.length))
      return TimelinePanel.go(info.position + 1, said);
    var before = run.sceneState(), asked = run.glutRedisplays();
    run.sourceClear();
    var event = FramePanel.aroundStep(run, run.glutStep);
    var after = run.sceneState();
    PredictPanel.after(run, event, before, after, run.glutRedisplays() > asked, said);
    shown(run, event, before, after);
    return event;
  }
  // What a step showed: its event, the record before and after it, the lines it ran, and a
  // teacher's note on the call it replayed.
  function shown(run, event, before, after) {
    var notes = event && event.replayed && event.call !== undefined ? SessionsPanel.notesAt(event.call) : [];
    showNote(notes.concat(SessionsPanel.endNotes()));
    s.before = before;
    s.after = after;
    s.last = {event: event, frame: !!(s.pending && s.pending.frame)};
    show();
    announce(run);
    SourcePanel.show(run.sourceRan());
    TimelinePanel.redraw();
    PredictPanel.redraw();
  }
  // A teacher's notes, [{text, language}], as plain text in the language each was written in.
  function showNote(notes) {
    var box = document.getElementById('step-note');
    box.textContent = '';
    box.hidden = !notes || !notes.length;
    (notes || []).forEach(function(n, k) {
      var part = document.createElement('span');
      part.lang = n.language;
      part.textContent = (k ? '\n' : '') + n.text;
      box.append(part);
    });
  }

  // The step read out, in the page's language: the handler called and what it changed.
  function announce(run) {
    var e = s.last && s.last.event;
    document.getElementById('step-announce').textContent =
        !s.last ? '' : e ? run.stepSummary(e, s.before, s.after, s.last.frame) : Words.text('step.nothing');
  }

  function playStep() {
    if (s.timer) return;
    s.waiting = false;
    s.timer = setTimeout(function() {
      s.timer = null;
      if (!s.playing || !s.on) return;
      // With nothing to step, play waits for something to come.
      if (oneStep() === null) s.waiting = true;
      else playStep();
    }, Number(delay.value));
  }
  function setPlaying(playing) {
    s.playing = playing;
    document.querySelectorAll('#step-play, #stage-play').forEach(function(b) { b.setAttribute('aria-pressed', String(playing)); });
    if (s.timer) clearTimeout(s.timer);
    s.timer = null;
    if (playing) playStep();
  }

  function setOn(on) {
    var run = Page.run();
    s.on = on;
    toggle.setAttribute('aria-pressed', String(s.on));
    document.getElementById('stepper').hidden = !s.on;
    if (!s.on) setPlaying(false);
    s.last = s.before = null;
    s.after = s.on ? run.sceneState() : null;
    if (s.on) SourcePanel.write(run);
    SourcePanel.show(null);
    run.glutStepping(s.on);
    document.querySelectorAll('#keys .step-only').forEach(function(b) { b.hidden = !s.on; });
    TimelinePanel.redraw();
    announce(run);
    show();
    Run.redraw();
  }
  toggle.addEventListener('click', function() {
    setOn(!s.on);
    // The controls that step, and the one that leaves step mode, where the learner looks.
    if (s.on) document.getElementById('step-controls').scrollIntoView({block: 'nearest'});
  });
  // Next and Play are among the picture's buttons too, for full screen.
  document.querySelectorAll('#step-next, #stage-next').forEach(function(b) { b.addEventListener('click', oneStep); });
  document.querySelectorAll('#step-play, #stage-play').forEach(function(b) {
    b.addEventListener('click', function() { setPlaying(!s.playing); });
  });
  document.getElementById('step-leave').addEventListener('click', function() {
    setOn(false);
    toggle.focus({preventScroll: true});
  });
  // Next and Play leave the keyboard focus where it was, as the key buttons do, so that keys
  // typed on the canvas and steps can alternate.
  document.querySelectorAll('#step-next, #step-play, #stage-next, #stage-play').forEach(function(button) {
    button.addEventListener('pointerdown', function(event) {
      if (event.button === 0) event.preventDefault();
    });
  });
  delay.addEventListener('input', show);

  return Page.add({
    on: function() { return s.on; },
    reset: function() {
      s.last = s.before = s.after = null;
      document.getElementById('step-announce').textContent = '';
      showNote(null);
    },
    redraw: function() {
      show();
      var run = Page.run();
      if (run && run.stepSummary) announce(run);
    },
    shown: shown,
    next: oneStep,
    // A new run in step mode starts held: its first reshape and frame are steps too. An
    // address with &step (or &at, a step to open at) opens held, a session it links to waiting
    // for its first call.
    start: function(run) {
      var address = run.options.address;
      if (address && (address.step || address.at !== null) && !s.on) setOn(true);
      else if (s.on) run.glutStepping(true);
    },
    hooks: function() {
      return {onSteppingChange: function(state) {
        s.pending = state;
        show();
        PredictPanel.redraw(); // what the next step delivers, to predict
        if (s.playing && s.waiting) playStep();
      }};
    },
  });
})();
