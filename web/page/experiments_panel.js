// Experiments on the frame (web/lesson/experiments.js): beside the captured frame, a switch for
// each capability the program enabled and a choice of blend and depth functions; in the frame's
// list, the numbers of the calls that shape the picture, to edit. While anything differs from
// the program's own frame, the picture is outlined and a line under it says what, with Undo
// experiments.
var ExperimentsPanel = (function() {
  var switches = document.getElementById('render-switches');
  var blend = document.getElementById('render-blend'), depth = document.getElementById('render-depth');
  var kBlendNames = [['GL_SRC_ALPHA', 'GL_ONE_MINUS_SRC_ALPHA'], ['GL_ONE', 'GL_ONE']];
  var kDepthNames = ['GL_LESS', 'GL_ALWAYS'];
  var s = {built: false, lines: null}; // the switches made for this run; the frame's lines shown

  function build(run) {
    if (s.built || !run || !run.experimentCapabilities) return;
    var caps = run.experimentCapabilities();
    if (!caps.length) return;
    s.built = true;
    switches.textContent = '';
    caps.forEach(function(c) {
      var label = document.createElement('label'), box = document.createElement('input');
      var name = document.createElement('code'), what = document.createElement('span');
      box.type = 'checkbox';
      box.checked = c.on;
      box.dataset.cap = c.cap;
      box.dataset.name = c.name;
      name.textContent = c.name;
      // A capability the page has no words for is shown by its name alone.
      if (Page.data.strings.en.hasOwnProperty('cap.' + c.name)) {
        what.dataset.text = 'cap.' + c.name;
        what.textContent = Words.text('cap.' + c.name);
      }
      box.addEventListener('change', function() {
        Page.run().experimentSwitch(c.cap, box.checked);
        show();
      });
      label.append(box, name, what);
      switches.append(label);
    });
  }

  function options() {
    [[blend, kBlendNames.map(function(n) { return 'glBlendFunc(' + n.join(', ') + ')'; })],
     [depth, kDepthNames.map(function(n) { return 'glDepthFunc(' + n + ')'; })]].forEach(function(pair) {
      var select = pair[0], chosen = select.value || '0';
      select.textContent = '';
      pair[1].forEach(function(text, k) {
        var option = document.createElement('option');
        option.value = String(k);
        option.textContent = k ? text : Words.text('render.programs', {call: text});
        select.append(option);
      });
      select.value = chosen;
    });
  }
  blend.addEventListener('change', function() { Page.run().experimentBlend(Number(blend.value)); show(); });
  depth.addEventListener('change', function() { Page.run().experimentDepth(Number(depth.value)); show(); });

  // A call of the frame by its place, and the part of the model it is in.
  function callName(place, name) {
    var lines = s.lines, label = null;
    if (lines && lines[place]) {
      label = lines[place].label || null; // a material's call names what it colours
      for (var k = place - 1; k >= 0 && label === null; k--) {
        if (lines[k].label && lines[k].depth === lines[place].depth - 1) label = lines[k].label;
      }
    }
    return Words.text(label ? 'experiment.call' : 'experiment.callAlone', {name: name, n: place + 1, label: label});
  }

  function show() {
    var run = Page.run();
    if (!run || !run.experimentState) return;
    var e = run.experimentState(), parts = [];
    e.off.forEach(function(cap) {
      var box = switches.querySelector('input[data-cap="' + cap + '"]');
      parts.push(Words.text('experiment.off', {name: box ? box.dataset.name : cap}));
    });
    if (e.blend) parts.push('glBlendFunc(' + kBlendNames[e.blend].join(', ') + ')');
    if (e.depth) parts.push('glDepthFunc(' + kDepthNames[e.depth] + ')');
    e.edited.forEach(function(c) { parts.push(Words.text('experiment.changed', {call: callName(c.place, c.name)})); });
    var on = parts.length > 0;
    document.getElementById('experiment-status').hidden = document.getElementById('experiment-undo').disabled = !on;
    document.getElementById('experiment-text').textContent = on ? Words.text('experiment.status', {list: parts.join(Words.text('step.separator'))}) : '';
    run.canvas.classList.toggle('experimenting', on);
    switches.querySelectorAll('input').forEach(function(box) { box.checked = e.off.indexOf(Number(box.dataset.cap)) < 0; });
    blend.value = String(e.blend);
    depth.value = String(e.depth);
  }

  document.getElementById('experiment-undo').addEventListener('click', function() {
    Page.run().experimentUndo();
    document.querySelectorAll('#frame-calls input').forEach(function(input) { input.value = input.dataset.own; });
    show();
  });

  return Page.add({
    // The frame view shows a frame: its switches, and its editable calls, which FramePanel
    // writes through here.
    shown: function(run, lines) {
      s.lines = lines;
      build(run);
      show();
    },
    // The numbers of a call of the frame, as fields that change its arguments in every frame.
    editable: function(run, call, place, line) {
      var values = call.name === 'glLightfv' || call.name === 'glMaterialfv' ? call.args[2] : call.args;
      var pointed = call.name === 'glLightfv' || call.name === 'glMaterialfv';
      var head = pointed ? line.text.slice(0, line.text.indexOf('{') + 1) : call.name + '(';
      var code = document.createElement('code'), inputs = [];
      code.append(head);
      values.forEach(function(v, k) {
        var input = document.createElement('input');
        input.type = 'number';
        input.step = 'any';
        input.value = input.dataset.own = String(v);
        input.setAttribute('aria-label', Words.text('frame.argument', {n: k + 1, call: callName(place, call.name)}));
        input.addEventListener('change', function() {
          var numbers = inputs.map(function(i) { return Number(i.value); });
          var own = inputs.every(function(i) { return i.value === i.dataset.own; });
          Page.run().experimentArgs(place, call.name, own ? null : numbers);
          show();
        });
        inputs.push(input);
        if (k) code.append(', ');
        code.append(input);
      });
      code.append(pointed ? '})' : ')');
      return code;
    },
    reset: function() {
      s.built = false;
      s.lines = null;
      switches.textContent = '';
      blend.value = depth.value = '0';
      document.getElementById('experiment-status').hidden = document.getElementById('experiment-undo').disabled = true;
      document.getElementById('canvas').classList.remove('experimenting'); // a fresh canvas copies the old one's class
    },
    redraw: function() {
      options();
      show();
    },
  });
})();
