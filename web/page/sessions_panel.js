// Sessions: Record starts the program again and keeps every call GLUT makes from its start;
// stopped, it offers the session as a file and as a link. A session chosen, dropped on the
// page or in the address is checked whole (web/lesson/session.js), then replayed from the
// program's start; a bad one is refused with the reason, and nothing of it is delivered.
var SessionsPanel = (function() {
  var recordButton = document.getElementById('record');
  var restartButton = document.getElementById('restart');
  // Recording; the checked session the next run replays; the one this run replays; the
  // status line, as its key and values; the file and the link offered.
  var s = {recording: false, replay: null, replaying: null, status: null, offer: null};

  function setStatus(key, values) {
    s.status = key ? {key: key, values: values || null} : null;
    show();
  }
  function show() {
    var text = Words.text, status = s.status;
    document.getElementById('session-status').textContent = !status ? '' :
        status.key === 'session.refused' ? text(status.key, {reason: text(status.values.key, status.values.values)})
                                         : text(status.key, status.values);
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

  recordButton.addEventListener('click', function() {
    var run = Page.run();
    if (!s.recording) {
      s.recording = true;
      if (s.offer) URL.revokeObjectURL(s.offer.file);
      s.offer = null;
      setStatus('session.recording');
      Run.startAgain();
      return;
    }
    s.recording = false;
    var recorded = run.recordSession(false);
    setStatus('session.recorded', {count: recorded.calls, steps: recorded.steps});
    run.sessionLink(recorded.text).then(function(fragment) {
      var file = new Blob([recorded.text], {type: 'application/json'});
      s.offer = {file: URL.createObjectURL(file), fileBytes: file.size,
                 link: location.href.split('#')[0] + '#' + fragment};
      show();
    });
  });

  // A file's session, checked, replayed from a fresh start of the program; a refused one leaves
  // the program as it runs.
  function replayText(text) {
    try {
      s.replay = Page.run().parseSession(text);
    } catch (e) {
      if (!e || !e.key) throw e;
      setStatus('session.refused', e);
      return;
    }
    s.recording = false;
    Run.startAgain();
  }
  function replayFile(file) {
    if (file) file.text().then(replayText);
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
    redraw: show,
    // A recording and a replay start with the program: its first call is theirs. The address's
    // session was read and checked by the run before it started.
    start: function(run) {
      if (s.recording) run.recordSession(true);
      var linked = run.linkedSession();
      if (linked && linked.refused) setStatus('session.refused', linked.refused);
      if (linked && linked.session) s.replay = linked.session;
      s.replaying = s.replay;
      s.replay = null;
      if (s.replaying) {
        setStatus('session.replaying', {count: s.replaying.calls.length});
        run.replaySession(s.replaying);
      }
    },
    hooks: function(run) {
      return {onReplayEnd: function(record, count) {
        var now = run.sceneState(), differ = Object.keys(Object.assign({}, record, now)).filter(function(f) {
          return record[f] !== now[f];
        });
        s.replaying = null;
        setStatus(differ.length ? 'session.differs' : 'session.replayed', {count: count, fields: differ.join(', ')});
      }};
    },
  });
})();
