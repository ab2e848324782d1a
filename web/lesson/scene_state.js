/*
 * The shared record, SceneState, as the page reads it: the JavaScript half of
 * web/lesson/scene_state.cpp. Every field's name, place and type comes from the program's
 * table, so the record's layout is written down once, in core/scene_state.h. Only the
 * lesson's timeline writes to it, and only bytes it read from it before (to go back to a
 * step). The handlers' names, by the table indices GLUT is given, let the page name what runs.
 *
 * Module.sceneState() gives the record as {field: value}, the values as the program holds
 * them (single-precision floats and ints); the page's tests and its lesson read it there.
 * Module.recordChanges(before, after) names the fields that differ between two records, by the
 * one comparison the lesson makes of the record's values (SceneState.same): NaN is the same as
 * NaN, as the program's bits are, and -0 is not 0.
 */

var LibraryRingSceneSceneState = {
  $SceneState__postset: "Module['sceneState'] = function() { return SceneState.read(); }; " +
                        "Module['handlerNames'] = function() { return SceneState.handlerNames(); }; " +
                        "Module['recordChanges'] = SceneState.changes;",
  $SceneState: {
    fieldTable: null,   // [{name, at (in 32-bit words), isFloat}], read once
    names: null,        // table index -> the handler's name, read once

    // The table is read as three 32-bit words a field: the name's address, the offset, 1 for
    // a float.
    fields: function() {
      if (SceneState.fieldTable) return SceneState.fieldTable;
      var table = Module['_webSceneFields']() >> 2, fields = [];
      for (var k = 0; k < Module['_webSceneFieldCount'](); k++) {
        fields.push({name: UTF8ToString(HEAP32[table + 3 * k]), at: HEAP32[table + 3 * k + 1] >> 2,
                     isFloat: HEAP32[table + 3 * k + 2] == 1});
      }
      SceneState.fieldTable = fields;
      return fields;
    },

    // Two values of the record: the same value, bit for bit as a float holds it.
    same: function(a, b) {
      return Object.is(a, b);
    },
    // The fields whose values differ between the records (a field one of them lacks differs).
    changes: function(before, after) {
      return SceneState.fields().filter(function(f) { return !Object.is(before[f.name], after[f.name]); })
          .map(function(f) { return f.name; });
    },

    read: function() {
      var p = Module['_webSceneState']() >> 2, state = {};
      SceneState.fields().forEach(function(f) {
        state[f.name] = f.isFloat ? HEAPF32[p + f.at] : HEAP32[p + f.at];
      });
      return state;
    },

    // The record's bytes, copied, and written back: the lesson's timeline keeps the record of
    // some of its steps, to go back to them.
    bytes: function() {
      var p = Module['_webSceneState']();
      return HEAPU8.slice(p, p + 4 * SceneState.fields().length);
    },
    setBytes: function(bytes) {
      HEAPU8.set(bytes, Module['_webSceneState']());
    },

    // Two 32-bit words a handler: its table index, the name's address.
    // Every handler's name, in the program's table.
    handlerNames: function() {
      SceneState.handlerName(0); // the table, read once
      return Object.keys(SceneState.names).map(function(k) { return SceneState.names[k]; });
    },

    handlerName: function(func) {
      if (!SceneState.names) {
        var names = {}, table = Module['_webHandlerNames']() >> 2;
        for (var k = 0; k < Module['_webHandlerCount'](); k++)
          names[HEAP32[table + 2 * k]] = UTF8ToString(HEAP32[table + 2 * k + 1]);
        SceneState.names = names;
      }
      if (!func) return 'NULL';
      return SceneState.names[func] || 'handler ' + func;
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneSceneState);
