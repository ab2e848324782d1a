/*
 * The page's Events view: each event as GLUT delivers it, the handler it reaches, what that
 * handler changed in the shared record and whether it asked for a frame, every registration of
 * the idle handler, and the loop's counters. It watches GLUT through GLUT's one observer,
 * which it sets only while the view is shown: hidden, it costs nothing, as no record is read,
 * no page written and no timer set for it.
 *
 * Module.glutShowEvents(shown) shows or hides it, Module.glutClearEvents() clears its lines and
 * Module.glutRewriteEvents() writes them again (in another language); Module.glutEventText(event)
 * and Module.glutRecordRows(before, after) give the step mode's words for an event and for the
 * record; its lines go to
 * Module.onEvents([{id, text}]) at most once an animation frame, in the words that
 * Module.pageText(key, values) gives, and its counters to Module.onLoopCounters({...}) at most
 * four times a second.
 */

var LibraryRingSceneEventsView = {
  $EventsView__deps: ['$GLUT', '$PageState'],
  $EventsView__postset: "Module['glutShowEvents'] = EventsView.show; " +
                        "Module['glutClearEvents'] = EventsView.clear; " +
                        "Module['glutRewriteEvents'] = EventsView.rewrite; " +
                        "Module['glutEventText'] = EventsView.eventText; " +
                        "Module['glutRecordRows'] = EventsView.recordRows;",
  $EventsView: {
    kMostLines: 200,
    // While shown: its lines (the last kMostLines), the handler call under way, the counters,
    // and the page's pending update.
    shown: null,

    glutKeyNames: {1: 'GLUT_KEY_F1', 2: 'GLUT_KEY_F2', 3: 'GLUT_KEY_F3', 4: 'GLUT_KEY_F4',
      5: 'GLUT_KEY_F5', 6: 'GLUT_KEY_F6', 7: 'GLUT_KEY_F7', 8: 'GLUT_KEY_F8', 9: 'GLUT_KEY_F9',
      10: 'GLUT_KEY_F10', 11: 'GLUT_KEY_F11', 12: 'GLUT_KEY_F12', 100: 'GLUT_KEY_LEFT',
      101: 'GLUT_KEY_UP', 102: 'GLUT_KEY_RIGHT', 103: 'GLUT_KEY_DOWN', 104: 'GLUT_KEY_PAGE_UP',
      105: 'GLUT_KEY_PAGE_DOWN', 106: 'GLUT_KEY_HOME', 107: 'GLUT_KEY_END', 108: 'GLUT_KEY_INSERT'},
    buttonNames: ['GLUT_LEFT_BUTTON', 'GLUT_MIDDLE_BUTTON', 'GLUT_RIGHT_BUTTON'],
    stateNames: ['GLUT_DOWN', 'GLUT_UP'],

    // A float as the record holds it: the shortest decimal that reads back as the same single-
    // precision value, with a true minus sign.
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

    // The view's words are the page's, in its language (Module.pageText); the names and values
    // from the code stay as the code has them.
    eventText: function(e, count) {
      var V = EventsView, say = Module['pageText'];
      switch (e.what) {
      case 'keyboard': return say('event.keyboard', {key: V.keyText(e.code), code: e.code, x: e.x, y: e.y});
      case 'special':
        return say('event.special', {name: V.glutKeyNames[e.key] || say('event.specialUnknown'), key: e.key, x: e.x, y: e.y});
      case 'mouse':
        return say('event.mouse', {
          button: V.buttonNames[e.button] || say('event.buttonUnknown', {button: e.button}),
          state: V.stateNames[e.state] || say('event.stateUnknown', {state: e.state}), x: e.x, y: e.y});
      case 'motion':
        return count > 1 ? say('event.motions', {count: count, x: e.x, y: e.y}) : say('event.motion', {x: e.x, y: e.y});
      case 'reshape': return say('event.reshape', {width: e.width, height: e.height});
      }
      return e.what;
    },

    lineText: function(line) {
      if (line.registration) return line.registration;
      var changes = [], say = Module['pageText'];
      PageState.fields.forEach(function(f) {
        var c = line.changed[f.name];
        // A field that one call changed and a later one put back is no change of the line's.
        if (c && c.from !== c.to) {
          changes.push(f.name + ' ' + EventsView.formatValue(c.from, f.isFloat) + ' \u2192 ' +
                       EventsView.formatValue(c.to, f.isFloat));
        }
      });
      var text = say('event.line', {
        event: EventsView.eventText(line.event, line.count), handler: line.handler,
        changes: changes.length ? changes.join(', ') : say('event.noChange'),
        redisplay: say(line.redisplay ? 'event.redisplay' : 'event.noRedisplay')});
      return line.event.replayed ? say('event.replayed', {line: text}) : text;
    },

    // The record's fields as the step mode's table shows them: each value as the record holds
    // it, and the old value of each field that changed from before to after.
    recordRows: function(before, after) {
      return PageState.fields.map(function(f) {
        var changed = before && before[f.name] !== after[f.name];
        return {name: f.name, value: EventsView.formatValue(after[f.name], f.isFloat),
                old: changed ? EventsView.formatValue(before[f.name], f.isFloat) : null};
      });
    },

    pushLine: function(line) {
      var v = EventsView.shown;
      line.id = v.nextId++;
      v.lines.push(line);
      if (v.lines.length > EventsView.kMostLines) v.lines.shift();
      EventsView.changed();
    },

    // What GLUT tells the view while it is shown.
    observer: {
      // Idle steps and frames count, and show nothing of their own.
      before: function(event, handler) {
        var v = EventsView.shown;
        if (event.what == 'idle' || event.what == 'display') {
          EventsView.activity();
          return null;
        }
        var last = v.lines[v.lines.length - 1];
        var line;
        // The motion events of one drag, one after another, make one line. It names what its
        // own handler calls changed, from before the first that changed a field to after the
        // last: the idle steps between them change the angles, and are not the motion's.
        if (event.what == 'motion' && last && last.event.what == 'motion' && last === v.lastLine &&
            !last.event.replayed == !event.replayed) {
          line = last;
          line.count++;
          line.event = event;
        } else {
          line = {event: event, count: 1, handler: PageState.handlerName(handler), changed: {},
                  redisplay: false};
          EventsView.pushLine(line);
        }
        line.callBefore = Module['sceneState']();
        v.lastLine = line;
        v.current = line;
        return line;
      },

      after: function(line) {
        var v = EventsView.shown;
        if (!line || !v) return;
        var now = Module['sceneState']();
        PageState.fields.forEach(function(f) {
          var from = line.callBefore[f.name];
          if (from === now[f.name]) return;
          if (!line.changed.hasOwnProperty(f.name)) line.changed[f.name] = {from: from};
          line.changed[f.name].to = now[f.name];
        });
        line.callBefore = null;
        v.current = null;
        EventsView.changed();
      },

      redisplay: function() {
        var v = EventsView.shown;
        v.requests++;
        if (v.current) v.current.redisplay = true;
      },

      idleRegistered: function(func) {
        EventsView.pushLine({registration: 'glutIdleFunc(' + PageState.handlerName(func) + ')',
                             event: {what: 'registration'}});
        EventsView.shown.lastLine = null;
      },

      // The program has ended: the view keeps its last lines, and sets nothing more.
      end: function() {
        EventsView.stop();
        EventsView.render(EventsView.shown);
        EventsView.shown = null;
      },
    },

    // The page is written at most once an animation frame, whatever the number of events.
    changed: function() {
      var v = EventsView.shown;
      if (!v.renderRequest) v.renderRequest = requestAnimationFrame(EventsView.renderShown);
      EventsView.activity();
    },

    renderShown: function() {
      var v = EventsView.shown;
      if (!v) return;
      v.renderRequest = null;
      EventsView.render(v);
    },

    render: function(v) {
      Module['onEvents'](v.lines.map(function(line) { return {id: line.id, text: EventsView.lineText(line)}; }));
    },

    // The counters, at most four times a second, and only while something happens.
    activity: function() {
      var v = EventsView.shown;
      if (!v.counterTimer) v.counterTimer = setTimeout(EventsView.counters, 250);
    },

    counters: function() {
      var v = EventsView.shown;
      if (!v) return;
      v.counterTimer = null;
      var now = performance.now(), seconds = (now - v.countedAt) / 1000;
      var counts = {steps: GLUT.idleSteps, frames: GLUT.framesDrawn, requests: v.requests};
      Module['onLoopCounters']({
        steps: counts.steps, stepsPerSecond: (counts.steps - v.counted.steps) / seconds,
        frames: counts.frames, framesPerSecond: (counts.frames - v.counted.frames) / seconds,
        merged: Math.max(0, counts.requests - (counts.frames - v.framesAtStart)),
      });
      v.counted = counts;
      v.countedAt = now;
    },

    // The view's pending update and counter timer, cancelled.
    stop: function() {
      var v = EventsView.shown;
      if (v.renderRequest) cancelAnimationFrame(v.renderRequest);
      if (v.counterTimer) clearTimeout(v.counterTimer);
      v.renderRequest = v.counterTimer = null;
    },

    show: function(shown) {
      if (!shown) {
        if (EventsView.shown) EventsView.stop();
        EventsView.shown = null;
        if (GLUT.observer === EventsView.observer) GLUT.observer = null;
        return;
      }
      if (EventsView.shown || GLUT.ended) return;
      Module['sceneState'](); // the record's layout, read once
      EventsView.shown = {lines: [], nextId: 0, lastLine: null, current: null, renderRequest: null,
                          counterTimer: null, requests: 0, framesAtStart: GLUT.framesDrawn,
                          counted: {steps: GLUT.idleSteps, frames: GLUT.framesDrawn, requests: 0},
                          countedAt: performance.now()};
      GLUT.observer = EventsView.observer;
      EventsView.render(EventsView.shown);
      EventsView.counters();
    },

    // The lines written again, in the page's language now.
    rewrite: function() {
      if (EventsView.shown) EventsView.render(EventsView.shown);
    },

    clear: function() {
      var v = EventsView.shown;
      if (!v) return;
      v.lines = [];
      v.lastLine = null;
      EventsView.changed();
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneEventsView);
