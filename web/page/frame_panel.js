// The frame view: the display handler's calls in the last frame captured (web/lesson/
// frame_capture.js), at their depth in the matrix stack, with the parts of the model labelled.
// Nothing is captured unless asked for: by Capture one frame, or by a step that draws one.
var FramePanel = (function() {
  var drawn = null; // the frame whose calls the list shows, and the language it shows them in

  // A number of a call as the page's language writes it: the float's shortest digits (the
  // program's values are floats), with the language's decimal sign.
  function numberText(v) {
    var text = String(v);
    for (var p = 1; p < 10; p++) {
      var shorter = Number(v.toPrecision(p));
      if (Math.fround(shorter) === Math.fround(v)) {
        text = String(shorter);
        break;
      }
    }
    return Words.language === 'fr' ? text.replace('.', ',') : text;
  }
  // A field's text read in the page's language: {value}, or {fault} ('empty', 'unreadable', or
  // 'range' for one past a float's range, which would be an infinity and blank the picture).
  // English writes 5.5 and may group by commas (1,000.5); French writes 5,5 and groups by
  // spaces, and takes the code's 5.5 too. A minus is - or −.
  var kNumber = {
    en: /^([+-]?)(\d{1,3}(?:,\d{3})+|\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/,
    fr: /^([+-]?)(\d{1,3}(?:[ \u00a0\u202f]\d{3})+|\d*)(?:[,.](\d*))?(?:[eE]([+-]?\d+))?$/,
  };
  function readNumber(text) {
    var t = text.trim().replace(/\u2212/g, '-');
    if (!t) return {fault: 'empty'};
    var m = kNumber[Words.language].exec(t);
    if (!m || !(m[2] + (m[3] || '')).length) return {fault: 'unreadable'};
    var v = Number(m[1] + m[2].replace(/[^\d]/g, '') + '.' + (m[3] || '') + (m[4] ? 'e' + m[4] : ''));
    if (!isFinite(Math.fround(v))) return {fault: 'range'};
    return {value: v};
  }

  // The numbers of a call of the frame, as fields that change its arguments in every frame.
  // Each field holds the program's value or, marked, the experiment's; a field that cannot be
  // read is refused where it is, with a line that says why, and the call keeps its last good
  // values, so that the picture is always what the fields that were taken say.
  function editable(run, lines, call, place, line) {
    var pointed = call.name === 'glLightfv' || call.name === 'glMaterialfv';
    var values = pointed ? call.args[2] : call.args;
    var head = pointed ? line.text.slice(0, line.text.indexOf('{') + 1) : call.name + '(';
    var code = document.createElement('code'), inputs = [], said = [];
    code.append(head);
    values.forEach(function(v, k) {
      var input = document.createElement('input'), words = document.createElement('span');
      input.type = 'text';
      input.inputMode = 'decimal';
      input.spellcheck = false;
      input.autocomplete = 'off';
      input.dataset.own = input.dataset.good = String(v);
      input.setAttribute('aria-label', Words.text('frame.argument', {n: k + 1, call: Words.callName(lines, place, call.name)}));
      words.id = 'frame-said-' + place + '-' + k;
      words.className = 'frame-said';
      words.hidden = true;
      input.setAttribute('aria-describedby', words.id);
      // A change reads every field of the call, as each shows its number now.
      input.addEventListener('change', function() {
        var read = null;
        inputs.forEach(function(i) {
          var r = readNumber(i.value);
          if (i === input) read = r;
          if (r.fault) {
            i.dataset.bad = r.fault;
            i.dataset.typed = i.value.slice(0, 40);
          } else {
            delete i.dataset.bad;
            i.dataset.good = String(r.value);
          }
        });
        var numbers = inputs.map(function(i) { return Number(i.dataset.good); });
        var own = inputs.every(function(i) { return Object.is(Math.fround(Number(i.dataset.good)), Math.fround(Number(i.dataset.own))); });
        if (!read.fault) {
          if (run.experimentArgs(place, call.name, own ? null : numbers)) {
            // This field's own change: the call's other fields keep what they show.
            input.closest('li').dataset.applied = JSON.stringify(own ? null : numbers.map(Math.fround));
          } else {
            // Read, but refused by the call: it keeps what it had.
            input.dataset.bad = 'range';
            input.dataset.typed = input.value.slice(0, 40);
          }
        }
        Lesson.experimented();
      });
      inputs.push(input);
      said.push(words);
      if (k) code.append(', ');
      code.append(input);
    });
    code.append(pointed ? '})' : ')');
    return {code: code, said: said};
  }

  // The fields of each call as the experiment now stands: the experiment's values where it
  // changed the call (by Undo too), marked, else the program's; a refused field keeps its text
  // and says why, and what the frame keeps instead. Only what differs is written.
  function showFields(run) {
    if (!run.experimentState) return;
    var edited = {};
    run.experimentState().edited.forEach(function(c) { edited[c.place] = c.values; });
    fieldItems.forEach(function(item) {
      var values = edited[item.place] || null, now = JSON.stringify(values);
      // Changed from elsewhere (Undo), or a new frame: the fields follow, and nothing refused is
      // left.
      var fresh = item.element.dataset.applied !== now;
      if (fresh) item.element.dataset.applied = now;
      item.inputs.forEach(function(input, k) {
        var good = values ? values[k] : Number(input.dataset.own);
        if (fresh) delete input.dataset.bad;
        if (input.dataset.good !== String(good)) input.dataset.good = String(good);
        var bad = input.dataset.bad, mine = !Object.is(Math.fround(good), Math.fround(Number(input.dataset.own)));
        if (!bad && (fresh || readNumber(input.value).value !== good)) {
          var text = numberText(good);
          if (input.value !== text) input.value = text;
        }
        var words = item.said[k];
        if (bad && input.getAttribute('aria-invalid') !== 'true') input.setAttribute('aria-invalid', 'true');
        else if (!bad && input.hasAttribute('aria-invalid')) input.removeAttribute('aria-invalid');
        if (input.classList.contains('edited') !== (mine && !bad)) input.classList.toggle('edited', mine && !bad);
        Page.hide(words, !bad && !mine);
        Page.text(words, bad ? Words.text('frame.field.' + bad, {text: input.dataset.typed, value: numberText(good)})
                             : mine ? Words.text('frame.field.edited', {n: k + 1, value: numberText(Number(input.dataset.own))}) : '');
      });
    });
  }

  // The list's items with fields, {element, place, inputs, said}, and what the list is made of:
  // each call's depth, label, name and fields, in the page's language. A frame made of the same
  // calls as the one shown (the next frame, its numbers changed) is written into the list shown,
  // only its changed texts and numbers; another is written anew.
  var fieldItems = [], made = null, items = [];
  function madeOf(run, frame) {
    return Words.language + '\n' + frame.lines.map(function(line, k) {
      var call = frame.calls[k], fields = '';
      if (run.experimentEditable && run.experimentEditable(call.name)) {
        var pointed = call.name === 'glLightfv' || call.name === 'glMaterialfv';
        fields = (pointed ? line.text.slice(0, line.text.indexOf('{') + 1) : '') + ' ' + (pointed ? call.args[2] : call.args).length;
      }
      return [line.depth, line.label || '', call.name, fields].join(' ');
    }).join('\n');
  }

  function writeList(run, frame) {
    var list = document.getElementById('frame-calls');
    list.textContent = '';
    fieldItems = [];
    items = [];
    frame.lines.forEach(function(line, k) {
      var item = document.createElement('li'), code = document.createElement('code');
      item.dataset.depth = line.depth;
      item.dataset.place = k;
      item.style.setProperty('--depth', line.depth);
      var said = [];
      if (run.experimentEditable && run.experimentEditable(frame.calls[k].name)) {
        var fields = editable(run, frame.lines, frame.calls[k], k, line);
        code = fields.code;
        said = fields.said;
        fieldItems.push({element: item, place: k, inputs: Array.prototype.slice.call(code.querySelectorAll('input')), said: said});
      } else {
        code.textContent = line.text;
      }
      items.push(code);
      item.append(code);
      if (line.label) {
        var label = document.createElement('span');
        label.className = 'frame-label';
        label.textContent = line.label;
        item.append(label);
      }
      said.forEach(function(words) { item.append(words); });
      list.append(item);
    });
  }

  // The next frame of the same calls: each line's text, and each field's number from the
  // program, where they changed; its fields afresh, as in a list written anew.
  function updateList(frame) {
    var withFields = {};
    fieldItems.forEach(function(item) { withFields[item.place] = item; });
    frame.lines.forEach(function(line, k) {
      var item = withFields[k];
      if (!item) return Page.text(items[k], line.text);
      var call = frame.calls[k], pointed = call.name === 'glLightfv' || call.name === 'glMaterialfv';
      (pointed ? call.args[2] : call.args).forEach(function(v, n) {
        var input = item.inputs[n];
        if (input.dataset.own !== String(v)) input.dataset.own = String(v);
      });
      delete item.element.dataset.applied;
    });
  }

  function show(state) {
    var run = state.run, frame = state.frame;
    var view = document.getElementById('frame-view'), capture = document.getElementById('frame-capture');
    Page.hide(view, !frame && !state.captureAsked);
    if (capture.getAttribute('aria-expanded') !== String(!view.hidden)) capture.setAttribute('aria-expanded', String(!view.hidden));
    Page.text(document.getElementById('frame-count'),
              state.captureAsked ? Words.text('frame.waiting') : frame ? Words.text('frame.count', {count: frame.calls.length}) : '');
    var now = frame && frame.id + ' ' + Words.language;
    if (!frame) return;
    if (now !== drawn) {
      drawn = now;
      var shape = madeOf(run, frame);
      if (shape === made) {
        updateList(frame);
      } else {
        made = shape;
        writeList(run, frame);
      }
    }
    showFields(run);
  }

  document.getElementById('frame-capture').addEventListener('click', function() {
    Lesson.frameCapture();
    Page.reveal(document.getElementById('frame-view'));
  });

  return Page.add({
    show: show,
    reset: function() {
      drawn = made = null;
      document.getElementById('frame-view').hidden = true;
      document.getElementById('frame-capture').setAttribute('aria-expanded', 'false');
    },
  });
})();
