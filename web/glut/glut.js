/*
 * GLUT for the page: every GLUT entry point the program calls, GLUT's state (the handlers, the
 * window, the context), and nothing of the page's lesson. Its input (web/glut/glut_input.js)
 * and its loop (web/glut/glut_loop.js) are libraries of their own; the lesson reaches GLUT only
 * through the stream its loop publishes and the loop's own functions. emscripten links a GLUT
 * function of its own for any that the program calls and this file does not define;
 * web/glut/only_our_glut.cmake fails the page's
 * build on such a function, by its name, so that no GLUT whose state this one does not share
 * can stand in. Each difference from emscripten's GLUT here fills a gap:
 *
 * - The window's pixels are CSS pixels, as a desktop window's are on a normal screen: the size
 *   the program is told is the canvas's CSS size, whatever the screen's pixel ratio. Only the
 *   drawing buffer is in device pixels, so that the picture stays sharp; the program's
 *   viewport is mapped onto it.
 * - The drawing buffer follows the canvas's size on the screen (the browser's zoom, another
 *   screen, full screen); the program hears each change of its CSS size as a resize.
 * - Held in step mode or by a replay, a resize waits whole for its reshape, as any input
 *   waits: the window keeps the size the program knows, and the buffer its last picture,
 *   until the reshape is delivered; a resize that follows one still waiting replaces it.
 * - No WebGL, or a lost context, ends the program with a message instead of an exception.
 * - The emulation's own invalid call on a missing attribute never reaches WebGL, so that the
 *   program's error check reports only what the program did, in every browser.
 */

// The names that a library of the page's gives it on Module, {name: expression}, as the text of
// its postset (run once the library's objects exist). This library is the first that the build
// lists, so the lesson's libraries use it too.
function ringSceneModuleNames(names) {
  return Object.keys(names).map(function(name) { return "Module['" + name + "'] = " + names[name] + ';'; }).join(' ');
}

