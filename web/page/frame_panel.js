// The frame view: the display handler's calls in the last frame captured (web/lesson/
// frame_capture.js), at their depth in the matrix stack, with the parts of the model labelled.
// Nothing is captured unless asked for: by Capture one frame, or by a step that draws one.
var FramePanel = (function() {
  var asked = false; // Capture one frame was pressed, and its frame not drawn yet

  function show() {
    var run = Page.run(), calls = run && run.capturedFrame && run.capturedFrame();
    var view = document.getElementById('frame-view');
    view.hidden = !calls && !asked;
    document.getElementById('frame-capture').setAttribute('aria-expanded', String(!view.hidden));
    document.getElementById('frame-count').textContent =
        asked ? Words.text('frame.waiting') : calls ? Words.text('frame.count', {count: calls.length}) : '';
    if (!calls) return;
    var list = document.getElementById('frame-calls');
    list.textContent = '';
    var lines = run.frameLines(calls);
    lines.forEach(function(line, k) {
      var item = document.createElement('li'), code = document.createElement('code');
      item.dataset.depth = line.depth;
      item.dataset.place = k;
      item.style.setProperty('--depth', line.depth);
      if (run.experimentEditable && run.experimentEditable(calls[k].name)) {
        code = ExperimentsPanel.editable(run, calls[k], k, line);
      } else {
        code.textContent = line.text;
      }
      item.append(code);
      if (line.label) {
        var label = document.createElement('span');
        label.className = 'frame-label';
        label.textContent = line.label;
        item.append(label);
      }
      list.append(item);
    });
    ExperimentsPanel.shown(run, lines);
  }

  // The frame is asked for as an exposure asks for one, so that a paused program draws it too;
  // in step mode it waits as a step of its own.
  document.getElementById('frame-capture').addEventListener('click', function() {
    var run = Page.run();
    asked = true;
    run.captureFrame(true);
    run.glutRedisplay();
    show();
    document.getElementById('frame-view').scrollIntoView({block: 'nearest'});
  });

  return Page.add({
    // A step captures the frame it draws, if it draws one; the frame asked for stays asked.
    aroundStep: function(run, step) {
      run.captureFrame(true);
      var made = step();
      if (!asked) run.captureFrame(false);
      return made;
    },
    reset: function() {
      asked = false;
      document.getElementById('frame-view').hidden = true;
      document.getElementById('frame-capture').setAttribute('aria-expanded', 'false');
    },
    redraw: show,
    hooks: function() {
      // The frame asked for, its calls as the display handler made them.
      return {onFrameCaptured: function() {
        asked = false;
        show();
      }};
    },
  });
})();
