// Predict, then check: in step mode, before a Next that delivers an input, the learner says
// which handler GLUT will call, which fields of the record will change and whether it asks for
// a frame; the step then marks each answer against what the program did (the handler in the
// input's slot, the record before and after, the redisplay requests it made), and a score
// counts the steps predicted wholly right since prediction was turned on.
var PredictPanel = (function() {
  var toggle = document.getElementById('predict-toggle');
  var form = document.getElementById('predict-form');
  // The form built for this run; the step it was last reset for; the marks shown, by their
  // step and language.
  var s = {built: false, stepShown: null, resultShown: null};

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
  function show(state) {
    var run = state.run;
    if (state.predicting) build(run);
    // An exercise turns predictions on by itself.
    toggle.checked = state.predicting;
    Page.text(document.getElementById('predict-score'), state.predicting
        ? Words.text('predict.score', {right: Words.number(state.score.right), steps: Words.number(state.score.steps)}) : '');
    // A new step: the question asked afresh.
    var id = state.step ? state.step.id : null;
    if (id !== s.stepShown) {
      s.stepShown = id;
      form.reset();
    }
    var input = state.asking;
    Page.hide(form, !input);
    if (input) Page.text(document.getElementById('predict-question'), Words.text('predict.question', {event: run.eventText(input, 1)}));
    showResult(state);
  }

  function showResult(state) {
    var box = document.getElementById('predict-result'), r = state.step && state.step.marks;
    var shown = r && state.predicting ? state.step.id + ' ' + Words.language : null;
    if (shown === s.resultShown) return;
    s.resultShown = shown;
    box.textContent = '';
    if (!shown) return;
    var line = function(right, key, values) {
      var p = document.createElement('p'), mark = document.createElement('span');
      mark.className = right ? 'right' : 'wrong';
      mark.textContent = Words.text(right ? 'predict.right' : 'predict.wrong');
      p.append(mark, ' ', Words.text(key, values));
      box.append(p);
    };
    // Each line as its language builds it: what was said (a handler, none, or no answer at all)
    // and what the program did (a handler, or none: the input dropped; fields, or none).
    var text = Words.text;
    var saidHandler = r.handler.said === null ? text('predict.saidNothing')
                    : r.handler.said === 'none' ? text('predict.saidNone') : text('predict.said', {said: r.handler.said});
    line(r.handler.right, r.handler.truth ? 'predict.handlerWas' : 'predict.handlerNone', {said: saidHandler, truth: r.handler.truth});
    line(r.fields.right, r.fields.truth.length ? 'predict.fieldsWere' : 'predict.fieldsNone',
         {said: r.fields.said.length ? text('predict.said', {said: r.fields.said.join(', ')}) : text('predict.saidNoField'),
          truth: r.fields.truth.join(', ')});
    line(r.frame.right, r.frame.truth ? 'predict.frameAsked' : 'predict.frameNot', {said: Words.text(r.frame.said ? 'predict.yes' : 'predict.no')});
    // What decides a wrong answer is in the code that ran, which the source view marks.
    if (!(r.handler.right && r.fields.right && r.frame.right)) {
      var p = document.createElement('p');
      p.textContent = Words.text('predict.see');
      box.append(p);
    }
  }

  toggle.addEventListener('change', function() {
    build(Lesson.state.run);
    Lesson.setPredicting(toggle.checked);
  });
  // The learner's answer, as it stands, for the step that delivers the input asked about.
  form.addEventListener('change', function() {
    var checked = form.querySelector('input[name="predict-handler"]:checked');
    Lesson.answer({handler: checked ? checked.value : null,
                   fields: Array.prototype.map.call(form.querySelectorAll('#predict-fields input:checked'), function(b) { return b.value; }),
                   frame: document.getElementById('predict-frame').checked});
  });

  return Page.add({
    show: show,
    reset: function() {
      s.built = false;
      s.stepShown = s.resultShown = null;
      document.getElementById('predict-handlers').textContent = '';
      document.getElementById('predict-fields').textContent = '';
    },
    start: function() {
      toggle.disabled = false;
    },
    redraw: function() {
      build(Lesson.state.run);
    },
  });
})();
