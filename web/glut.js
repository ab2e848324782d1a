/*
 * GLUT for the page: every GLUT call the program makes, and nothing of the page's lesson (the
 * Events view is web/events_view.js, the record's reader web/page_state.js). emscripten links
 * a GLUT function of its own for any that the program calls and this file does not define;
 * web/only_our_glut.cmake fails the page's build on such a function, by its name, so that no
 * GLUT whose state this one does not share can stand in. Each difference from emscripten's
 * GLUT fills a gap:
 *
 * - Keys count by the character they type (KeyboardEvent.key), so "+" and "-" work on any
 *   layout and in any browser; key codes as on a US keyboard lose them on AZERTY and QWERTZ,
 *   and Firefox's code for "-" is not mapped at all. Only the keys whose default would scroll
 *   the page and that the program takes (the arrows, space) and the characters the program
 *   receives have their default stopped. F-keys, Home, End, the page keys and every Control or
 *   Meta combination stay the browser's, and still reach the special-key handler: Home, End
 *   and the page keys therefore also scroll the page, as the browser makes them do.
 * - The window's pixels are CSS pixels, as a desktop window's are on a normal screen: the
 *   positions the program is given and the size it is told are the canvas's CSS pixels,
 *   whatever the screen's pixel ratio, so that a drag moves the scene at the same pace under a
 *   finger on a phone as under a mouse on a desktop. Only the drawing buffer is in device
 *   pixels, so that the picture stays sharp; the program's viewport is mapped onto it.
 * - Mouse, touch and pen come through Pointer Events: one finger or a pen is the left button,
 *   and a second finger turns the gesture into a right drag whose vertical travel is the
 *   change in the fingers' distance, so that a pinch zooms. The motion handler gets the
 *   pointer's new position, so that a drag takes its last step; a drag goes on outside the
 *   canvas until the button is released, as under X's pointer grab; and every way a press can
 *   end (a release, a cancelled or lost pointer, the window losing the focus, a move without
 *   the button) releases it, so no button sticks.
 * - One idle chain, however often the idle handler is registered again: registering it twice
 *   within one timer tick started a second chain, and every quick pause and resume raised the
 *   pace.
 * - A frame is requested only on a redisplay request, so that a paused page costs nothing.
 * - While the page is hidden (another tab, a locked phone) the loop holds its idle steps and
 *   frames, and takes them up again when the page is shown: nobody sees the picture meanwhile.
 * - exit() ends the program: no further handler runs, no frame is drawn, the last frame stays,
 *   and nothing is thrown to the console.
 * - The drawing buffer follows the canvas's size on the screen (the browser's zoom, another
 *   screen, full screen); the program hears each change of its CSS size as a resize.
 * - No WebGL, or a lost context, ends the program with a message instead of an exception.
 * - The emulation's own invalid call on a missing attribute never reaches WebGL, so that the
 *   program's error check reports only what the program did, in every browser.
 * - Step mode holds the loop for the page's lesson: every input waits in a queue, and each step
 *   makes one handler call, the oldest input's, else the frame asked for, else an idle step.
 *   It changes when a handler runs, never what it does.
 * - A session (web/session.js) is recorded as the handler calls GLUT makes, and replayed from
 *   the program's start by making the same calls with the same idle steps between them, at
 *   once or, in step mode, one a step; live inputs wait until the replay ends.
 * - One observer (GLUT.observer, null unless the page's lesson watches) is told before and
 *   after each handler runs, at each redisplay request and at each registration of the idle
 *   handler, and one watch (GLUT.frameWatch) before and after the next frame only. Unwatched,
 *   GLUT does nothing for them.
 */

