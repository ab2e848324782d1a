// Sessions: Record starts the program again and keeps every call GLUT makes from its start;
// stopped, it offers the session as a file and as a link. A session chosen, dropped on the
// page or in the address is bounded and checked whole (web/lesson/session.js), then replayed
// from the program's start by a run of its own; a bad one is refused with the reason, and
// nothing of it is delivered.
var SessionsPanel = (function() {
  var recordButton = document.getElementById('record');
  var restartButton = document.getElementById('restart');
  // Recording; the session this run replays; a note on it (another version's); the status
  // line, as its key and values; the file and the link offered; and the file chosen last,
  // counted so that a file read after the page moved on is dropped.
  var s = {recording: false, replaying: null, note: null, status: null, offer: null, choice: 0};

  // A message of the lesson's, {key, values}, in the page's words: its numbers written as the
  // language writes them, its counts in the singular or the plural, and its values that are
  // messages in their turn written out too.
  function message(m) {
    var values = {};
    Object.keys(m.values || {}).forEach(function(name) {
      var v = m.values[name];
      values[name] = typeof v == 'number' ? Words.number(v) : v && v.plural ? count(v) : v && typeof v == 'object' ? message(v) : v;
    });
    return Words.text(m.key, values);
  }
  function setStatus(key, values) {
    s.status = key ? {key: key, values: values || null} : null;
    show();
  }
  function show() {
    var text = Words.text, status = s.status;
    document.getElementById('session-status').textContent = !status ? '' :
        status.key === 'session.refused' ? text(status.key, {reason: message(status.values)})
                                         : message(status) + (s.note ? ' ' + message(s.note) : '');
    recordButton.textContent = text(s.recording ? 'button.stopRecording' : 'button.record');
    recordButton.setAttribute('aria-pressed', String(s.recording));
    var offer = s.offer;
    document.getElementById('session-offer').hidden = !offer;
    if (!offer) return;
    var file = document.getElementById('session-file'), link = document.getElementById('session-link');
    file.href = offer.file;
    file.textContent = text('session.file', {bytes: offer.fileBytes});
    link.href = offer.link;
    link.textContent = text('session.link', {bytes: offer.link.length});
  }
  // A count, {plural: key, n}, singular or plural as the language has it.
  function count(c) {
    return Words.text(Words.plural(c.plural, c.n), {n: Words.number(c.n)});
  }
  var calls = function(n) { return {plural: 'count.calls', n: n}; };
  var steps = function(n) { return {plural: 'count.steps', n: n}; };

  recordButton.addEventListener('click', function() {
    var run = Page.run();
    if (!s.recording) {
      s.recording = true;
      if (s.offer) URL.revokeObjectURL(s.offer.file);
      s.offer = null;
      Run.startAgain();
      setStatus('session.recording');
      return;
    }
    s.recording = false;
    var recorded = run.recordSession(false);
    // Stopped after the program's end, the recording was the last thing Record could do.
    if (run.glutCounters().ended) recordButton.disabled = true;
    setStatus('session.recorded', {calls: calls(recorded.calls), steps: steps(recorded.steps)});
    run.sessionLink(recorded.text).then(function(fragment) {
      var file = new Blob([recorded.text], {type: 'application/json'});
      s.offer = {file: URL.createObjectURL(file), fileBytes: file.size,
                 link: location.href.split('#')[0] + '#' + fragment};
      show();
    });
  });

  // A file's session, bounded and checked, replayed by a fresh run of the program; a refused
  // one leaves the program as it runs.
  function replayFile(file) {
    if (!file) return;
    var choice = ++s.choice;
    Page.run().readSessionFile(file).then(function(session) {
      if (choice !== s.choice) return;
      s.recording = false;
      Run.startAgain({replay: session});
    }, function(e) {
      if (choice !== s.choice) return;
      setStatus('session.refused', e && e.key ? e : {key: 'session.unreadable', values: null});
    });
  }
  var replayInput = document.getElementById('replay-file');
  replayInput.addEventListener('change', function() {
    replayFile(replayInput.files[0]);
    replayInput.value = '';
  });
  document.addEventListener('dragover', function(event) { event.preventDefault(); });
  document.addEventListener('drop', function(event) {
    event.preventDefault();
    if (!restartButton.disabled) replayFile(event.dataTransfer.files[0]);
  });

  return Page.add({
    replaying: function() { return s.replaying !== null; },
    // The program ended (Escape): a recording can still be stopped, and gives the session up
    // to the end.
    programEnded: function() {
      if (s.recording) recordButton.disabled = false;
    },
    // A new run: what the last one replayed, or a file still being read for it, is not its.
    reset: function() {
      s.choice++;
      s.replaying = s.note = null;
      if (!s.recording) setStatus(null);
    },
    redraw: show,
    // A recording and a replay start with the program: its first call is theirs. The session
    // is the run's own, or the address's, read and checked by the run before it started.
    start: function(run) {
      if (s.recording) run.recordSession(true);
      var linked = run.linkedSession(), session = run.options.replay || (linked && linked.session) || null;
      if (linked && linked.refused) setStatus('session.refused', linked.refused);
      s.replaying = session;
      if (!session) return;
      s.note = session.otherVersion ? {key: 'session.otherVersion', values: {version: session.otherVersion,
                                                                              ours: Page.data.version}} : null;
      setStatus('session.replaying', {calls: calls(session.calls.length)});
      run.replaySession(session);
    },
    hooks: function(run) {
      return {onReplayEnd: function(record, count, made) {
        // Every field of the program's record: one that the session's lacks differs too. NaN is
        // the same as NaN here, as a recording writes it.
        var now = run.sceneState(), differ = Object.keys(now).filter(function(f) {
          return record[f] !== now[f] && !(record[f] !== record[f] && now[f] !== now[f]);
        });
        s.replaying = null;
        var fields = {fields: differ.join(', ')};
        if (made < count) {
          setStatus(differ.length ? (differ.length == 1 ? 'session.endedDiffersOne' : 'session.endedDiffers')
                                  : 'session.endedMatches', Object.assign({call: made, count: count}, fields));
        } else {
          setStatus(differ.length ? (differ.length == 1 ? 'session.differsOne' : 'session.differs')
                                  : 'session.replayed', Object.assign({calls: calls(count)}, fields));
        }
      }};
    },
  });
})();
