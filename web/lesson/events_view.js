/*
 * The page's Events view: each event as GLUT delivers it, the handler it reaches, what that
 * handler changed in the shared record and whether it asked for a frame, every registration of
 * the idle handler, and the loop's counters. It listens to GLUT's loop only while the view is
 * shown: hidden, it costs nothing, as no record is read, no page written and no timer set for
 * it.
 *
 * Module.eventsShow(shown) shows or hides it, Module.eventsClear() clears its lines and
 * Module.eventsRewrite() writes them again (in another language). Its lines go to
 * Module.onEvents([{id, text}], dropped, most) at most once an animation frame, with how many
 * older lines it dropped past its bound (it keeps the last kMostLines), in the lesson's words
 * (web/lesson/words.js), and its counters to Module.onLoopCounters({...}) at most four times a
 * second.
 */

var LibraryRingSceneEventsView = {
  $EventsView__deps: ['$GlutLoop', '$SceneState', '$LessonWords'],
  $EventsView__postset: "Module['eventsShow'] = EventsView.show; " +
                        "Module['eventsClear'] = EventsView.clear; " +
                        "Module['eventsRewrite'] = EventsView.rewrite;",
  $EventsView: {
    kMostLines: 200,
    // While shown: its lines (the last kMostLines) and how many older ones it dropped, the
    // handler call under way, the counters, and the page's pending update.
    shown: null,

    lineText: function(line) {
      if (line.registration) return line.registration;
      var changes = [], say = Module['pageText'];
      SceneState.fields().forEach(function(f) {
        var c = line.changed[f.name];
        // A field that one call changed and a later one put back is no change of the line's.
        if (c && !SceneState.same(c.from, c.to)) changes.push(LessonWords.changeText(f, c.from, c.to));
      });
      var text = say('event.line', {
        event: LessonWords.eventText(line.event, line.count), handler: line.handler,
        changes: changes.length ? changes.join(', ') : say('event.noChange'),
        redisplay: line.exited !== undefined ? say('event.exited', {status: line.exited})
                                             : say(line.redisplay ? 'event.redisplay' : 'event.noRedisplay')});
      return line.event.replayed ? say('event.replayed', {line: text}) : text;
    },

    pushLine: function(line) {
      var v = EventsView.shown;
      line.id = v.nextId++;
      v.lines.push(line);
      if (v.lines.length > EventsView.kMostLines) {
        v.lines.shift();
        v.dropped++;
      }
      EventsView.changed();
    },

    // What GLUT's loop publishes, heard while the view is shown.
    hear: function(message) {
      var O = EventsView.on;
      switch (message.type) {
      case 'call': O.call(message.event, message.handler); break;
      case 'called': O.called(message.exited); break;
      case 'redisplay': O.redisplay(); break;
      case 'idle': O.idleRegistered(message.func); break;
      case 'end': O.end(); break;
      }
    },
    on: {
      // Idle steps and frames count, and show nothing of their own.
      call: function(event, handler) {
        var v = EventsView.shown;
        if (event.what == 'idle' || event.what == 'display') {
          v.current = null;
          EventsView.activity();
          return;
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
          // Its step on the lesson's timeline: the handler call about to be made.
          line = {event: event, count: 1, handler: SceneState.handlerName(handler), changed: {},
                  redisplay: false, step: GlutLoop.calls + 1};
          EventsView.pushLine(line);
        }
        line.callBefore = SceneState.read();
        v.lastLine = line;
        v.current = line;
      },

      called: function(exitStatus) {
        var v = EventsView.shown, line = v && v.current;
        if (!line) return;
        if (exitStatus !== null && exitStatus !== undefined) line.exited = exitStatus;
        var now = SceneState.read();
        SceneState.fields().forEach(function(f) {
          var from = line.callBefore[f.name];
          if (SceneState.same(from, now[f.name])) return;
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
        EventsView.pushLine({registration: 'glutIdleFunc(' + SceneState.handlerName(func) + ')',
                             event: {what: 'registration'}, step: GlutLoop.calls});
        EventsView.shown.lastLine = null;
      },

      // The program has ended: the view keeps its last lines, and sets nothing more.
      end: function() {
        EventsView.stop();
        EventsView.render(EventsView.shown);
        EventsView.shown = null;
        EventsView.unsubscribe = null;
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

    // The lines up to the step the lesson stands at (the lines of the steps after it are a
    // future it has gone back from), those of the inputs it skips marked.
    render: function(v) {
      var at = EventsView.upTo, skipped = EventsView.skipped;
      Module['onEvents'](v.lines.filter(function(line) { return at === null || !(line.step > at); }).map(function(line) {
        return {id: line.id, text: EventsView.lineText(line), skipped: skipped(line.step)};
      }), v.dropped, EventsView.kMostLines);
    },
    upTo: null, // the step the timeline stands at, or null at its newest (written into the page as source)
    skipped: function() { return false; },

    // The lesson's timeline stands at a step (null: its newest), skipping the inputs that
    // skipped(step) names.
    showUpTo: function(step, skipped) {
      EventsView.upTo = step;
      if (skipped) EventsView.skipped = skipped;
      if (EventsView.shown) EventsView.changed();
    },
    // The steps after this one are gone, and their lines with them.
    dropAfter: function(step) {
      var v = EventsView.shown;
      if (!v) return;
      v.lines = v.lines.filter(function(line) { return !(line.step > step); });
      v.lastLine = null;
      EventsView.changed();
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
      var counts = {steps: GlutLoop.idleSteps, frames: GlutLoop.framesDrawn, requests: v.requests};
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

    unsubscribe: null, // while shown: stops the view hearing GLUT's loop

    show: function(shown) {
      if (!shown) {
        if (EventsView.shown) EventsView.stop();
        EventsView.shown = null;
        if (EventsView.unsubscribe) EventsView.unsubscribe();
        EventsView.unsubscribe = null;
        return;
      }
      if (EventsView.shown || GlutLoop.ended) return;
      SceneState.fields(); // the record's layout, read once
      EventsView.shown = {lines: [], dropped: 0, nextId: 0, lastLine: null, current: null, renderRequest: null,
                          counterTimer: null, requests: 0, framesAtStart: GlutLoop.framesDrawn,
                          counted: {steps: GlutLoop.idleSteps, frames: GlutLoop.framesDrawn, requests: 0},
                          countedAt: performance.now()};
      EventsView.unsubscribe = GlutLoop.subscribe(EventsView.hear);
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
      v.dropped = 0;
      v.lastLine = null;
      EventsView.changed();
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneEventsView);
