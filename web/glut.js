/*
 * GLUT for the page: the calls the program makes, in place of the same calls of emscripten's
 * own GLUT, which gets several of them wrong for this program; its other functions are still
 * emscripten's. Each difference from it fills a gap:
 *
 * - Keys count by the character they type (KeyboardEvent.key), so "+" and "-" work on any
 *   layout and in any browser; key codes as on a US keyboard lose them on AZERTY and QWERTZ,
 *   and Firefox's code for "-" is not mapped at all.
 * - The motion handler gets the pointer's new position, not the previous one, so that a drag
 *   takes its last step; a drag goes on outside the canvas until the button is released, as
 *   under X's pointer grab, and a right drag opens no context menu.
 * - One idle chain, however often the idle handler is registered again: registering it twice
 *   within one timer tick started a second chain, and every quick pause and resume raised the
 *   pace.
 * - A frame is requested only on a redisplay request, so that a paused page costs nothing.
 * - exit() ends the program: no further handler runs, no frame is drawn, the last frame stays,
 *   and nothing is thrown to the console.
 * - A canvas whose size changes (full screen, say) reaches the reshape handler as a desktop
 *   resize does.
 * - The emulation's own invalid call on a missing attribute never reaches WebGL, so that the
 *   program's error check reports only what the program did, in every browser.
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
    buttons: 0,        // bit b set while button b, pressed on the canvas, is held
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
    call: function(run) {
      if (GLUT.ended) return;
      try {
        run();
      } catch (e) {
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
    // Named keys that type a character, with the code an X11 GLUT reports for them.
    characterKeys: {'Enter': 13, 'Escape': 27, 'Backspace': 8, 'Tab': 9, 'Delete': 127},

    onKeydown: function(event) {
      var key = event.key;
      if (GLUT.specialKeys.hasOwnProperty(key)) {
        if (!GLUT.specialFunc) return;
        event.preventDefault(); // the arrows would scroll the page
        var special = GLUT.specialKeys[key];
        GLUT.call(function() {
          {{{ makeDynCall('viii', 'GLUT.specialFunc') }}}(special, GLUT.pointer.x, GLUT.pointer.y);
        });
        return;
      }
      var code = null;
      if (GLUT.characterKeys.hasOwnProperty(key)) code = GLUT.characterKeys[key];
      else if (key.length == 1 && key.charCodeAt(0) < 256) code = key.charCodeAt(0);
      // Tab moves the focus on, and shortcuts (Control or Command, not AltGr) stay the
      // browser's.
      if (code === null || code == 9 || ((event.ctrlKey || event.metaKey) && !event.altKey)) return;
      if (!GLUT.keyboardFunc) return;
      event.preventDefault(); // space would scroll the page
      GLUT.call(function() {
        {{{ makeDynCall('viii', 'GLUT.keyboardFunc') }}}(code, GLUT.pointer.x, GLUT.pointer.y);
      });
    },

    pointer: {x: 0, y: 0},

    // The event's position in canvas pixels, origin top-left, whatever the canvas's size on
    // the page.
    position: function(event) {
      var canvas = Module['canvas'];
      var rect = canvas.getBoundingClientRect();
      var x = rect.width > 0 ? (event.clientX - rect.left) * canvas.width / rect.width : 0;
      var y = rect.height > 0 ? (event.clientY - rect.top) * canvas.height / rect.height : 0;
      GLUT.pointer = {x: Math.floor(x), y: Math.floor(y)};
      return GLUT.pointer;
    },

    report: function(button, state, at) {
      if (!GLUT.mouseFunc) return;
      GLUT.call(function() {
        {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(button, state, at.x, at.y);
      });
    },

    onMousedown: function(event) {
      if (event.button > 2) return;
      event.preventDefault();
      Module['canvas'].focus();
      GLUT.buttons |= 1 << event.button;
      GLUT.report(event.button, 0 /* GLUT_DOWN */, GLUT.position(event));
    },

    // Releases and motion are followed on the whole window while a button pressed on the
    // canvas is held, so that a drag goes on outside it.
    onMouseup: function(event) {
      if (event.button > 2 || !(GLUT.buttons & (1 << event.button))) return;
      event.preventDefault();
      GLUT.buttons &= ~(1 << event.button);
      GLUT.report(event.button, 1 /* GLUT_UP */, GLUT.position(event));
    },

    onMousemove: function(event) {
      if (GLUT.buttons == 0 || !GLUT.motionFunc) return;
      var last = GLUT.pointer;
      var at = GLUT.position(event);
      if (at.x == last.x && at.y == last.y) return;
      event.preventDefault();
      GLUT.call(function() {
        {{{ makeDynCall('vii', 'GLUT.motionFunc') }}}(at.x, at.y);
      });
    },

    onPointerdown: function(event) {
      try {
        Module['canvas'].setPointerCapture(event.pointerId);
      } catch (e) {
        // Without capture the window's listeners still follow the drag.
      }
    },

    idleStep: function() {
      GLUT.idleTimer = null;
      if (!GLUT.idleFunc || GLUT.ended) return;
      GLUT.idleSteps++;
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
    },

    reshape: function(width, height) {
      if (!GLUT.reshapeFunc) return;
      GLUT.call(function() {
        {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(width, height);
      });
    },

    // The canvas's drawing buffer follows its size on the page, as a window's follows its
    // frame, and the program hears of it as of a resize.
    onResize: function() {
      var canvas = Module['canvas'];
      var width = Math.max(1, Math.round(canvas.clientWidth));
      var height = Math.max(1, Math.round(canvas.clientHeight));
      if (width == canvas.width && height == canvas.height) return;
      canvas.width = width;
      canvas.height = height;
      GLUT.reshape(width, height);
      _glutPostRedisplay();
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

    end: function() {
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
    GLUT.listen(canvas, 'mousedown', GLUT.onMousedown);
    GLUT.listen(canvas, 'pointerdown', GLUT.onPointerdown);
    GLUT.listen(window, 'mouseup', GLUT.onMouseup, true);
    GLUT.listen(window, 'mousemove', GLUT.onMousemove, true);
    GLUT.listen(canvas, 'contextmenu', function(event) { event.preventDefault(); });
    // What the page's tests wait on: frames drawn, idle steps taken, and whether it has ended.
    Module['glutCounters'] = function() {
      return {frames: GLUT.framesDrawn, steps: GLUT.idleSteps, ended: GLUT.ended,
              firstFrameAt: GLUT.firstFrameAt};
    };
  },

  glutInitDisplayMode: function(mode) {
    GLUT.displayMode = mode;
  },

  glutInitWindowSize: function(width, height) {
    var canvas = Module['canvas'];
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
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
    var attributes = {
      antialias: false,
      depth: (GLUT.displayMode & 0x0010 /* GLUT_DEPTH */) != 0,
      stencil: (GLUT.displayMode & 0x0020 /* GLUT_STENCIL */) != 0,
      alpha: false,
    };
    Module.ctx = Browser.createContext(Module['canvas'], true, true, attributes);
    if (Module.ctx) GLUT.dropUnknownAttributes(Module.ctx);
    return Module.ctx ? 1 : 0;
  },

  glutIdleFunc: function(func) {
    GLUT.idleFunc = func;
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
    if (GLUT.displayFunc && !GLUT.frameRequest && !GLUT.ended)
      GLUT.frameRequest = requestAnimationFrame(GLUT.drawFrame);
  },

  glutMainLoop__deps: ['glutPostRedisplay'],
  glutMainLoop: function() {
    var canvas = Module['canvas'];
    GLUT.reshape(canvas.width, canvas.height);
    if (typeof ResizeObserver != 'undefined') {
      GLUT.resizeObserver = new ResizeObserver(GLUT.onResize);
      GLUT.resizeObserver.observe(canvas);
    }
    _glutPostRedisplay();
    throw 'unwind';
  },
};

autoAddDeps(LibraryRingSceneGlut, '$GLUT');
mergeInto(LibraryManager.library, LibraryRingSceneGlut);
