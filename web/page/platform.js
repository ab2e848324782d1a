// A course platform's gradebook: where the page runs inside a platform that offers SCORM 1.2's
// API (window.API on a parent window, or on the window that opened this one), the exercise's
// results go to it. The page initializes the attempt, says whose it is, reports the score after
// each step marked and the status when the exercise ends, keeps where the learner is so that
// reopening the activity resumes there, and finishes when the page is left. Each call's result
// is checked, and a refusal is one line on the page: the lesson never stops for it. Without
// the API the page is as it is anywhere else, and says nothing about a platform.
//
// A listener like a panel: it draws from the lesson's state (its exercise), and acts only
// through the controller (Lesson.resume).
var Platform = (function() {
  var kMostParents = 7;        // the windows above this one searched, at most, as SCORM's discovery does
  var kMostName = 255;         // cmi.core.student_name is a CMIString255
  var kMostSuspend = 4096;     // cmi.suspend_data is a CMIString4096
  var kMostAnswers = 4000;     // the answers kept in it, at most: a longer exercise resumes no further
  var kMostReachedIn = 10000; // a session's calls, at most: the inputs that reached a target, at most
  // The API; the learner's name; the last refusal, {call, code}; the score last sent; whether
  // the attempt is finished; when it started; where the learner is as the platform keeps it
  // (the text, what it was made from, and the inputs it holds: null where it holds none of this
  // page's); and, while the attempt is too long to be kept, that.
  var s = {api: null, name: '', refused: null, sent: null, finished: false, since: Date.now(),
           kept: null, keptOf: null, keptInputs: null, tooLong: false};

  // SCORM 1.2's discovery: window.API on this window and its parents up to the top (a
  // bounded number of them), then on the opener's. A window of another origin is passed by.
  function findIn(win) {
    for (var k = 0; win && k <= kMostParents; k++) {
      try {
        if (win.API && typeof win.API.LMSInitialize == 'function') return win.API;
      } catch (e) {
        // Another origin's window: its API is not ours to use.
      }
      var parent = null;
      try {
        parent = win.parent;
      } catch (e) {
        parent = null;
      }
      if (!parent || parent === win) break;
      win = parent;
    }
    return null;
  }
  function find() {
    var api = findIn(window);
    if (api) return api;
    try {
      return window.opener ? findIn(window.opener) : null;
    } catch (e) {
      return null;
    }
  }

  // One call of the API, its result checked with LMSGetLastError: a refusal is kept, to be
  // shown, and the call's result given back as it came.
  function call(name, args, what) {
    var result, code = '0';
    try {
      result = s.api[name].apply(s.api, args);
      code = String(s.api.LMSGetLastError());
    } catch (e) {
      result = 'false';
      code = '101';
    }
    if (code !== '0' || result === 'false') {
      s.refused = {call: what || name, code: code === '0' ? '101' : code.slice(0, 8)};
      showLines();
    }
    return result;
  }
  function get(element) {
    var value = call('LMSGetValue', [element], 'LMSGetValue(' + element + ')');
    return typeof value == 'string' ? value : '';
  }
  function set(element, value) {
    return call('LMSSetValue', [element, value], 'LMSSetValue(' + element + ')') === 'true';
  }

  // CMITimespan: HHHH:MM:SS.SS.
  function timespan(ms) {
    var cs = Math.floor(ms / 10), pad = function(n, w) { return String(n).padStart(w, '0'); };
    var hours = Math.min(9999, Math.floor(cs / 360000));
    return pad(hours, 4) + ':' + pad(Math.floor(cs / 6000) % 60, 2) + ':' + pad(Math.floor(cs / 100) % 60, 2) + '.' + pad(cs % 100, 2);
  }

  // Where the learner is, as cmi.suspend_data. To predict, the answers by the session's call,
  // 1 right, 0 wrong, - not yet: {"v":1,"answers":"10-1"}. To reach, the attempt's session as
  // its link writes it (the inputs up to the timeline's step, with the idle steps between
  // them), the inputs that first reached the target and whether the learner gave up:
  // {"v":2,"reachedIn":null,"gaveUp":false,"attempt":{...}}. Read back, it is outside input:
  // bounded and checked (the session by the run, as a session is), else ignored.
  function answersText(ex) {
    var answers = ex.answers.slice(0, kMostAnswers).map(function(a) { return a == null ? '-' : String(a); }).join('');
    return JSON.stringify({v: 1, answers: answers.replace(/-+$/, '')});
  }
  function attemptText(run, ex) {
    return '{"v":2,"reachedIn":' + JSON.stringify(ex.reachedIn) + ',"gaveUp":' + ex.gaveUp + ',"attempt":' +
        run.exerciseAttemptSession() + '}';
  }
  function readSuspend(text) {
    if (!text || text.length > kMostSuspend) return null;
    var match = /^\{"v":1,"answers":"([01-]*)"\}$/.exec(text);
    if (match) {
      if (match[1].length > kMostAnswers) return null;
      var answers = match[1].replace(/-+$/, '').split('').map(function(c) { return c === '-' ? null : Number(c); });
      return answers.length ? {answers: answers} : null;
    }
    var o = null;
    try {
      o = JSON.parse(text);
    } catch (e) {
      return null;
    }
    var isObject = function(v) { return v !== null && typeof v == 'object' && !Array.isArray(v); };
    if (!isObject(o) || Object.keys(o).sort().join() !== 'attempt,gaveUp,reachedIn,v' || o.v !== 2 || !isObject(o.attempt) ||
        typeof o.gaveUp != 'boolean' ||
        !(o.reachedIn === null || (Number.isInteger(o.reachedIn) && o.reachedIn >= 0 && o.reachedIn <= kMostReachedIn)))
      return null;
    return {attempt: o.attempt, reachedIn: o.reachedIn, gaveUp: o.gaveUp};
  }

  // Where the learner is now, to be kept: the text, if it differs from what the platform keeps
  // and fits in it; else null. To reach, it is made again only where the inputs or the verdict
  // changed, or the page is left (with the idle steps since the last input; a drag's motions
  // are kept so with the input after it). An attempt too long to fit is not cut down, which
  // would resume to where the learner never was: the platform keeps the last that fitted, and
  // the page says so.
  function whereNow(state, ex, leaving) {
    var text;
    if (ex.kind === 'predict') {
      if (!ex.answers.some(function(a) { return a != null; })) return null;
      text = answersText(ex);
    } else {
      if (!ex.fields.length || ex.replaying || !state.run || !state.run.exerciseAttemptSession) return null;
      var of = [ex.inputs, ex.reachedIn, ex.gaveUp, ex.ended].join('/'), first = s.keptOf === null;
      if (of === s.keptOf && !leaving) return null;
      s.keptOf = of;
      // As the attempt opens, the platform keeps it already (resumed), or keeps what this page
      // could not resume: left as it is until the learner's first input.
      if (first && !leaving) {
        s.keptInputs = ex.resumed ? ex.inputs : null;
        return null;
      }
      text = attemptText(state.run, ex);
    }
    var tooLong = text.length > kMostSuspend;
    if (tooLong !== s.tooLong) {
      s.tooLong = tooLong;
      showLines();
    }
    if (tooLong) return null;
    if (ex.kind !== 'predict') s.keptInputs = ex.inputs;
    if (text === s.kept) return null;
    s.kept = text;
    return text;
  }

  // The exercise's score, of SCORM 1.2's 0 to 100 at most (ScormPackage.score).
  function scoreNow(ex) {
    var predict = ex.kind === 'predict';
    var answered = predict ? ex.answers.filter(function(a) { return a != null; }).length : 0;
    var right = predict ? ex.answers.filter(function(a) { return a === 1; }).length : ex.reachedIn !== null ? 1 : 0;
    var now = answered + '/' + right + '/' + ex.ended;
    if (now === s.sent || (!answered && !ex.ended)) return null;
    s.sent = now;
    var passed = Lesson.passed(ex);
    return {score: ScormPackage.score(right, predict ? ex.exercise.steps : 1), ended: ex.ended,
            status: passed === null ? 'completed' : passed ? 'passed' : 'failed'};
  }

  // The learner's name, and the last refusal, each one line in the page's language.
  function showLines() {
    var attempt = document.getElementById('platform-attempt'), problem = document.getElementById('platform-problem');
    attempt.hidden = !s.name;
    attempt.textContent = s.name ? Words.text('platform.attempt', {name: '\u2068' + s.name + '\u2069'}) : '';
    problem.hidden = !s.refused;
    problem.textContent = s.refused ? Words.text('platform.refused', {call: s.refused.call, code: s.refused.code}) : '';
    var kept = document.getElementById('platform-kept');
    kept.hidden = !s.tooLong;
    kept.textContent = !s.tooLong ? '' : s.keptInputs === null ? Words.text('platform.tooLongAfresh') :
        Words.text('platform.tooLong', {inputs: Words.count('count.inputs', s.keptInputs)});
  }

  // The exercise's score: to predict, after each step marked, of the steps to predict; to
  // reach, 1 once reached, of 1. Its status once it has ended (the last step predicted, the
  // target reached, or Give up), against the pass mark; where the learner is, when that
  // changes; then committed. An attempt replayed for review, or the teacher's way, reports nothing.
  function show(state) {
    var ex = state.exercise;
    if (!s.api || s.finished || !ex || ex.mode !== 'attempt') return;
    var scored = scoreNow(ex), where = whereNow(state, ex, false);
    if (!scored && where === null) return;
    if (scored) {
      set('cmi.core.score.min', '0');
      set('cmi.core.score.max', scored.score.max);
      set('cmi.core.score.raw', scored.score.raw);
    }
    if (where !== null) set('cmi.suspend_data', where);
    if (scored && scored.ended) set('cmi.core.lesson_status', scored.status);
    set('cmi.core.session_time', timespan(Date.now() - s.since));
    call('LMSCommit', [''], 'LMSCommit');
  }

  // The attempt starts as the page does: initialized, marked incomplete at its first launch,
  // the learner named, and the answers of a launch before handed to the lesson.
  s.api = find();
  if (s.api) {
    call('LMSInitialize', [''], 'LMSInitialize');
    var status = get('cmi.core.lesson_status');
    if (status === 'not attempted' || status === '') {
      set('cmi.core.lesson_status', 'incomplete');
      call('LMSCommit', [''], 'LMSCommit');
    }
    s.name = get('cmi.core.student_name').replace(/[\u0000-\u001f\u007f\u2066-\u2069\u202a-\u202e]/g, '').slice(0, kMostName);
    s.kept = get('cmi.suspend_data');
    var where = readSuspend(s.kept);
    if (where) Lesson.resume(where);
    showLines();
    // Leaving the page ends the attempt's session: its time, then LMSFinish, once.
    window.addEventListener('pagehide', function() {
      if (s.finished) return;
      var ex = Lesson.state.exercise, where = ex && ex.mode === 'attempt' ? whereNow(Lesson.state, ex, true) : null;
      if (where !== null) set('cmi.suspend_data', where);
      set('cmi.core.session_time', timespan(Date.now() - s.since));
      s.finished = true;
      call('LMSFinish', [''], 'LMSFinish');
    });
  }

  return Page.add({
    show: show,
    redraw: function() { if (s.api) showLines(); },
  });
})();
