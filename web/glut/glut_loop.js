/*
 * GLUT's loop for the page: every handler call the program receives, made here. Inputs come in
 * through dispatch() (web/glut/glut_input.js, and the window's resizes from web/glut/glut.js),
 * idle steps run on a timer of their own, and a frame is drawn on the browser's next animation
 * frame after a redisplay request. Each difference from emscripten's GLUT fills a gap:
 *
 * - One idle chain, however often the idle handler is registered again: registering it twice
 *   within one timer tick started a second chain, and every quick pause and resume raised the
 *   pace.
 * - A frame is requested only on a redisplay request, so that a paused page costs nothing.
 * - While the page is hidden (another tab, a locked phone) the loop holds its idle steps and
 *   frames, and takes them up again when the page is shown: nobody sees the picture meanwhile.
 * - exit() ends the program: no further handler runs, no frame is drawn, the last frame stays,
 *   and nothing is thrown to the console.
 * - Step mode holds the loop for the page's lesson: every input waits in a queue, and each step
 *   makes one handler call, the oldest input's, else the frame asked for, else an idle step.
 *   It changes when a handler runs, never what it does.
 * - A replay makes a session's handler calls from the program's start, with the same idle
 *   steps between them, at once or, in step mode, one a step; live inputs wait until it ends.
 *
 * The loop publishes what happens, one stream that any number of listeners hear through
 * subscribe(listener), which gives the function that unsubscribes it. Each message is one of:
 *   {type: 'start'}                          the program's start, before its first call
 *   {type: 'call', event, handler}           a handler call about to be made
 *   {type: 'called', event, handler, frameAfter, exited}
 *                                            made: whether a frame is asked for after it, and
 *                                            the exit status where it ended the program (else null)
 *   {type: 'redisplay'}                      a redisplay requested by the handler under way
 *   {type: 'idle', func}                     the idle handler registered (0: none)
 *   {type: 'end'}                            the program has ended: nothing follows
 * A frame is a call like the others, its event {what: 'display'}. The calls that the lesson
 * makes again to go back (quietly(), quietStep(), see web/lesson/timeline.js) publish nothing.
 *
 * Two things are not messages, as they act on the frame rather than hear of it, quiet frames
 * included: aroundFrames(around) runs around.begin() before every frame and around.end() after
 * it (the experiments set their GL state there), until the function it gives is called;
 * aroundNextFrame(around) does the same for the next frame only (the frame capture). And
 * replay(calls, idleAfter, ended), before main, hands the loop a session's calls,
 * [{idle, event}], to make from the program's start, then idleAfter idle steps, and calls
 * ended(made) after the last, with the count of calls made: fewer than all of them where the
 * program ended (exit) at the last one made.
 */

