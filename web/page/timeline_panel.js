// The timeline, in step mode: "Step N of M", First, Back, Last and a slider over every handler
// call since the program's start (web/lesson/timeline.js), its rows (each input, and each run
// of idle steps and frames), and Skip on each input, with the newest record with and without
// it side by side. Alt+Left and Alt+Right (or , and . in the timeline's list) step back and
// forward, Alt+Home and Alt+End go to the first and the last step: keys that the program, which
// has the keyboard only while the canvas has the focus, never receives.
var TimelinePanel = (function() {
  var kRowsShown = 60; // about the step the lesson stands at
  var slider = document.getElementById('timeline-slider');
  var list = document.getElementById('timeline-rows');
  var kSliceMs = 30; // the longest a slice of an &at walk holds the page
  // The last skip's records, {step, skipped, with, without}; the session's count of steps where
  // the address asked for a step past its end.
  var s = {compare: null, opened: null};

  function showOpened() {
    var note = document.getElementById('timeline-note');
    note.hidden = s.opened === null;
    note.textContent = s.opened === null ? '' : Words.count('address.pastEnd', s.opened);
  }

  // Step n's state, shown as a step shows it: the frame captured if it is a frame.
  function go(n, said) {
    var run = Page.run(), event = null, result = null;
    var isFrame = n > 0 && run.timelineEvent(n).what === 'display';
    var walk = function() {
      result = run.timelineGo(n);
      return result && result.event;
    };
    event = isFrame ? FramePanel.aroundStep(run, walk) : walk();
    if (!result) return null;
    PredictPanel.after(run, event, result.before, result.after, result.askedFrame, said || null);
    StepPanel.shown(run, event, result.before, result.after);
    return event;
  }

  function rowText(run, row) {
    if (row.event) return Words.text('timeline.input', {step: Words.number(row.step), event: run.eventText(row.event, 1)});
    var parts = [];
    if (row.idle) parts.push(Words.count('count.steps', row.idle));
    if (row.frames) parts.push(Words.count('count.frames', row.frames));
    return Words.text(row.from === row.to ? 'timeline.one' : 'timeline.run',
                      {from: Words.number(row.from), to: Words.number(row.to), what: parts.join(Words.text('timeline.and'))});
  }

  function showRows(run, info) {
    var all = run.timelineRows(0, 0).total;
    var at = run.timelineRowAt(info.position);
    var from = Math.max(0, at - kRowsShown / 2), rows = run.timelineRows(from, from + kRowsShown).rows;
    list.textContent = '';
    rows.forEach(function(row) {
      var item = document.createElement('li'), what = document.createElement('span');
      var first = row.event ? row.step : row.from, last = row.event ? row.step : row.to;
      what.className = 'what';
      what.textContent = rowText(run, row);
      item.append(what);
      if (first <= info.position && info.position <= last) item.setAttribute('aria-current', 'step');
      if (first > info.position) item.classList.add('future');
      var goTo = document.createElement('button');
      goTo.type = 'button';
      goTo.textContent = Words.text('timeline.go');
      goTo.setAttribute('aria-label', Words.text('timeline.goTo', {step: Words.number(first)}));
      goTo.disabled = info.ended;
      goTo.addEventListener('click', function() { go(first); });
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
      list.append(item);
    });
    // The step shown, scrolled to inside the list (never the page), a third of the way down.
    var current = list.querySelector('li[aria-current]');
    if (current) list.scrollTop = Math.max(0, current.offsetTop - list.clientHeight / 3);
    if (all > rows.length) list.setAttribute('aria-description', Words.text('timeline.window', {shown: rows.length, total: all}));
    else list.removeAttribute('aria-description');
  }

  function showCompare() {
    var table = document.getElementById('skip-compare'), c = s.compare, run = Page.run();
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
    var run = Page.run(), compared = run.timelineSkip(step, on);
    if (!compared) return;
    s.compare = {step: step, skipped: on, with: compared.with, without: compared.without};
    go(run.timelineInfo().position);
    showCompare();
  }

  function show() {
    var run = Page.run();
    if (!StepPanel.on() || !run || !run.timelineInfo) return;
    var info = run.timelineInfo();
    slider.max = String(info.count);
    slider.value = String(info.position);
    var where = Words.text('timeline.where', {step: Words.number(info.position), count: Words.number(info.count)});
    document.getElementById('timeline-where').textContent = where;
    slider.setAttribute('aria-valuetext', where);
    var stuck = info.ended || !Controls.enabled();
    slider.disabled = stuck;
    document.getElementById('timeline-first').disabled = document.getElementById('timeline-back').disabled =
        stuck || info.position === 0;
    document.getElementById('timeline-last').disabled = stuck || info.position === info.count;
    showRows(run, info);
    showCompare();
  }

  var back = function() {
    var info = Page.run().timelineInfo();
    if (info.position > 0 && !info.ended) go(info.position - 1);
  };
  var last = function() { go(Page.run().timelineInfo().count); };
  document.getElementById('timeline-first').addEventListener('click', function() { go(0); });
  document.getElementById('timeline-back').addEventListener('click', back);
  document.getElementById('timeline-last').addEventListener('click', last);
  slider.addEventListener('input', function() { go(Number(slider.value)); });
  // The lesson's keys, on its own controls: never the canvas's, which are the program's.
  document.getElementById('stepper').addEventListener('keydown', function(event) {
    var run = Page.run();
    if (!run || !run.timelineInfo || document.getElementById('step-next').disabled) return;
    var inList = list.contains(event.target);
    var key = event.key, act = null;
    if (event.altKey && !event.ctrlKey && !event.metaKey) {
      act = {ArrowLeft: back, ArrowRight: StepPanel.next, Home: function() { go(0); }, End: last}[key] || null;
    } else if (inList && !event.altKey && !event.ctrlKey && !event.metaKey) {
      act = {',': back, '.': StepPanel.next}[key] || null;
    }
    if (!act) return;
    event.preventDefault();
    act();
  });

  return Page.add({
    go: go,
    reset: function() {
      s.compare = null;
      s.opened = null;
      showOpened();
      list.textContent = '';
    },
    redraw: function() {
      show();
      showOpened();
    },
    // An address with &at=N opens held at step N of the session it links: the steps up to it
    // are made as Next makes them, a slice at a time so that the page stays live, and no
    // further than the session goes (a free run has no steps to go to: boot.js leaves &at out
    // without a session).
    opened: function(run) {
      var address = run.options.address, n = address ? address.at : null;
      if (n === null || !StepPanel.on()) return;
      var note = document.getElementById('timeline-note');
      var walk = function() {
        if (Page.run() !== run) return;
        var until = performance.now() + kSliceMs, info = run.timelineInfo();
        while (info.count < n && !info.ended && info.replaying && performance.now() < until) {
          if (run.glutStep() === null) break;
          info = run.timelineInfo();
        }
        if (info.count < n && !info.ended && info.replaying) {
          note.textContent = Words.text('address.walking', {step: Words.number(n), done: Words.number(info.count)});
          note.hidden = false;
          return setTimeout(walk, 0);
        }
        // Past the session's end, its last step, and the page says so.
        s.opened = info.count < n ? info.count : null;
        showOpened();
        go(Math.min(n, info.count));
      };
      walk();
    },
  });
})();