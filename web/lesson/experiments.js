/*
 * Experiments on the frame: a render state that the program set switched off or changed, and a
 * call of the display handler given other arguments, in every frame until they are undone. They
 * are applied where the page's GL meets WebGL, never in the program: its code, its record and
 * its handler calls are the same with or without them, so a session recorded during one replays
 * without it.
 *
 * The program's own render state is heard as it sets it (its glEnable, glDisable, glBlendFunc
 * and glDepthFunc, which the page wraps once the fixed-function emulation has made its own), so
 * the switches are the capabilities that the program enabled, and undoing an experiment puts
 * back what the program set. Before every frame the experiment's state is set; after it, the
 * program's is put back. A call is named by its place in the frame (the frame capture counts
 * them, web/lesson/frame_capture.js); its new arguments replace the program's for that call
 * only, and the values of a light or a material are passed from the stack.
 *
 * Module.experimentCapabilities() gives [{cap, name, on}] for each capability the program enabled;
 * Module.experimentSwitch(cap, on), Module.experimentBlend(k) and Module.experimentDepth(k)
 * (k an index of kBlends or kDepths, 0 the program's own) change the render state;
 * Module.experimentArgs(place, name, values) gives a call new arguments (values null: its own),
 * for a call that Module.experimentEditable(name) allows, and says whether it took them;
 * Module.experimentState() says what differs from the program ({off, blend, depth, edited}, each
 * edited call {place, name, values});
 * Module.experimentUndo() undoes everything. Each redraws the frame at once.
 */

