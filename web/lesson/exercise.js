/*
 * Exercises: a teacher's session made into a target, which the learner reaches with inputs of
 * their own. The check is exact where the program's steps are exact: the record is the
 * program's whole state, and every input's effect on it is deterministic.
 *
 * Format 1, as a file (ring-scene-exercise.json) and, deflated and in base64url as a session's
 * link is, in the page's address (#exercise=...):
 *
 *   {"format": 1, "program": "ring-scene", "kind": "reach" or "predict",
 *    "fields": {field: tolerance, ...},   to reach: the fields that count, each with its tolerance
 *    "show": "numbers" or "picture",      to reach: whether the learner sees the target's numbers
 *    "note": "...", "language": "en",     optional: the statement, and its language
 *    "passMark": 0 to 100,                optional: the mark that passes, in percent
 *    "session": {a session},              the teacher's, in the session's format
 *    "attempt": {a session}, "gaveUp": b} optional: a learner's attempt at it, and whether
 *                                         they gave up first
 *
 * Only the fields that an input reaches are offered (kReachable), each compared in its own way:
 * tilt and animating exactly; the pan in model units; the zoom and the speed in percent of the
 * larger of the two values, the speed's sign (its direction) exactly. The target is what the
 * teacher's calls give, made again quietly in the learner's own run from the program's start
 * (the resizes left out: the learner's window keeps its size), and its picture is that run's
 * own frame of it, read back from the canvas and put back as it was before anything shows it.
 * An exercise is checked whole and bounded as a session is (its sessions by Session.parse).
 *
 * To predict, the learner steps through the teacher's session, replayed held in step mode with
 * Predict on, and predicts each of its calls (its steps, every one of which the page asks
 * about); such an exercise has no fields, no target and no attempt of its own.
 *
 * Module.exerciseOffered(sessionText) gives the fields offered for a session, each
 * {name, compare, tolerance, changed}; Module.exerciseMake(sessionText, choices) the exercise's
 * text, checked (it throws {key, values}); Module.exerciseLink(text) a promise of its link's
 * fragment; Module.exerciseReadFile(file) a promise of a file's exercise, checked;
 * Module.exerciseLinked() the address's exercise, null, {exercise} or {refused}. For a run that
 * does one: Module.exerciseStart(exercise) before main; Module.exerciseTarget() once GLUT's loop
 * runs, the target picture {width, height, pixels} (rows bottom first, as GL reads them);
 * Module.exerciseProgress() the marks as the record stands; Module.exerciseAttempt(gaveUp) the
 * attempt's text, the learner's session up to the timeline's step, and
 * Module.exerciseAttemptSession() that session's text alone; Module.exerciseResume(text,
 * reachedIn), before main, replays the session of an attempt a launch before left; and
 * Module.onExerciseChange() hears of an input that changed the marks.
 */

