// Predict, then check: in step mode, before a Next that delivers an input, the learner says
// which handler GLUT will call, which fields of the record will change and whether it asks for
// a frame; the step then marks each answer against what the program did (the handler in the
// input's slot, the record before and after, the redisplay requests it made), and a score
// counts the steps predicted wholly right since prediction was turned on.
var PredictPanel = (function() {
  var toggle = document.getElementById('predict-toggle');
  var form = document.getElementById('predict-form');
  var s = {on: false, built: false, right: 0, steps: 0, result: null};

  function build(run) {
    if (s.built || !run || !run.handlerNames) return;
    s.built = true;
    var handlers = document.getElementById('predict-handlers'), fields = document.getElementById('predict-fields');
    run.handlerNames().concat(['none']).forEach(function(name) {
      var label = document.createElement('label'), radio = document.createElement('input'), text = document.createElement('code');
      radio.type = 'radio';
      radio.name = 'predict-handler';
      radio.value = name;
      text.textContent = name;
      if (name === 'none') {
        text = document.createElement('span');
        text.dataset.text = 'predict.none';
        text.textContent = Words.text('predict.none');
      }
      label.append(radio, text);
      handlers.append(label);
    });
    Object.keys(run.sceneState()).forEach(function(name) {
      var label = document.createElement('label'), box = document.createElement('input'), text = document.createElement('code');
      box.type = 'checkbox';
      box.value = name;
      text.textContent = name;
      label.append(box, text);
      fields.append(label);
    });
  }

  // The input that the next step delivers, if it delivers one: where the lesson went back on
  // its timeline, the step it walks to.
  function waitingInput(run) {
    var info = run.timelineInfo(), next = info.position < info.count ? run.timelineEvent(info.position + 1) : run.glutNextStep();
    return next && next.what !== 'idle' && next.what !== 'display' ? next : null;
  }

  function show() {
    var run = Page.run();
    document.getElementById('predict-score').textContent =
        s.on ? Words.text('predict.score', {right: Words.number(s.right), steps: Words.number(s.steps)}) : '';
    var input = s.on && run && run.glutNextStep ? waitingInput(run) : null;
    form.hidden = !input;
    if (input) document.getElementById('predict-question').textContent = Words.text('predict.question', {event: run.eventText(input, 1)});
    showResult();
  }

  function showResult() {
    var box = document.getElementById('predict-result'), r = s.result;
    box.textContent = '';
    if (!r || !s.on) return;
    var line = function(right, key, values) {
      var p = document.createElement('p'), mark = document.createElement('span');
      mark.className = right ? 'right' : 'wrong';
      mark.textContent = Words.text(right ? 'predict.right' : 'predict.wrong');
      p.append(mark, ' ', Words.text(key, values));
      box.append(p);
    };
    var none = Words.text('predict.noneChanged');
    line(r.handler.right, 'predict.handlerWas', {said: r.handler.said || Words.text('predict.noAnswer'), truth: r.handler.truth || Words.text('predict.none')});
    line(r.fields.right, 'predict.fieldsWere', {said: r.fields.said.join(', ') || none, truth: r.fields.truth.join(', ') || none});
    line(r.frame.right, r.frame.truth ? 'predict.frameAsked' : 'predict.frameNot', {said: Words.text(r.frame.said ? 'predict.yes' : 'predict.no')});
    // What decides a wrong answer is in the code that ran, which the source view marks.
    if (!(r.handler.right && r.fields.right && r.frame.right)) {
      var p = document.createElement('p');
      p.textContent = Words.text('predict.see');
      box.append(p);
    }
  }

  toggle.addEventListener('change', function() {
    s.on = toggle.checked;
    s.right = s.steps = 0;
    s.result = null;
    build(Page.run());
    show();
  });

  return Page.add({
    // Before a step: the answers given for the input it delivers, if one is asked about.
    before: function(run) {
      if (!s.on || form.hidden) return null;
      var checked = form.querySelector('input[name="predict-handler"]:checked');
      return {handler: checked ? checked.value : null,
              fields: Array.prototype.map.call(form.querySelectorAll('#predict-fields input:checked'), function(b) { return b.value; }),
              frame: document.getElementById('predict-frame').checked};
    },
    // After it: each answer marked against what the program did in that step.
    after: function(run, event, before, after, askedFrame, said) {
      if (!said || !event || event.what === 'idle' || event.what === 'display') return;
      var handler = run.handlerOf(event);
      var changed = Object.keys(after).filter(function(f) { return before[f] !== after[f]; });
      var fieldsRight = said.fields.length === changed.length && changed.every(function(f) { return said.fields.indexOf(f) >= 0; });
      s.result = {handler: {said: said.handler === 'none' ? null : said.handler, truth: handler,
                            right: (said.handler === 'none' ? null : said.handler) === handler && said.handler !== null},
                  fields: {said: said.fields, truth: changed.map(function(f) { return f + ' ' + run.valueText(f, before[f]) + ' \u2192 ' + run.valueText(f, after[f]); }),
                           right: fieldsRight},
                  frame: {said: said.frame, truth: askedFrame, right: said.frame === askedFrame}};
      s.steps++;
      if (s.result.handler.right && s.result.fields.right && s.result.frame.right) s.right++;
      form.reset();
    },
    reset: function() {
      s.right = s.steps = 0;
      s.result = null;
      s.built = false;
      document.getElementById('predict-handlers').textContent = '';
      document.getElementById('predict-fields').textContent = '';
    },
    start: function(run) {
      toggle.disabled = false;
    },
    redraw: function() {
      build(Page.run());
      show();
    },
  });
})();
