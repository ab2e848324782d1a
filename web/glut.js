/*
 * GLUT for the page: every GLUT call the program makes. emscripten's own GLUT is not linked
 * (-sAUTO_JS_LIBRARIES=0), so a GLUT function that is not defined here fails the page's link
 * with its name instead of reaching a GLUT whose state this one does not share. Each difference
 * from emscripten's GLUT fills a gap:
 *
 * - Keys count by the character they type (KeyboardEvent.key), so "+" and "-" work on any
 *   layout and in any browser; key codes as on a US keyboard lose them on AZERTY and QWERTZ,
 *   and Firefox's code for "-" is not mapped at all. Only the keys whose default would scroll
 *   the page (the arrows, space) and the characters the program receives have their default
 *   stopped: F-keys, Home, End, the page keys and every Control or Meta combination stay the
 *   browser's, and still reach the special-key handler.
 * - Mouse, touch and pen come through Pointer Events, in one pixel space with the drawing
 *   buffer: one finger or a pen is the left button, and a second finger turns the gesture into
 *   a right drag whose vertical travel is the change in the fingers' distance, so that a pinch
 *   zooms. The motion handler gets the pointer's new position, so that a drag takes its last
 *   step; a drag goes on outside the canvas until the button is released, as under X's pointer
 *   grab; and every way a press can end (a release, a cancelled or lost pointer, the window
 *   losing the focus, a move without the button) releases it, so no button sticks.
 * - One idle chain, however often the idle handler is registered again: registering it twice
 *   within one timer tick started a second chain, and every quick pause and resume raised the
 *   pace.
 * - A frame is requested only on a redisplay request, so that a paused page costs nothing.
 * - exit() ends the program: no further handler runs, no frame is drawn, the last frame stays,
 *   and nothing is thrown to the console.
 * - The drawing buffer is the canvas's size on the screen in device pixels, and follows it (the
 *   browser's zoom, another screen, full screen): the program hears each change as a resize.
 * - No WebGL, or a lost context, ends the program with a message instead of an exception.
 * - The emulation's own invalid call on a missing attribute never reaches WebGL, so that the
 *   program's error check reports only what the program did, in every browser.
 * - The page's Events view is told each event as it is delivered, the handler it reaches, what
 *   that handler changed in the shared record and whether it asked for a frame, and every
 *   registration of the idle handler. Hidden, it costs nothing: GLUT.trace is null, and no
 *   record is read, no page written and no timer set for it.
 */

