/*
 * The lesson's timeline: every handler call since the program's start is a step, numbered from
 * 1 (step 0 is the program's start, before its first call), and the lesson can go back to any
 * of them, walk forward again through the steps it went back from, and skip inputs.
 *
 * The program has no clock: its run is its handler calls in order, and the whole state they
 * share is one small record, with GLUT's own state beside it (the idle handler registered, a
 * frame asked for, the pointer, a replay's cursor). So going to step N is putting back that
 * state as it stood at a step kept before N (a checkpoint, every kEvery steps, and the
 * program's start) and making the calls after it again, quietly (GlutLoop.quietly: nothing
 * hears them and the page is told nothing until they are made), which gives the same record
 * bit for bit. Only one frame is drawn on the way: the last one drawn at or before step N,
 * which is the picture that step N showed.
 *
 * What is kept, from the program's start whether the lesson looks or not: four bits a step
 * (its kind, whether it was a replay's, whether a frame was asked for after it), two steps a
 * byte in blocks of a fixed size added as they fill (never copied to grow), each input's event,
 * the rows the timeline shows (an input, or a run of idle steps and frames), and a checkpoint
 * every kEvery steps: a free run keeps about 0.7 byte a step, nothing else of it (web/README.md).
 *
 * Skipping an input makes its step do nothing when the calls are made again: the steps keep
 * their numbers, the idle steps around it are made as before, and the checkpoints after it are
 * made again. An input made at an earlier step (a call that GLUT makes there) drops the steps
 * after it, as an editor's undo history does: the lesson drops them first, on the learner's
 * word (Module.timelineDrop()), releasing a button whose release it drops. Once the program has ended (exit), the timeline
 * stays as it is: no step can be gone back to.
 *
 * Module.timelineInfo() gives {count, position, ended, replaying}; Module.timelineGo(n) goes to
 * step n and gives {event, before, after} (before and after the step's call, the record as
 * {field: value}), the source view's flags cleared before that call only;
 * Module.timelineRows(from, to) the rows, Module.timelineRowAt(n) the row of step n, and
 * Module.timelineEvent(n) step n's event; Module.timelineSkip(step, on) skips an input's step
 * or takes it back, and gives the newest record with it and without it, {with, without};
 * Module.timelineDrop() drops the steps after the one shown, giving {from, to, released};
 * Module.timelineBytes() what it keeps, in bytes.
 */

