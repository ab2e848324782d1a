// Sessions: Record starts the program again and keeps every call GLUT makes from its start;
// stopped, it offers the session as a file and as a link. A session chosen, dropped on the
// page or in the address is bounded and checked whole (web/lesson/session.js), then replayed
// from the program's start by a run of its own; a bad one is refused with the reason, and
// nothing of it is delivered.
var SessionsPanel = (function() {
  var recordButton = document.getElementById('record');
  var noteOpen = document.getElementById('note-open'), noteEditor = document.getElementById('note-editor');
  var restartButton = document.getElementById('restart');
  // Recording; the session this run replays; a note on it (another version's); the status
  // line, as its key and values; the file and the link offered; and the file chosen last,
  // counted so that a file read after the page moved on is dropped.
  var s = {recording: false, replaying: null, replays: false, note: null, status: null, offer: null, choice: 0, noteSaid: null};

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
    noteOpen.hidden = noteOpen.disabled = document.getElementById('note-attach').disabled = !s.recording;
    if (!s.recording) {
      noteEditor.hidden = true;
      noteOpen.setAttribute('aria-expanded', 'false');
    }
    document.getElementById('note-said').textContent = s.noteSaid ? text(s.noteSaid) : '';
    var offer = s.offer;
    document.getElementById('session-offer').hidden = !offer;
    document.getElementById('session-copy').disabled = !offer;
    if (!offer) return;
    var file = document.getElementById('session-file'), link = document.getElementById('session-link');
    file.href = offer.file;
    file.textContent = text('session.file', {bytes: offer.fileBytes});
    link.href = offer.link;
    link.textContent = text('session.link', {bytes: offer.link.length});
    document.getElementById('session-address').value = offer.link;
    document.getElementById('session-copied').textContent = offer.copied ? text(offer.copied) : '';
    // From a file on disk the link names that file: it opens on this computer only.
    document.getElementById('session-local').hidden = location.protocol !== 'file:';
  }
  // A count, {plural: key, n}, singular or plural as the language has it.
  function count(c) {
    return Words.count(c.plural, c.n);
  }
  var calls = function(n) { return {plural: 'count.calls', n: n}; };
  var steps = function(n) { return {plural: 'count.steps', n: n}; };

  recordButton.addEventListener('click', function() {
    var run = Page.run();
    if (!s.recording) {
      s.recording = true;
      if (s.offer) URL.revokeObjectURL(s.offer.file);
      s.offer = null;
      Lesson.recorded(null);
      Lesson.startAgain();
      setStatus('session.recording');
      return;
    }
    s.recording = false;
    var recorded = run.sessionRecord(false);
    // No call is recorded any more: a note's line would say otherwise.
    noteSaid(null);
    // Stopped after the program's end, the recording was the last thing Record could do.
    if (run.glutCounters().ended) recordButton.disabled = true;
    setStatus('session.recorded', {calls: calls(recorded.calls), steps: steps(recorded.steps)});
    Lesson.recorded(recorded.text);
    run.sessionLink(recorded.text).then(function(fragment) {
      var file = new Blob([recorded.text], {type: 'application/json'});
      s.offer = {file: URL.createObjectURL(file), fileBytes: file.size,
                 link: Page.linkTo(fragment), copied: null};
      show();
      // What the teacher hands out, where they are looking.
      Page.reveal(document.getElementById('session-offer'));
    });
  });

  // A teacher's note while recording: attached to the next call recorded, in the language the
  // teacher says it is written in (the page's, unless changed). It is counted in the characters
  // a reader sees (an emoji is one, however many code units it takes), as its label says, and
  // the field stops at the most a session's note holds.
  var noteField = document.getElementById('note-text'), noteLanguage = document.getElementById('note-language');
  // Made when a note is first counted: making one starts the browser's Intl, which would
  // otherwise hold the page's first paint.
  var segmenter;
  function characters(text) {
    if (segmenter === undefined) segmenter = typeof Intl.Segmenter == 'function' ? new Intl.Segmenter(undefined, {granularity: 'grapheme'}) : null;
    return segmenter ? Array.from(segmenter.segment(text), function(g) { return g.segment; }) : Array.from(text);
  }
  var kMostNote = 500;
  function openEditor(open) {
    noteEditor.hidden = !open;
    noteOpen.setAttribute('aria-expanded', String(open));
    if (open) {
      noteLanguage.value = Words.language;
      noteField.focus();
    }
  }
  noteOpen.addEventListener('click', function() {
    openEditor(noteEditor.hidden);
    if (!noteEditor.hidden) noteSaid(null);
  });
  noteField.addEventListener('input', function() {
    var seen = characters(noteField.value);
    if (seen.length > kMostNote) noteField.value = seen.slice(0, kMostNote).join('');
  });
  function noteSaid(key) {
    s.noteSaid = key;
    document.getElementById('note-said').textContent = key ? Words.text(key) : '';
  }
  document.getElementById('note-attach').addEventListener('click', function() {
    var run = Page.run();
    if (!run.sessionNote) return;
    if (!noteField.value.trim()) return noteSaid('note.blank');
    var attached = run.sessionNote(characters(noteField.value).slice(0, kMostNote).join(''), noteLanguage.value);
    noteSaid(attached ? 'note.attached' : 'note.full');
    if (!attached) return;
    noteField.value = '';
    // Attached: the editor closes, and the keyboard is back on the button that opens it.
    openEditor(false);
    noteOpen.focus();
  });

  // Copy, as the registry copies a link; the line says how, for the offer it was asked for.
  document.getElementById('session-copy').addEventListener('click', function() {
    var offer = s.offer;
    if (!offer) return;
    Page.copy(offer.link, document.getElementById('session-address')).then(function(how) {
      offer.copied = how === 'copied' ? 'session.copied' : 'session.selected';
      show();
    });
  });

  // A file's session, bounded and checked, replayed by a fresh run of the program; a refused
  // one leaves the program as it runs.
  function replayFile(file) {
    if (!file) return;
    var choice = ++s.choice;
    Page.run().sessionReadFile(file).then(function(session) {
      if (choice !== s.choice) return;
      s.recording = false;
      Lesson.startAgain({replay: session});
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
    var file = event.dataTransfer.files[0];
    if (!file) return;
    // While a run loads there is no program to replay it: the page says so, rather than
    // dropping it without a word.
    if (restartButton.disabled) setStatus('session.dropWhileLoading');
    else replayFile(file);
  });

  return Page.add({
    // The program ended (Escape): a recording can still be stopped, and gives the session up
    // to the end.
    show: function(state) {
      if (state.ended && s.recording) recordButton.disabled = false;
      // A run that replays a session this panel did not start (an exercise's) is no start afresh.
      if (s.status && s.status.key === 'session.afresh' && state.replay.replays) setStatus(null);
    },
    // A new run: what the last one replayed, or a file still being read for it, is not its.
    reset: function() {
      s.choice++;
      // After a replay, the line says that what runs now is the program's own start; a replay
      // that starts next says so in its turn.
      var replayed = s.replays;
      s.replaying = s.note = null;
      s.replays = false;
      noteSaid(null);
      if (!s.recording) setStatus(replayed ? 'session.afresh' : null);
    },
    redraw: show,
    // A recording and a replay start with the program: its first call is theirs. The session
    // is the run's own, or the address's, read and checked by the run before it started.
    start: function(run) {
      if (s.recording) run.sessionRecord(true);
      var linked = run.sessionLinked(), session = run.options.replay || (linked && linked.session) || null;
      if (linked && linked.refused) setStatus('session.refused', linked.refused);
      s.replaying = session;
      s.replays = !!session;
      Lesson.replaying(session);
      if (!session) return;
      s.note = session.otherVersion ? {key: 'session.otherVersion', values: {version: session.otherVersion,
                                                                              ours: Page.data.version}} : null;
      setStatus('session.replaying', {calls: calls(session.calls.length)});
      run.sessionReplay(session);
    },
    hooks: function(run) {
      return {onReplayEnd: function(record, count, made) {
        // Every field of the program's record: one that the session's lacks differs too.
        var differ = run.recordChanges(record, run.sceneState());
        s.replaying = null;
        // The notes at the end, shown with the step that ended the replay.
        Lesson.replayEnded(count, run);
        var fields = {fields: differ.join(', ')};
        if (made < count) {
          setStatus(differ.length ? (differ.length == 1 ? 'session.endedDiffersOne' : 'session.endedDiffers')
                                  : 'session.endedMatches', Object.assign({call: made, count: count}, fields));
        } else {
          setStatus(differ.length ? (differ.length == 1 ? 'session.differsOne' : 'session.differs')
                                  : 'session.replayed', Object.assign({calls: calls(count)}, fields));
        }
        // The address's #paused holds the program paused where the session left it: a session
        // that ended paused stays so, one that ended running is paused, as a space press does.
        if (Boot.options.paused && made == count && !Lesson.state.paused) run.glutPressKey(32);
      }};
    },
  });
})();
