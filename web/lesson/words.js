/*
 * The lesson's words for what the program does: an event as GLUT delivers it, the scene
 * state's values as the program holds them, and its rows as the step mode's table shows them.
 * The words are the page's, in its language (Module.pageText); the names and values from the
 * code stay as the code has them. GLUT's key names come from GLUT's own table of special keys
 * (web/glut/glut_input.js).
 *
 * Module.eventText(event, count) gives an event's words, and Module.recordRows(before, after)
 * the scene state's rows with the changed fields' old values.
 */

var LibraryRingSceneLessonWords = {
  $LessonWords__deps: ['$GLUT', '$GlutLoop', '$GlutInput', '$SceneState'],
  $LessonWords__postset: "Module['eventText'] = LessonWords.eventText; " +
                         "Module['stepSummary'] = LessonWords.stepSummary; " +
                         "Module['handlerOf'] = LessonWords.handlerOf; " +
                         "Module['valueText'] = LessonWords.valueText; " +
                         "Module['recordRows'] = LessonWords.recordRows;",
  $LessonWords: {
    kButtonNames: ['GLUT_LEFT_BUTTON', 'GLUT_MIDDLE_BUTTON', 'GLUT_RIGHT_BUTTON'],
    kStateNames: ['GLUT_DOWN', 'GLUT_UP'],

    // A float as the scene state holds it: the shortest decimal that reads back as the same
    // single-precision value, with a true minus sign.
    formatValue: function(value, isFloat) {
      var text = String(value);
      if (isFloat) {
        for (var p = 1; p <= 9; p++) {
          var shorter = Number(value.toPrecision(p));
          if (Math.fround(shorter) === value) { text = String(shorter); break; }
        }
      }
      return text.replace('-', '\u2212');
    },

    keyText: function(code) {
      var escapes = {8: '\\b', 9: '\\t', 13: '\\r', 27: '\\x1b', 127: '\\x7f'};
      if (escapes[code]) return "'" + escapes[code] + "'";
      return "'" + String.fromCharCode(code) + "'";
    },

    eventText: function(e, count) {
      var W = LessonWords, say = Module['pageText'];
      switch (e.what) {
      case 'keyboard': return say('event.keyboard', {key: W.keyText(e.code), code: e.code, x: e.x, y: e.y});
      case 'special':
        return say('event.special', {name: GlutInput.specialKeyName(e.key) || say('event.specialUnknown'), key: e.key, x: e.x, y: e.y});
      case 'mouse':
        return say('event.mouse', {
          button: W.kButtonNames[e.button] || say('event.buttonUnknown', {button: e.button}),
          state: W.kStateNames[e.state] || say('event.stateUnknown', {state: e.state}), x: e.x, y: e.y});
      case 'motion':
        return count > 1 ? say('event.motions', {count: count, x: e.x, y: e.y}) : say('event.motion', {x: e.x, y: e.y});
      case 'reshape': return say('event.reshape', {width: e.width, height: e.height});
      }
      return e.what;
    },

    // A field's change, from one value to another, as a line of the Events view names it.
    changeText: function(field, from, to) {
      return field.name + ' ' + LessonWords.formatValue(from, field.isFloat) + ' \u2192 ' +
             LessonWords.formatValue(to, field.isFloat);
    },

    // A field's value as the record holds it, by the field's name.
    valueText: function(name, value) {
      var field = SceneState.fields().find(function(f) { return f.name == name; });
      return LessonWords.formatValue(value, !!(field && field.isFloat));
    },

    // The handler that GLUT calls for an event now: the one in its slot.
    handlerOf: function(e) {
      var slot = e.what == 'idle' ? 'idleFunc' : e.what == 'display' ? 'displayFunc' : GlutLoop.kSlots[e.what];
      return GLUT[slot] ? SceneState.handlerName(GLUT[slot]) : null;
    },

    // A step, as it is read out: the handler called, with what GLUT passed it (a key by its
    // name), what it changed in the record from before to after, and whether a frame is asked
    // for now. The handler is the one in the event's slot, as the step called it.
    stepSummary: function(e, before, after, frameAsked) {
      var W = LessonWords, say = Module['pageText'];
      var slot = e.what == 'idle' ? 'idleFunc' : e.what == 'display' ? 'displayFunc' : GlutLoop.kSlots[e.what];
      var args = {keyboard: function() { return [W.keyText(e.code), e.x, e.y]; },
                  special: function() { return [GlutInput.specialKeyName(e.key) || e.key, e.x, e.y]; },
                  mouse: function() { return [W.kButtonNames[e.button] || e.button, W.kStateNames[e.state] || e.state, e.x, e.y]; },
                  motion: function() { return [e.x, e.y]; },
                  reshape: function() { return [e.width, e.height]; }}[e.what];
      var changes = SceneState.fields().filter(function(f) { return before[f.name] !== after[f.name]; })
          .map(function(f) { return W.changeText(f, before[f.name], after[f.name]); });
      return say('step.summary', {
        call: SceneState.handlerName(GLUT[slot]) + '(' + (args ? args().join(', ') : '') + ')',
        changes: changes.length ? changes.join(', ') : say('event.noChange'),
        frame: say(e.what == 'display' ? 'step.frameDrawn' : frameAsked ? 'step.frameAsked' : 'step.noFrame')});
    },

    // The scene state's fields as the step mode's table shows them: each value as the program
    // holds it, and the old value of each field that changed from before to after.
    recordRows: function(before, after) {
      return SceneState.fields().map(function(f) {
        var changed = before && before[f.name] !== after[f.name];
        return {name: f.name, value: LessonWords.formatValue(after[f.name], f.isFloat),
                old: changed ? LessonWords.formatValue(before[f.name], f.isFloat) : null};
      });
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneLessonWords);