var LibraryRingSceneTimeline = {
  $Timeline__deps: ['$GlutLoop', '$SceneState', '$EventsView'],
  $Timeline__postset: "GlutLoop.subscribe(Timeline.hear); " +
                      "Module['timelineInfo'] = Timeline.info; " +
                      "Module['timelineGo'] = Timeline.go; " +
                      "Module['timelineRows'] = Timeline.rowsOf; " +
                      "Module['timelineRowAt'] = Timeline.rowAt; " +
                      "Module['timelineEvent'] = function(n) { return Timeline.eventOf(n); }; " +
                      "Module['timelineSkip'] = Timeline.skip; " +
                      "Module['timelineDrop'] = Timeline.drop; " +
                      "Module['timelineBytes'] = Timeline.bytes;",
  $Timeline: {
    kEvery: 512,
    // A step's four bits: its kind in the low two, then whether a replay made it, and whether
    // a frame was asked for after it.
    kIdle: 0, kDisplay: 1, kInput: 2, kReplayed: 4, kFrameAfter: 8,
    kBlockSteps: 4096,     // the steps of a block of kinds (2 KiB)
    // Made at the program's start (a library's values are written into the page as source).
    kinds: null,           // the steps' kinds, two a byte: [Uint8Array of kBlockSteps / 2]
    count: 0,              // the steps made
    position: 0,           // the step the program stands at: count, unless the lesson went back
    events: null,          // a Map: an input's step -> its event
    rows: [],              // [{step, input}] or [{from, to, idle, frames}], in order
    checkpoints: [],       // i -> GLUT's state after step i * kEvery, for the inputs skipped now
    records: null,         // and the record then, kBlockRecords a block: [Uint8Array]
    kBlockRecords: 64,
    skipped: null,         // a Set of the inputs' steps skipped
    ended: false,

    // The record and GLUT's state as they stand.
    snapshot: function() {
      return {record: SceneState.bytes(), glut: GlutLoop.state()};
    },
    restore: function(c) {
      SceneState.setBytes(c.record);
      GlutLoop.setState(c.glut);
    },
    // Checkpoint c, {record, glut}; the next one kept (after step checkpoints.length * kEvery),
    // its record written into its block; those from n on, gone.
    checkpoint: function(c) {
      var T = Timeline, size = 4 * SceneState.fields().length, at = (c % T.kBlockRecords) * size;
      return {record: T.records[Math.floor(c / T.kBlockRecords)].subarray(at, at + size), glut: T.checkpoints[c]};
    },
    keep: function() {
      var T = Timeline, c = T.checkpoints.length, n = Math.floor(c / T.kBlockRecords), record = SceneState.bytes();
      if (n == T.records.length) T.records.push(new Uint8Array(T.kBlockRecords * record.length));
      T.records[n].set(record, (c % T.kBlockRecords) * record.length);
      T.checkpoints.push(GlutLoop.state());
    },
    keepOnly: function(n) {
      var T = Timeline;
      T.checkpoints.length = Math.min(T.checkpoints.length, n);
      T.records.length = Math.ceil(T.checkpoints.length / T.kBlockRecords);
    },

    // What GLUT's loop publishes, heard from the program's start: the start, and each call as
    // it is made. A live call at an earlier step than the newest drops the steps after it
    // first, so that whoever hears the call after the timeline sees the steps as they now are.
    hear: function(message) {
      var T = Timeline;
      if (message.type == 'start') T.history.begin();
      else if (message.type == 'call' && !T.ended && T.kinds && T.position < T.count) T.dropAfter(T.position);
      else if (message.type == 'called') T.history.made(message.event, message.frameAfter, message.exited !== null);
    },
    history: {
      // The program's start: its state before its first call.
      begin: function() {
        Timeline.kinds = [];
        Timeline.events = new Map();
        Timeline.skipped = new Set();
        Timeline.checkpoints = [];
        Timeline.records = [];
        Timeline.keep();
      },
      // A call that GLUT made: at an earlier step than the newest, the steps after it are gone.
      made: function(event, frameAfter, exited) {
        var T = Timeline;
        if (T.ended) return;
        var kind = event.what == 'idle' ? T.kIdle : event.what == 'display' ? T.kDisplay : T.kInput;
        var step = ++T.count;
        T.setKind(step, kind | (event.replayed ? T.kReplayed : 0) | (frameAfter ? T.kFrameAfter : 0));
        T.position = step;
        if (kind == T.kInput) T.events.set(step, event);
        T.addRow(step, kind);
        if (exited) T.ended = true;
        else if (step % T.kEvery == 0 && T.checkpoints.length == step / T.kEvery) T.keep();
      },
    },

    // Step s's four bits, and setting them (s at most one past the steps kept).
    kindOf: function(s) {
      var T = Timeline, i = s - 1, b = T.kinds[Math.floor(i / T.kBlockSteps)][(i % T.kBlockSteps) >> 1];
      return i & 1 ? b >> 4 : b & 15;
    },
    setKind: function(s, k) {
      var T = Timeline, i = s - 1, n = Math.floor(i / T.kBlockSteps);
      if (n == T.kinds.length) T.kinds.push(new Uint8Array(T.kBlockSteps / 2));
      var block = T.kinds[n], at = (i % T.kBlockSteps) >> 1;
      block[at] = i & 1 ? (block[at] & 15) | (k << 4) : (block[at] & 0xf0) | k;
    },

    addRow: function(step, kind) {
      var rows = Timeline.rows, last = rows[rows.length - 1];
      if (kind == Timeline.kInput) {
        rows.push({step: step, input: true});
      } else if (last && !last.input) {
        last.to = step;
        if (kind == Timeline.kIdle) last.idle++;
        else last.frames++;
      } else {
        rows.push({from: step, to: step, idle: kind == Timeline.kIdle ? 1 : 0, frames: kind == Timeline.kDisplay ? 1 : 0});
      }
    },

    // The steps after this one, gone: their inputs, their rows, their checkpoints.
    dropAfter: function(step) {
      var T = Timeline;
      for (var s = step + 1; s <= T.count; s++) {
        T.events.delete(s);
        T.skipped.delete(s);
      }
      T.count = step;
      T.keepOnly(Math.floor(step / T.kEvery) + 1);
      var rows = T.rows;
      while (rows.length && (rows[rows.length - 1].input ? rows[rows.length - 1].step : rows[rows.length - 1].from) > step) rows.pop();
      var last = rows[rows.length - 1];
      if (last && !last.input && last.to > step) {
        for (var k = step + 1; k <= last.to; k++) {
          if ((T.kindOf(k) & 3) == T.kIdle) last.idle--;
          else last.frames--;
        }
        last.to = step;
      }
      T.kinds.length = Math.ceil(step / T.kBlockSteps);
      EventsView.dropAfter(step);
    },

    // The steps after the one the program stands at, dropped, so that what waits is given
    // there: {from, to, released}, the steps dropped and whether the drop cut a press short,
    // whose button is then released first (the record never holds a button that no event
    // releases). Null where no step follows.
    drop: function() {
      var T = Timeline;
      if (T.ended || !T.kinds || T.position >= T.count) return null;
      var dropped = {from: T.position + 1, to: T.count, released: false};
      T.dropAfter(T.position);
      EventsView.showUpTo(null);
      var record = SceneState.read();
      if (record.mouseDown == 1) dropped.released = GlutLoop.releaseHeld(record.mouseButton, record.lastMouseX, record.lastMouseY);
      return dropped;
    },

    // Step s's event: an input's, else an idle step or a frame, marked as a replay's.
    eventOf: function(s) {
      var k = Timeline.kindOf(s), kind = k & 3;
      if (kind == Timeline.kInput) return Timeline.events.get(s);
      var event = {what: kind == Timeline.kIdle ? 'idle' : 'display'};
      if (k & Timeline.kReplayed) event.replayed = true;
      return event;
    },

    // Step s made again, quietly; its frame drawn if draw.
    redo: function(s, draw) {
      var T = Timeline;
      GlutLoop.quietStep(T.eventOf(s), (T.kindOf(s) & T.kFrameAfter) != 0, T.skipped.has(s), draw);
      if (s % T.kEvery == 0 && T.checkpoints.length == s / T.kEvery) T.keep();
    },

    // The program put at step n: from the last checkpoint at or before the last frame drawn by
    // then (or before step n), the calls made again, that frame drawn on the way. Gives the
    // record before step n's call and after it; the source view's flags are cleared before it.
    go: function(n) {
      var T = Timeline;
      n = Math.max(0, Math.min(T.count, Math.floor(n)));
      if (T.ended || !T.kinds) return null;
      var lastFrame = 0;
      for (var s = n; s >= 1 && !lastFrame; s--) if ((T.kindOf(s) & 3) == T.kDisplay) lastFrame = s;
      var from = Math.max(0, lastFrame ? Math.min(lastFrame, n - 1) : n - 1);
      var c = Math.min(Math.floor(from / T.kEvery), T.checkpoints.length - 1);
      var result = {event: n ? T.eventOf(n) : null, before: null, after: null};
      GlutLoop.quietly(function() {
        T.restore(T.checkpoint(c));
        for (var s = c * T.kEvery + 1; s < n; s++) T.redo(s, s == lastFrame);
        result.before = SceneState.read();
        Module['sourceClear']();
        var asked = GlutLoop.redisplays;
        if (n >= 1 && c * T.kEvery < n) T.redo(n, n == lastFrame);
        result.askedFrame = GlutLoop.redisplays > asked;
        result.after = SceneState.read();
      });
      T.position = n;
      EventsView.showUpTo(n < T.count ? n : null, function(step) { return T.skipped.has(step); });
      return result;
    },

    // Skips an input's step, or takes it back (on false), and puts the program where it stood,
    // with the newest record with and without that input.
    skip: function(step, on) {
      var T = Timeline;
      if (T.ended || !T.events || !T.events.has(step)) return null;
      var at = T.position;
      var newest = function(skipIt) {
        if (skipIt) T.skipped.add(step);
        else T.skipped.delete(step);
        T.invalidateFrom(step);
        T.go(T.count);
        return SceneState.read();
      };
      var withIt = newest(false), without = newest(true);
      if (!on) newest(false);
      T.go(at);
      return {with: withIt, without: without};
    },

    // The checkpoints after a step whose call changed, to be made again.
    invalidateFrom: function(step) {
      var T = Timeline;
      T.keepOnly(Math.floor((step - 1) / T.kEvery) + 1);
    },

    info: function() {
      return {count: Timeline.count, position: Timeline.position, ended: Timeline.ended,
              replaying: GlutLoop.replaying !== null};
    },

    // The rows from index from to index to (at most), and how many there are; each input row
    // with its event and whether it is skipped.
    rowsOf: function(from, to) {
      var T = Timeline;
      return {total: T.rows.length, rows: T.rows.slice(from, to).map(function(r) {
        return r.input ? {step: r.step, event: T.events.get(r.step), skipped: T.skipped.has(r.step)}
                       : {from: r.from, to: r.to, idle: r.idle, frames: r.frames};
      })};
    },

    // The index of the row that holds step n (the first row for step 0).
    rowAt: function(n) {
      var rows = Timeline.rows, low = 0, high = rows.length - 1;
      while (low < high) {
        var mid = (low + high + 1) >> 1, r = rows[mid];
        if ((r.input ? r.step : r.from) <= n) low = mid;
        else high = mid - 1;
      }
      return Math.max(0, low);
    },

    // What the timeline keeps, in bytes: its steps' kinds, its inputs' events (eight values
    // each, at most), its rows, and its checkpoints' records and GLUT's state (five values).
    bytes: function() {
      var T = Timeline;
      if (!T.kinds) return 0;
      return T.kinds.length * T.kBlockSteps / 2 + T.events.size * 8 * 8 + T.rows.length * 4 * 8 +
             T.records.length * T.kBlockRecords * 4 * SceneState.fields().length + T.checkpoints.length * 5 * 8;
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneTimeline);
