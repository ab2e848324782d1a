/*
 * Sessions: the handler calls that GLUT makes, recorded from the program's start, and replayed
 * from it. The program has no clock: its state is the first record, changed by the handlers in
 * the order GLUT calls them. A session is that order, each event with what GLUT passed and the
 * idle steps made before it, so a replay gives the same record, bit for bit. A frame changes
 * nothing that a later call reads, so the frames are not kept: a replay draws those it asks for.
 *
 * Format 1, as a file (ring-scene-session.json) and, deflated and in base64url, in the page's
 * address (#session=...):
 *
 *   {"format": 1, "program": "ring-scene", "version": "1.0.0",
 *    "calls": [[idle, kind, argument, ...], ...],
 *    "idle": idle steps after the last call,
 *    "record": the shared record when the recording stopped, {field: value}}
 *
 * where idle is the count of idle steps made before the call, and kind and its arguments are
 * "k" onKey (key 0 to 255, x, y), "s" onSpecialKey (key, x, y), "m" onMouseButton (button,
 * state, x, y), "v" onMouseMotion (x, y) and "r" onReshape (width, height), every argument a
 * 32-bit int. A session holds at most kMostCalls calls and kMostIdleSteps idle steps in all.
 * Everything about the format, its file and its link is here; GLUT is handed only the calls to
 * make, through the loop's replay hook.
 *
 * Module.recordSession(on) starts the recording (before main, so that it starts with the
 * program) and, turned off, gives {text, calls, steps}: the session's text and its counts of
 * calls and idle steps. Module.sessionLink(text) gives a promise of the address's fragment that
 * holds it. Module.replaySession(session) hands GLUT a checked session to replay from the start
 * (before main), and Module.onReplayEnd(record, count) then hears of its end.
 * Module.parseSession(text) checks a session's text and gives the session, or throws
 * {key, values} in the page's words. Given Module.startFragment (the page's address's fragment,
 * for its first run), the run waits for the session it links to be read, and
 * Module.linkedSession() then gives null (no link), {session} or {refused: {key, values}}.
 */