var LibraryRingSceneGlut = {
  // Step mode, on or off, and one step of it (the event that ran, or null): set before main
  // runs, so that a run can start held.
  $GLUT__postset: "Module['glutStepping'] = function(on) { GLUT.setStepping(on); }; " +
                  "Module['glutStep'] = function() { return GLUT.step(); };",
  $GLUT: {
    // The program's handlers, by the table indices GLUT is given.
    idleFunc: 0,
    displayFunc: 0,
    keyboardFunc: 0,
    specialFunc: 0,
    reshapeFunc: 0,
    motionFunc: 0,
    mouseFunc: 0,
    displayMode: 0,

    // The window: its size in CSS pixels, as the program is told it, and the program's last
    // viewport in those pixels ([x, y, width, height]), which is mapped onto the drawing buffer.
    width: 0,
    height: 0,
    viewport: null,
    setBufferViewport: null, // the context's own viewport call

    // The loop.
    idleTimer: null,    // the one pending idle step, if any
    frameRequest: null, // the pending frame, if any
    hidden: false,      // the page is hidden: no step and no frame until it is shown
    heldRedisplay: false, // a redisplay was asked for while hidden
    ended: false,
    framesDrawn: 0,     // read by the tests, as a sign that a frame was drawn
    firstFrameAt: null, // performance.now() when the first frame was drawn, for the benchmark
    idleSteps: 0,       // likewise, for the pace
    listeners: [],      // [target, type, listener, options], removed at the end
    resizeObserver: null,
    observer: null,     // told of every handler call, redisplay request and idle registration
    frameWatch: null,   // told before and after the next frame only (the page's frame capture)
    recorder: null,     // told of every handler call while a session is recorded
    // A session being replayed: {calls: [{idle, event}], at, idleLeft, idleAfter, record}, the
    // next call and the idle steps still to make before it. Live inputs wait until it ends.
    replay: null,
    // Step mode: GLUT delivers nothing by itself, and each step makes one handler call.
    stepping: false,
    queue: [],          // the inputs' events not yet delivered, oldest first
    steppedFrame: false, // a redisplay asked for while stepping, drawn as a step of its own

    // The pointer: the last position the program was given, in window pixels.
    pointer: {x: 0, y: 0},
    mouseHeld: 0,       // bit b set while GLUT button b, pressed on the canvas, is held
    mouseId: null,      // the mouse pointer that pressed them
    // Touches and pens, by pointer: one is the left button, two a right drag (a pinch).
    touches: {},        // pointerId -> latest position, while down on the canvas
    touchOrder: [],     // their ids in the order they came down
    gesture: null,      // null, 'left', 'pinch', or 'done' until every finger has lifted
    pinch: null,        // {x, y, distance}: where the right press was made, at what distance

    // GLUT's special-key codes, by KeyboardEvent.key.
    specialKeys: {
      'F1': 1, 'F2': 2, 'F3': 3, 'F4': 4, 'F5': 5, 'F6': 6, 'F7': 7, 'F8': 8, 'F9': 9,
      'F10': 10, 'F11': 11, 'F12': 12, 'ArrowLeft': 100, 'ArrowUp': 101, 'ArrowRight': 102,
      'ArrowDown': 103, 'PageUp': 104, 'PageDown': 105, 'Home': 106, 'End': 107, 'Insert': 108,
    },
    // The special keys whose default would scroll the page.
    scrollingKeys: {'ArrowLeft': 1, 'ArrowUp': 1, 'ArrowRight': 1, 'ArrowDown': 1},
    // Named keys that type a character, with the code an X11 GLUT reports for them. Tab is not
    // among them: it moves the focus on.
    characterKeys: {'Enter': 13, 'Escape': 27, 'Backspace': 8, 'Delete': 127},
    // A mouse's buttons as GLUT numbers them (0 left, 1 middle, 2 right), and their bits in
    // PointerEvent.buttons.
    buttonBits: [1, 4, 2],

    listen: function(target, type, listener, options) {
      target.addEventListener(type, listener, options);
      GLUT.listeners.push([target, type, listener, options]);
    },

    // Every handler runs through here: nothing runs once the program has ended, the observer
    // is told, and the exit that a handler makes (which the runtime throws as ExitStatus) is
    // the program's end, not an error.
    runHandler: function(handler, event, run) {
      if (GLUT.ended) return;
      if (GLUT.recorder) GLUT.recorder(event);
      var observer = GLUT.observer;
      var watched = observer ? observer.before(event, handler) : null;
      try {
        run();
        if (observer) observer.after(watched);
      } catch (e) {
        if (observer) observer.after(watched);
        if (!(e instanceof ExitStatus)) throw e;
        GLUT.end();
        if (Module['onProgramEnd']) Module['onProgramEnd'](e.status);
      }
    },

    // An input's handler call: made now, or, in step mode or during a replay, queued for a
    // step or the replay's end to make it. The call's arguments are taken when the input comes,
    // as a window system's event holds them; the handler is the one in the slot when the call
    // is made.
    dispatch: function(event) {
      if (!GLUT[GLUT.kSlots[event.what]]) return;
      if (GLUT.stepping || GLUT.replay) {
        GLUT.queue.push(event);
        GLUT.steppingChanged();
        return;
      }
      GLUT.deliver(event);
    },

    // One step: one handler call, the oldest queued input's, else the frame asked for, else
    // one idle step if an idle handler is registered. Says which, or null for none.
    step: function() {
      if (GLUT.ended) return null;
      // A replay's calls come first, each followed by the frame it asks for; live inputs wait.
      if (GLUT.replay) {
        if (GLUT.steppedFrame && GLUT.replay.started) return GLUT.frameStep();
        var replayed = GLUT.replayStep();
        if (replayed) return replayed;
      }
      var queued = GLUT.queue.shift();
      if (queued) {
        GLUT.steppingChanged();
        GLUT.deliver(queued);
        return queued;
      }
      if (GLUT.steppedFrame) return GLUT.frameStep();
      if (GLUT.idleFunc) {
        GLUT.runIdle();
        return {what: 'idle'};
      }
      return null;
    },

    frameStep: function() {
      GLUT.steppedFrame = false;
      GLUT.steppingChanged();
      GLUT.drawFrame();
      return {what: 'display'};
    },

    // Step mode on: the loop holds what is pending. Off: what is queued is delivered, in order,
    // and the loop runs free again.
    setStepping: function(on) {
      if (on == GLUT.stepping || GLUT.ended) return;
      if (on) {
        GLUT.stepping = true;
        if (GLUT.holdLoop()) GLUT.steppedFrame = true;
      } else {
        GLUT.stepping = false;
        GLUT.runReplay();
        while (GLUT.queue.length && !GLUT.ended) GLUT.deliver(GLUT.queue.shift());
        if (GLUT.steppedFrame) {
          GLUT.steppedFrame = false;
          GLUT.requestFrame();
        }
        GLUT.scheduleIdle();
      }
      GLUT.steppingChanged();
    },

    // The replay's next call: an idle step while the call has some before it, else the call
    // itself, as GLUT delivers an input. Says which, or null once the replay has ended.
    replayStep: function() {
      var r = GLUT.replay;
      if (!r || GLUT.ended) return null;
      r.started = true; // the frames it asks for come after its first call, not before
      var made;
      if (r.idleLeft > 0) {
        r.idleLeft--;
        // A session that was changed may make steps with no idle handler registered: they are
        // lost, and the record at the end says so.
        if (GLUT.idleFunc) GLUT.runIdle();
        made = {what: 'idle', replayed: true};
      } else if (r.at < r.calls.length) {
        var call = r.calls[r.at++];
        r.idleLeft = r.at < r.calls.length ? r.calls[r.at].idle : r.idleAfter;
        if (call.event.what == 'reshape') r.reshaped = call.event;
        GLUT.deliver(call.event);
        made = call.event;
      } else {
        made = null; // a session with no call and no step
      }
      // It ends with its last call or step, not with the step after.
      if (GLUT.replay === r && r.at == r.calls.length && r.idleLeft == 0) GLUT.endReplay();
      return made;
    },

    // The whole replay at once, unless the page steps it.
    runReplay: function() {
      while (GLUT.replay && !GLUT.stepping && !GLUT.ended) GLUT.replayStep();
    },

    // The replay has ended: the program is told of the window's size if the session gave it
    // none or another, the page of the record the session ended with, and what waited runs.
    endReplay: function() {
      var r = GLUT.replay;
      GLUT.replay = null;
      if (Module['onReplayEnd']) Module['onReplayEnd'](r.record, r.calls.length);
      if (!r.reshaped || r.reshaped.width != GLUT.width || r.reshaped.height != GLUT.height)
        GLUT.deliverReshape(GLUT.width, GLUT.height);
      if (!GLUT.stepping) {
        while (GLUT.queue.length && !GLUT.ended) GLUT.deliver(GLUT.queue.shift());
        GLUT.scheduleIdle();
      }
      GLUT.steppingChanged();
    },

    // An input's handler slot, by its event.
    kSlots: {keyboard: 'keyboardFunc', special: 'specialFunc', mouse: 'mouseFunc', motion: 'motionFunc',
             reshape: 'reshapeFunc'},

    // An input's call, to the handler in its slot now, if there is one, with what GLUT passes.
    deliver: function(e) {
      var handler = GLUT[GLUT.kSlots[e.what]];
      if (!handler) return;
      GLUT.runHandler(handler, e, function() {
        switch (e.what) {
        case 'keyboard': {{{ makeDynCall('viii', 'handler') }}}(e.code, e.x, e.y); break;
        case 'special': {{{ makeDynCall('viii', 'handler') }}}(e.key, e.x, e.y); break;
        case 'mouse': {{{ makeDynCall('viiii', 'handler') }}}(e.button, e.state, e.x, e.y); break;
        case 'motion': {{{ makeDynCall('vii', 'handler') }}}(e.x, e.y); break;
        case 'reshape': {{{ makeDynCall('vii', 'handler') }}}(e.width, e.height); break;
        }
      });
    },

    // The pending idle step and frame, cancelled; says whether a frame was pending.
    holdLoop: function() {
      var framePending = GLUT.frameRequest !== null;
      if (GLUT.idleTimer) clearTimeout(GLUT.idleTimer);
      if (GLUT.frameRequest) cancelAnimationFrame(GLUT.frameRequest);
      GLUT.idleTimer = GLUT.frameRequest = null;
      return framePending;
    },

    // The page is told what the next steps would be.
    steppingChanged: function() {
      if (Module['onSteppingChange']) {
        Module['onSteppingChange']({stepping: GLUT.stepping, queue: GLUT.queue.slice(),
                                    frame: GLUT.steppedFrame, idle: GLUT.idleFunc != 0});
      }
    },

    deliverSpecial: function(key) {
      GLUT.dispatch({what: 'special', key: key, x: GLUT.pointer.x, y: GLUT.pointer.y});
    },

    deliverKey: function(code) {
      GLUT.dispatch({what: 'keyboard', code: code, x: GLUT.pointer.x, y: GLUT.pointer.y});
    },

    deliverButton: function(button, state, at) {
      GLUT.pointer = at;
      GLUT.dispatch({what: 'mouse', button: button, state: state, x: at.x, y: at.y});
    },

    // Motion to where the pointer already is makes no call, as no X event reports it.
    deliverMotion: function(at) {
      if (at.x == GLUT.pointer.x && at.y == GLUT.pointer.y) return;
      GLUT.pointer = at;
      GLUT.dispatch({what: 'motion', x: at.x, y: at.y});
    },

    deliverReshape: function(width, height) {
      GLUT.dispatch({what: 'reshape', width: width, height: height});
    },

    onKeydown: function(event) {
      var key = event.key;
      // Shortcuts (Control or Command, not AltGr) stay the browser's.
      var shortcut = (event.ctrlKey || event.metaKey) && !event.altKey;
      if (GLUT.specialKeys.hasOwnProperty(key)) {
        if (!shortcut && GLUT.scrollingKeys.hasOwnProperty(key)) event.preventDefault();
        GLUT.deliverSpecial(GLUT.specialKeys[key]);
        return;
      }
      var code = null;
      if (GLUT.characterKeys.hasOwnProperty(key)) code = GLUT.characterKeys[key];
      else if (key.length == 1 && key.charCodeAt(0) < 256) code = key.charCodeAt(0);
      if (code === null || shortcut || !GLUT.keyboardFunc) return;
      event.preventDefault(); // space would scroll the page
      GLUT.deliverKey(code);
    },

    // The event's position in window pixels (the canvas's CSS pixels), origin top-left.
    positionOf: function(event) {
      var rect = Module['canvas'].getBoundingClientRect();
      var x = rect.width > 0 ? (event.clientX - rect.left) * GLUT.width / rect.width : 0;
      var y = rect.height > 0 ? (event.clientY - rect.top) * GLUT.height / rect.height : 0;
      return {x: Math.floor(x), y: Math.floor(y)};
    },

    releaseMouseButton: function(button, at) {
      GLUT.mouseHeld &= ~(1 << button);
      GLUT.deliverButton(button, 1 /* GLUT_UP */, at);
    },

    // Every mouse button still held, released where the program last saw the pointer.
    releaseMouse: function() {
      for (var b = 0; b < 3; b++)
        if (GLUT.mouseHeld & (1 << b)) GLUT.releaseMouseButton(b, GLUT.pointer);
    },

    // The touch gesture's button released: a one-finger press where it ends, a pinch's where
    // the program last saw it.
    endGesture: function(at) {
      if (GLUT.gesture == 'left') GLUT.deliverButton(0 /* GLUT_LEFT_BUTTON */, 1 /* GLUT_UP */, at);
      if (GLUT.gesture == 'pinch') GLUT.deliverButton(2 /* GLUT_RIGHT_BUTTON */, 1 /* GLUT_UP */, GLUT.pointer);
    },

    // The mouse's buttons brought in line with those the event says are held. A change that
    // this very event reports (a release, or a second button pressed or released during a
    // drag) happens at its position; a release that came with no event of its own (the button
    // let go outside the window, say) where the program last saw the pointer.
    followMouseButtons: function(event, at) {
      var changeHere = event.type == 'pointerup' || event.button >= 0;
      for (var b = 0; b < 3; b++) {
        var held = (GLUT.mouseHeld & (1 << b)) != 0;
        var down = (event.buttons & GLUT.buttonBits[b]) != 0;
        if (!held && down && event.type == 'pointermove') {
          GLUT.mouseHeld |= 1 << b;
          GLUT.deliverButton(b, 0 /* GLUT_DOWN */, at);
        } else if (held && !down) {
          GLUT.releaseMouseButton(b, changeHere ? at : GLUT.pointer);
        }
      }
    },

    distance: function(a, b) {
      return Math.sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
    },

    onPointerdown: function(event) {
      var canvas = Module['canvas'];
      var at = GLUT.positionOf(event);
      event.preventDefault();
      canvas.focus({preventScroll: true});
      try {
        canvas.setPointerCapture(event.pointerId);
      } catch (e) {
        // Without capture the window's listeners still follow the drag.
      }
      if (event.pointerType == 'mouse') {
        if (event.button < 0 || event.button > 2) return;
        GLUT.mouseId = event.pointerId;
        GLUT.mouseHeld |= 1 << event.button;
        GLUT.deliverButton(event.button, 0 /* GLUT_DOWN */, at);
        return;
      }
      GLUT.touches[event.pointerId] = at;
      GLUT.touchOrder.push(event.pointerId);
      if (GLUT.gesture === null) {
        GLUT.gesture = 'left';
        GLUT.deliverButton(0 /* GLUT_LEFT_BUTTON */, 0 /* GLUT_DOWN */, at);
      } else if (GLUT.gesture == 'left' && GLUT.touchOrder.length == 2) {
        // The first finger's press ends where it stands, and a right press is made between
        // the two.
        var first = GLUT.touches[GLUT.touchOrder[0]];
        GLUT.deliverButton(0 /* GLUT_LEFT_BUTTON */, 1 /* GLUT_UP */, GLUT.pointer);
        var middle = {x: Math.floor((first.x + at.x) / 2), y: Math.floor((first.y + at.y) / 2)};
        GLUT.gesture = 'pinch';
        GLUT.pinch = {x: middle.x, y: middle.y, distance: GLUT.distance(first, at)};
        GLUT.deliverButton(2 /* GLUT_RIGHT_BUTTON */, 0 /* GLUT_DOWN */, middle);
      }
    },

    onPointermove: function(event) {
      if (event.pointerType == 'mouse') {
        if (GLUT.mouseHeld == 0 || event.pointerId !== GLUT.mouseId) return;
        var at = GLUT.positionOf(event);
        GLUT.followMouseButtons(event, at);
        if (GLUT.mouseHeld != 0) {
          event.preventDefault();
          GLUT.deliverMotion(at);
        }
        return;
      }
      if (!GLUT.touches.hasOwnProperty(event.pointerId)) return;
      event.preventDefault();
      GLUT.touches[event.pointerId] = GLUT.positionOf(event);
      if (GLUT.gesture == 'left') {
        GLUT.deliverMotion(GLUT.touches[event.pointerId]);
      } else if (GLUT.gesture == 'pinch') {
        // Spreading the fingers by d pixels is a drag of d pixels down: it zooms in.
        var d = GLUT.distance(GLUT.touches[GLUT.touchOrder[0]], GLUT.touches[GLUT.touchOrder[1]]);
        GLUT.deliverMotion({x: GLUT.pinch.x, y: GLUT.pinch.y + Math.round(d - GLUT.pinch.distance)});
      }
    },

    // A pointer that lifts, or whose press is cancelled or lost: its button is released. A
    // cancelled one is released where the program last saw it.
    endPointer: function(event, lifted) {
      if (event.pointerType == 'mouse') {
        if (event.pointerId !== GLUT.mouseId) return;
        if (lifted) GLUT.followMouseButtons(event, GLUT.positionOf(event));
        else GLUT.releaseMouse();
        return;
      }
      if (!GLUT.touches.hasOwnProperty(event.pointerId)) return;
      var at = lifted ? GLUT.positionOf(event) : GLUT.pointer;
      delete GLUT.touches[event.pointerId];
      GLUT.touchOrder = GLUT.touchOrder.filter(function(id) { return id !== event.pointerId; });
      GLUT.endGesture(at);
      // The fingers left behind start nothing until every one has lifted.
      GLUT.gesture = GLUT.touchOrder.length == 0 ? null : 'done';
    },

    onPointerup: function(event) { GLUT.endPointer(event, true); },
    onPointercancel: function(event) { GLUT.endPointer(event, false); },

    // The window losing the focus (a dialog, another window): whatever is held is released.
    onBlur: function() {
      GLUT.releaseMouse();
      GLUT.endGesture(GLUT.pointer);
      GLUT.touches = {};
      GLUT.touchOrder = [];
      GLUT.gesture = null;
    },

    idleStep: function() {
      GLUT.idleTimer = null;
      if (!GLUT.idleFunc || GLUT.ended) return;
      GLUT.runIdle();
      GLUT.scheduleIdle();
    },

    runIdle: function() {
      GLUT.idleSteps++;
      GLUT.runHandler(GLUT.idleFunc, {what: 'idle'}, function() {
        {{{ makeDynCall('v', 'GLUT.idleFunc') }}}();
      });
    },

    scheduleIdle: function() {
      if (GLUT.idleFunc && !GLUT.idleTimer && !GLUT.ended && !GLUT.hidden && !GLUT.stepping)
        GLUT.idleTimer = setTimeout(GLUT.idleStep, 0);
    },

    drawFrame: function() {
      GLUT.frameRequest = null;
      if (!GLUT.displayFunc || GLUT.ended) return;
      var watch = GLUT.frameWatch;
      GLUT.frameWatch = null;
      if (watch) watch.begin();
      try {
        GLUT.runHandler(GLUT.displayFunc, {what: 'display'}, function() {
          {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
        });
      } finally {
        if (watch) watch.end();
      }
      GLUT.framesDrawn++;
      if (GLUT.firstFrameAt === null) GLUT.firstFrameAt = performance.now();
    },

    requestFrame: function() {
      if (GLUT.stepping) {
        if (GLUT.displayFunc && !GLUT.steppedFrame && !GLUT.ended) {
          GLUT.steppedFrame = true;
          GLUT.steppingChanged();
        }
      } else if (GLUT.hidden) GLUT.heldRedisplay = true;
      else if (GLUT.displayFunc && !GLUT.frameRequest && !GLUT.ended)
        GLUT.frameRequest = requestAnimationFrame(GLUT.drawFrame);
    },

    // Hidden, the loop holds what is pending; shown again, it takes it up.
    onVisibilitychange: function() {
      GLUT.hidden = document.visibilityState == 'hidden';
      if (GLUT.hidden) {
        if (GLUT.holdLoop()) GLUT.heldRedisplay = true;
        return;
      }
      if (GLUT.heldRedisplay) {
        GLUT.heldRedisplay = false;
        GLUT.requestFrame();
      }
      GLUT.scheduleIdle();
    },

    // The program's viewport, given in window pixels, drawn over the same part of the drawing
    // buffer, in device pixels.
    applyViewport: function() {
      var v = GLUT.viewport, canvas = Module['canvas'];
      if (!v || !GLUT.width || !GLUT.height) return;
      var sx = canvas.width / GLUT.width, sy = canvas.height / GLUT.height;
      GLUT.setBufferViewport(Math.round(v[0] * sx), Math.round(v[1] * sy),
                             Math.round(v[2] * sx), Math.round(v[3] * sy));
    },

    mapViewport: function(ctx) {
      var viewport = ctx.viewport;
      GLUT.setBufferViewport = function(x, y, width, height) { viewport.call(ctx, x, y, width, height); };
      ctx.viewport = function(x, y, width, height) {
        GLUT.viewport = [x, y, width, height];
        GLUT.applyViewport();
      };
    },

    // The window's size, the canvas's on the page in whole CSS pixels.
    windowSize: function() {
      var canvas = Module['canvas'];
      return {width: Math.max(1, canvas.clientWidth), height: Math.max(1, canvas.clientHeight)};
    },

    // The drawing buffer's size for the canvas's size on the page: in device pixels, exact
    // where the browser tells them (devicePixelContentBoxSize), else rounded. The exact count is
    // taken only where it agrees with the pixel ratio to within a pixel: under Chromium's
    // device emulation it counts the real screen's pixels, not the emulated ones.
    bufferSize: function(entry) {
      var canvas = Module['canvas'];
      var ratio = window.devicePixelRatio || 1;
      var rounded = {width: Math.max(1, Math.round(canvas.clientWidth * ratio)),
                     height: Math.max(1, Math.round(canvas.clientHeight * ratio))};
      var box = entry && entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      if (box && Math.abs(box.inlineSize - rounded.width) <= 1 && Math.abs(box.blockSize - rounded.height) <= 1)
        return {width: Math.max(1, box.inlineSize), height: Math.max(1, box.blockSize)};
      return rounded;
    },

    // The canvas's drawing buffer follows its size on the screen, as a window's follows its
    // frame. The program hears of a change of the window's size as of a resize; a change of
    // the pixel ratio alone only maps its viewport anew. Either way the buffer was cleared.
    fitBuffer: function(entry) {
      if (GLUT.ended) return;
      var canvas = Module['canvas'];
      var buffer = GLUT.bufferSize(entry), size = GLUT.windowSize();
      var resized = size.width != GLUT.width || size.height != GLUT.height;
      if (!resized && buffer.width == canvas.width && buffer.height == canvas.height) return;
      canvas.width = buffer.width;
      canvas.height = buffer.height;
      GLUT.width = size.width;
      GLUT.height = size.height;
      if (resized) GLUT.deliverReshape(size.width, size.height);
      GLUT.applyViewport();
      GLUT.requestFrame();
    },

    onResize: function(entries) {
      GLUT.fitBuffer(entries && entries[entries.length - 1]);
    },

    // A change of the pixel ratio alone (the browser's zoom, another screen) changes no CSS size,
    // so it is watched for by itself where the resize observer does not see device pixels.
    watchPixelRatio: function() {
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      var changed = function() {
        query.removeEventListener('change', changed);
        GLUT.fitBuffer(null);
        if (!GLUT.ended) GLUT.watchPixelRatio();
      };
      GLUT.listen(query, 'change', changed);
    },

    // The fixed-function emulation sets the colour attribute's default value on every shader it
    // makes, also on those that have no colour attribute, at location -1. WebGL must report
    // INVALID_VALUE for that, as Firefox does (Chromium ignores it), and the program's
    // once-a-frame check would then print an error that the program never made. The program
    // itself makes no vertexAttrib call: it draws with fixed-function state alone.
    dropUnknownAttributes: function(ctx) {
      var vertexAttrib4fv = ctx.vertexAttrib4fv;
      ctx.vertexAttrib4fv = function(index, values) {
        if (index >= 0) vertexAttrib4fv.call(ctx, index, values);
      };
    },

    // The picture can no longer be drawn: nothing runs any more, and the page says why.
    stop: function(message) {
      GLUT.end();
      if (Module['onGlutStopped']) Module['onGlutStopped'](message);
    },

    // Nothing of the program runs any more: no step, no frame, no listener.
    end: function() {
      if (GLUT.ended) return;
      GLUT.ended = true;
      GLUT.queue = [];
      GLUT.replay = GLUT.recorder = null;
      GLUT.steppedFrame = false;
      if (GLUT.observer && GLUT.observer.end) GLUT.observer.end();
      GLUT.observer = GLUT.frameWatch = null;
      GLUT.holdLoop();
      if (GLUT.resizeObserver) GLUT.resizeObserver.disconnect();
      GLUT.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
      GLUT.listeners = [];
    },
  },

  glutInit: function(argcp, argv) {
    var canvas = Module['canvas'];
    GLUT.listen(canvas, 'keydown', GLUT.onKeydown);
    GLUT.listen(canvas, 'pointerdown', GLUT.onPointerdown);
    GLUT.listen(window, 'pointermove', GLUT.onPointermove, true);
    GLUT.listen(window, 'pointerup', GLUT.onPointerup, true);
    GLUT.listen(window, 'pointercancel', GLUT.onPointercancel, true);
    GLUT.listen(canvas, 'lostpointercapture', GLUT.onPointercancel);
    GLUT.listen(window, 'blur', GLUT.onBlur);
    GLUT.listen(document, 'visibilitychange', GLUT.onVisibilitychange);
    GLUT.listen(canvas, 'contextmenu', function(event) { event.preventDefault(); });
    GLUT.hidden = document.visibilityState == 'hidden';
    // What the page's tests wait on: frames drawn, idle steps taken, and whether it has ended.
    Module['glutCounters'] = function() {
      return {frames: GLUT.framesDrawn, steps: GLUT.idleSteps, ended: GLUT.ended,
              firstFrameAt: GLUT.firstFrameAt};
    };
    // The page's buttons: a key, by its character code or its GLUT special-key code, through
    // the same path as a real key press, at the pointer position the program last saw.
    Module['glutPressKey'] = function(code) { GLUT.deliverKey(code); };
    Module['glutPressSpecialKey'] = function(key) { GLUT.deliverSpecial(key); };
    // Start again: this run ends, with nothing of it left running.
    Module['glutEnd'] = function() { GLUT.end(); };

  },

  glutInitDisplayMode: function(mode) {
    GLUT.displayMode = mode;
  },

  // The size in CSS pixels, where the page has room for it; the drawing buffer is that size in
  // device pixels.
  glutInitWindowSize: function(width, height) {
    var canvas = Module['canvas'];
    canvas.style.width = width + 'px';
    canvas.style.aspectRatio = width + ' / ' + height;
    var size = GLUT.windowSize(), buffer = GLUT.bufferSize(null);
    GLUT.width = size.width;
    GLUT.height = size.height;
    canvas.width = buffer.width;
    canvas.height = buffer.height;
  },

  glutInitWindowPosition: function(x, y) {
    // A canvas stays where the page puts it.
  },

  // The context is made as Browser.createContext makes it, but for the listeners that it adds
  // to the document for pointer lock, which this GLUT never uses and which would outlive a run
  // that the page starts again.
  glutCreateWindow__deps: ['$GL', '$Browser'],
  glutCreateWindow: function(name) {
    // The program's title, in the Latin-1 bytes it passes where GLUT reports no version.
    var title = '';
    for (var p = name; HEAPU8[p]; p++) title += String.fromCharCode(HEAPU8[p]);
    document.title = title;
    if (Module['onTitle']) Module['onTitle'](title);
    var canvas = Module['canvas'];
    var attributes = {
      majorVersion: 1, // the fixed-function emulation is WebGL 1's
      antialias: false,
      depth: (GLUT.displayMode & 0x0010 /* GLUT_DEPTH */) != 0,
      stencil: (GLUT.displayMode & 0x0020 /* GLUT_STENCIL */) != 0,
      alpha: false,
    };
    var reason = '', handle = 0;
    var creationError = function(event) { reason = event.statusMessage || ''; };
    canvas.addEventListener('webglcontextcreationerror', creationError);
    try {
      handle = GL.createContext(canvas, attributes);
    } catch (e) {
      reason = reason || String(e && e.message || e);
    }
    canvas.removeEventListener('webglcontextcreationerror', creationError);
    if (!handle) {
      // The program cannot draw: it is stopped here, before it makes a GL call, and the page
      // says why, in the browser's words where it gives any.
      GLUT.stop({reason: 'no-webgl', detail: reason.replace(/[\s.]+$/, '')});
      throw 'unwind';
    }
    GL.makeContextCurrent(handle);
    Module.ctx = GL.getContext(handle).GLctx;
    Module.useWebGL = true; // the emulation's immediate mode sets itself up only then
    Browser.moduleContextCreatedCallbacks.forEach(function(callback) { callback(); });
    GLUT.dropUnknownAttributes(Module.ctx);
    GLUT.mapViewport(Module.ctx);
    GLUT.listen(canvas, 'webglcontextlost', function(event) {
      GLUT.stop({reason: 'context-lost'});
    });
    return 1;
  },

  glutIdleFunc: function(func) {
    GLUT.idleFunc = func;
    if (GLUT.observer) GLUT.observer.idleRegistered(func);
    if (Module['onIdleChange']) Module['onIdleChange'](func != 0);
    GLUT.scheduleIdle();
  },

  glutKeyboardFunc: function(func) { GLUT.keyboardFunc = func; },
  glutSpecialFunc: function(func) { GLUT.specialFunc = func; },
  glutReshapeFunc: function(func) { GLUT.reshapeFunc = func; },
  glutMouseFunc: function(func) { GLUT.mouseFunc = func; },
  glutMotionFunc: function(func) { GLUT.motionFunc = func; },
  glutDisplayFunc: function(func) { GLUT.displayFunc = func; },

  // The browser shows what was drawn once the frame's callback returns.
  glutSwapBuffers: function() {},

  // Requests made before the next frame are merged into it, as freeglut merges them.
  glutPostRedisplay: function() {
    if (GLUT.observer) GLUT.observer.redisplay();
    GLUT.requestFrame();
  },

  // A session to replay starts with the reshape that it recorded, in place of this one.
  glutMainLoop: function() {
    var canvas = Module['canvas'];
    if (GLUT.replay) GLUT.runReplay();
    else GLUT.deliverReshape(GLUT.width, GLUT.height);
    if (typeof ResizeObserver != 'undefined') {
      GLUT.resizeObserver = new ResizeObserver(GLUT.onResize);
      try {
        GLUT.resizeObserver.observe(canvas, {box: 'device-pixel-content-box'});
      } catch (e) {
        GLUT.resizeObserver.observe(canvas);
      }
    }
    GLUT.watchPixelRatio();
    GLUT.requestFrame();
    if (Module['onMainLoop']) Module['onMainLoop']();
    throw 'unwind';
  },
};

autoAddDeps(LibraryRingSceneGlut, '$GLUT');
mergeInto(LibraryManager.library, LibraryRingSceneGlut);