var LibraryRingSceneExercise = {
  $Exercise__deps: ['$GLUT', '$GlutLoop', '$SceneState', '$Session', '$Timeline'],
  $Exercise__postset: ringSceneModuleNames({exerciseOffered: 'Exercise.offered', exerciseMake: 'Exercise.make',
                                            exerciseLink: 'Exercise.link', exerciseReadFile: 'Exercise.readFile',
                                            exerciseLinked: 'Exercise.linkedExercise', exerciseStart: 'Exercise.start',
                                            exerciseTarget: 'Exercise.makeTarget', exerciseProgress: 'Exercise.progress',
                                            exerciseAttempt: 'Exercise.attempt', exerciseAttemptSession: 'Exercise.attemptText',
                                            exerciseResume: 'Exercise.resume'}) +
                      " (function(a) { if (a && a.exercise) Exercise.readLink(a.exercise); else if (a && a.exerciseText) Exercise.linked = {text: a.exerciseText}; })(Module['options'] && Module['options']['address']);",
  $Exercise: {
    kFormat: 1,
    kLinkParameter: 'exercise',
    kKinds: ['reach', 'predict'],
    kShows: ['numbers', 'picture'],
    // The fields that an input reaches, and how each is compared with the target: exactly, in
    // model units, or in percent of the larger value (sign: the sign exactly). The defaults a
    // hand can meet and that never swallow an input: a pan of 5 pixels (0.25 units), a zoom of
    // 2 pixels (1.01 a pixel), a quarter of a press of + or -, whose steps taken back and forth
    // in single precision need not come back to the same bits.
    kReachable: {
      tilt: {compare: 'exact', tolerance: 0},
      orbitSpeed: {compare: 'percent', tolerance: 0.25, sign: true},
      animating: {compare: 'exact', tolerance: 0},
      zoom: {compare: 'percent', tolerance: 2, sign: true},
      panX: {compare: 'units', tolerance: 0.25},
      panY: {compare: 'units', tolerance: 0.25},
    },
    // A float's rounding, allowed beside the tolerance: a pan of 5 pixels is 0.25 units in
    // decimal, a hair more or less as the program's floats hold it.
    kSlack: 1 / (1 << 20),

    current: null,   // the exercise this run does
    unsubscribe: null,
    last: null,      // the marks the page was last told of, as text
    linked: null,    // the address's exercise, once read

    // A value within its tolerance of the target, as the field is compared.
    within: function(name, yours, target, tolerance) {
      var how = Exercise.kReachable[name];
      if (how.compare == 'exact') return SceneState.same(yours, target);
      var slack = Exercise.kSlack * Math.max(Math.abs(yours), Math.abs(target));
      if (how.compare == 'units') return Math.abs(yours - target) <= tolerance + slack;
      if (how.sign && Math.sign(yours) !== Math.sign(target)) return false;
      return Math.abs(Math.abs(yours) - Math.abs(target)) <= tolerance / 100 * Math.max(Math.abs(yours), Math.abs(target)) + slack;
    },

    // The inputs of a session's calls: a key, a special key, a button pressed; a drag is one.
    isInput: function(letter, args) {
      return letter == 'k' || letter == 's' || (letter == 'm' && args[1] == 0);
    },
    inputsOf: function(calls) {
      return calls.filter(function(c) { return Exercise.isInput(c[1], c.slice(2)); }).length;
    },

    // The program's first record, as the timeline kept it at the program's start.
    firstRecord: function() {
      var bytes = Timeline.checkpoint(0).record, view = new DataView(bytes.buffer, bytes.byteOffset), first = {};
      SceneState.fields().forEach(function(f) {
        first[f.name] = f.isFloat ? view.getFloat32(4 * f.at, true) : view.getInt32(4 * f.at, true);
      });
      return first;
    },

    // The fields offered for a session: those an input reaches, checked where the session
    // changed them from the program's first record.
    offered: function(sessionText) {
      var session = Session.parse(sessionText), first = Exercise.firstRecord();
      return Object.keys(Exercise.kReachable).map(function(name) {
        var how = Exercise.kReachable[name];
        return {name: name, compare: how.compare, tolerance: how.tolerance,
                changed: !SceneState.same(session.record[name], first[name])};
      });
    },

    // The exercise's text for a session and the teacher's choices {fields, show, note,
    // language}, checked as the learner's page will check it.
    make: function(sessionText, choices) {
      var e = {format: Exercise.kFormat, program: Session.kProgram, kind: choices.kind || 'reach'};
      if (e.kind !== 'predict') {
        e.fields = choices.fields;
        e.show = choices.show;
      }
      if (choices.note) {
        e.note = choices.note;
        e.language = choices.language;
      }
      if (choices.passMark !== undefined && choices.passMark !== null) e.passMark = choices.passMark;
      e.session = JSON.parse(sessionText);
      var text = JSON.stringify(e);
      Exercise.parse(text);
      return text;
    },

    // An exercise's text, checked whole before anything of it is used: it gives the exercise,
    // or throws {key, values} in the page's words, naming the first fault.
    parse: function(text) {
      var fail = function(key, values) { throw {key: key, values: values || null}; };
      var q = Session.quote;
      var own = function(o, k) { return Object.prototype.hasOwnProperty.call(o, k); };
      var isObject = function(v) { return v !== null && typeof v == 'object' && !Array.isArray(v); };
      if (text.length > Session.kMostText) fail('exercise.tooBig', {most: Session.kMostText});
      var e;
      try {
        e = JSON.parse(text);
      } catch (err) {
        fail('exercise.notJson');
      }
      if (!isObject(e) || e.program !== Session.kProgram || !own(e, 'kind')) fail('exercise.notExercise');
      if (e.format !== Exercise.kFormat) fail('exercise.format', {format: q(e.format), ours: Exercise.kFormat});
      if (Exercise.kKinds.indexOf(e.kind) < 0) fail('exercise.badKind', {kind: q(e.kind), known: Exercise.kKinds.join(', ')});
      var predict = e.kind === 'predict';
      ['fields', 'show', 'attempt', 'gaveUp'].forEach(function(k) {
        if (predict && own(e, k)) fail('exercise.predictHas', {name: k});
      });
      if (!predict && !isObject(e.fields)) fail('exercise.badFields', {value: q(e.fields)});
      var record = SceneState.fields().map(function(f) { return f.name; }), names = predict ? [] : Object.keys(e.fields);
      if (names.length > record.length) fail('exercise.tooManyFields', {count: names.length, most: record.length});
      if (!names.length && !predict) fail('exercise.noField');
      var fields = {};
      names.forEach(function(name) {
        if (record.indexOf(name) < 0) fail('exercise.unknownField', {name: q(name)});
        if (!own(Exercise.kReachable, name)) fail('exercise.unreachable', {name: q(name)});
        var t = e.fields[name];
        if (typeof t != 'number' || !isFinite(t) || t < 0) fail('exercise.badTolerance', {name: name, value: q(t)});
        if (Exercise.kReachable[name].compare == 'exact' && t !== 0) fail('exercise.exactField', {name: name, value: q(t)});
        fields[name] = t;
      });
      if (!predict && Exercise.kShows.indexOf(e.show) < 0) fail('exercise.badShow', {value: q(e.show)});
      if (own(e, 'note')) {
        if (typeof e.note != 'string') fail('exercise.badNote', {value: q(e.note)});
        if (e.note.length > Session.kMostNote) fail('exercise.noteTooLong', {count: e.note.length, most: Session.kMostNote});
        if (Session.kNoteLanguages.indexOf(e.language) < 0) fail('exercise.badLanguage', {value: q(e.language)});
      }
      if (own(e, 'passMark') && (typeof e.passMark != 'number' || !(e.passMark >= 0 && e.passMark <= 100)))
        fail('exercise.badPassMark', {value: q(e.passMark)});
      var session = function(s, key) {
        if (!isObject(s)) fail(key, {reason: {key: 'exercise.noSession', values: null}});
        try {
          return Session.parse(JSON.stringify(s));
        } catch (err) {
          fail(key, {reason: err && err.key ? err : {key: 'session.notSession', values: null}});
        }
      };
      var teacher = session(e.session, 'exercise.inSession');
      // The learner's program must go on where the teacher's stopped: a session that ends it
      // (Escape) is no target.
      teacher.calls.forEach(function(c, n) {
        if (c[1] == 'k' && c[2] == 27) fail('exercise.endsProgram', {call: n + 1});
      });
      if (predict && !teacher.calls.length) fail('exercise.noStep');
      var attempt = own(e, 'attempt') ? session(e.attempt, 'exercise.inAttempt') : null;
      if (own(e, 'gaveUp') && typeof e.gaveUp != 'boolean') fail('exercise.badGaveUp', {value: q(e.gaveUp)});
      // The exercise as it was written, without an attempt: what an attempt at it carries.
      var source = {};
      Object.keys(e).forEach(function(k) { if (k != 'attempt' && k != 'gaveUp') source[k] = e[k]; });
      return {kind: e.kind, fields: fields, show: predict ? 'numbers' : e.show, steps: teacher.calls.length, note: own(e, 'note') ? e.note : null,
              language: own(e, 'note') ? e.language : null, passMark: own(e, 'passMark') ? e.passMark : null,
              session: teacher, teacherInputs: Exercise.inputsOf(teacher.calls),
              attempt: attempt, gaveUp: e.gaveUp === true, source: source};
    },

    link: function(text) {
      return Session.link(text).then(function(fragment) {
        return Exercise.kLinkParameter + fragment.slice(Session.kLinkParameter.length);
      });
    },

    // A file's exercise, read as a session's file is, then checked.
    readFile: function(file) {
      return Session.readText(file).then(Exercise.parse);
    },

    // The address's exercise (its exercise=, or the one a package wrote into the page), null,
    // {exercise} or {refused}.
    readLink: function(code) {
      Session.readLinked(code, 'exercise-link', 'exercise.badLink', function(linked) { Exercise.linked = linked; });
    },
    linkedExercise: function() {
      return Session.checkLinked(Exercise.linked, 'exercise', Exercise.parse, 'exercise.badLink');
    },

    // The run does this exercise: every input that changes the marks is told to the page,
    // once the calls a replay makes at the start are over.
    start: function(exercise) {
      Exercise.current = exercise;
      if (Exercise.unsubscribe) Exercise.unsubscribe();
      Exercise.unsubscribe = GlutLoop.subscribe(function(message) {
        if (message.type != 'called' || !Exercise.current.target || GlutLoop.replaying) return;
        var w = message.event.what;
        if (w == 'idle' || w == 'display' || !Module['onExerciseChange']) return;
        var now = JSON.stringify(Exercise.progress());
        if (now !== Exercise.last) {
          Exercise.last = now;
          Module['onExerciseChange']();
        }
      });
    },
    // An attempt resumed, before main: the learner's session of a launch before (a course
    // platform kept it), checked as a session is, with the inputs that first reached the target
    // (null: not reached) at most its own; then replayed from the program's start, so that the
    // record, the picture and the inputs counted are theirs again. Says whether it was taken.
    resume: function(text, reachedIn) {
      var session;
      try {
        session = Session.parse(text);
      } catch (e) {
        return false;
      }
      if (reachedIn !== null && !(Number.isInteger(reachedIn) && reachedIn >= 0 && reachedIn <= Exercise.inputsOf(session.calls)))
        return false;
      Session.replay(session);
      return true;
    },

    // The target: the teacher's calls made again from the program's start, quietly, and the
    // frame of their end drawn and read back; then the program put back where it stood, its
    // canvas cleared for its own next frame.
    makeTarget: function() {
      var ex = Exercise.current, T = Timeline, gl = Module['ctx'];
      if (!ex || ex.kind === 'predict' || !GLUT.displayFunc || !T.checkpoints.length || GlutLoop.ended) return null;
      var kinds = Session.byLetter(), saved = T.snapshot(), picture = null;
      var step = function(event) { GlutLoop.quietStep(event, false, event.what == 'reshape', false); };
      GlutLoop.quietly(function() {
        T.restore(T.checkpoint(0));
        var idle = {what: 'idle'};
        ex.session.calls.forEach(function(c) {
          for (var i = 0; i < c[0]; i++) step(idle);
          var kind = kinds[c[1]], event = {what: kind.what};
          kind.args.forEach(function(a, k) { event[a] = c[2 + k]; });
          step(event);
        });
        for (var i = 0; i < ex.session.idle; i++) step(idle);
        ex.target = SceneState.read();
        {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
        var width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
        picture = {width: width, height: height, pixels: new Uint8Array(4 * width * height)};
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, picture.pixels);
        var clear = gl.getParameter(gl.COLOR_CLEAR_VALUE);
        gl.clearColor(0, 0, 0, 0);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
        gl.clearColor(clear[0], clear[1], clear[2], clear[3]);
        T.restore(saved);
      });
      // The program's own picture again: a frame asked for now, drawn as the loop draws it.
      if (!GlutLoop.stepping) GlutLoop.requestFrame();
      Exercise.last = JSON.stringify(Exercise.progress());
      return picture;
    },

    // The marks as the record stands: each field's target, the learner's value, and whether
    // it is within its tolerance; whether all are; the inputs made up to the timeline's step
    // (those skipped left out), and the teacher's.
    progress: function() {
      var ex = Exercise.current;
      if (!ex || !ex.target) return null;
      var record = SceneState.read(), T = Timeline, inputs = 0;
      var fields = Object.keys(ex.fields).map(function(name) {
        return {name: name, compare: Exercise.kReachable[name].compare, tolerance: ex.fields[name],
                target: ex.target[name], yours: record[name],
                within: Exercise.within(name, record[name], ex.target[name], ex.fields[name])};
      });
      if (T.events) T.events.forEach(function(e, s) {
        if (s > T.position || T.skipped.has(s)) return;
        var kind = GlutLoop.kKinds[e.what];
        if (Exercise.isInput(kind.letter, kind.args.map(function(a) { return e[a]; }))) inputs++;
      });
      return {fields: fields, reached: fields.every(function(f) { return f.within; }), inputs: inputs,
              teacherInputs: ex.teacherInputs, replaying: GlutLoop.replaying !== null};
    },

    // The learner's session, from the timeline: its calls up to the step it stands at, the
    // inputs skipped left out, as a recording of them would hold them.
    attemptSession: function() {
      var T = Timeline, calls = [], idle = 0;
      for (var s = 1; s <= T.position; s++) {
        var kind = T.kindOf(s) & 3;
        if (kind == T.kIdle) idle++;
        if (kind != T.kInput || T.skipped.has(s)) continue;
        var e = T.events.get(s), k = GlutLoop.kKinds[e.what];
        calls.push([idle, k.letter].concat(k.args.map(function(a) { return e[a]; })));
        idle = 0;
      }
      return {format: Session.kFormat, program: Session.kProgram, version: Session.kVersion, calls: calls, idle: idle,
              record: Session.recordForText(SceneState.read())};
    },
    // The learner's session alone, as its text: where they are, for a course platform to keep.
    attemptText: function() {
      return JSON.stringify(Exercise.attemptSession());
    },
    attempt: function(gaveUp) {
      var ex = Exercise.current, a = Object.assign({}, ex.source);
      a.attempt = Exercise.attemptSession();
      a.gaveUp = !!gaveUp;
      return JSON.stringify(a);
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneExercise);
