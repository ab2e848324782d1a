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
 * state, x, y), "v" onMouseMotion (x, y) and "r" onReshape (width and height, 0 or more), every
 * argument a 32-bit int. A record's value that JSON has no number for is the string "Infinity",
 * "-Infinity" or "NaN", and -0 (which JSON writes as 0) is "-0". A session holds at most kMostCalls calls and kMostIdleSteps idle steps in
 * all; its text is at most kMostText characters, and a link's code at most kMostLink. Everything
 * about the format, its file and its link is here; the recording hears GLUT's loop, and GLUT is
 * handed only the calls to make, through the loop's replay hand-over.
 *
 * Outside input is bounded before it is read: a file by its size, a link by its length and by
 * its text counted as it is inflated, a slice of the link at a time, so that the inflating
 * stops near the bound whatever the link holds. It is then checked by position and type,
 * without walking into what it nests, and a refusal quotes at most kMostQuoted characters of a
 * bad value, as written, and isolated from the sentence around it.
 *
 * A session may carry a teacher's notes, "notes": [[call, text, language], ...]: a note comes
 * before the call of that index (the count of calls: at the end), as plain text in "en" or "fr";
 * at most kMostNotes of them, each at most kMostNote characters as a reader sees them (grapheme
 * clusters). Module.sessionNote(text,
 * language) attaches one to the next call recorded.
 *
 * Module.sessionRecord(on) starts the recording (before main, so that it starts with the
 * program) and, turned off (also after the program's end), gives {text, calls, steps}: the
 * session's text and its counts of calls and idle steps. Module.sessionLink(text) gives a
 * promise of the address's fragment that holds it. Module.sessionReadFile(file) gives a promise
 * of the file's session checked (Session.parse): the session (with otherVersion, the quoted
 * version of another version's session, or null), or a refusal {key, values} in the page's
 * words. Module.sessionReplay(session) hands GLUT a checked
 * session to replay from the start (before main), and Module.onReplayEnd(record, count, made)
 * then hears of its end: made is less than count where the program ended at call made. Given
 * Module.linkCode (the code of the session that the page's address links to, for its first run
 * and a link followed on the page), the run waits for it to be read, and Module.sessionLinked()
 * then gives null (no link), {session} or {refused: {key, values}}.
 */

var LibraryRingSceneSession = {
  $Session__deps: ['$GlutLoop', '$SceneState'],
  $Session__postset: ringSceneModuleNames({sessionRecord: 'Session.record', sessionReplay: 'Session.replay',
                                           sessionLink: 'Session.link', sessionNote: 'Session.note',
                                           sessionReadFile: 'Session.readFile', sessionLinked: 'Session.sessionLinked'}) +
                     " if (Module['linkCode']) Session.readLink(Module['linkCode']);",
  $Session: {
    kFormat: 1,
    kProgram: 'ring-scene',
    kVersion: RING_SCENE_VERSION,
    kLinkParameter: 'session',
    kMostCalls: 10000,
    kMostIdleSteps: 1000000,
    // The text of a session, as a file or inflated from a link, at most (far above the most
    // calls, each at most about 60 characters), the link's code at most, and the characters of
    // a bad value that a message quotes.
    kMostText: 2 * 1024 * 1024,
    kMostLink: 512 * 1024,
    kMostQuoted: 40,
    // A teacher's notes: at most this many a session, each at most this long, in the page's
    // languages.
    kMostNotes: 50,
    kMostNote: 500,
    kNoteLanguages: ['en', 'fr'],
    // The kinds of input by their letter, from GLUT's table (GlutLoop.kKinds): each kind's
    // event and handler, and its arguments with their ranges: a char, a size (0 or more), or a
    // 32-bit int.
    byLetter: function() {
      var kinds = {};
      Object.keys(GlutLoop.kKinds).forEach(function(what) {
        var k = GlutLoop.kKinds[what];
        kinds[k.letter] = {what: what, handler: k.handler, args: k.args, char: k.char, sizes: k.sizes};
      });
      return kinds;
    },

    recording: null, // {calls, idle} while recording, and after the program's end until stopped
    unsubscribe: null, // while recording: stops the recorder hearing GLUT's loop
    linked: null,    // the address's session, once read

    // Hears GLUT's loop while recording: every handler call, as it is about to be made.
    recorder: function(message) {
      var r = Session.recording, event = message.event;
      if (message.type != 'call' || !r) return;
      if (event.what == 'idle') {
        r.idle++;
        return;
      }
      if (event.what == 'display') return;
      var kind = GlutLoop.kKinds[event.what];
      r.calls.push([r.idle, kind.letter].concat(kind.args.map(function(a) { return event[a]; })));
      r.idle = 0;
    },

    // A note's characters as a reader sees them: its grapheme clusters where the browser can
    // tell them (an emoji with its modifiers is one), else its code points.
    characters: function(text) {
      if (typeof Intl.Segmenter != 'function') return Array.from(text);
      if (!Session.segmenter) Session.segmenter = new Intl.Segmenter(undefined, {granularity: 'grapheme'});
      return Array.from(Session.segmenter.segment(text), function(g) { return g.segment; });
    },
    segmenter: null,

    // A note, attached to the next call recorded (or to the end).
    note: function(text, language) {
      var r = Session.recording;
      if (!r || r.notes.length >= Session.kMostNotes || Session.kNoteLanguages.indexOf(language) < 0) return false;
      r.notes.push([r.calls.length, Session.characters(String(text)).slice(0, Session.kMostNote).join(''), language]);
      return true;
    },

    record: function(on) {
      if (on) {
        Session.recording = {calls: [], idle: 0, notes: []};
        Session.unsubscribe = GlutLoop.subscribe(Session.recorder);
        return null;
      }
      var r = Session.recording;
      Session.recording = null;
      if (Session.unsubscribe) Session.unsubscribe();
      Session.unsubscribe = null;
      var session = {format: Session.kFormat, program: Session.kProgram, version: Session.kVersion,
                     calls: r.calls, idle: r.idle, record: Session.recordForText(SceneState.read())};
      if (r.notes.length) session.notes = r.notes;
      return {text: JSON.stringify(session), calls: r.calls.length,
              steps: r.calls.reduce(function(n, c) { return n + c[0]; }, r.idle)};
    },

    // A record as a session's text holds it: a value that JSON has no number for (and -0,
    // which it writes as 0) by its name, read back as it.
    recordForText: function(record) {
      Object.keys(record).forEach(function(f) {
        if (!isFinite(record[f]) || Object.is(record[f], -0)) record[f] = Object.is(record[f], -0) ? '-0' : String(record[f]);
      });
      return record;
    },

    // The session's calls as GLUT's events, each with the idle steps before it.
    replay: function(session) {
      var kinds = Session.byLetter();
      var calls = session.calls.map(function(c, n) {
        var kind = kinds[c[1]], event = {what: kind.what, replayed: true, call: n};
        kind.args.forEach(function(a, k) { event[a] = c[2 + k]; });
        return {idle: c[0], event: event};
      });
      GlutLoop.replay(calls, session.idle, function(made) {
        if (Module['onReplayEnd']) Module['onReplayEnd'](session.record, calls.length, made);
      });
    },

    // A value of the input, quoted in a message: at most kMostQuoted characters of it, as
    // written (a number too large for a double is its own text, kept by parse), isolated from
    // the page's sentence (U+2068 ... U+2069) so that right-to-left text in it cannot turn the
    // sentence around it; and an array or an object by what it is, never walked into.
    quote: function(v) {
      if (v === undefined) return {key: 'session.nothing', values: null};
      if (Array.isArray(v)) return {key: 'session.anArray', values: null};
      var text = v instanceof Session.Overflow ? v.text : null;
      if (text === null && v !== null && typeof v == 'object') return {key: 'session.anObject', values: null};
      if (text === null) text = JSON.stringify(v);
      var most = Session.kMostQuoted;
      return '\u2068' + (text.length > most ? text.slice(0, most - 1) + '\u2026' : text) + '\u2069';
    },

    // A number of the text that a double cannot hold (1e400): kept as written, for a message
    // to quote, and read as the infinity it rounds to where a number is all that is asked.
    Overflow: function(text) { this.text = text; },
    // The text's numbers that are too large for a double, in the order JSON.parse meets them.
    overflows: function(text) {
      // Only an exponent of three digits or more, or 309 digits in a row, can be that large.
      if (!/[eE]\+?\d{3}|\d{309}/.test(text)) return [];
      var found = [], token = /"(?:[^"\\]|\\.)*"|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?/g, m;
      while ((m = token.exec(text))) if (m[0][0] != '"' && !isFinite(Number(m[0]))) found.push(m[0]);
      return found;
    },

    // A session's text, checked whole before anything of it is used, by position and type,
    // without walking into anything the input nests: it gives the session, or throws
    // {key, values} in the page's words, naming the first fault. A record's values written as
    // "Infinity", "-Infinity", "NaN" or "-0" are read back as those numbers.
    parse: function(text) {
      var fail = function(key, values) { throw {key: key, values: values || null}; };
      var q = Session.quote;
      var isInt = function(v, low, high) { return Number.isInteger(v) && v >= low && v <= high; };
      var isObject = function(v) {
        return v !== null && typeof v == 'object' && !Array.isArray(v) && !(v instanceof Session.Overflow);
      };
      var own = function(o, k) { return Object.prototype.hasOwnProperty.call(o, k); };
      var where = function(key, values) { return {key: 'session.where.' + key, values: values || null}; };
      if (text.length > Session.kMostText) fail('session.tooBig', {most: Session.kMostText});
      var s;
      try {
        s = JSON.parse(text);
      } catch (e) {
        fail('session.notJson');
      }
      // Read again, only where it has a number too large for a double, keeping those as
      // written; a text nested too deep to be walked so keeps JSON's reading of them.
      var overflows = Session.overflows(text), overflowAt = 0;
      if (overflows.length) {
        try {
          s = JSON.parse(text, function(key, value) {
            if (typeof value != 'number' || isFinite(value)) return value;
            return new Session.Overflow(overflows[overflowAt++] || String(value));
          });
        } catch (e) {
          // Too deep for the reviver's walk.
        }
      }
      if (!isObject(s) || s.program !== Session.kProgram || !Array.isArray(s.calls)) fail('session.notSession');
      if (!own(s, 'format')) fail('session.noFormat', {ours: Session.kFormat});
      if (s.format !== Session.kFormat) fail('session.format', {format: q(s.format), ours: Session.kFormat});
      if (typeof s.version != 'string') fail('session.badValue', {where: where('version'), value: q(s.version)});
      if (s.calls.length > Session.kMostCalls) fail('session.tooLong', {count: s.calls.length, most: Session.kMostCalls});
      var idle = 0, kinds = Session.byLetter();
      for (var n = 0; n < s.calls.length; n++) {
        var c = s.calls[n], call = n + 1;
        if (!Array.isArray(c)) fail('session.notACall', {call: call, value: q(c)});
        // A kind is one of the kinds' letters, and nothing else is asked of it before that.
        if (typeof c[1] != 'string' || !own(kinds, c[1])) fail('session.badKind', {call: call, kind: q(c[1])});
        var kind = kinds[c[1]];
        if (!isInt(c[0], 0, Session.kMostIdleSteps)) fail('session.badCount', {where: where('call', {call: call}), count: q(c[0])});
        if (c.length != 2 + kind.args.length) {
          fail('session.badLength', {call: call, handler: kind.handler, count: c.length - 2, wanted: kind.args.length});
        }
        for (var k = 0; k < kind.args.length; k++) {
          var a = kind.args[k], v = c[2 + k];
          var low = a == kind.char || kind.sizes ? 0 : -2147483648, high = a == kind.char ? 255 : 2147483647;
          if (!isInt(v, low, high)) fail('session.badValue', {where: where('argument', {call: call, name: a}), value: q(v)});
        }
        idle += c[0];
      }
      if (!isInt(s.idle, 0, Session.kMostIdleSteps)) fail('session.badCount', {where: where('idleAfter'), count: q(s.idle)});
      idle += s.idle;
      if (idle > Session.kMostIdleSteps) fail('session.tooManySteps', {count: idle, most: Session.kMostIdleSteps});
      if (!isObject(s.record)) fail('session.badValue', {where: where('record'), value: q(s.record)});
      var fields = SceneState.fields().map(function(f) { return f.name; }), record = {};
      Object.keys(s.record).forEach(function(f) {
        if (fields.indexOf(f) < 0) fail('session.unknownField', {name: q(f)});
        var v = s.record[f];
        // A value that JSON has no number for is written as its name; one too large for a
        // double is the infinity it rounds to, as JSON.parse reads it.
        if (v === 'Infinity' || v === '-Infinity' || v === 'NaN' || v === '-0') v = Number(v);
        if (v instanceof Session.Overflow) v = Number(v.text);
        if (typeof v != 'number') fail('session.badValue', {where: where('field', {name: f}), value: q(v)});
        record[f] = v;
      });
      s.record = record;
      // A teacher's notes: each [the call it comes before (the count of calls: at the end), its
      // text, the language it was written in], as plain text.
      if (own(s, 'notes')) {
        if (!Array.isArray(s.notes)) fail('session.badValue', {where: where('notes'), value: q(s.notes)});
        if (s.notes.length > Session.kMostNotes) fail('session.tooManyNotes', {count: s.notes.length, most: Session.kMostNotes});
        // A bad note is refused by its fault: its shape, its call, its text, its language, its
        // length (in the characters a reader sees, as the editor counts them).
        for (var m = 0; m < s.notes.length; m++) {
          var note = s.notes[m], number = m + 1;
          if (!Array.isArray(note) || note.length != 3) fail('session.badNote', {note: number, value: q(note)});
          if (!isInt(note[0], 0, Session.kMostCalls)) fail('session.noteNoCall', {note: number, value: q(note[0])});
          if (note[0] > s.calls.length) fail('session.noteBadCall', {note: number, call: note[0] + 1, count: {plural: 'count.calls', n: s.calls.length}});
          if (typeof note[1] != 'string') fail('session.noteNotText', {note: number, value: q(note[1])});
          if (Session.kNoteLanguages.indexOf(note[2]) < 0) fail('session.noteLanguage', {note: number, value: q(note[2])});
          var count = Session.characters(note[1]).length;
          if (count > Session.kMostNote) fail('session.noteTooLong', {note: number, count: count, most: Session.kMostNote});
        }
      } else {
        s.notes = [];
      }
      // Another version's session is replayed, and the page says so.
      s.otherVersion = s.version === Session.kVersion ? null : q(s.version);
      return s;
    },

    // A file's session: one larger than a session can be is refused from its size, before
    // anything of it is read, and one that cannot be read (a folder) is refused too.
    // Its text is read alike in every browser: UTF-8, or UTF-16 where its byte order mark says
    // so, a UTF-8 byte order mark left out.
    readFile: function(file) {
      return Session.readText(file).then(Session.parse);
    },
    readText: function(file) {
      if (!(file.size <= Session.kMostText)) return Promise.reject({key: 'session.tooBig', values: {most: Session.kMostText}});
      return file.arrayBuffer().then(function(buffer) {
        var bytes = new Uint8Array(buffer), encoding = 'utf-8';
        if (bytes[0] == 0xff && bytes[1] == 0xfe) encoding = 'utf-16le';
        else if (bytes[0] == 0xfe && bytes[1] == 0xff) encoding = 'utf-16be';
        try {
          // The decoder leaves out the byte order mark of its own encoding.
          return new TextDecoder(encoding, {fatal: true}).decode(bytes);
        } catch (e) {
          throw {key: 'session.notText', values: null};
        }
      }, function() { throw {key: 'session.unreadable', values: null}; });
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

    // The deflated bytes written at once, at most: deflate's output grows at most about a
    // thousand times its input, so inflating one slice makes about a megabyte at most.
    kLinkSlice: 1024,

    // The text of a link's code: its length bounded before it is decoded, and its inflated text
    // counted as it comes, the inflating stopped at the bound. The deflated bytes go in a slice
    // at a time, each once the one before has been inflated and read, so that what is held at
    // once stays near the bound.
    inflated: function(code) {
      return Promise.resolve().then(function() {
        if (code.length > Session.kMostLink) throw {key: 'session.linkTooLong', values: {most: Session.kMostLink}};
        if (!/^[A-Za-z0-9_-]+$/.test(code)) throw new Error('not base64url');
        var binary = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
        var bytes = Uint8Array.from(binary, function(c) { return c.charCodeAt(0); });
        // Written and read by hand rather than piped, so that a stream that fails is only this
        // promise's failure, not an error of the page's.
        var stream = new DecompressionStream('deflate'), writer = stream.writable.getWriter();
        var stopped = false;
        var write = function(at) {
          if (stopped) return;
          if (at >= bytes.length) return writer.close().catch(function() {});
          // A write is taken once the stream has room: the reader below makes it.
          writer.write(bytes.subarray(at, at + Session.kLinkSlice)).then(function() { write(at + Session.kLinkSlice); },
                                                                          function() {});
        };
        write(0);
        var reader = stream.readable.getReader(), chunks = [], length = 0;
        var read = function() {
          return reader.read().then(function(part) {
            if (part.done) return;
            length += part.value.length;
            if (length > Session.kMostText) {
              stopped = true;
              reader.cancel().catch(function() {});
              writer.abort().catch(function() {});
              throw {key: 'session.tooBig', values: {most: Session.kMostText}};
            }
            chunks.push(part.value);
            return read();
          });
        };
        return read().then(function() {
          if (!length) throw {key: 'session.emptyLink', values: null};
          var all = new Uint8Array(length), at = 0;
          chunks.forEach(function(c) { all.set(c, at); at += c.length; });
          return new TextDecoder('utf-8', {fatal: true}).decode(all);
        });
      });
    },

    // A link's code, read before the run starts (the run waits for it, as dependency): its
    // inflated text handed to keep as {text}, or its refusal as {refused: {key, values}}, bad
    // standing for a fault that names none. The address's session and exercise are read so.
    readLinked: function(code, dependency, bad, keep) {
      addRunDependency(dependency);
      Session.inflated(code).then(function(text) {
        keep({text: text});
      }).catch(function(e) {
        keep({refused: e && e.key ? e : {key: bad, values: null}});
      }).finally(function() {
        removeRunDependency(dependency);
      });
    },
    // A link read so, checked by parse once the runtime is ready (the check reads the record's
    // fields from the program): null (none), {[name]: what parse gives} or {refused}.
    checkLinked: function(linked, name, parse, bad) {
      if (!linked || linked.text === undefined) return linked;
      var checked = {};
      try {
        checked[name] = parse(linked.text);
      } catch (e) {
        return {refused: e && e.key ? e : {key: bad, values: null}};
      }
      return checked;
    },

    // The address's session (its session=, read by the page), null, {session} or {refused}.
    readLink: function(code) {
      Session.readLinked(code, 'session-link', 'session.badLink', function(linked) { Session.linked = linked; });
    },
    sessionLinked: function() {
      return Session.checkLinked(Session.linked, 'session', Session.parse, 'session.badLink');
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneSession);
