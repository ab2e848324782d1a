// Exercises: a recording made into a target to reach (web/lesson/exercise.js), offered as a
// file and a link; and, for the learner, the target's picture beside the live canvas, its
// fields with the learner's values and a mark each, the inputs counted, and what comes after:
// the teacher's way replayed held in step mode, and the learner's attempt as a link and a file
// that replays it with its verdict; or a session whose every step the learner predicts. An
// exercise made is offered too as a package for a course platform (scorm_package.js). The exercise and its marks are the lesson's state
// (Lesson.state.exercise); this panel draws them and acts through the controller.
var ExercisePanel = (function() {
  var makeBox = document.getElementById('exercise-make'), maker = document.getElementById('exercise-maker');
  var makeOpen = document.getElementById('exercise-make-open'), openInput = document.getElementById('exercise-open');
  var section = document.getElementById('exercise'), figure = document.getElementById('exercise-target-figure');
  // The recording the form was made for, its fields offered; the exercise and the attempt
  // offered (kOffers below); the status line as its key and values; the picture drawn;
  // the verdict read out last; and the file chosen last, counted as the sessions' are.
  var s = {recorded: null, offered: null, offer: null, attempt: null, status: null, picture: null, verdict: null, choice: 0,
           // the package of the exercise offered, {url, bytes}, and its line, as its key
           pack: null, packSaid: null};

  // A message of the lesson's, {key, values}, in the page's words, its values that are
  // messages in their turn written out too, and counts, {plural: key, n}, written in the
  // language the page has when it is shown.
  function message(m) {
    var values = {};
    Object.keys(m.values || {}).forEach(function(name) {
      var v = m.values[name];
      values[name] = typeof v == 'number' ? Words.number(v) : v && v.plural ? Words.count(v.plural, v.n) :
                     v && typeof v == 'object' ? message(v) : v;
    });
    return Words.text(m.key, values);
  }
  function setStatus(key, values) {
    s.status = key ? {key: key, values: values || null} : null;
    showStatus();
  }
  function showStatus() {
    var st = s.status;
    document.getElementById('exercise-status').textContent = !st ? '' :
        st.key === 'exercise.refused' ? Words.text(st.key, {reason: message(st.values)}) : message(st);
  }
  var inputs = function(n) { return Words.count('count.inputs', n); };

  // A file and a link offered for a text: the link is this page's, its fragment the text's.
  function offerOf(text, fragment, old) {
    if (old) URL.revokeObjectURL(old.file);
    var file = new Blob([text], {type: 'application/json'});
    return {file: URL.createObjectURL(file), fileBytes: file.size, link: Page.linkTo(fragment), copied: null};
  }
  // The exercise's offer and the attempt's, each {file, fileBytes, link, copied}, copied the key
  // of the line that says how Copy went: each drawn in its own elements, in its own words.
  var kOffers = {
    exercise: {box: 'exercise-offer', file: 'exercise-file', link: 'exercise-link', address: 'exercise-address',
               copy: 'exercise-copy', copied: 'exercise-copied', fileKey: 'exercise.file', copiedKey: 'session.copied'},
    attempt: {box: 'exercise-attempt-offer', file: 'exercise-attempt-file', link: 'exercise-attempt-link',
              address: 'exercise-attempt-address', copy: 'exercise-attempt-copy', copied: 'exercise-attempt-copied',
              fileKey: 'exercise.attemptFile', copiedKey: 'exercise.attemptCopied'},
  };
  // Drawn after every step: only what changed is written, as the other panels do.
  function showOffer(offer, where) {
    Page.hide(document.getElementById(where.box), !offer);
    // Disabled until there is a link to copy: a page without its script has no button that does nothing.
    var copy = document.getElementById(where.copy);
    if (copy.disabled !== !offer) copy.disabled = !offer;
    if (!offer) return;
    var a = document.getElementById(where.file), b = document.getElementById(where.link);
    var address = document.getElementById(where.address);
    if (a.getAttribute('href') !== offer.file) a.href = offer.file;
    Page.text(a, Words.text(where.fileKey, {bytes: offer.fileBytes}));
    if (b.getAttribute('href') !== offer.link) b.href = offer.link;
    Page.text(b, Words.text('exercise.link', {bytes: offer.link.length}));
    if (address.value !== offer.link) address.value = offer.link;
    Page.text(document.getElementById(where.copied), offer.copied ? Words.text(offer.copied) : '');
  }
  // Copy, as the registry copies a link: the line says how, for the offer it was asked for, and
  // a new offer, made since, has no line of it.
  function copyOffer(which) {
    var where = kOffers[which];
    document.getElementById(where.copy).addEventListener('click', function() {
      var offer = which === 'exercise' ? s.offer : s.attempt;
      if (!offer) return;
      Page.copy(offer.link, document.getElementById(where.address)).then(function(how) {
        offer.copied = how === 'copied' ? where.copiedKey : 'session.selected';
        show(Lesson.state);
      });
    });
  }
  copyOffer('exercise');
  copyOffer('attempt');

  // The fields offered for the recording, each a checkbox, checked where the session changed
  // it, and its tolerance where it has one.
  function buildFields(run, text) {
    var box = document.getElementById('exercise-fields');
    box.textContent = '';
    s.offered = run.exerciseOffered(text);
    s.offered.forEach(function(f) {
      var row = document.createElement('p'), label = document.createElement('label');
      var check = document.createElement('input'), name = document.createElement('code');
      check.type = 'checkbox';
      check.id = 'exercise-field-' + f.name;
      check.checked = f.changed;
      name.textContent = f.name;
      label.append(check, name);
      row.append(label, ' ');
      if (f.compare === 'exact') {
        var exact = document.createElement('span');
        exact.dataset.text = 'exercise.exact';
        row.append(exact);
      } else {
        var tolerance = document.createElement('label'), field = document.createElement('input');
        var words = document.createElement('span'), unit = document.createElement('span');
        field.type = 'number';
        field.id = 'exercise-tolerance-' + f.name;
        field.min = '0';
        field.step = 'any';
        field.value = String(f.tolerance);
        words.dataset.text = 'exercise.tolerance';
        unit.dataset.text = 'exercise.unit.' + f.compare;
        tolerance.append(words, ' ', field, ' ', unit);
        row.append(tolerance);
      }
      box.append(row);
    });
    redrawFields();
  }
  function redrawFields() {
    document.querySelectorAll('#exercise-fields [data-text]').forEach(function(e) { e.textContent = Words.text(e.dataset.text); });
  }

  // The fields and what the learner sees are a target's: not asked for a prediction exercise.
  function kind() {
    return document.querySelector('input[name="exercise-kind"]:checked').value;
  }
  function showKind() {
    document.getElementById('exercise-fields-box').hidden = document.getElementById('exercise-show-box').hidden = kind() === 'predict';
  }
  document.querySelectorAll('input[name="exercise-kind"]').forEach(function(r) { r.addEventListener('change', showKind); });

  // The package of the exercise offered: its file, and what the page says of it.
  function showPackage() {
    var a = document.getElementById('exercise-package-file');
    a.hidden = !s.pack;
    if (s.pack) {
      a.href = s.pack.url;
      a.textContent = Words.text('exercise.packageFile', {name: ScormPackage.file, bytes: Words.number(s.pack.bytes)});
    }
    document.getElementById('exercise-package-said').textContent = s.packSaid ? Words.text(s.packSaid) : '';
  }
  function dropPackage() {
    if (s.pack) URL.revokeObjectURL(s.pack.url);
    s.pack = s.packSaid = null;
    showPackage();
  }
  document.getElementById('exercise-package').addEventListener('click', function() {
    var offer = s.offer;
    if (!offer) return;
    ScormPackage.write(offer.text).then(function(bytes) {
      // Another exercise made since, or none: this package is not the one asked for now.
      if (s.offer !== offer) return;
      dropPackage();
      if (bytes) s.pack = {url: URL.createObjectURL(new Blob([bytes], {type: 'application/zip'})), bytes: bytes.length};
      s.packSaid = bytes ? 'exercise.packageWritten' : 'exercise.cannotWrite';
      showPackage();
      if (bytes) document.getElementById('exercise-package-file').focus();
    });
  });

  makeOpen.addEventListener('click', function() {
    maker.hidden = !maker.hidden;
    makeOpen.setAttribute('aria-expanded', String(!maker.hidden));
  });
  document.getElementById('exercise-make-button').addEventListener('click', function() {
    var run = Page.run(), recorded = Lesson.state.recorded;
    if (!run || !recorded || !s.offered) return;
    var fields = {};
    s.offered.forEach(function(f) {
      if (!document.getElementById('exercise-field-' + f.name).checked) return;
      fields[f.name] = f.compare === 'exact' ? 0 : document.getElementById('exercise-tolerance-' + f.name).valueAsNumber;
    });
    var note = document.getElementById('exercise-note').value.trim(), text, made = kind();
    var pass = document.getElementById('exercise-pass');
    try {
      text = run.exerciseMake(recorded.text, {kind: made, fields: fields, show: document.querySelector('input[name="exercise-show"]:checked').value,
                                              note: note, language: Words.language,
                                              // Empty: none; anything else is checked as the exercise's pass mark.
                                              passMark: pass.value === '' && !pass.validity.badInput ? null : pass.valueAsNumber});
    } catch (e) {
      return setStatus('exercise.refused', e && e.key ? e : {key: 'exercise.notExercise', values: null});
    }
    run.exerciseLink(text).then(function(fragment) {
      s.offer = offerOf(text, fragment, s.offer);
      s.offer.text = text;
      dropPackage();
      if (made === 'predict') setStatus('exercise.madePredict', {steps: {plural: 'count.predictSteps', n: JSON.parse(text).session.calls.length}});
      else setStatus('exercise.made', {fields: Object.keys(fields).join(', ')});
      show(Lesson.state);
      Page.reveal(document.getElementById('exercise-offer'));
    });
  });

  // An exercise's file (or an attempt's): checked, then done by a fresh run of the program.
  openInput.addEventListener('change', function() {
    var file = openInput.files[0], choice = ++s.choice;
    openInput.value = '';
    if (!file) return;
    Page.run().exerciseReadFile(file).then(function(exercise) {
      if (choice === s.choice) Lesson.startAgain({exercise: exercise});
    }, function(e) {
      if (choice === s.choice) setStatus('exercise.refused', e && e.key ? e : {key: 'session.unreadable', values: null});
    });
  });

  document.getElementById('exercise-give-up').addEventListener('click', function() { Lesson.giveUp(); });
  document.getElementById('exercise-teacher').addEventListener('click', function() {
    var ex = Lesson.state.exercise;
    if (ex) Lesson.startAgain({replay: ex.exercise.session, exerciseWay: true});
  });
  document.getElementById('exercise-send').addEventListener('click', function() {
    var run = Page.run(), ex = Lesson.state.exercise;
    if (!run || !ex) return;
    var text = run.exerciseAttempt(ex.gaveUp), sent = attemptAt(ex);
    run.exerciseLink(text).then(function(fragment) {
      if (Page.run() !== run) return;
      s.attempt = offerOf(text, fragment, s.attempt);
      s.attempt.sent = sent;
      show(Lesson.state);
    });
  });
  // Where the attempt stands: an attempt sent is offered until the learner goes on from it (an
  // input more or skipped, or Give up), and is then sent again for the attempt as it is.
  function attemptAt(ex) {
    return ex.inputs + ' ' + ex.gaveUp;
  }

  // The target picture, rows bottom first as GL reads them, opaque as the canvas shows it.
  function drawPicture(p) {
    var canvas = document.getElementById('exercise-target'), g = canvas.getContext('2d');
    if (!p) return g.clearRect(0, 0, canvas.width, canvas.height);
    canvas.width = p.width;
    canvas.height = p.height;
    var image = g.createImageData(p.width, p.height), row = 4 * p.width;
    for (var y = 0; y < p.height; y++) image.data.set(p.pixels.subarray((p.height - 1 - y) * row, (p.height - y) * row), y * row);
    for (var i = 3; i < image.data.length; i += 4) image.data[i] = 255;
    g.putImageData(image, 0, 0);
  }

  function tolerance(f) {
    if (f.compare === 'exact') return Words.text('exercise.exact');
    return Words.text('exercise.within.' + f.compare, {value: Words.number(f.tolerance)});
  }

  // What the exercise says now: reached (with the counts), or the fields that differ.
  function verdict(ex) {
    var differ = ex.fields.filter(function(f) { return !f.within; }).map(function(f) { return f.name; }).join(', ');
    var counts = {inputs: inputs(ex.inputs), teacher: inputs(ex.teacherInputs), fields: differ};
    if (!ex.fields.length) return '';
    if (ex.mode === 'review') {
      if (ex.replaying) return Words.text('exercise.reviewing');
      var said = Words.text(ex.reached ? 'exercise.attemptReached' : 'exercise.attemptDiffers', counts);
      return ex.exercise.gaveUp ? said + ' ' + Words.text('exercise.attemptGaveUp') : said;
    }
    if (ex.mode === 'teacher') return Words.text(ex.reached ? 'exercise.teacherReached' : 'exercise.teacherWay', counts);
    if (ex.reached) return Words.text('exercise.reached', counts);
    return Words.text(ex.gaveUp ? 'exercise.gaveUp' : 'exercise.notYet', counts);
  }

  function show(state) {
    var run = state.run, text = Words.text;
    // Making one, after a recording.
    var recorded = state.recorded ? state.recorded.text : null;
    makeBox.hidden = !recorded;
    openInput.disabled = !state.enabled;
    makeOpen.disabled = document.getElementById('exercise-make-button').disabled = !state.enabled;
    if (recorded !== s.recorded && run && run.exerciseOffered && recorded) {
      s.recorded = recorded;
      if (s.offer) URL.revokeObjectURL(s.offer.file);
      s.offer = null;
      dropPackage();
      buildFields(run, recorded);
    }
    if (!recorded) {
      s.recorded = null;
      maker.hidden = true;
      makeOpen.setAttribute('aria-expanded', 'false');
    }
    showOffer(s.offer, kOffers.exercise);
    document.getElementById('exercise-package').disabled = !s.offer;
    // Doing one.
    var ex = state.exercise;
    section.hidden = figure.hidden = !ex;
    if (!ex) return;
    var predict = ex.kind === 'predict', heading = document.getElementById('exercise-heading');
    heading.dataset.text = predict ? 'exercise.headingPredict' : 'exercise.heading';
    heading.textContent = text(heading.dataset.text);
    figure.hidden = predict;
    var statement = document.getElementById('exercise-statement');
    statement.textContent = ex.exercise.note || '';
    statement.lang = ex.exercise.language || '';
    statement.hidden = !ex.exercise.note;
    if (ex.picture !== s.picture) {
      s.picture = ex.picture;
      drawPicture(ex.picture);
    }
    var numbers = ex.exercise.show === 'numbers', table = document.getElementById('exercise-marks');
    table.hidden = predict;
    var predicted = document.getElementById('exercise-predicted');
    predicted.hidden = !predict;
    if (predict) {
      var answered = ex.answers.filter(function(a) { return a != null; }).length;
      var values = {right: Words.number(ex.answers.filter(function(a) { return a === 1; }).length), answered: Words.number(answered),
                    steps: Words.count('count.predictSteps', ex.exercise.steps)};
      var line = text(ex.gaveUp ? 'exercise.predictGaveUp' : ex.ended ? 'exercise.predictEnded' : 'exercise.predictProgress', values);
      // Ended, against the pass mark the platform's status is given by.
      var passed = Lesson.passed(ex);
      if (passed !== null) line += ' ' + text(passed ? 'exercise.passed' : 'exercise.failed', {mark: Words.number(ex.exercise.passMark)});
      Page.text(predicted, line);
    }
    table.classList.toggle('picture-only', !numbers);
    var body = table.tBodies[0];
    body.textContent = '';
    ex.fields.forEach(function(f) {
      var tr = document.createElement('tr');
      var cells = [f.name, numbers ? run.valueText(f.name, f.target) : '', run.valueText(f.name, f.yours), tolerance(f),
                   text(f.within ? 'exercise.markWithin' : 'exercise.markDiffers')];
      cells.forEach(function(c, k) {
        var td = document.createElement('td');
        td.textContent = c;
        if (k === 1) td.className = 'exercise-number';
        if (k === 4) td.className = f.within ? 'within' : 'differs';
        tr.append(td);
      });
      body.append(tr);
    });
    document.getElementById('exercise-count').textContent =
        ex.fields.length ? text('exercise.count', {inputs: inputs(ex.inputs), teacher: inputs(ex.teacherInputs)}) : '';
    // The verdict is read out when it changes, never a value of the target.
    var said = verdict(ex);
    if (said !== s.verdict) document.getElementById('exercise-verdict').textContent = s.verdict = said;
    var attempting = ex.mode === 'attempt';
    document.getElementById('exercise-give-up').hidden = !attempting;
    document.getElementById('exercise-give-up').disabled = !state.enabled || ex.gaveUp || ex.reached || ex.ended;
    document.getElementById('exercise-teacher').hidden = predict;
    document.getElementById('exercise-teacher').disabled = !state.enabled || (attempting && ex.reachedIn === null && !ex.gaveUp);
    document.getElementById('exercise-send').hidden = !attempting || predict;
    document.getElementById('exercise-send').disabled = !state.enabled || !ex.fields.length;
    showOffer(attempting && s.attempt && s.attempt.sent === attemptAt(ex) ? s.attempt : null, kOffers.attempt);
  }

  // A prediction exercise's run replays the teacher's session, held in step mode (lesson.js).
  function predictIn(run, exercise) {
    Lesson.replaying(exercise.session);
    run.sessionReplay(exercise.session);
  }

  return Page.add({
    show: show,
    reset: function() {
      s.choice++;
      if (s.attempt) URL.revokeObjectURL(s.attempt.file);
      s.attempt = s.verdict = null;
    },
    redraw: function() {
      redrawFields();
      showStatus();
      showPackage();
      s.verdict = null;
    },
    // The exercise this run does: the address's or a file's, the teacher's way of the one
    // done, or, on Start again, the one done afresh; another address or session ends it.
    start: function(run) {
      var o = run.options, linked = run.exerciseLinked(), ex = Lesson.state.exercise;
      if (linked && linked.refused) {
        setStatus('exercise.refused', linked.refused);
        return Lesson.exercise(null);
      }
      var given = (linked && linked.exercise) || o.exercise || null;
      if (given) {
        setStatus(null);
        Lesson.exercise(given, given.attempt ? 'review' : 'attempt');
        if (given.kind === 'predict') return predictIn(run, given);
        if (!given.attempt) return;
        Lesson.replaying(given.attempt);
        run.sessionReplay(given.attempt);
      } else if (ex && o.exerciseWay) {
        Lesson.exercise(ex.exercise, 'teacher');
        if (!Lesson.state.stepping) Lesson.setStepping(true);
      } else if (ex && !o.address && !o.replay) {
        Lesson.exercise(ex.exercise, 'attempt');
        if (ex.kind === 'predict') predictIn(run, ex.exercise);
      } else if (ex) {
        Lesson.exercise(null);
      }
    },
  });
})();
