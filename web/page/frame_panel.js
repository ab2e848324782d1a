// The frame view: the display handler's calls in the last frame captured (web/lesson/
// frame_capture.js), at their depth in the matrix stack, with the parts of the model labelled.
// Nothing is captured unless asked for: by Capture one frame, or by a step that draws one.
var FramePanel = (function() {
  var drawn = null; // the frame whose calls the list shows, and the language it shows them in

  // The numbers of a call of the frame, as fields that change its arguments in every frame.
  function editable(run, lines, call, place, line) {
    var pointed = call.name === 'glLightfv' || call.name === 'glMaterialfv';
    var values = pointed ? call.args[2] : call.args;
    var head = pointed ? line.text.slice(0, line.text.indexOf('{') + 1) : call.name + '(';
    var code = document.createElement('code'), inputs = [];
    code.append(head);
    values.forEach(function(v, k) {
      var input = document.createElement('input');
      input.type = 'number';
      input.step = 'any';
      input.value = input.dataset.own = String(v);
      input.setAttribute('aria-label', Words.text('frame.argument', {n: k + 1, call: Words.callName(lines, place, call.name)}));
      input.addEventListener('change', function() {
        var numbers = inputs.map(function(i) { return Number(i.value); });
        var own = inputs.every(function(i) { return i.value === i.dataset.own; });
        run.experimentArgs(place, call.name, own ? null : numbers);
        Lesson.experimented();
      });
      inputs.push(input);
      if (k) code.append(', ');
      code.append(input);
    });
    code.append(pointed ? '})' : ')');
    return code;
  }

  function show(state) {
    var run = state.run, frame = state.frame;
    var view = document.getElementById('frame-view');
    view.hidden = !frame && !state.captureAsked;
    document.getElementById('frame-capture').setAttribute('aria-expanded', String(!view.hidden));
    document.getElementById('frame-count').textContent =
        state.captureAsked ? Words.text('frame.waiting') : frame ? Words.text('frame.count', {count: frame.calls.length}) : '';
    var now = frame && frame.id + ' ' + Words.language;
    if (!frame || now === drawn) return;
    drawn = now;
    var list = document.getElementById('frame-calls');
    list.textContent = '';
    frame.lines.forEach(function(line, k) {
      var item = document.createElement('li'), code = document.createElement('code');
      item.dataset.depth = line.depth;
      item.dataset.place = k;
      item.style.setProperty('--depth', line.depth);
      if (run.experimentEditable && run.experimentEditable(frame.calls[k].name)) {
        code = editable(run, frame.lines, frame.calls[k], k, line);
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
  }

  document.getElementById('frame-capture').addEventListener('click', function() {
    Lesson.frameCapture();
    document.getElementById('frame-view').scrollIntoView({block: 'nearest'});
  });

  return Page.add({
    show: show,
    reset: function() {
      drawn = null;
      document.getElementById('frame-view').hidden = true;
      document.getElementById('frame-capture').setAttribute('aria-expanded', 'false');
    },
  });
})();