var LibraryRingSceneSession = {
  $Session__deps: ['$GlutLoop', '$SceneState'],
  $Session__postset: "Module['recordSession'] = Session.record; " +
                     "Module['replaySession'] = Session.replay; " +
                     "Module['parseSession'] = Session.parse; " +
                     "Module['sessionLink'] = Session.link; " +
                     "Module['linkedSession'] = function() { return Session.linked; }; " +
                     "if (Module['startFragment']) Session.readLink(Module['startFragment']);",
  $Session: {
    kFormat: 1,
    kProgram: 'ring-scene',
    kVersion: RING_SCENE_VERSION,
    kLinkParameter: 'session',
    kMostCalls: 10000,
    kMostIdleSteps: 1000000,
    // Each kind's event, and its arguments with their ranges: a char, or a 32-bit int.
    kKinds: {
      k: {what: 'keyboard', args: ['code', 'x', 'y'], char: 'code'},
      s: {what: 'special', args: ['key', 'x', 'y']},
      m: {what: 'mouse', args: ['button', 'state', 'x', 'y']},
      v: {what: 'motion', args: ['x', 'y']},
      r: {what: 'reshape', args: ['width', 'height']},
    },

    recording: null, // {calls, idle} while recording
    linked: null,    // the address's session, once read

    // Told by GLUT of every handler call.
    recorder: function(event) {
      var r = Session.recording;
      if (event.what == 'idle') {
        r.idle++;
        return;
      }
      if (event.what == 'display') return;
      var kind = Object.keys(Session.kKinds).find(function(k) { return Session.kKinds[k].what == event.what; });
      r.calls.push([r.idle, kind].concat(Session.kKinds[kind].args.map(function(a) { return event[a]; })));
      r.idle = 0;
    },

    record: function(on) {
      if (on) {
        Session.recording = {calls: [], idle: 0};
        GlutLoop.setRecorder(Session.recorder);
        return null;
      }
      var r = Session.recording;
      Session.recording = null;
      GlutLoop.setRecorder(null);
      var session = {format: Session.kFormat, program: Session.kProgram, version: Session.kVersion,
                     calls: r.calls, idle: r.idle, record: SceneState.read()};
      return {text: JSON.stringify(session), calls: r.calls.length,
              steps: r.calls.reduce(function(n, c) { return n + c[0]; }, r.idle)};
    },

    // The session's calls as GLUT's events, each with the idle steps before it.
    replay: function(session) {
      var calls = session.calls.map(function(c) {
        var kind = Session.kKinds[c[1]], event = {what: kind.what, replayed: true};
        kind.args.forEach(function(a, k) { event[a] = c[2 + k]; });
        return {idle: c[0], event: event};
      });
      GlutLoop.replay(calls, session.idle, function(count) {
        if (Module['onReplayEnd']) Module['onReplayEnd'](session.record, count);
      });
    },

    // A session's text, checked whole before anything of it is used.
    parse: function(text) {
      var fail = function(key, values) { throw {key: key, values: values || null}; };
      var s;
      try {
        s = JSON.parse(text);
      } catch (e) {
        fail('session.notJson');
      }
      if (!s || typeof s != 'object' || s.program !== Session.kProgram || !Array.isArray(s.calls)) fail('session.notSession');
      if (s.format !== Session.kFormat) fail('session.format', {format: JSON.stringify(s.format), ours: Session.kFormat});
      if (s.calls.length > Session.kMostCalls) fail('session.tooLong', {count: s.calls.length, most: Session.kMostCalls});
      var isInt = function(v, low, high) { return Number.isInteger(v) && v >= low && v <= high; };
      var idle = 0;
      s.calls.forEach(function(c, n) {
        if (!Array.isArray(c) || !Session.kKinds.hasOwnProperty(c[1])) {
          fail('session.badKind', {call: n + 1, kind: JSON.stringify(Array.isArray(c) ? c[1] : c)});
        }
        var kind = Session.kKinds[c[1]];
        if (!isInt(c[0], 0, Session.kMostIdleSteps)) fail('session.badCount', {call: n + 1, count: JSON.stringify(c[0])});
        if (c.length != 2 + kind.args.length) fail('session.badValue', {call: n + 1, name: kind.what, value: JSON.stringify(c)});
        kind.args.forEach(function(a, k) {
          var v = c[2 + k];
          if (!(a == kind.char ? isInt(v, 0, 255) : isInt(v, -2147483648, 2147483647))) {
            fail('session.badValue', {call: n + 1, name: a, value: JSON.stringify(v)});
          }
        });
        idle += c[0];
      });
      if (!isInt(s.idle, 0, Session.kMostIdleSteps)) fail('session.badCount', {call: s.calls.length + 1, count: JSON.stringify(s.idle)});
      idle += s.idle;
      if (idle > Session.kMostIdleSteps) fail('session.tooManySteps', {count: idle, most: Session.kMostIdleSteps});
      if (!s.record || typeof s.record != 'object') fail('session.notSession');
      Object.keys(s.record).forEach(function(f) {
        if (typeof s.record[f] != 'number' || !isFinite(s.record[f])) fail('session.badValue', {call: '-', name: f, value: JSON.stringify(s.record[f])});
      });
      return s;
    },

    // The fragment of a link to the session's text: deflated (with zlib's check, so that a
    // changed byte is seen) and in base64url.
    link: function(text) {
      var stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate'));
      return new Response(stream).arrayBuffer().then(function(buffer) {
        var bytes = new Uint8Array(buffer), binary = '';
        for (var i = 0; i < bytes.length; i++) binary += String.fromCharCode(bytes[i]);
        var code = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
        return Session.kLinkParameter + '=' + code;
      });
    },

    inflated: function(code) {
      return Promise.resolve().then(function() {
        if (!/^[A-Za-z0-9_-]+$/.test(code)) throw new Error('not base64url');
        var binary = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
        var bytes = Uint8Array.from(binary, function(c) { return c.charCodeAt(0); });
        // Written and read by hand rather than piped, so that a stream that fails is only this
        // promise's failure, not an error of the page's.
        var stream = new DecompressionStream('deflate'), writer = stream.writable.getWriter();
        writer.write(bytes).catch(function() {});
        writer.close().catch(function() {});
        var reader = stream.readable.getReader(), chunks = [], length = 0;
        var read = function() {
          return reader.read().then(function(part) {
            if (part.done) return;
            chunks.push(part.value);
            length += part.value.length;
            return read();
          });
        };
        return read().then(function() {
          var all = new Uint8Array(length), at = 0;
          chunks.forEach(function(c) { all.set(c, at); at += c.length; });
          return new TextDecoder('utf-8', {fatal: true}).decode(all);
        });
      });
    },

    // The session that the address's fragment links to, read and checked before the run
    // starts: the run waits for it.
    readLink: function(fragment) {
      var options = new URLSearchParams(fragment.replace(/^#/, ''));
      if (!options.has(Session.kLinkParameter)) return;
      addRunDependency('session-link');
      Session.inflated(options.get(Session.kLinkParameter)).then(function(text) {
        try {
          Session.linked = {session: Session.parse(text)};
        } catch (e) {
          if (!e || !e.key) throw e;
          Session.linked = {refused: e};
        }
      }, function() {
        Session.linked = {refused: {key: 'session.badLink', values: null}};
      }).finally(function() {
        removeRunDependency('session-link');
      });
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneSession);
