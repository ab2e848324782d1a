/*
 * The page's frame capture: the GL, GLU and GLUT calls that the display handler makes in one
 * frame, in order and with their arguments, as the program makes them (not the WebGL calls of
 * the emulation under them). Every function that the display handler calls is wrapped as the
 * page is built, before the program is handed its imports: their list is the build's one list
 * of them (RING_SCENE_FRAME_CALLS, web/build/frame_calls.cmake, given to this library with
 * -jsD), the same that the desktop's call trace wraps. The shapes report themselves from
 * web/glut/glut_shapes.cpp, each through a function of its own. Unless a capture is under way,
 * a wrapped call only passes through.
 *
 * Module.frameCapture(on) asks for the next frame drawn (or stops asking), quiet or not (a
 * frame the lesson draws again to go back), around that frame (GlutLoop.aroundNextFrame); its calls are told to Module.onFrameCaptured(), and
 * Module.frameCaptured() gives them as they were made, [{name, args}]; Module.frameLines(calls)
 * gives their lines, each {depth, text, label} with its depth in the matrix stack, in the
 * page's words. Module.frameCallsRecorded() counts the calls recorded, for the tests.
 */

// The display handler's calls that the page wraps: its GL and GLUT functions, less the shapes,
// which are the page's own and report themselves.
var ringSceneWrappedCalls = RING_SCENE_FRAME_CALLS.split(',').filter(function(name) {
  return !/^glutSolid/.test(name);
});