var LibraryRingSceneExperiments = {
  $Experiments__deps: ['$GLEmulation', '$GLUT', '$GlutLoop', '$FrameCapture', 'glEnable', 'glDisable', 'glBlendFunc',
                       'glDepthFunc', 'stackSave', 'stackRestore', 'stackAlloc'],
  // The emulation makes its own glEnable and glDisable when it starts (GLEmulation.init, in its
  // own postset); the program's calls are heard from inside them, so the wrappers are made
  // right after.
  $Experiments__postset: "var ringSceneEmulationInit = GLEmulation.init; " +
                         "GLEmulation.init = function() { ringSceneEmulationInit.apply(GLEmulation, arguments); Experiments.hook(); }; " +
                         "Module['experimentCapabilities'] = Experiments.capabilities; " +
                         "Module['experimentSwitch'] = Experiments.setSwitch; " +
                         "Module['experimentBlend'] = Experiments.setBlend; " +
                         "Module['experimentDepth'] = Experiments.setDepth; " +
                         "Module['experimentArgs'] = Experiments.setArgs; " +
                         "Module['experimentEditable'] = function(name) { return !!Experiments.kEditable[name]; }; " +
                         "Module['experimentState'] = Experiments.state; " +
                         "Module['experimentUndo'] = Experiments.undo;",
  $Experiments: {
    // The blend and depth functions a learner may choose, the program's own first.
    kBlends: [[0x302, 0x303], [1, 1]],   // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA; GL_ONE, GL_ONE
    kDepths: [0x201, 0x207],             // GL_LESS; GL_ALWAYS
    // GL's names of the capabilities a fixed-function program enables.
    kNames: {0xB50: 'GL_LIGHTING', 0x4000: 'GL_LIGHT0', 0x4001: 'GL_LIGHT1', 0x4002: 'GL_LIGHT2', 0x4003: 'GL_LIGHT3',
             0xB71: 'GL_DEPTH_TEST', 0xBA1: 'GL_NORMALIZE', 0xD80: 'GL_AUTO_NORMAL', 0xB44: 'GL_CULL_FACE',
             0xBC0: 'GL_ALPHA_TEST', 0xBE2: 'GL_BLEND', 0xB60: 'GL_FOG', 0xDE1: 'GL_TEXTURE_2D', 0xB57: 'GL_COLOR_MATERIAL'},
    // The calls whose numbers shape the picture, and which of their arguments are numbers to
    // edit (for a light or a material, the values it points to).
    kEditable: {glTranslatef: true, glRotatef: true, glScalef: true, glMaterialfv: true, glLightfv: true},

    gl: null,                                          // the emulation's own calls
    program: {enabled: [], blend: null, depth: null},  // what the program set
    off: [],                                           // the capabilities switched off
    blend: 0,
    depth: 0,
    args: {},                                          // place -> {name, values}

    hook: function() {
      var E = Experiments;
      E.gl = {enable: _glEnable, disable: _glDisable, blendFunc: _glBlendFunc, depthFunc: _glDepthFunc};
      _glEnable = function(cap) {
        if (E.program.enabled.indexOf(cap) < 0) E.program.enabled.push(cap);
        E.gl.enable(cap);
      };
      _glDisable = function(cap) {
        E.program.enabled = E.program.enabled.filter(function(c) { return c != cap; });
        E.gl.disable(cap);
      };
      _glBlendFunc = function(src, dst) {
        E.program.blend = [src, dst];
        E.gl.blendFunc(src, dst);
      };
      _glDepthFunc = function(func) {
        E.program.depth = func;
        E.gl.depthFunc(func);
      };
      GlutLoop.aroundFrames(E.around);
      FrameCapture.edit = E.edit;
    },

    // Before every frame, the experiment's state; after it, the program's.
    around: {
      begin: function() {
        var E = Experiments;
        FrameCapture.place = 0;
        E.off.forEach(function(cap) { E.gl.disable(cap); });
        if (E.blend) E.gl.blendFunc(E.kBlends[E.blend][0], E.kBlends[E.blend][1]);
        if (E.depth) E.gl.depthFunc(E.kDepths[E.depth]);
      },
      end: function() {
        var E = Experiments;
        E.off.forEach(function(cap) { if (E.program.enabled.indexOf(cap) >= 0) E.gl.enable(cap); });
        if (E.blend && E.program.blend) E.gl.blendFunc(E.program.blend[0], E.program.blend[1]);
        if (E.depth && E.program.depth !== null) E.gl.depthFunc(E.program.depth);
      },
    },

    // A call at a place whose arguments are changed: made with the new ones, and recorded with
    // the program's own, so that a frame captured during an experiment still says what the
    // program passed (the experiment's values are experimentState()'s).
    edit: function(place, name, args, call, record) {
      var changed = Experiments.args[place];
      if (!changed || changed.name != name) return null;
      if (record) record(args);
      if (name == 'glLightfv' || name == 'glMaterialfv') {
        var top = stackSave(), values = stackAlloc(4 * changed.values.length);
        HEAPF32.set(changed.values, values >> 2);
        var result = call.apply(null, [args[0], args[1], values]);
        stackRestore(top);
        return {result: result};
      }
      return {result: call.apply(null, changed.values)};
    },

    // The frame drawn again now: in step mode outside the steps, as a picture of the state.
    redraw: function() {
      if (GlutLoop.ended || !GLUT.displayFunc) return;
      if (GlutLoop.stepping) GlutLoop.drawQuietly();
      else GlutLoop.requestFrame();
    },

    capabilities: function() {
      return Experiments.program.enabled.map(function(cap) {
        return {cap: cap, name: Experiments.kNames[cap] || '0x' + cap.toString(16), on: Experiments.off.indexOf(cap) < 0};
      });
    },
    setSwitch: function(cap, on) {
      var E = Experiments;
      E.off = E.off.filter(function(c) { return c != cap; });
      if (!on && E.program.enabled.indexOf(cap) >= 0) E.off.push(cap);
      E.redraw();
    },
    setBlend: function(k) {
      Experiments.blend = k > 0 && k < Experiments.kBlends.length ? k : 0;
      Experiments.redraw();
    },
    setDepth: function(k) {
      Experiments.depth = k > 0 && k < Experiments.kDepths.length ? k : 0;
      Experiments.redraw();
    },
    // New arguments for the call at a place, if they are numbers all that a float holds (1e308
    // would be an infinity, and blank the picture): true where they were taken, false where the
    // call keeps what it had.
    setArgs: function(place, name, values) {
      var E = Experiments;
      var floats = values && values.map(function(v) { return typeof v == 'number' ? Math.fround(v) : NaN; });
      if (values && !(E.kEditable[name] && floats.every(isFinite))) return false;
      if (!values) delete E.args[place];
      else E.args[place] = {name: name, values: floats};
      E.redraw();
      return true;
    },
    state: function() {
      var E = Experiments;
      return {off: E.off.slice(), blend: E.blend, depth: E.depth,
              edited: Object.keys(E.args).map(function(p) { return {place: Number(p), name: E.args[p].name, values: E.args[p].values.slice()}; })};
    },
    undo: function() {
      var E = Experiments;
      E.off = [];
      E.blend = E.depth = 0;
      E.args = {};
      E.redraw();
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneExperiments);
