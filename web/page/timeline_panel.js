// The timeline, in step mode: "Step N of M", First, Back, Last and a slider over every handler
// call since the program's start (web/lesson/timeline.js), its rows (each input, and each run
// of idle steps and frames), and Skip on each input, with the newest record with and without
// it side by side. Alt+Left and Alt+Right step back and forward, Alt+Home and Alt+End go to
// the first and the last step, anywhere on the page in step mode, the canvas included (its other
// keys stay the program's), but in a text field; in the timeline's list , and . step too. A
// control that a step disables hands the keyboard to the nearest live one, never to the page.
var TimelinePanel = (function() {
  var kRowsShown = 60; // about the step the lesson stands at
  var slider = document.getElementById('timeline-slider');
  var list = document.getElementById('timeline-rows');
  // The last skip's records, {id, step, skipped, with, without}, and the one shown; the current
  // row scrolled to, by its first step and its place in the list.
  var s = {compare: null, compares: 0, compareShown: null, scrolled: null};

  // An address's &at: the walk there, and a step asked for past the session's end.
  function showOpened(state) {
    var note = document.getElementById('timeline-note');
    Page.hide(note, !state.walk && state.pastEnd === null);
    Page.text(note, state.walk ? Words.text('address.walking', {step: Words.number(state.walk.to), done: Words.number(state.walk.done)})
        : state.pastEnd !== null ? Words.count('address.pastEnd', state.pastEnd) : '');
  }

  function rowText(run, row) {
    if (row.event) return Words.text('timeline.input', {step: Words.number(row.step), event: run.eventText(row.event, 1)});
    var parts = [];
    if (row.idle) parts.push(Words.count('count.steps', row.idle));
    if (row.frames) parts.push(Words.count('count.frames', row.frames));
    return Words.text(row.from === row.to ? 'timeline.one' : 'timeline.run',
                      {from: Words.number(row.from), to: Words.number(row.to), what: parts.join(Words.text('timeline.and'))});
  }

  // The rows about the step shown. Each row's element is kept while the row is shown, and
  // written again only when what it shows changes: a step moves the current mark, adds a row at
  // one end and takes one from the other, and leaves the rest as they were.
  function showRows(run, info) {
    var all = run.timelineRows(0, 0).total;
    var at = run.timelineRowAt(info.position);
    var from = Math.max(0, at - kRowsShown / 2), rows = run.timelineRows(from, from + kRowsShown).rows;
    var kept = {}, current = null, place = null;
    rows.forEach(function(row) { kept[row.event ? row.step : row.from] = true; });
    Array.prototype.slice.call(list.children).forEach(function(item) {
      if (!kept[item.first]) list.removeChild(item);
    });
    var byFirst = {};
    Array.prototype.forEach.call(list.children, function(item) { byFirst[item.first] = item; });
    rows.forEach(function(row, k) {
      var first = row.event ? row.step : row.from, last = row.event ? row.step : row.to;
      var isCurrent = first <= info.position && info.position <= last;
      // What the row shows, told by the row itself (an input's event is the timeline's own object
      // for its step), so that its words are made only when it changes.
      var shows = [last, row.idle, row.frames, row.skipped, isCurrent, first > info.position, info.ended, Words.language].join(' ');
      var item = byFirst[first];
      if (!item) {
        item = document.createElement('li');
        item.first = first;
      }
      if (item.shows !== shows || item.event !== row.event) {
        item.shows = shows;
        item.event = row.event;
        writeRow(row, rowText(run, row), item, info, first, isCurrent);
      }
      if (list.children[k] !== item) list.insertBefore(item, list.children[k] || null);
      if (isCurrent) {
        current = item;
        place = first + ' ' + k;
      }
    });
    // The step shown, scrolled to inside the list (never the page), a third of the way down,
    // when the row it is in, or that row's place in the list, changes: once every panel has
    // drawn, so that the layout it reads is made once.
    if (current && place !== s.scrolled) {
      s.scrolled = place;
      Page.scroll(list, function() {
        return current.parentNode === list ? Math.max(0, current.offsetTop - list.clientHeight / 3) : null;
      });
    }
    var described = all > rows.length ? Words.text('timeline.window', {shown: rows.length, total: all}) : null;
    if (list.getAttribute('aria-description') !== described) {
      if (described === null) list.removeAttribute('aria-description');
      else list.setAttribute('aria-description', described);
    }
  }

  function writeRow(row, text, item, info, first, isCurrent) {
    // A button of the row that has the keyboard (Skip just pressed) is written again: the
    // keyboard goes to its new self, never to the page.
    var had = item.contains(document.activeElement) ? document.activeElement.className : null;
    item.textContent = '';
    item.className = '';
    item.removeAttribute('aria-current');
    delete item.dataset.step;
    var what = document.createElement('span');
    what.className = 'what';
    what.textContent = text;
    item.append(what);
    if (isCurrent) item.setAttribute('aria-current', 'step');
    if (first > info.position) item.classList.add('future');
    var goTo = document.createElement('button');
    goTo.type = 'button';
    goTo.className = 'go';
    goTo.textContent = Words.text('timeline.go');
    goTo.setAttribute('aria-label', Words.text('timeline.goTo', {step: Words.number(first)}));
    goTo.disabled = info.ended;
    goTo.addEventListener('click', function() { Lesson.go(first); });
    item.append(goTo);
    if (row.event) {
      item.dataset.step = row.step;
      item.classList.toggle('skipped', row.skipped);
      var skip = document.createElement('button');
      skip.type = 'button';
      skip.className = 'skip';
      skip.textContent = Words.text(row.skipped ? 'skip.undo' : 'skip.skip');
      skip.setAttribute('aria-pressed', String(row.skipped));
      skip.disabled = info.ended;
      skip.addEventListener('click', function() { skipStep(row.step, !row.skipped); });
      item.append(skip);
    }
    var again = had && item.querySelector('button.' + had);
    if (again && !again.disabled) again.focus({preventScroll: true});
  }

  function showCompare() {
    var table = document.getElementById('skip-compare'), c = s.compare, run = Lesson.state.run;
    // Written again only for another skip, or in another language.
    var shown = c ? c.id + ' ' + Words.language : null;
    if (shown === s.compareShown) return;
    s.compareShown = shown;
    table.hidden = !c;
    if (!c) return;
    document.getElementById('skip-caption').textContent =
        Words.text(c.skipped ? 'skip.compare' : 'skip.compareUndone', {step: Words.number(c.step)});
    var body = table.querySelector('tbody');
    body.textContent = '';
    var withRows = run.recordRows(null, c.with), withoutRows = run.recordRows(null, c.without);
    withRows.forEach(function(row, k) {
      var tr = document.createElement('tr'), name = document.createElement('td');
      name.textContent = row.name;
      tr.append(name);
      var differs = row.value !== withoutRows[k].value;
      [row.value, withoutRows[k].value].forEach(function(value) {
        var cell = document.createElement('td');
        if (differs) {
          var mark = document.createElement('mark');
          mark.textContent = value;
          cell.append(mark);
        } else {
          cell.textContent = value;
        }
        tr.append(cell);
      });
      body.append(tr);
    });
  }

  function skipStep(step, on) {
    var compared = Lesson.skip(step, on);
    if (!compared) return;
    s.compare = {id: ++s.compares, step: step, skipped: on, with: compared.with, without: compared.without};
    showCompare();
  }

  // The steps after the one shown, said before anything drops them: leaving step mode drops
  // them, and an input that waits is given here only once the learner drops them (Drop); and
  // the steps dropped last.
  function showLater(state, info) {
    var later = document.getElementById('timeline-later'), button = document.getElementById('timeline-drop');
    var p = state.pending, waits = !!(p && p.queue.length) && !info.replaying, d = state.dropped;
    var key = null, from = info.position + 1, to = info.count, values = {};
    if (info.position < info.count && !info.ended) {
      key = waits ? 'timeline.laterWaits' : 'timeline.later';
      if (waits) values.event = state.run.eventText(p.queue[0], 1);
    } else if (d) {
      key = d.released ? 'timeline.droppedReleased' : 'timeline.dropped';
      from = d.from;
      to = d.to;
    }
    var n = to - from + 1;
    Object.assign(values, {n: Words.number(n), from: Words.number(from), to: Words.number(to)});
    Page.hide(later, !key);
    Page.text(document.getElementById('timeline-later-text'), key ? Words.text(Words.plural(key, n), values) : '');
    Page.hide(button, key !== 'timeline.laterWaits');
    setDisabled(button, button.hidden || !state.enabled);
    if (!button.hidden) Page.text(button, Words.text(Words.plural('timeline.drop', n), values));
  }

  function show(state) {
    showOpened(state);
    var run = state.run;
    // Hidden, the list forgets where it was scrolled to.
    if (!state.stepping) s.scrolled = null;
    if (!state.stepping || !run || !run.timelineInfo) return;
    var info = run.timelineInfo();
    showLater(state, info);
    if (slider.max !== String(info.count)) slider.max = String(info.count);
    if (slider.value !== String(info.position)) slider.value = String(info.position);
    var where = Words.text('timeline.where', {step: Words.number(info.position), count: Words.number(info.count)});
    Page.text(document.getElementById('timeline-where'), where);
    if (slider.getAttribute('aria-valuetext') !== where) slider.setAttribute('aria-valuetext', where);
    var stuck = info.ended || !state.enabled, focused = document.activeElement;
    setDisabled(slider, stuck);
    setDisabled(document.getElementById('timeline-first'), stuck || info.position === 0);
    setDisabled(document.getElementById('timeline-back'), stuck || info.position === 0);
    setDisabled(document.getElementById('timeline-last'), stuck || info.position === info.count);
    if (focused && focused.disabled) keepFocus(focused);
    showRows(run, info);
    showCompare();
  }

  function setDisabled(control, disabled) {
    if (control.disabled !== disabled) control.disabled = disabled;
  }

  // The focused control disabled (First or Back at step 0, Last at the newest step): the
  // keyboard goes to the nearest live control of the row, the one before it first, so that the
  // lesson's keys go on acting.
  function keepFocus(disabled) {
    var row = Array.prototype.slice.call(document.querySelectorAll('#step-controls button, #step-controls input'));
    var k = row.indexOf(disabled);
    if (k < 0) return;
    for (var d = 1; d < row.length; d++) {
      var near = [row[k - d], row[k + d]].find(function(c) { return c && !c.disabled && !c.hidden; });
      if (near) return near.focus({preventScroll: true});
    }
  }

  document.getElementById('timeline-first').addEventListener('click', function() { Lesson.first(); });
  document.getElementById('timeline-back').addEventListener('click', function() { Lesson.back(); });
  document.getElementById('timeline-last').addEventListener('click', function() { Lesson.last(); });
  slider.addEventListener('input', function() { Lesson.go(Number(slider.value)); });
  document.getElementById('timeline-drop').addEventListener('click', function() {
    Lesson.dropLater();
    // The button is gone: the keyboard goes to Next, which gives what waits.
    document.getElementById('step-next').focus({preventScroll: true});
  });
  // The lesson's keys. Alt with an arrow, Home or End steps wherever the keyboard is in step
  // mode, heard before the canvas hears it (the program reads no Alt, and would take Alt+Left
  // for its Left arrow), but in a field where text is typed; , and . in the timeline's list.
  var kAltKeys = {ArrowLeft: 'back', ArrowRight: 'next', Home: 'first', End: 'last'};
  var typesText = function(e) {
    return e.isContentEditable || e.tagName === 'TEXTAREA' || e.tagName === 'SELECT' ||
           (e.tagName === 'INPUT' && ['checkbox', 'radio', 'range', 'button', 'submit', 'reset', 'file', 'color'].indexOf(e.type) < 0);
  };
  var stepping = function() {
    var state = Lesson.state, run = state.run;
    return state.stepping && run && run.timelineInfo && !document.getElementById('step-next').disabled;
  };
  window.addEventListener('keydown', function(event) {
    var act = event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey ? kAltKeys[event.key] : null;
    if (!act || !stepping() || typesText(event.target)) return;
    event.preventDefault();
    event.stopPropagation();
    ask(act, event.repeat);
  }, true);
  list.addEventListener('keydown', function(event) {
    var act = !event.altKey && !event.ctrlKey && !event.metaKey ? {',': 'back', '.': 'next'}[event.key] : null;
    if (!act || !stepping()) return;
    event.preventDefault();
    ask(act, event.repeat);
  });
  // A held key repeats faster than its steps can be drawn: each repeat only moves the request,
  // the step to stand at and the Next presses still to make past it (at the newest step Next
  // makes new steps, and while predicting each Next is a step of its own), and the next frame
  // goes there, drawn once; its new steps are made a slice at a time, so that the page hears
  // every repeat in between. Let go, the key's request is made at once, a slice of new steps at
  // most, and nothing moves after it. A key pressed once acts at once, unless repeats wait.
  var kSliceMs = 30;
  var keyed = {to: null, nexts: 0, frame: null};
  function ask(act, repeated) {
    if (!repeated && keyed.to === null) return Lesson[act]();
    fold(act, Lesson.state.run.timelineInfo());
    if (keyed.frame === null) keyed.frame = requestAnimationFrame(function() {
      keyed.frame = null;
      walk();
    });
  }
  function fold(act, info) {
    var to = keyed.to === null ? info.position : keyed.to;
    if (act === 'first' || act === 'last') {
      to = act === 'first' ? 0 : info.count;
      keyed.nexts = 0;
    } else if (act === 'back') {
      if (keyed.nexts) keyed.nexts--;
      else if (!info.ended) to = Math.max(0, to - 1);
    } else if (!keyed.nexts && to < info.count && !Lesson.state.predicting) {
      to++;
    } else {
      keyed.nexts++;
    }
    keyed.to = to;
  }
  // The request made, for a slice's time: the jump, then the Next presses; the rest, if any,
  // at the next frame, unless the key was let go.
  function walk(released) {
    var run = Lesson.state.run;
    if (!run || !run.timelineInfo || keyed.to === null) return forget();
    var until = performance.now() + kSliceMs;
    Lesson.together(function() {
      var to = Math.min(keyed.to, run.timelineInfo().count);
      if (to !== run.timelineInfo().position) Lesson.go(to);
      // One Next at least, however long the jump took.
      for (var made = 0; keyed.nexts > 0 && (made === 0 || performance.now() < until); made++) {
        var before = run.timelineInfo();
        keyed.nexts--;
        Lesson.next();
        var after = run.timelineInfo();
        if (after.position === before.position && after.count === before.count) keyed.nexts = 0; // nothing to step
      }
      keyed.to = run.timelineInfo().position;
    });
    if (keyed.nexts > 0 && !released) keyed.frame = requestAnimationFrame(function() {
      keyed.frame = null;
      walk();
    });
    else forget();
  }
  function forget() {
    if (keyed.frame !== null) cancelAnimationFrame(keyed.frame);
    keyed.to = null;
    keyed.nexts = 0;
    keyed.frame = null;
  }
  // Let go: the lesson's key (or Alt under it), or the page losing the keyboard.
  var kKeyedKeys = {ArrowLeft: true, ArrowRight: true, Home: true, End: true, Alt: true, ',': true, '.': true};
  window.addEventListener('keyup', function(event) {
    if (kKeyedKeys[event.key] && keyed.to !== null) walk(true);
  }, true);
  window.addEventListener('blur', function() {
    if (keyed.to !== null) walk(true);
  });

  return Page.add({
    show: show,
    reset: function() {
      forget();
      s.compare = null;
      s.scrolled = null;
      list.textContent = '';
    },
  });
})();