var LibraryRingSceneGlutLoop = {
  $GlutLoop__deps: ['$GLUT', '$GlutInput'],
  $GlutLoop: {
    idleTimer: null,      // the one pending idle step, if any
    frameRequest: null,   // the pending frame, if any
    hidden: false,        // the page is hidden: no step and no frame until it is shown
    heldRedisplay: false, // a redisplay was asked for while hidden
    ended: false,
    framesDrawn: 0,       // read by the tests, as a sign that a frame was drawn
    firstFrameAt: null,   // performance.now() when the first frame was drawn, for the benchmark
    idleSteps: 0,         // likewise, for the pace
    // Step mode: the loop delivers nothing by itself, and each step makes one handler call.
    stepping: false,
    queue: [],            // the inputs' events not yet delivered, oldest first
    steppedFrame: false,  // a redisplay asked for while stepping, drawn as a step of its own
    // A session being replayed: its calls, the next one, the idle steps still to make before it
    // and after the last, and the last reshape it made.
    replaying: null,
    // The stream's listeners, in the order they subscribed, and [{begin, end, once}] around
    // every frame (once: the next only). Each list is replaced, never changed in place, so that
    // a message or a frame goes through the list as it stood when it began, without a copy.
    listeners: [],
    arounds: [],
    calls: 0,             // the handler calls made since the program's start
    redisplays: 0,        // the redisplay requests made by the handlers, quiet ones too
    // The lesson runs calls again, quietly: nothing is published, the page is told nothing, and
    // a redisplay they ask for only marks a frame as asked for.
    quiet: false,
    replayed: null,       // the session replayed, kept after its end, for the lesson to go back into

    // A listener of the stream, until the function given is called; once the program has
    // ended there is nothing more to hear.
    subscribe: function(listener) {
      if (GlutLoop.ended) return function() {};
      GlutLoop.listeners = GlutLoop.listeners.concat([listener]);
      return function() {
        GlutLoop.listeners = GlutLoop.listeners.filter(function(l) { return l !== listener; });
      };
    },
    // Every listener hears the message, in the order they subscribed; a quiet call publishes
    // nothing.
    publish: function(message) {
      if (GlutLoop.quiet) return;
      var listeners = GlutLoop.listeners;
      for (var k = 0; k < listeners.length; k++) listeners[k](message);
    },
    // Around every frame, until the function given is called; once, around the next frame only.
    aroundFrames: function(around) { return GlutLoop.addAround(around, false); },
    aroundNextFrame: function(around) {
      return GlutLoop.ended ? function() {} : GlutLoop.addAround(around, true);
    },
    addAround: function(around, once) {
      var entry = {begin: around.begin, end: around.end, once: once};
      GlutLoop.arounds = GlutLoop.arounds.concat([entry]);
      return function() {
        GlutLoop.arounds = GlutLoop.arounds.filter(function(a) { return a !== entry; });
      };
    },
    // A frame drawn (draw()) with what is around it: begun in order, ended in the reverse
    // order; those for this frame only are taken off first.
    aroundFrame: function(draw) {
      var arounds = GlutLoop.arounds;
      if (arounds.some(function(a) { return a.once; })) GlutLoop.arounds = arounds.filter(function(a) { return !a.once; });
      for (var k = 0; k < arounds.length; k++) arounds[k].begin();
      try {
        draw();
      } finally {
        for (var e = arounds.length - 1; e >= 0; e--) arounds[e].end();
      }
    },
    // Before main: the session's calls are made from the program's start, in place of the
    // reshape the window would make.
    replay: function(calls, idleAfter, ended) {
      GlutLoop.replaying = GlutLoop.replayed = {calls: calls, at: 0, idleLeft: calls.length ? calls[0].idle : idleAfter,
                                                idleAfter: idleAfter, ended: ended, reshaped: null, started: false};
    },

    // The kinds of input that GLUT delivers, one entry a kind, by its event's what: its
    // handler's slot in GLUT, what GLUT passes the handler (the event's fields, in order) and
    // the call's signature, the names GLUT gives its values (names: by argument, a list by
    // value, or 'special' for GLUT's special keys, web/glut/glut_input.js), the session's letter
    // for it (web/lesson/session.js), the program's handler for it (app/event_wiring.cpp), and
    // the argument that is a character (char: 0 to 255) or whether they are sizes (0 or more).
    // The loop, the sessions, the lesson's words and the timeline all read it from here.
    kKinds: {
      keyboard: {slot: 'keyboardFunc', args: ['code', 'x', 'y'], signature: 'viii', letter: 'k', handler: 'onKey',
                 char: 'code'},
      special: {slot: 'specialFunc', args: ['key', 'x', 'y'], signature: 'viii', letter: 's', handler: 'onSpecialKey',
                names: {key: 'special'}},
      mouse: {slot: 'mouseFunc', args: ['button', 'state', 'x', 'y'], signature: 'viiii', letter: 'm',
              handler: 'onMouseButton',
              names: {button: ['GLUT_LEFT_BUTTON', 'GLUT_MIDDLE_BUTTON', 'GLUT_RIGHT_BUTTON'], state: ['GLUT_DOWN', 'GLUT_UP']}},
      motion: {slot: 'motionFunc', args: ['x', 'y'], signature: 'vii', letter: 'v', handler: 'onMouseMotion'},
      reshape: {slot: 'reshapeFunc', args: ['width', 'height'], signature: 'vii', letter: 'r', handler: 'onReshape',
                sizes: true},
    },
    // The name GLUT gives an input's value (GLUT_LEFT_BUTTON), or null where it gives none.
    valueName: function(what, arg, value) {
      var names = (GlutLoop.kKinds[what].names || {})[arg];
      if (names == 'special') return GlutInput.specialKeyName(value) || null;
      return names && names[value] || null;
    },
    // A handler called with an event's arguments, by the call's signature.
    kCallers: {
      vii: function(handler, a) { {{{ makeDynCall('vii', 'handler') }}}(a[0], a[1]); },
      viii: function(handler, a) { {{{ makeDynCall('viii', 'handler') }}}(a[0], a[1], a[2]); },
      viiii: function(handler, a) { {{{ makeDynCall('viiii', 'handler') }}}(a[0], a[1], a[2], a[3]); },
    },

    // Every handler runs through here: nothing runs once the program has ended, the call is
    // published before and after, and the exit that a handler makes (which the runtime throws
    // as ExitStatus) is the program's end, not an error.
    runHandler: function(handler, event, run) {
      if (GlutLoop.ended) return;
      GlutLoop.publish({type: 'call', event: event, handler: handler});
      GlutLoop.calls++;
      try {
        run();
        GlutLoop.publish({type: 'called', event: event, handler: handler,
                          frameAfter: GlutLoop.steppedFrame || GlutLoop.frameRequest !== null, exited: null});
      } catch (e) {
        // An exit that the handler made is published with its status.
        GlutLoop.publish({type: 'called', event: event, handler: handler, frameAfter: false,
                          exited: e instanceof ExitStatus ? e.status : null});
        if (!(e instanceof ExitStatus)) throw e;
        var replaying = GlutLoop.replaying;
        GLUT.end();
        if (Module['onProgramEnd']) Module['onProgramEnd'](e.status);
        // A replay that the program's end cut short ends at the call that ended it.
        if (replaying) replaying.ended(replaying.at);
      }
    },

    // An input's handler call: made now, or, in step mode or during a replay, queued for a
    // step or the replay's end to make it. The call's arguments are taken when the input comes,
    // as a window system's event holds them; the handler is the one in the slot when the call
    // is made.
    dispatch: function(event) {
      if (!GLUT[GlutLoop.kKinds[event.what].slot]) return;
      if (GlutLoop.stepping || GlutLoop.replaying) {
        // One window has one size: a resize that follows a resize still waiting tells the
        // newest size in its place, as the window system tells only the last.
        var q = GlutLoop.queue, last = q[q.length - 1];
        if (event.what == 'reshape' && last && last.what == 'reshape') q.pop();
        q.push(event);
        GlutLoop.steppingChanged();
        return;
      }
      GlutLoop.deliver(event);
    },

    // An input's call, to the handler in its slot now, if there is one, with what GLUT passes.
    deliver: function(e, quietly) {
      // The window's own resize (a replay's tells the size it recorded) takes effect now.
      if (e.what == 'reshape' && !e.replayed && !quietly) GLUT.takeHeldResize();
      var kind = GlutLoop.kKinds[e.what], handler = GLUT[kind.slot];
      if (!handler) return;
      var call = quietly ? function(h, e, run) { run(); } : GlutLoop.runHandler;
      call(handler, e, function() {
        GlutLoop.kCallers[kind.signature](handler, kind.args.map(function(a) { return e[a]; }));
      });
    },

    // A button that the program holds down (its record says so, from a press whose release the
    // lesson has dropped) where nothing will release it: neither the mouse nor a touch holds it,
    // no waiting input releases it, and no replay will. Its release waits first, where the
    // program last saw the pointer, as GLUT releases a button whose grab is lost. Says whether
    // one was queued.
    releaseHeld: function(button, x, y) {
      if (GlutLoop.replaying || GlutLoop.ended || !GLUT.mouseFunc) return false;
      if ((GlutInput.mouseHeld & (1 << button)) || (GlutInput.gesture && GlutInput.gesture != 'done')) return false;
      if (GlutLoop.queue.some(function(e) { return e.what == 'mouse' && e.button == button && e.state == 1; })) return false;
      GlutLoop.queue.unshift({what: 'mouse', button: button, state: 1 /* GLUT_UP */, x: x, y: y});
      GlutLoop.steppingChanged();
      return true;
    },

    deliverQueued: function() {
      while (GlutLoop.queue.length && !GlutLoop.ended) GlutLoop.deliver(GlutLoop.queue.shift());
    },

    // One step: one handler call, the oldest queued input's, else the frame asked for, else
    // one idle step if an idle handler is registered. Says which, or null for none.
    step: function() {
      if (GlutLoop.ended) return null;
      // A replay's calls come first, each followed by the frame it asks for; live inputs wait.
      if (GlutLoop.replaying) {
        if (GlutLoop.steppedFrame && GlutLoop.replaying.started) return GlutLoop.frameStep();
        var replayed = GlutLoop.replayStep();
        if (replayed) return replayed;
      }
      var queued = GlutLoop.queue.shift();
      if (queued) {
        GlutLoop.steppingChanged();
        GlutLoop.deliver(queued);
        return queued;
      }
      if (GlutLoop.steppedFrame) return GlutLoop.frameStep();
      if (GLUT.idleFunc) {
        GlutLoop.runIdle();
        return {what: 'idle'};
      }
      return null;
    },

    // What the next step would make, without making it: an input's event, {what: 'display'},
    // {what: 'idle'} (a replay's marked replayed), or null.
    peek: function() {
      if (GlutLoop.ended) return null;
      var r = GlutLoop.replaying;
      if (r) {
        if (GlutLoop.steppedFrame && r.started) return {what: 'display'};
        if (r.idleLeft > 0) return {what: 'idle', replayed: true};
        if (r.at < r.calls.length) return r.calls[r.at].event;
      }
      if (GlutLoop.queue.length) return GlutLoop.queue[0];
      if (GlutLoop.steppedFrame) return {what: 'display'};
      return GLUT.idleFunc ? {what: 'idle'} : null;
    },

    frameStep: function() {
      GlutLoop.steppedFrame = false;
      GlutLoop.steppingChanged();
      GlutLoop.drawFrame();
      return {what: 'display'};
    },

    // The loop's own state between handler calls, as the lesson keeps it to go back: the idle
    // handler registered, a frame asked for, where the pointer is, and how far a replay is.
    // A replay whose cursor has passed its last step is over, though the step that made it
    // (whose checkpoint this may be) has not yet ended it: put back, it is not replaying.
    state: function() {
      var r = GlutLoop.replayed;
      return {idleFunc: GLUT.idleFunc, frame: GlutLoop.steppedFrame, pointer: GlutInput.pointer, calls: GlutLoop.calls,
              replay: r && {at: r.at, idleLeft: r.idleLeft, started: r.started,
                            active: GlutLoop.replaying === r && !GlutLoop.replayOver(r)}};
    },
    setState: function(state) {
      var r = GlutLoop.replayed;
      GLUT.idleFunc = state.idleFunc;
      GlutLoop.steppedFrame = state.frame;
      GlutInput.pointer = state.pointer;
      GlutLoop.calls = state.calls;
      if (r && state.replay) {
        r.at = state.replay.at;
        r.idleLeft = state.replay.idleLeft;
        r.started = state.replay.started;
        GlutLoop.replaying = state.replay.active ? r : null;
      }
    },

    // Calls made again by the lesson, quietly (run), then the page told where the loop stands.
    quietly: function(run) {
      GlutLoop.quiet = true;
      try {
        run();
      } finally {
        GlutLoop.quiet = false;
      }
      if (Module['onIdleChange']) Module['onIdleChange'](GLUT.idleFunc != 0);
      GlutLoop.steppingChanged();
    },

    // One call made again, as it was made (an input's event, an idle step, a frame), with the
    // replay's cursor moved as that call moved it; a frame is drawn only where draw is true.
    // Within quietly() only, and never one that ends the program.
    quietStep: function(event, frameAfter, skip, draw) {
      var r = event.replayed ? GlutLoop.replaying : null;
      if (r) GlutLoop.moveCursor(r);
      GlutLoop.calls++;
      if (!skip) {
        if (event.what == 'idle') {
          if (GLUT.idleFunc) {{{ makeDynCall('v', 'GLUT.idleFunc') }}}();
        } else if (event.what == 'display') {
          if (draw) GlutLoop.drawQuietly();
        } else {
          // The pointer is where the window last told it: a replay's calls tell it nothing.
          if (!event.replayed && (event.what == 'mouse' || event.what == 'motion')) GlutInput.pointer = {x: event.x, y: event.y};
          GlutLoop.deliver(event, true);
        }
      }
      if (r) GlutLoop.settleReplay(r);
      if (r && GlutLoop.replayOver(r)) GlutLoop.replaying = null;
      GlutLoop.steppedFrame = frameAfter;
    },

    // The frame at the record as it stands, drawn for the lesson: published to nobody, with
    // what is around frames (an experiment, a capture asked for).
    drawQuietly: function() {
      GlutLoop.aroundFrame(function() { {{{ makeDynCall('v', 'GLUT.displayFunc') }}}(); });
      GlutLoop.framesDrawn++;
    },

    // Step mode on: the loop holds what is pending. Off: what is queued is delivered, in order,
    // and the loop runs free again.
    setStepping: function(on) {
      if (on == GlutLoop.stepping || GlutLoop.ended) return;
      if (on) {
        GlutLoop.stepping = true;
        if (GlutLoop.hold()) GlutLoop.steppedFrame = true;
      } else {
        GlutLoop.stepping = false;
        GlutLoop.runReplay();
        GlutLoop.deliverQueued();
        if (GlutLoop.steppedFrame) {
          GlutLoop.steppedFrame = false;
          GlutLoop.requestFrame();
        }
        GlutLoop.scheduleIdle();
      }
      GlutLoop.steppingChanged();
    },

    // The replay's next call: an idle step while the call has some before it, else the call
    // itself, as GLUT delivers an input. Says which, or null once the replay has ended.
    replayStep: function() {
      var r = GlutLoop.replaying;
      if (!r || GlutLoop.ended) return null;
      GlutLoop.settleReplay(r);
      var made = r.idleLeft > 0 || r.at < r.calls.length ? GlutLoop.moveCursor(r) : null;
      if (made && made.what == 'idle') {
        // A session that was changed may make steps with no idle handler registered: they are
        // lost, and the record at the end says so.
        if (GLUT.idleFunc) GlutLoop.runIdle(made);
      } else if (made) {
        GlutLoop.deliver(made);
      }
      GlutLoop.settleReplay(r);
      // It ends with its last call or step, not with the step after.
      if (GlutLoop.replaying === r && GlutLoop.replayOver(r)) GlutLoop.endReplay();
      return made;
    },

    // The idle steps that a changed session makes with no idle handler registered are lost at
    // once, not one empty step each: every step of a replay is then a call the timeline keeps,
    // and going back to one moves the cursor as the step did.
    settleReplay: function(r) {
      if (!GLUT.idleFunc) r.idleLeft = 0;
    },
    replayOver: function(r) {
      return r.at == r.calls.length && r.idleLeft == 0;
    },

    // The replay's cursor moved past its next step: an idle step while the call has some before
    // it, else the call. Says which (a call by its event), for a step made or made again.
    moveCursor: function(r) {
      r.started = true; // the frames it asks for come after its first call, not before
      if (r.idleLeft > 0) {
        r.idleLeft--;
        return {what: 'idle', replayed: true};
      }
      var call = r.calls[r.at++];
      r.idleLeft = r.at < r.calls.length ? r.calls[r.at].idle : r.idleAfter;
      if (call.event.what == 'reshape') r.reshaped = call.event;
      return call.event;
    },

    // The whole replay at once, unless the page steps it.
    runReplay: function() {
      while (GlutLoop.replaying && !GlutLoop.stepping && !GlutLoop.ended) GlutLoop.replayStep();
    },

    // The replay has ended: whoever handed it over hears of it, the program is told of the window's size if
    // the session gave it none or another, and what waited runs.
    endReplay: function() {
      var r = GlutLoop.replaying;
      GlutLoop.replaying = null;
      r.ended(r.at);
      if (!r.reshaped || r.reshaped.width != GLUT.width || r.reshaped.height != GLUT.height)
        GLUT.deliverReshape();
      if (!GlutLoop.stepping) {
        GlutLoop.deliverQueued();
        GlutLoop.scheduleIdle();
      }
      GlutLoop.steppingChanged();
    },

    // The pending idle step and frame, cancelled; says whether a frame was pending.
    hold: function() {
      var framePending = GlutLoop.frameRequest !== null;
      if (GlutLoop.idleTimer) clearTimeout(GlutLoop.idleTimer);
      if (GlutLoop.frameRequest) cancelAnimationFrame(GlutLoop.frameRequest);
      GlutLoop.idleTimer = GlutLoop.frameRequest = null;
      return framePending;
    },

    // The page is told what the next steps would be.
    steppingChanged: function() {
      if (!GlutLoop.quiet && Module['onSteppingChange']) {
        Module['onSteppingChange']({stepping: GlutLoop.stepping, queue: GlutLoop.queue.slice(),
                                    frame: GlutLoop.steppedFrame, idle: GLUT.idleFunc != 0});
      }
    },

    idleStep: function() {
      GlutLoop.idleTimer = null;
      if (!GLUT.idleFunc || GlutLoop.ended) return;
      GlutLoop.runIdle();
      GlutLoop.scheduleIdle();
    },

    // An idle step; a replay's is marked so (event), for the lesson to move the replay's cursor
    // past it when it makes the step again.
    runIdle: function(event) {
      GlutLoop.idleSteps++;
      GlutLoop.runHandler(GLUT.idleFunc, event || {what: 'idle'}, function() {
        {{{ makeDynCall('v', 'GLUT.idleFunc') }}}();
      });
    },

    scheduleIdle: function() {
      if (GLUT.idleFunc && !GlutLoop.idleTimer && !GlutLoop.ended && !GlutLoop.hidden && !GlutLoop.stepping)
        GlutLoop.idleTimer = setTimeout(GlutLoop.idleStep, 0);
    },

    drawFrame: function() {
      GlutLoop.frameRequest = null;
      if (!GLUT.displayFunc || GlutLoop.ended) return;
      GlutLoop.aroundFrame(function() {
        GlutLoop.runHandler(GLUT.displayFunc, {what: 'display'}, function() {
          {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
        });
      });
      GlutLoop.framesDrawn++;
      if (GlutLoop.firstFrameAt === null) GlutLoop.firstFrameAt = performance.now();
    },

    requestFrame: function() {
      if (GlutLoop.quiet) {
        if (GLUT.displayFunc) GlutLoop.steppedFrame = true;
      } else if (GlutLoop.stepping) {
        if (GLUT.displayFunc && !GlutLoop.steppedFrame && !GlutLoop.ended) {
          GlutLoop.steppedFrame = true;
          GlutLoop.steppingChanged();
        }
      } else if (GlutLoop.hidden) GlutLoop.heldRedisplay = true;
      else if (GLUT.displayFunc && !GlutLoop.frameRequest && !GlutLoop.ended)
        GlutLoop.frameRequest = requestAnimationFrame(GlutLoop.drawFrame);
    },

    // Hidden, the loop holds what is pending; shown again, it takes it up.
    onVisibilitychange: function() {
      GlutLoop.hidden = document.visibilityState == 'hidden';
      if (GlutLoop.hidden) {
        if (GlutLoop.hold()) GlutLoop.heldRedisplay = true;
        return;
      }
      if (GlutLoop.heldRedisplay) {
        GlutLoop.heldRedisplay = false;
        GlutLoop.requestFrame();
      }
      GlutLoop.scheduleIdle();
    },

    // The program's start: a replay's calls, else the window's first reshape; then its frame.
    start: function() {
      GlutLoop.hidden = document.visibilityState == 'hidden';
      GlutLoop.publish({type: 'start'});
      if (GlutLoop.replaying) GlutLoop.runReplay();
      else GLUT.deliverReshape();
      GlutLoop.requestFrame();
    },

    // Nothing of the program's runs any more: no step, no frame, no listener.
    end: function() {
      GlutLoop.queue = [];
      GlutLoop.replaying = null;
      GlutLoop.steppedFrame = false;
      GlutLoop.publish({type: 'end'});
      GlutLoop.ended = true;
      GlutLoop.listeners = [];
      GlutLoop.arounds = GlutLoop.arounds.filter(function(a) { return !a.once; });
      GlutLoop.hold();
      // Nothing waits any more, a frame least of all.
      GlutLoop.steppingChanged();
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneGlutLoop);