var LibraryRingSceneGlut = {
  $GLUT__deps: ['$Browser'],
  $GLUT: {
    idleFunc: 0,
    displayFunc: 0,
    keyboardFunc: 0,
    specialFunc: 0,
    reshapeFunc: 0,
    motionFunc: 0,
    mouseFunc: 0,
    displayMode: 0,
    idleTimer: null,   // the one pending idle step, if any
    frameRequest: null,
    ended: false,
    framesDrawn: 0,    // read by the tests, as a sign that a frame was drawn
    firstFrameAt: null, // performance.now() when the first frame was drawn, for the benchmark
    idleSteps: 0,      // likewise, for the pace
    listeners: [],

    listen: function(target, type, handler, options) {
      target.addEventListener(type, handler, options);
      GLUT.listeners.push([target, type, handler, options]);
    },

    // Every handler runs through here: nothing runs once the program has ended, and the exit
    // that a handler makes (which the runtime throws as ExitStatus) is the program's end, not
    // an error.
    call: function(run, event, handler) {
      if (GLUT.ended) return;
      var traced = GLUT.trace && event ? GLUT.traceBefore(event, handler) : null;
      try {
        run();
        if (traced) GLUT.traceAfter(traced);
      } catch (e) {
        if (traced) GLUT.traceAfter(traced);
        if (!(e instanceof ExitStatus)) throw e;
        GLUT.end();
        if (Module['onProgramEnd']) Module['onProgramEnd'](e.status);
      }
    },

    // GLUT's special-key codes, by KeyboardEvent.key.
    specialKeys: {
      'F1': 1, 'F2': 2, 'F3': 3, 'F4': 4, 'F5': 5, 'F6': 6, 'F7': 7, 'F8': 8, 'F9': 9,
      'F10': 10, 'F11': 11, 'F12': 12, 'ArrowLeft': 100, 'ArrowUp': 101, 'ArrowRight': 102,
      'ArrowDown': 103, 'PageUp': 104, 'PageDown': 105, 'Home': 106, 'End': 107, 'Insert': 108,
    },
    // The special keys whose default would scroll the page.
    scrollingKeys: {'ArrowLeft': 1, 'ArrowUp': 1, 'ArrowRight': 1, 'ArrowDown': 1},
    // Named keys that type a character, with the code an X11 GLUT reports for them.
    characterKeys: {'Enter': 13, 'Escape': 27, 'Backspace': 8, 'Tab': 9, 'Delete': 127},

    deliverSpecial: function(key) {
      if (!GLUT.specialFunc) return;
      var x = GLUT.pointer.x, y = GLUT.pointer.y;
      GLUT.call(function() {
        {{{ makeDynCall('viii', 'GLUT.specialFunc') }}}(key, x, y);
      }, {what: 'special', key: key, x: x, y: y}, GLUT.specialFunc);
    },

    deliverKey: function(code) {
      if (!GLUT.keyboardFunc) return;
      var x = GLUT.pointer.x, y = GLUT.pointer.y;
      GLUT.call(function() {
        {{{ makeDynCall('viii', 'GLUT.keyboardFunc') }}}(code, x, y);
      }, {what: 'keyboard', code: code, x: x, y: y}, GLUT.keyboardFunc);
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
      // Tab moves the focus on.
      if (code === null || code == 9 || shortcut || !GLUT.keyboardFunc) return;
      event.preventDefault(); // space would scroll the page
      GLUT.deliverKey(code);
    },

    // The last position the program was given, in drawing-buffer pixels.
    pointer: {x: 0, y: 0},

    // The event's position in drawing-buffer pixels, origin top-left, whatever the canvas's
    // size on the page and the screen's pixel ratio.
    positionOf: function(event) {
      var canvas = Module['canvas'];
      var rect = canvas.getBoundingClientRect();
      var x = rect.width > 0 ? (event.clientX - rect.left) * canvas.width / rect.width : 0;
      var y = rect.height > 0 ? (event.clientY - rect.top) * canvas.height / rect.height : 0;
      return {x: Math.floor(x), y: Math.floor(y)};
    },

    report: function(button, state, at) {
      GLUT.pointer = at;
      if (!GLUT.mouseFunc) return;
      GLUT.call(function() {
        {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(button, state, at.x, at.y);
      }, {what: 'mouse', button: button, state: state, x: at.x, y: at.y}, GLUT.mouseFunc);
    },

    motion: function(at) {
      if (at.x == GLUT.pointer.x && at.y == GLUT.pointer.y) return;
      GLUT.pointer = at;
      if (!GLUT.motionFunc) return;
      GLUT.call(function() {
        {{{ makeDynCall('vii', 'GLUT.motionFunc') }}}(at.x, at.y);
      }, {what: 'motion', x: at.x, y: at.y}, GLUT.motionFunc);
    },

    // A mouse's buttons as GLUT numbers them (0 left, 1 middle, 2 right), and their bits in
    // PointerEvent.buttons.
    buttonBits: [1, 4, 2],
    mouseHeld: 0,      // bit b set while GLUT button b, pressed on the canvas, is held
    mouseId: null,     // the mouse pointer that pressed them

    // Touches and pens, by pointer: one is the left button, two a right drag (a pinch).
    touches: {},       // pointerId -> latest position, while down on the canvas
    touchOrder: [],    // their ids in the order they came down
    gesture: null,     // null, 'left', 'pinch', or 'done' until every finger has lifted
    pinch: null,       // {x, y, distance}: where the right press was made, at what distance

    releaseMouseButton: function(button, at) {
      GLUT.mouseHeld &= ~(1 << button);
      GLUT.report(button, 1 /* GLUT_UP */, at);
    },

    // Every mouse button still held, released where the program last saw the pointer.
    releaseMouse: function() {
      for (var b = 0; b < 3; b++)
        if (GLUT.mouseHeld & (1 << b)) GLUT.releaseMouseButton(b, GLUT.pointer);
    },

    // The touch gesture's button released: a one-finger press where it ends, a pinch's where
    // the program last saw it.
    endGesture: function(at) {
      if (GLUT.gesture == 'left') GLUT.report(0 /* GLUT_LEFT_BUTTON */, 1 /* GLUT_UP */, at);
      if (GLUT.gesture == 'pinch') GLUT.report(2 /* GLUT_RIGHT_BUTTON */, 1 /* GLUT_UP */, GLUT.pointer);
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
          GLUT.report(b, 0 /* GLUT_DOWN */, at);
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
        GLUT.report(event.button, 0 /* GLUT_DOWN */, at);
        return;
      }
      GLUT.touches[event.pointerId] = at;
      GLUT.touchOrder.push(event.pointerId);
      if (GLUT.gesture === null) {
        GLUT.gesture = 'left';
        GLUT.report(0 /* GLUT_LEFT_BUTTON */, 0 /* GLUT_DOWN */, at);
      } else if (GLUT.gesture == 'left' && GLUT.touchOrder.length == 2) {
        // The first finger's press ends where it stands, and a right press is made between
        // the two.
        var first = GLUT.touches[GLUT.touchOrder[0]];
        GLUT.report(0 /* GLUT_LEFT_BUTTON */, 1 /* GLUT_UP */, GLUT.pointer);
        var middle = {x: Math.floor((first.x + at.x) / 2), y: Math.floor((first.y + at.y) / 2)};
        GLUT.gesture = 'pinch';
        GLUT.pinch = {x: middle.x, y: middle.y, distance: GLUT.distance(first, at)};
        GLUT.report(2 /* GLUT_RIGHT_BUTTON */, 0 /* GLUT_DOWN */, middle);
      }
    },

    onPointermove: function(event) {
      if (event.pointerType == 'mouse') {
        if (GLUT.mouseHeld == 0 || event.pointerId !== GLUT.mouseId) return;
        var at = GLUT.positionOf(event);
        GLUT.followMouseButtons(event, at);
        if (GLUT.mouseHeld != 0) {
          event.preventDefault();
          GLUT.motion(at);
        }
        return;
      }
      if (!GLUT.touches.hasOwnProperty(event.pointerId)) return;
      event.preventDefault();
      GLUT.touches[event.pointerId] = GLUT.positionOf(event);
      if (GLUT.gesture == 'left') {
        GLUT.motion(GLUT.touches[event.pointerId]);
      } else if (GLUT.gesture == 'pinch') {
        // Spreading the fingers by d pixels is a drag of d pixels down: it zooms in.
        var d = GLUT.distance(GLUT.touches[GLUT.touchOrder[0]], GLUT.touches[GLUT.touchOrder[1]]);
        GLUT.motion({x: GLUT.pinch.x, y: GLUT.pinch.y + Math.round(d - GLUT.pinch.distance)});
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
      GLUT.idleSteps++;
      if (GLUT.trace) GLUT.traceActivity();
      GLUT.call(function() {
        {{{ makeDynCall('v', 'GLUT.idleFunc') }}}();
      });
      GLUT.scheduleIdle();
    },

    scheduleIdle: function() {
      if (GLUT.idleFunc && !GLUT.idleTimer && !GLUT.ended) GLUT.idleTimer = setTimeout(GLUT.idleStep, 0);
    },

    drawFrame: function() {
      GLUT.frameRequest = null;
      if (!GLUT.displayFunc || GLUT.ended) return;
      GLUT.call(function() {
        {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
      });
      GLUT.framesDrawn++;
      if (GLUT.firstFrameAt === null) GLUT.firstFrameAt = performance.now();
      if (GLUT.trace) GLUT.traceActivity();
    },

    reshape: function(width, height) {
      if (!GLUT.reshapeFunc) return;
      GLUT.call(function() {
        {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(width, height);
      }, {what: 'reshape', width: width, height: height}, GLUT.reshapeFunc);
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
    // frame, and the program hears of it as of a resize.
    fitBuffer: function(entry) {
      if (GLUT.ended) return;
      var canvas = Module['canvas'];
      var size = GLUT.bufferSize(entry);
      if (size.width == canvas.width && size.height == canvas.height) return;
      canvas.width = size.width;
      canvas.height = size.height;
      GLUT.reshape(size.width, size.height);
      _glutPostRedisplay();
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
      query.addEventListener('change', changed);
      GLUT.listeners.push([query, 'change', changed]);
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

    // The Events view's state while it is shown: its lines (the last kMostLines), the handler
    // call under way, the counters, and the page's pending update.
    trace: null,
    kMostLines: 200,
    mainLoopStarted: false,

    glutKeyNames: {1: 'GLUT_KEY_F1', 2: 'GLUT_KEY_F2', 3: 'GLUT_KEY_F3', 4: 'GLUT_KEY_F4',
      5: 'GLUT_KEY_F5', 6: 'GLUT_KEY_F6', 7: 'GLUT_KEY_F7', 8: 'GLUT_KEY_F8', 9: 'GLUT_KEY_F9',
      10: 'GLUT_KEY_F10', 11: 'GLUT_KEY_F11', 12: 'GLUT_KEY_F12', 100: 'GLUT_KEY_LEFT',
      101: 'GLUT_KEY_UP', 102: 'GLUT_KEY_RIGHT', 103: 'GLUT_KEY_DOWN', 104: 'GLUT_KEY_PAGE_UP',
      105: 'GLUT_KEY_PAGE_DOWN', 106: 'GLUT_KEY_HOME', 107: 'GLUT_KEY_END', 108: 'GLUT_KEY_INSERT'},
    buttonNames: ['GLUT_LEFT_BUTTON', 'GLUT_MIDDLE_BUTTON', 'GLUT_RIGHT_BUTTON'],
    stateNames: ['GLUT_DOWN', 'GLUT_UP'],

    // The program's handlers by the pointers GLUT is given (web/page_state.cpp).
    handlerName: function(func) {
      if (!func) return 'NULL';
      if (!GLUT.handlerNames) {
        GLUT.handlerNames = {};
        var table = Module['_webHandlerNames']() >> 2;
        for (var k = 0; k < Module['_webHandlerCount'](); k++) {
          var name = '';
          for (var c = HEAP32[table + 2 * k + 1]; HEAPU8[c]; c++) name += String.fromCharCode(HEAPU8[c]);
          GLUT.handlerNames[HEAP32[table + 2 * k]] = name;
        }
      }
      return GLUT.handlerNames[func] || 'handler ' + func;
    },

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

    eventText: function(e, count) {
      switch (e.what) {
      case 'keyboard': return 'keyboard ' + GLUT.keyText(e.code) + ' (' + e.code + ') at ' + e.x + ', ' + e.y;
      case 'special': return 'special ' + (GLUT.glutKeyNames[e.key] || 'key') + ' (' + e.key + ') at ' + e.x + ', ' + e.y;
      case 'mouse': return 'mouse ' + (GLUT.buttonNames[e.button] || 'button ' + e.button) + ' ' +
        (GLUT.stateNames[e.state] || 'state ' + e.state) + ' at ' + e.x + ', ' + e.y;
      case 'motion': return count > 1 ? 'motion \u00d7' + count + ', last at ' + e.x + ', ' + e.y
                                      : 'motion at ' + e.x + ', ' + e.y;
      case 'reshape': return 'reshape to ' + e.width + ' \u00d7 ' + e.height;
      }
      return e.what;
    },

    lineText: function(line) {
      if (line.registration) return line.registration;
      var changes = [];
      var fields = Module['sceneFields'];
      for (var i = 0; i < fields.length; i++) {
        var f = fields[i], from = line.before[f.name], to = line.after ? line.after[f.name] : from;
        if (from !== to)
          changes.push(f.name + ' ' + GLUT.formatValue(from, f.isFloat) + ' \u2192 ' + GLUT.formatValue(to, f.isFloat));
      }
      return GLUT.eventText(line.event, line.count) + ' \u2192 ' + line.handler + ': ' +
        (changes.length ? changes.join(', ') : 'no change') + '; ' +
        (line.redisplay ? 'asks for a redisplay' : 'no redisplay');
    },

    pushLine: function(line) {
      var t = GLUT.trace;
      line.id = t.nextId++;
      t.lines.push(line);
      if (t.lines.length > GLUT.kMostLines) t.lines.shift();
      GLUT.traceChanged();
    },

    traceBefore: function(event, handler) {
      var t = GLUT.trace;
      var before = Module['sceneState']();
      var last = t.lines[t.lines.length - 1];
      var line;
      // The motion events of one drag, one after another, make one line.
      if (event.what == 'motion' && last && last.event.what == 'motion' && last === t.lastLine) {
        line = last;
        line.count++;
        line.event = event;
      } else {
        line = {event: event, count: 1, handler: GLUT.handlerName(handler), before: before,
                after: null, redisplay: false};
        GLUT.pushLine(line);
      }
      t.lastLine = line;
      t.current = line;
      return line;
    },

    traceAfter: function(line) {
      var t = GLUT.trace;
      if (!t) return;
      line.after = Module['sceneState']();
      t.current = null;
      GLUT.traceChanged();
    },

    traceRegistration: function(func) {
      var t = GLUT.trace;
      GLUT.pushLine({registration: 'glutIdleFunc(' + GLUT.handlerName(func) + ')', event: {what: 'registration'}});
      t.lastLine = null;
    },

    // The page is written at most once an animation frame, whatever the number of events.
    traceChanged: function() {
      var t = GLUT.trace;
      if (!t.render) t.render = requestAnimationFrame(GLUT.traceRender);
      GLUT.traceActivity();
    },

    traceRender: function() {
      var t = GLUT.trace;
      if (!t) return;
      t.render = null;
      Module['onEvents'](t.lines.map(function(line) { return {id: line.id, text: GLUT.lineText(line)}; }));
    },

    // The counters, at most four times a second, and only while something happens.
    traceActivity: function() {
      var t = GLUT.trace;
      if (!t.counterTimer) t.counterTimer = setTimeout(GLUT.traceCounters, 250);
    },

    traceCounters: function() {
      var t = GLUT.trace;
      if (!t) return;
      t.counterTimer = null;
      var now = performance.now(), seconds = (now - t.countedAt) / 1000;
      var counts = {steps: GLUT.idleSteps, frames: GLUT.framesDrawn, requests: t.requests};
      Module['onLoopCounters']({
        steps: counts.steps, stepsPerSecond: (counts.steps - t.counted.steps) / seconds,
        frames: counts.frames, framesPerSecond: (counts.frames - t.counted.frames) / seconds,
        merged: Math.max(0, counts.requests - (counts.frames - t.framesAtStart)),
      });
      t.counted = counts;
      t.countedAt = now;
    },

    showEvents: function(shown) {
      if (!shown) {
        var t = GLUT.trace;
        if (t && t.render) cancelAnimationFrame(t.render);
        if (t && t.counterTimer) clearTimeout(t.counterTimer);
        GLUT.trace = null;
        return;
      }
      if (GLUT.trace || GLUT.ended) return;
      Module['sceneState'](); // the record's layout, read once
      GLUT.trace = {lines: [], nextId: 0, lastLine: null, current: null, render: null,
                    counterTimer: null, requests: 0, framesAtStart: GLUT.framesDrawn,
                    counted: {steps: GLUT.idleSteps, frames: GLUT.framesDrawn, requests: 0},
                    countedAt: performance.now()};
      GLUT.traceRender();
      GLUT.traceCounters();
    },

    // The picture can no longer be drawn: nothing runs any more, and the page says why.
    stop: function(message) {
      GLUT.end();
      if (Module['onGlutStopped']) Module['onGlutStopped'](message);
    },

    end: function() {
      if (GLUT.trace) {
        // The view keeps its last lines, and sets nothing more.
        if (GLUT.trace.counterTimer) clearTimeout(GLUT.trace.counterTimer);
        if (GLUT.trace.render) cancelAnimationFrame(GLUT.trace.render);
        GLUT.traceRender();
        GLUT.trace = null;
      }
      GLUT.ended = true;
      if (GLUT.idleTimer) clearTimeout(GLUT.idleTimer);
      if (GLUT.frameRequest) cancelAnimationFrame(GLUT.frameRequest);
      GLUT.idleTimer = GLUT.frameRequest = null;
      if (GLUT.resizeObserver) GLUT.resizeObserver.disconnect();
      GLUT.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
      GLUT.listeners = [];
    },
  },

  glutInit__deps: ['$GLUT'],
  glutInit: function(argcp, argv) {
    var canvas = Module['canvas'];
    GLUT.listen(canvas, 'keydown', GLUT.onKeydown);
    GLUT.listen(canvas, 'pointerdown', GLUT.onPointerdown);
    GLUT.listen(window, 'pointermove', GLUT.onPointermove, true);
    GLUT.listen(window, 'pointerup', GLUT.onPointerup, true);
    GLUT.listen(window, 'pointercancel', GLUT.onPointercancel, true);
    GLUT.listen(canvas, 'lostpointercapture', GLUT.onPointercancel);
    GLUT.listen(window, 'blur', GLUT.onBlur);
    GLUT.listen(canvas, 'contextmenu', function(event) { event.preventDefault(); });
    // What the page's tests wait on: frames drawn, idle steps taken, and whether it has ended.
    Module['glutCounters'] = function() {
      return {frames: GLUT.framesDrawn, steps: GLUT.idleSteps, ended: GLUT.ended,
              firstFrameAt: GLUT.firstFrameAt};
    };
    // The page's buttons: a key, by its character code or its GLUT special-key code, through
    // the same path as a real key press, at the pointer position the program last saw.
    Module['glutPressKey'] = function(code) { GLUT.deliverKey(code); };
    Module['glutPressSpecialKey'] = function(key) { GLUT.deliverSpecial(key); };
    // The Events view, shown or hidden; its lines and counters go to Module.onEvents and
    // Module.onLoopCounters.
    Module['glutShowEvents'] = function(shown) { GLUT.showEvents(shown); };
    Module['glutClearEvents'] = function() {
      if (!GLUT.trace) return;
      GLUT.trace.lines = [];
      GLUT.trace.lastLine = null;
      GLUT.traceChanged();
    };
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
    var size = GLUT.bufferSize(null);
    canvas.width = size.width;
    canvas.height = size.height;
  },

  glutInitWindowPosition: function(x, y) {
    // A canvas stays where the page puts it.
  },

  glutCreateWindow__deps: ['$Browser'],
  glutCreateWindow: function(name) {
    // The program's title, in the Latin-1 bytes it passes where GLUT reports no version.
    var title = '';
    for (var p = name; HEAPU8[p]; p++) title += String.fromCharCode(HEAPU8[p]);
    document.title = title;
    if (Module['onTitle']) Module['onTitle'](title);
    var canvas = Module['canvas'];
    var attributes = {
      antialias: false,
      depth: (GLUT.displayMode & 0x0010 /* GLUT_DEPTH */) != 0,
      stencil: (GLUT.displayMode & 0x0020 /* GLUT_STENCIL */) != 0,
      alpha: false,
    };
    var reason = '';
    var creationError = function(event) { reason = event.statusMessage || ''; };
    canvas.addEventListener('webglcontextcreationerror', creationError);
    try {
      Module.ctx = Browser.createContext(canvas, true, true, attributes);
    } catch (e) {
      Module.ctx = null;
      reason = reason || String(e && e.message || e);
    }
    canvas.removeEventListener('webglcontextcreationerror', creationError);
    if (!Module.ctx) {
      // The program cannot draw: it is stopped here, before it makes a GL call, and the page
      // says why.
      GLUT.stop('This browser cannot draw WebGL: ' + (reason || 'it gave no WebGL context') + '.');
      throw 'unwind';
    }
    GLUT.dropUnknownAttributes(Module.ctx);
    GLUT.listen(canvas, 'webglcontextlost', function(event) {
      GLUT.stop('The picture was lost: the browser took back its WebGL context. ' +
                'Reloading the page starts the program again.');
    });
    return 1;
  },

  glutIdleFunc: function(func) {
    GLUT.idleFunc = func;
    if (GLUT.trace && GLUT.mainLoopStarted) GLUT.traceRegistration(func);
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
    if (GLUT.trace) {
      GLUT.trace.requests++;
      if (GLUT.trace.current) GLUT.trace.current.redisplay = true;
    }
    if (GLUT.displayFunc && !GLUT.frameRequest && !GLUT.ended)
      GLUT.frameRequest = requestAnimationFrame(GLUT.drawFrame);
  },

  glutMainLoop__deps: ['glutPostRedisplay'],
  glutMainLoop: function() {
    var canvas = Module['canvas'];
    GLUT.mainLoopStarted = true;
    GLUT.reshape(canvas.width, canvas.height);
    if (typeof ResizeObserver != 'undefined') {
      GLUT.resizeObserver = new ResizeObserver(GLUT.onResize);
      try {
        GLUT.resizeObserver.observe(canvas, {box: 'device-pixel-content-box'});
      } catch (e) {
        GLUT.resizeObserver.observe(canvas);
      }
    }
    GLUT.watchPixelRatio();
    _glutPostRedisplay();
    throw 'unwind';
  },
};

autoAddDeps(LibraryRingSceneGlut, '$GLUT');
mergeInto(LibraryManager.library, LibraryRingSceneGlut);
