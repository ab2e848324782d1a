// The lesson's one state, and the controller that changes it. What the lesson shows is here, in
// one object (Lesson.state): whether a program runs, is paused or held in step mode, what the
// next steps would be, the step shown (its event, the record before and after it, the lines it
// ran, whether it asked for a frame, its notes, the prediction's marks), the frame captured,
// the session this run replays. Every step goes through here (Next, Back, a jump, an input
// delivered live in step mode, a replay's step, an address's &at), and after each change the
// registry tells every panel once (Page.show(state)); each panel draws itself from the state,
// and acts only through the controller's functions. GLUT's loop publishes, the lesson keeps one
// state, panels listen: the design the page teaches.
var Lesson = (function() {
  var kSliceMs = 30; // the longest a slice of an &at walk holds the page
  var kPlayMs = 10;  // the longest Play at no delay steps in one of the browser's frames
  var state = {
    run: null,          // the current run's Module, once it has started
    enabled: false,     // a program runs, and its controls act
    ended: false,       // the program has ended (exit)
    paused: false,      // its idle handler is unregistered
    stepping: false,    // step mode: each handler call waits for Next
    pending: null,      // in step mode, what the next steps would be: {queue, frame, idle}
    step: null,         // the step shown: {id, event, before, after, askedFrame, frameWaiting, ran, notes, marks}
    record: null,       // the record that step mode shows: after the step shown, or as step mode found it
    predicting: false,  // predict, then check
    asking: null,       // while predicting: the input that the next step delivers, to predict
    ahead: null,        // in step mode, a teacher's notes on the call that the next step makes: {call, notes}
    answer: null,       // the learner's prediction for it: {handler, fields, frame}
    score: {right: 0, steps: 0},
    captureAsked: false, // Capture one frame pressed, and its frame not drawn yet
    frame: null,        // the frame captured last: {id, calls, lines}
    replay: {replays: false, notes: [], endNotes: []}, // the session this run replays, or did
    walk: null,         // an address's &at walking there: {to, done}
    pastEnd: null,      // the session's count of steps where &at asked for a step past its end
    dropped: null,      // the steps the learner dropped last, {from, to, released}, until the next step
    recorded: null,     // the session recorded last, {text}, until the next recording starts
    // The exercise the page does, kept from run to run until another address or session:
    // {exercise, kind, mode ('attempt', 'teacher': the teacher's way, 'review': an attempt
    // replayed), fields [{name, compare, tolerance, target, yours, within}], reached, inputs,
    // teacherInputs, replaying, reachedIn, gaveUp, picture, resumed (the inputs of a launch
    // before made again)}; to predict, also answers (by the
    // session's call: 1 predicted wholly right, 0 not, null not yet) and ended
    exercise: null,
  };
  // Where an attempt before (a course platform's) left the learner, to open at: to predict,
  // {answers}; to reach, {attempt, reachedIn, gaveUp}, the learner's session and the verdict,
  // with taken once its run has the session to replay.
  var resumed = null;
  var runs = null;      // the page's runs (run.js): startAgain(options)
  var stepIds = 0;

  var holding = 0, held = false; // inside a step, and a change of the state not shown yet

  // Every panel told, once, of the state as it now stands: inside a step (what GLUT tells the
  // page while it makes it: what waits, the frame captured), once the step is made.
  function show() {
    if (holding) {
      held = true;
      return;
    }
    held = false;
    var run = state.run, next = state.stepping && run && run.stepNext ? nextEvent(run) : null;
    state.asking = asked(next) ? next : null;
    state.ahead = notesAhead(next);
    exerciseMarks(run);
    Page.show(state);
  }
  // Whether the learner is asked to predict what this next step does: predicting, an input.
  function asked(next) {
    return !!(state.predicting && next && next.what !== 'idle' && next.what !== 'display');
  }
  function once(make) {
    holding++;
    try {
      return make();
    } finally {
      if (--holding === 0 && held) show();
    }
  }
  function set(changes) {
    Object.keys(changes).forEach(function(k) { state[k] = changes[k]; });
    show();
  }

  // Where the lesson went back on its timeline, Next walks the steps gone back from, even with
  // an input waiting: that input is given there only once the learner has dropped the steps
  // after it (dropLater), never by a Next that drops them unsaid.
  function walksTimeline(info) {
    return info.position < info.count;
  }
  // What the next Next makes, as next() chooses it: the timeline's next step, else GLUT's (the
  // oldest input waiting, a frame, an idle step), else null.
  function nextEvent(run) {
    var info = run.timelineInfo();
    return walksTimeline(info) ? run.timelineEvent(info.position + 1) : run.stepNext();
  }
  // A teacher's notes on the session's call that the next step makes, shown before it is made,
  // to ask about it.
  function notesAhead(event) {
    var call = event && event.replayed && event.call !== undefined ? event.call : null;
    var notes = call === null ? [] : notesAt(call);
    return notes.length ? {call: call, notes: notes} : null;
  }

  // The exercise's marks as the record stands; the inputs that first reached it, in an attempt.
  function exerciseMarks(run) {
    var ex = state.exercise, p = ex && run && run.exerciseProgress ? run.exerciseProgress() : null;
    if (!p) return;
    Object.assign(ex, p);
    if (ex.mode === 'attempt' && p.reached && ex.reachedIn === null) {
      ex.reachedIn = p.inputs;
      ex.ended = true;
    }
  }

  // The prediction said for the input that this step delivered, against what the program did:
  // the handler GLUT called, the fields it changed, whether it asked for a frame.
  function marks(run, said, event, before, after, askedFrame) {
    if (!said || !event || event.what === 'idle' || event.what === 'display') return null;
    var handler = run.handlerOf(event), changed = run.recordChanges(before, after);
    // The answer as given: a handler's name, 'none' (GLUT drops the input), or null (no answer).
    var saidHandler = said.handler === 'none' ? null : said.handler;
    var m = {handler: {said: said.handler, truth: handler, right: saidHandler === handler && said.handler !== null},
             fields: {said: said.fields,
                      truth: changed.map(function(f) { return f + ' ' + run.valueText(f, before[f]) + ' \u2192 ' + run.valueText(f, after[f]); }),
                      right: said.fields.length === changed.length && changed.every(function(f) { return said.fields.indexOf(f) >= 0; })},
             frame: {said: said.frame, truth: askedFrame, right: said.frame === askedFrame}};
    var right = m.handler.right && m.fields.right && m.frame.right;
    state.score = {right: state.score.right + (right ? 1 : 0), steps: state.score.steps + 1};
    // A prediction exercise counts the first answer for each of its session's calls.
    var ex = state.exercise;
    if (ex && ex.kind === 'predict' && ex.mode === 'attempt' && !ex.ended && event.replayed && ex.answers[event.call] == null) {
      ex.answers[event.call] = right ? 1 : 0;
      if (answered(ex) >= ex.exercise.steps) ex.ended = true;
    }
    return m;
  }

  function answered(ex) {
    return ex.answers.filter(function(a) { return a != null; }).length;
  }
  // A prediction exercise's score as predictions count it: its calls predicted wholly right, of
  // those answered.
  function scoreOf(ex) {
    return {right: ex.answers.filter(function(a) { return a === 1; }).length, steps: answered(ex)};
  }

  // A prediction exercise resumed: held after the last call answered before, its steps made as
  // Next makes them, a slice at a time, with the answers and the score as they were.
  function resumeAt(run, answers) {
    var last = answers.length - 1;
    var slice = function() {
      if (state.run !== run) return;
      var until = performance.now() + kSliceMs, info = run.timelineInfo(), event = null;
      while (info.replaying && !info.ended && performance.now() < until) {
        event = run.stepMake();
        if (event === null || (event.replayed && event.call === last)) break;
        info = run.timelineInfo();
      }
      if (event !== null && !(event && event.replayed && event.call === last) && info.replaying && !info.ended)
        return setTimeout(slice, 0);
      var ex = state.exercise;
      ex.answers = answers.slice();
      ex.ended = answered(ex) >= ex.exercise.steps;
      state.score = scoreOf(ex);
      go(run.timelineInfo().count);
    };
    slice();
  }

  // A session's notes before its call of this index (the count of calls: at its end), as
  // [{text, language}].
  function notesAt(call) {
    return state.replay.notes.filter(function(n) { return n[0] === call; }).map(function(n) { return {text: n[1], language: n[2]}; });
  }
  // A teacher's notes on the call this step replayed, and those of the session's end.
  function notesOf(event) {
    var call = event && event.replayed && event.call !== undefined ? event.call : null;
    var notes = call === null ? [] : notesAt(call);
    notes = notes.concat(state.replay.endNotes);
    state.replay.endNotes = [];
    return notes;
  }

  // The next frame drawn, captured while make() runs, for the step that draws it; the frame
  // asked for stays asked.
  function capturing(run, make) {
    run.frameCapture(true);
    var made = make();
    if (!state.captureAsked) run.frameCapture(false);
    return made;
  }

  // A step made: {event, before, after, askedFrame}, shown.
  function stepped(run, made, said) {
    if (!made) return null;
    state.step = {id: ++stepIds, event: made.event, before: made.before, after: made.after, askedFrame: made.askedFrame,
                  frameWaiting: !!(state.pending && state.pending.frame), ran: run.sourceRan(), notes: notesOf(made.event),
                  marks: marks(run, said, made.event, made.before, made.after, made.askedFrame)};
    state.record = made.after;
    state.answer = null;
    state.dropped = null;
    show();
    return made.event;
  }

  // The program put at step n of its timeline, as that step showed it.
  function go(n, said) {
    return once(function() { return goNow(n, said); });
  }
  function goNow(n, said) {
    var run = state.run, result = null;
    var isFrame = n > 0 && run.timelineEvent(n).what === 'display';
    var walk = function() {
      result = run.timelineGo(n);
      return result;
    };
    if (isFrame) capturing(run, walk);
    else walk();
    if (!result) return null;
    return stepped(run, result, said || null);
  }

  // Next: one step, the timeline's next where the lesson went back (walksTimeline), else GLUT's.
  function next() {
    return once(nextNow);
  }
  function nextNow() {
    var run = state.run, info = run.timelineInfo(), said = state.asking ? state.answer || emptyAnswer() : null;
    if (walksTimeline(info)) return go(info.position + 1, said);
    var before = run.sceneState(), asked = run.stepRedisplays();
    run.sourceClear();
    var event = capturing(run, run.stepMake);
    return stepped(run, {event: event, before: before, after: run.sceneState(), askedFrame: run.stepRedisplays() > asked}, said);
  }
  // Play at no delay, in one of the browser's frames: the idle steps up to the next step that
  // is not idle (the frame they ask for, or an input), and that step, shown once. An idle step
  // draws nothing, so waiting a frame of its own for it shows nothing more; every frame drawn
  // and every input is still shown in a browser's frame of its own. It stops after a step with a
  // teacher's note, before an input to predict, and once the frame's time is spent. Null:
  // nothing to step.
  function playFrame() {
    return once(function() {
      var made = null, until = performance.now() + kPlayMs;
      for (;;) {
        var event = nextNow();
        if (event === null) return made;
        made = event;
        if (event.what !== 'idle' || state.step.notes.length || performance.now() > until) return made;
        var coming = nextEvent(state.run);
        if (!coming || asked(coming)) return made;
      }
    });
  }
  function emptyAnswer() {
    return {handler: null, fields: [], frame: false};
  }

  // An address's &at=N: held at step N of the session it links, the steps up to it made as Next
  // makes them, a slice at a time so that the page stays live, and no further than the session
  // goes.
  function walkTo(run, n) {
    var slice = function() {
      if (state.run !== run) return;
      var until = performance.now() + kSliceMs, info = run.timelineInfo();
      once(function() {
        while (info.count < n && !info.ended && info.replaying && performance.now() < until) {
          if (run.stepMake() === null) break;
          info = run.timelineInfo();
        }
      });
      if (info.count < n && !info.ended && info.replaying) {
        set({walk: {to: n, done: info.count}});
        return setTimeout(slice, 0);
      }
      state.walk = null;
      state.pastEnd = info.count < n ? info.count : null;
      go(Math.min(n, info.count));
    };
    slice();
  }

  var lesson = {
    state: state,
    set: set,
    show: show,
    // The page's runs, which start and end the program (run.js).
    useRuns: function(r) { runs = r; },
    startFirst: function(how) { runs.startFirst(how); },
    startAgain: function(options) { runs.startAgain(options); },

    // A run's runtime is ready: it is the current one, its controls act.
    started: function(run) {
      set({run: run, enabled: true, ended: false});
    },
    // The program has entered GLUT's loop: where the address asks for it (#paused holds every
    // run of the page), one space press (a replay is held paused at its end instead); and the
    // step an address's &at opens at.
    mainLoop: function(run) {
      if (Boot.options.paused && !state.replay.replays) run.glutPressKey(32);
      // A target resumed: its verdict as the launch before left it, before the marks are made
      // from the record the replay gave back (the inputs that first reached it are those then).
      if (resumed && resumed.taken) Object.assign(state.exercise, {reachedIn: resumed.reachedIn, gaveUp: resumed.gaveUp,
                                                                 ended: resumed.reachedIn !== null || resumed.gaveUp, resumed: true});
      if (state.exercise) set({exercise: Object.assign(state.exercise, {picture: run.exerciseTarget()})});
      var address = run.options.address, answers = resumed && resumed.answers;
      if (address && address.at !== null && state.stepping) walkTo(run, address.at);
      else if (state.exercise && state.exercise.kind === 'predict' && state.exercise.mode === 'attempt' && answers &&
               answers.length <= state.exercise.exercise.steps && answers.some(function(a) { return a != null; })) resumeAt(run, answers);
      resumed = null;
    },
    // Where an attempt before left the learner, given by a course platform before the first
    // run: a prediction exercise opens where its answers end, a target with the learner's
    // inputs made again and its verdict as it was.
    resume: function(where) { resumed = where; },
    // Whether right of most meet a pass mark, in percent of most: the one comparison that the
    // page's verdict, the status a platform is sent and the package's mastery score rest on.
    passes: function(right, most, mark) { return right * 100 >= mark * most; },
    // Whether an exercise that has ended reached its pass mark: its score (the steps predicted
    // wholly right of those to predict; a target, 1 of 1 once reached) against the mark. Null
    // where it has no pass mark or has not ended.
    passed: function(ex) {
      if (!ex || !ex.ended || ex.exercise.passMark === null) return null;
      var predict = ex.kind === 'predict';
      var right = predict ? scoreOf(ex).right : ex.reachedIn !== null ? 1 : 0, most = predict ? ex.exercise.steps : 1;
      return lesson.passes(right, most, ex.exercise.passMark);
    },
    ended: function() { set({enabled: false, ended: true}); },
    stopped: function() { set({enabled: false}); },

    next: next,
    playFrame: playFrame,
    go: go,
    // Steps made one after the other (a held key's), shown once, after the last.
    together: once,
    back: function() {
      var info = state.run.timelineInfo();
      if (info.position > 0 && !info.ended) go(info.position - 1);
    },
    first: function() { go(0); },
    last: function() { go(state.run.timelineInfo().count); },
    skip: function(step, on) {
      var run = state.run, compared = run.timelineSkip(step, on);
      if (!compared) return null;
      go(run.timelineInfo().position);
      return compared;
    },

    // The steps after the one shown dropped, on the learner's word: what waits is given there
    // next, a press that the drop cut short released first.
    dropLater: function() {
      var dropped = state.run.timelineDrop();
      if (dropped) set({dropped: dropped});
      return dropped;
    },

    // Step mode on or off: the record as it stands, and no step shown yet. Left at an earlier
    // step, the program goes on from there: the steps after it are dropped first, as the
    // timeline says while they are there.
    setStepping: function(on) {
      var run = state.run;
      if (!on && run.timelineInfo().position < run.timelineInfo().count) run.timelineDrop();
      state.dropped = null;
      state.stepping = on;
      state.step = null;
      state.record = on ? run.sceneState() : null;
      run.stepMode(on);
      show();
    },

    // Predict, then check: on or off, the score from zero; the learner's answer as it stands.
    setPredicting: function(on) { set({predicting: on, score: {right: 0, steps: 0}, answer: null, step: state.step && Object.assign({}, state.step, {marks: null})}); },
    answer: function(said) { state.answer = said; },

    // Capture one frame: the next frame drawn, asked for now.
    frameCapture: function() {
      var run = state.run;
      state.captureAsked = true;
      run.frameCapture(true);
      run.windowExposed();
      show();
    },
    // An experiment changed the frame's state: what the page says of it, drawn again.
    experimented: show,

    // The session this run replays (null: none), with its notes; and its end, with the notes at
    // its end, shown with the step that ended it.
    replaying: function(session) {
      set({replay: {replays: !!session, notes: session ? session.notes : [], endNotes: []}});
    },
    // A run's notes are its own: the end of a run the page has left brings nothing to the next.
    replayEnded: function(count, run) {
      if (run && run !== state.run) return;
      state.replay.endNotes = notesAt(count);
    },

    // A recording stopped (its text) or started again (null), for an exercise to be made of.
    recorded: function(text) { set({recorded: text === null ? null : {text: text}}); },
    // The exercise this run does (null: none), as an attempt, the teacher's way or an attempt
    // replayed: the attempt and its count start again with the run.
    // A prediction exercise opens held in step mode, predicting, and started again keeps the
    // answers made: each call's first answer is the one that counts.
    exercise: function(exercise, mode) {
      var was = state.exercise, again = was && was.exercise === exercise && was.mode === mode && exercise.kind === 'predict';
      state.exercise = exercise ? {exercise: exercise, kind: exercise.kind, mode: mode, fields: [], reached: false,
                                   inputs: 0, teacherInputs: exercise.teacherInputs, replaying: false,
                                   reachedIn: null, gaveUp: again ? was.gaveUp : false, picture: null, resumed: false,
                                   answers: again ? was.answers : [], ended: again ? was.ended : false} : null;
      if (exercise) state.run.exerciseStart(exercise);
      // The learner's session of a launch before, replayed from the program's start: once, for
      // the first attempt at a target; one that the run refuses is left, and the attempt starts afresh.
      if (exercise && resumed && resumed.attempt && !resumed.taken && mode === 'attempt' && exercise.kind === 'reach') {
        resumed.taken = state.run.exerciseResume(JSON.stringify(resumed.attempt), resumed.reachedIn);
        if (!resumed.taken) resumed = null;
      }
      if (exercise && exercise.kind === 'predict') {
        if (!state.stepping) lesson.setStepping(true);
        Object.assign(state, {predicting: true, score: scoreOf(state.exercise), answer: null});
      }
      show();
    },
    // Give up: the exercise ends as it stands.
    giveUp: function() {
      if (state.exercise) set({exercise: Object.assign(state.exercise, {gaveUp: true, ended: true})});
    },

    // The words that the state holds (a frame's lines), in the page's language now.
    redraw: function() {
      var frame = state.frame;
      if (frame && state.run && state.run.frameLines) frame.lines = state.run.frameLines(frame.calls);
    },
        // A new run: nothing of the last one's steps, frame, session or walk is its.
    reset: function() {
      Object.assign(state, {run: null, enabled: false, ended: false, paused: false, pending: null, step: null,
                            record: null, asking: null, ahead: null, answer: null, score: {right: 0, steps: 0},
                            captureAsked: false, frame: null, replay: {replays: false, notes: [], endNotes: []},
                            walk: null, pastEnd: null, dropped: null});
      if (state.exercise && state.exercise.kind !== 'predict')
        Object.assign(state.exercise, {fields: [], picture: null, reached: false, reachedIn: null, gaveUp: false, ended: false,
                                       resumed: false});
    },

    // What GLUT tells the page, into the state.
    hooks: function(run) {
      return {
        onIdleChange: function(registered) { set({paused: !registered}); },
        onExerciseChange: show,
        onSteppingChange: function(pending) { set({pending: pending}); },
        onFrameCaptured: function() {
          var calls = run.frameCaptured();
          set({captureAsked: false, frame: {id: ++stepIds, calls: calls, lines: run.frameLines(calls)}});
        },
      };
    },
  };
  return Page.lesson(lesson);
})();
