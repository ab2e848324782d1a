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
  var s = {built: false}; // the switches made for this run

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
        run.experimentSwitch(c.cap, box.checked);
        Lesson.experimented();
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
  blend.addEventListener('change', function() { Lesson.state.run.experimentBlend(Number(blend.value)); Lesson.experimented(); });
  depth.addEventListener('change', function() { Lesson.state.run.experimentDepth(Number(depth.value)); Lesson.experimented(); });

  // A call of the frame by its place, and the part of the model it is in.
  function show(state) {
    var run = state.run;
    if (!run || !run.experimentState) return;
    // A frame shown: the capabilities the program enabled are known.
    if (state.frame) build(run);
    var e = run.experimentState(), parts = [];
    e.off.forEach(function(cap) {
      var box = switches.querySelector('input[data-cap="' + cap + '"]');
      parts.push(Words.text('experiment.off', {name: box ? box.dataset.name : cap}));
    });
    if (e.blend) parts.push('glBlendFunc(' + kBlendNames[e.blend].join(', ') + ')');
    if (e.depth) parts.push('glDepthFunc(' + kDepthNames[e.depth] + ')');
    var lines = state.frame && state.frame.lines;
    e.edited.forEach(function(c) { parts.push(Words.text('experiment.changed', {call: Words.callName(lines, c.place, c.name)})); });
    var on = parts.length > 0, undo = document.getElementById('experiment-undo');
    Page.hide(document.getElementById('experiment-status'), !on);
    if (undo.disabled !== !on) undo.disabled = !on;
    Page.text(document.getElementById('experiment-text'), on ? Words.text('experiment.status', {list: parts.join(Words.text('step.separator'))}) : '');
    if (run.canvas.classList.contains('experimenting') !== on) run.canvas.classList.toggle('experimenting', on);
    switches.querySelectorAll('input').forEach(function(box) {
      var checked = e.off.indexOf(Number(box.dataset.cap)) < 0;
      if (box.checked !== checked) box.checked = checked;
    });
    if (blend.value !== String(e.blend)) blend.value = String(e.blend);
    if (depth.value !== String(e.depth)) depth.value = String(e.depth);
  }

  // Undo: every experiment undone; the frame's fields follow the experiment's state.
  document.getElementById('experiment-undo').addEventListener('click', function() {
    Lesson.state.run.experimentUndo();
    Lesson.experimented();
  });

  return Page.add({
    show: show,
    reset: function() {
      s.built = false;
      switches.textContent = '';
      blend.value = depth.value = '0';
      document.getElementById('experiment-status').hidden = document.getElementById('experiment-undo').disabled = true;
      document.getElementById('canvas').classList.remove('experimenting'); // a fresh canvas copies the old one's class
    },
    redraw: options,
  });
})();
