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

    // An input's values as its words name them (GLUT's table, GlutLoop.kKinds): each argument
    // by its name; a character also as {codeText}; a value that GLUT names also as {keyName},
    // {buttonName} ... (the words' own where GLUT gives it no name: event.unnamed.key ...).
    eventValues: function(e) {
      var kind = GlutLoop.kKinds[e.what], say = Module['pageText'], values = {};
      kind.args.forEach(function(a) {
        values[a] = e[a];
        if (a == kind.char) values[a + 'Text'] = LessonWords.keyText(e[a]);
        if (kind.names && kind.names[a]) {
          values[a + 'Name'] = GlutLoop.valueName(e.what, a, e[a]) || say('event.unnamed.' + a, {value: e[a]});
        }
      });
      return values;
    },

    // An event's words: event.keyboard, event.special ..., by its what; a run of motions as one.
    eventText: function(e, count) {
      var say = Module['pageText'];
      if (!GlutLoop.kKinds[e.what]) return e.what;
      var values = LessonWords.eventValues(e);
      if (e.what == 'motion' && count > 1) return say('event.motions', Object.assign({count: count}, values));
      return say('event.' + e.what, values);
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
      var slot = e.what == 'idle' ? 'idleFunc' : e.what == 'display' ? 'displayFunc' : GlutLoop.kKinds[e.what].slot;
      return GLUT[slot] ? SceneState.handlerName(GLUT[slot]) : null;
    },

    // A step, as it is read out: the handler called, with what GLUT passed it (a key by its
    // name), what it changed in the record from before to after, and whether this handler
    // asked for a frame (asked), told apart from a frame that was already asked for and still
    // waits (waiting): the learner predicts the first, and the queue shows the second.
    // The handler is the one in the event's slot, as the step called it.
    stepSummary: function(e, before, after, asked, waiting) {
      var W = LessonWords, say = Module['pageText'];
      var kind = GlutLoop.kKinds[e.what];
      var slot = e.what == 'idle' ? 'idleFunc' : e.what == 'display' ? 'displayFunc' : kind.slot;
      // What GLUT passed, each value by the name GLUT gives it, a character as the code writes it.
      var args = kind && function() {
        return kind.args.map(function(a) {
          return a == kind.char ? W.keyText(e[a]) : GlutLoop.valueName(e.what, a, e[a]) || e[a];
        });
      };
      var changes = SceneState.fields().filter(function(f) { return !SceneState.same(before[f.name], after[f.name]); })
          .map(function(f) { return W.changeText(f, before[f.name], after[f.name]); });
      return say('step.summary', {
        call: SceneState.handlerName(GLUT[slot]) + '(' + (args ? args().join(', ') : '') + ')',
        changes: changes.length ? changes.join(', ') : say('event.noChange'),
        frame: say(e.what == 'display' ? 'step.frameDrawn' : asked ? 'step.frameAsked' : waiting ? 'step.frameAlready' : 'step.noFrame')});
    },

    // The scene state's fields as the step mode's table shows them: each value as the program
    // holds it, and the old value of each field that changed from before to after.
    recordRows: function(before, after) {
      return SceneState.fields().map(function(f) {
        var changed = before && !SceneState.same(before[f.name], after[f.name]);
        return {name: f.name, value: LessonWords.formatValue(after[f.name], f.isFloat),
                old: changed ? LessonWords.formatValue(before[f.name], f.isFloat) : null};
      });
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneLessonWords);
