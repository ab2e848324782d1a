// The Events view's panel: each event as GLUT delivers it (web/lesson/events_view.js writes the
// lines), shown and hidden with its button, and the loop's counters.
var EventsPanel = (function() {
  var toggle = document.getElementById('events-toggle');
  var log = document.getElementById('events-log');
  var shown = false;
  var counters = null, held = false;
  var note = document.getElementById('events-dropped');

  // Held in step mode, the loop makes nothing by itself: the rates, from the last second it
  // ran, would say otherwise, so the line says that it is held, with the counts.
  function showCounters() {
    if (counters) document.getElementById('loop-counters').textContent = Words.text(held ? 'events.countersHeld' : 'events.counters', counters);
  }

  toggle.addEventListener('click', function() {
    shown = !shown;
    toggle.setAttribute('aria-expanded', String(shown));
    document.getElementById('events').hidden = !shown;
    var run = Page.run();
    if (run && run.eventsShow) run.eventsShow(shown);
    if (shown) Page.reveal(document.getElementById('events'));
  });
  document.getElementById('events-clear').addEventListener('click', function() {
    var run = Page.run();
    if (run && run.eventsClear) run.eventsClear();
  });

  return Page.add({
    show: function(state) {
      if (held === state.stepping) return;
      held = state.stepping;
      showCounters();
    },
    // A new run's lines start afresh; the note says that the last run's are gone.
    reset: function() {
      log.textContent = '';
      note.hidden = true;
      document.getElementById('events-note').hidden = false;
    },
    redraw: function() {
      showCounters();
      var run = Page.run();
      if (run && run.eventsRewrite) run.eventsRewrite();
    },
    // Before main: a new run shows its events from its start when the view is on.
    start: function(run) {
      if (shown) run.eventsShow(true);
    },
    hooks: function() {
      return {
        // The view's lines, written to the page at most once an animation frame, and how many
        // older ones it dropped past its bound, said above them.
        onEvents: function(lines, dropped, most) {
          note.hidden = !dropped;
          if (dropped) note.textContent = Words.text(Words.plural('events.dropped', dropped), {n: Words.number(dropped), most: Words.number(most)});
          // Lines gone: the oldest, past the view's bound, and those of steps the timeline went
          // back from, which come back at the end if it walks forward again.
          var kept = {};
          lines.forEach(function(line) { kept[line.id] = true; });
          Array.prototype.slice.call(log.childNodes).forEach(function(node) {
            if (!kept[node.dataset.id]) log.removeChild(node);
          });
          var byId = {}, added = false;
          log.childNodes.forEach(function(node) { byId[node.dataset.id] = node; });
          lines.forEach(function(line) {
            var node = byId[line.id];
            if (!node) {
              node = document.createElement('div');
              node.dataset.id = line.id;
              log.appendChild(node);
              added = true;
            }
            if (node.textContent !== line.text) {
              node.textContent = line.text;
              added = true;
            }
            if (node.classList.contains('skipped') !== !!line.skipped) node.classList.toggle('skipped', !!line.skipped); // an input the timeline skips
          });
          // The newest line in sight, where one came or changed: its layout read with the other
          // panels' scrolls, before any of them is written.
          if (added) Page.scroll(log, function() { return log.scrollHeight; });
        },
        onLoopCounters: function(c) {
          counters = {stepsPerSecond: c.stepsPerSecond.toFixed(0), steps: c.steps,
                      framesPerSecond: c.framesPerSecond.toFixed(0), frames: c.frames, merged: c.merged};
          showCounters();
        },
      };
    },
  });
})();