var LibraryRingSceneFrameCapture = {
  $FrameCapture__deps: ['$GlutLoop', '$LessonWords'].concat(ringSceneWrappedCalls),
  $FrameCapture__postset: ringSceneWrappedCalls.map(function(name) {
    return '_' + name + ' = FrameCapture.wrap("' + name + '", _' + name + ');';
  }).join(' ') + " Module['frameCapture'] = FrameCapture.ask; " +
    "Module['frameCaptured'] = function() { return FrameCapture.last; }; " +
    "Module['frameLines'] = FrameCapture.lines; " +
    "Module['frameCallsRecorded'] = function() { return FrameCapture.recorded; };",
  $FrameCapture: {
    calls: null,  // the frame's calls while one is captured
    last: null,   // the last frame captured
    recorded: 0,

    // How many values a light's or a material's parameter has.
    kOneValue: {0x1601: 1, 0x1205: 1, 0x1206: 1, 0x1207: 1, 0x1208: 1, 0x1209: 1, 0x1204: 3},

    // Each call's place in its frame, from 0 (the experiments reset it before each frame), and
    // what may change a call's arguments there: edit(place, name, args, call) makes the call
    // itself where it changes them, and says so.
    place: 0,
    edit: null,

    wrap: function(name, call) {
      return function() {
        var place = FrameCapture.place++;
        var record = FrameCapture.calls ? function(args) { FrameCapture.record(name, Array.prototype.slice.call(args)); } : null;
        if (FrameCapture.edit) {
          var made = FrameCapture.edit(place, name, Array.prototype.slice.call(arguments), call, record);
          if (made) return made.result;
        }
        if (record) record(arguments);
        return call.apply(null, arguments);
      };
    },

    // A pointer to a light's or a material's values is kept as the values.
    record: function(name, args) {
      if (name == 'glLightfv' || name == 'glMaterialfv') {
        var count = FrameCapture.kOneValue[args[1]] || 4, at = args[2] >> 2;
        args[2] = Array.prototype.slice.call(HEAPF32.subarray(at, at + count));
      }
      FrameCapture.recorded++;
      FrameCapture.calls.push({name: name, args: args});
    },

    shape: function(name, args) {
      FrameCapture.place++;
      if (FrameCapture.calls) FrameCapture.record(name, args);
    },

    // Around the next frame, asked for.
    stopAsking: null,
    watch: {
      begin: function() {
        FrameCapture.stopAsking = null;
        FrameCapture.calls = [];
      },
      end: function() {
        FrameCapture.last = FrameCapture.calls;
        FrameCapture.calls = null;
        if (Module['onFrameCaptured']) Module['onFrameCaptured']();
      },
    },

    ask: function(on) {
      if (FrameCapture.stopAsking) FrameCapture.stopAsking();
      FrameCapture.stopAsking = on ? GlutLoop.aroundNextFrame(FrameCapture.watch) : null;
    },

    kEnums: {
      glClear: [[[0x4000, 'GL_COLOR_BUFFER_BIT'], [0x100, 'GL_DEPTH_BUFFER_BIT'], [0x400, 'GL_STENCIL_BUFFER_BIT']]],
      glLightfv: [{0x4000: 'GL_LIGHT0', 0x4001: 'GL_LIGHT1', 0x4002: 'GL_LIGHT2', 0x4003: 'GL_LIGHT3'},
                  {0x1200: 'GL_AMBIENT', 0x1201: 'GL_DIFFUSE', 0x1202: 'GL_SPECULAR', 0x1203: 'GL_POSITION'}],
      glMaterialfv: [{0x404: 'GL_FRONT', 0x405: 'GL_BACK', 0x408: 'GL_FRONT_AND_BACK'},
                     {0x1200: 'GL_AMBIENT', 0x1201: 'GL_DIFFUSE', 0x1202: 'GL_SPECULAR', 0x1601: 'GL_SHININESS'}],
    },
    // The arguments that are floats; the others of the shapes are doubles, the rest integers.
    kFloats: {glTranslatef: 1, glRotatef: 1, glScalef: 1, glLightfv: 1, glMaterialfv: 1},

    argText: function(call, value, k) {
      var names = (FrameCapture.kEnums[call.name] || [])[k];
      if (Array.isArray(value)) {
        return '{' + value.map(function(v) { return LessonWords.formatValue(v, true); }).join(', ') + '}';
      }
      if (names && call.name == 'glClear') {
        var bits = names.filter(function(b) { return value & b[0]; }).map(function(b) { return b[1]; });
        return bits.join(' | ') || '0';
      }
      if (names && names[value]) return names[value];
      return LessonWords.formatValue(value, !!FrameCapture.kFloats[call.name]);
    },

    colourName: function(rgba) {
      if (!rgba) return '';
      var key = rgba.slice(0, 3).map(function(c) { return c > 0.5 ? 1 : 0; }).join('');
      return Module['pageText']('frame.colour.' + key);
    },

    // The lines of a frame: each call at its depth in the matrix stack, and the parts of the
    // model labelled: the shapes (the ring, cube 1 to 10, each bead by its colour), a block of
    // the stack by the shape or shapes it draws, and a material by what it colours next.
    lines: function(calls) {
      var say = Module['pageText'], names = [], labels = [], cubes = 0, diffuse = null;
      calls.forEach(function(c, i) {
        if (c.name == 'glMaterialfv' && c.args[1] == 0x1201) diffuse = c.args[2];
        if (c.name == 'glutSolidTorus') names[i] = {kind: 'ring', text: say('frame.ring')};
        if (c.name == 'glutSolidCube') names[i] = {kind: 'cube', text: say('frame.cube', {n: ++cubes})};
        if (c.name == 'glutSolidSphere') names[i] = {kind: 'bead', text: say('frame.bead', {colour: FrameCapture.colourName(diffuse)})};
      });
      var blockName = function(shapes) {
        if (shapes.length == 1) return shapes[0].text;
        var kinds = shapes.map(function(s) { return s.kind; });
        if (kinds.every(function(k) { return k == 'bead'; })) return say('frame.beads');
        if (kinds.every(function(k) { return k == 'cube'; })) return say('frame.cubes', {count: shapes.length});
        return shapes.length ? say('frame.model') : null;
      };
      var stack = [], depths = [];
      calls.forEach(function(c, i) {
        depths[i] = stack.length;
        if (c.name == 'glPopMatrix') {
          var block = stack.pop();
          depths[i] = stack.length;
          if (block) labels[block.at] = blockName(block.shapes);
        }
        if (names[i]) {
          labels[i] = names[i].text;
          stack.forEach(function(b) { b.shapes.push(names[i]); });
        }
        if (c.name == 'glPushMatrix') stack.push({at: i, shapes: []});
      });
      for (var i = calls.length - 2; i >= 0; i--)
        if (calls[i].name == 'glMaterialfv' && labels[i + 1]) labels[i] = labels[i + 1];
      return calls.map(function(c, i) {
        return {depth: depths[i], label: labels[i] || null,
                text: c.name + '(' + c.args.map(function(v, k) { return FrameCapture.argText(c, v, k); }).join(', ') + ')'};
      });
    },
  },

  // The shapes, as web/glut/glut_shapes.cpp draws them, with the arguments of their GLUT calls.
  webFrameSphere__deps: ['$FrameCapture'],
  webFrameSphere: function(radius, slices, stacks) {
    FrameCapture.shape('glutSolidSphere', [radius, slices, stacks]);
  },
  webFrameTorus__deps: ['$FrameCapture'],
  webFrameTorus: function(innerRadius, outerRadius, sides, rings) {
    FrameCapture.shape('glutSolidTorus', [innerRadius, outerRadius, sides, rings]);
  },
  webFrameCube__deps: ['$FrameCapture'],
  webFrameCube: function(size) {
    FrameCapture.shape('glutSolidCube', [size]);
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneFrameCapture);