var LibraryRingSceneGlut = {
  // Step mode, on or off, and one step of it (the event that ran, or null): set before main
  // runs, so that a run can start held. glutSubscribe is for the page's tests only.
  $GLUT__deps: ['$GlutLoop', '$GlutInput'],
  $GLUT__postset: ringSceneModuleNames({
    stepMode: 'function(on) { GlutLoop.setStepping(on); }',
    stepMake: 'function() { return GlutLoop.step(); }',
    stepNext: 'function() { return GlutLoop.peek(); }',
    stepRedisplays: 'function() { return GlutLoop.redisplays; }',
    glutSubscribe: 'function(listener) { return GlutLoop.subscribe(listener); }',
  }),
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
    listeners: [],      // [target, type, listener, options], removed at the end
    resizeObserver: null,

    listen: function(target, type, listener, options) {
      target.addEventListener(type, listener, options);
      GLUT.listeners.push([target, type, listener, options]);
    },

    // A resize that waits for its reshape to be delivered: the window's new size and its
    // buffer's.
    heldResize: null,
    // Its reshape delivered, the window takes the size it tells: the buffer is cleared and
    // sized, and the program's next frame is drawn at that size.
    takeHeldResize: function() {
      var held = GLUT.heldResize, canvas = Module['canvas'];
      if (!held) return;
      GLUT.heldResize = null;
      canvas.width = held.buffer.width;
      canvas.height = held.buffer.height;
      GLUT.width = held.size.width;
      GLUT.height = held.size.height;
      GLUT.applyViewport();
      GlutLoop.requestFrame();
    },

    // The window's size, as a resize tells it to the program.
    deliverReshape: function() {
      var size = GLUT.heldResize ? GLUT.heldResize.size : GLUT;
      GlutLoop.dispatch({what: 'reshape', width: size.width, height: size.height});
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
      if (GlutLoop.ended) return;
      var canvas = Module['canvas'];
      var buffer = GLUT.bufferSize(entry), size = GLUT.windowSize();
      var held = GLUT.heldResize;
      var known = held ? held.size : {width: GLUT.width, height: GLUT.height};
      var resized = size.width != known.width || size.height != known.height;
      if (!resized && !held && buffer.width == canvas.width && buffer.height == canvas.height) return;
      // Held in step mode or by a replay, the program hears of the new size when its reshape is
      // delivered; until then the buffer keeps the last picture, stretched to the new box,
      // rather than a cleared one, and the window keeps the size the program knows.
      if (resized && (GlutLoop.stepping || GlutLoop.replaying)) {
        // Back to the size the program knows before it heard of the change: nothing to tell.
        var q = GlutLoop.queue, last = q[q.length - 1];
        if (held && last && last.what == 'reshape' && size.width == GLUT.width && size.height == GLUT.height &&
            buffer.width == canvas.width && buffer.height == canvas.height) {
          q.pop();
          GLUT.heldResize = null;
          GlutLoop.steppingChanged();
          return;
        }
        GLUT.heldResize = {size: size, buffer: buffer};
        GLUT.deliverReshape();
        return;
      }
      if (held && !resized) {
        held.buffer = buffer;
        return;
      }
      canvas.width = buffer.width;
      canvas.height = buffer.height;
      GLUT.width = size.width;
      GLUT.height = size.height;
      if (resized) GLUT.deliverReshape();
      GLUT.applyViewport();
      GlutLoop.requestFrame();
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
        if (!GlutLoop.ended) GLUT.watchPixelRatio();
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
      if (GlutLoop.ended) return;
      GlutLoop.end();
      if (GLUT.resizeObserver) GLUT.resizeObserver.disconnect();
      GLUT.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
      GLUT.listeners = [];
    },
  },

  glutInit: function(argcp, argv) {
    // A run that the page left while it was loading (Start again, another session) ends here,
    // before anything of it is set up.
    if (Module['abandoned']) {
      GLUT.end();
      throw 'unwind';
    }
    GlutInput.listen(Module['canvas']);
    GLUT.listen(document, 'visibilitychange', GlutLoop.onVisibilitychange);
    GlutLoop.hidden = document.visibilityState == 'hidden';
    // What the page's tests wait on: frames drawn, idle steps taken, whether it has ended, and
    // whether a frame is asked for and not drawn yet (a test's picture waits for that frame).
    Module['glutCounters'] = function() {
      return {frames: GlutLoop.framesDrawn, steps: GlutLoop.idleSteps, ended: GlutLoop.ended,
              firstFrameAt: GlutLoop.firstFrameAt, frameAsked: GlutLoop.frameRequest !== null};
    };
    // The page's buttons: a key, by its character code or its GLUT special-key code, through
    // the same path as a real key press, at the pointer position the program last saw.
    Module['glutPressKey'] = function(code) { GlutInput.deliverKey(code); };
    Module['glutPressSpecialKey'] = function(key) { GlutInput.deliverSpecial(key); };
    // A redisplay that the window asks for, as an exposure does: the page's Capture one frame.
    Module['windowExposed'] = function() { GlutLoop.requestFrame(); };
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

  // Of emscripten's browser library, the page needs only the list of callbacks that the
  // emulation's immediate mode adds itself to, run once the context exists: its main loop, full
  // screen, pointer lock and canvas sizing are this GLUT's own or unused, and would be a
  // tenth of the program's script (its postset would keep them all, as functions on Module).
  $Browser: {moduleContextCreatedCallbacks: []},
  $Browser__deps: [],
  $Browser__postset: '',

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
    // A quiet run (the lesson going back) tells the page once it is over.
    if (GlutLoop.quiet) return;
    GlutLoop.publish({type: 'idle', func: func});
    if (Module['onIdleChange']) Module['onIdleChange'](func != 0);
    GlutLoop.scheduleIdle();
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
    GlutLoop.redisplays++;
    GlutLoop.publish({type: 'redisplay'});
    GlutLoop.requestFrame();
  },

  // A session to replay starts with the reshape that it recorded, in place of this one.
  glutMainLoop: function() {
    var canvas = Module['canvas'];
    GlutLoop.start();
    // A replay may end the program at once (exit): nothing more is set up for it.
    if (GlutLoop.ended) throw 'unwind';
    if (typeof ResizeObserver != 'undefined') {
      GLUT.resizeObserver = new ResizeObserver(GLUT.onResize);
      try {
        GLUT.resizeObserver.observe(canvas, {box: 'device-pixel-content-box'});
      } catch (e) {
        GLUT.resizeObserver.observe(canvas);
      }
    }
    GLUT.watchPixelRatio();
    if (Module['onMainLoop']) Module['onMainLoop']();
    throw 'unwind';
  },
};

autoAddDeps(LibraryRingSceneGlut, '$GLUT');
mergeInto(LibraryManager.library, LibraryRingSceneGlut);
