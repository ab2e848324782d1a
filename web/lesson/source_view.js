/*
 * The page's source view: the handlers' files as they are in the repository, and the lines of
 * them that a step ran. Those files are compiled for the page with a coverage flag in every
 * basic block, which the block's own code sets when it runs, with no call out of the program
 * (web/build/web.cmake); web/build/source_lines.py maps each flag to the lines of its block,
 * from the IR that is compiled, into SourceMap (source_map.js, before the program). Nothing
 * here runs unless the page calls it: hidden, the source view costs nothing.
 *
 * Module.sourceFiles() gives the files, [{path, text: [line, ...]}]; Module.sourceClear() clears
 * every flag, and Module.sourceRan() gives the lines whose blocks ran since,
 * {path: [line number, ...]}. Module.sourceReads() counts those reads, for the tests.
 */

var LibraryRingSceneSourceView = {
  $SourceView__postset: "Module['sourceFiles'] = SourceView.files; " +
                        "Module['sourceClear'] = SourceView.clear; " +
                        "Module['sourceRan'] = SourceView.ran; " +
                        "Module['sourceReads'] = function() { return SourceView.reads; };",
  $SourceView: {
    arrays: null, // [{at, flags: [{path, lines}]}]: each array's address and its flags' lines
    reads: 0,

    files: function() {
      return SourceMap.map(function(file) { return {path: file.path, text: file.text}; });
    },

    // The program's table gives each array's address and count (web/lesson/source_view.cpp), in the
    // order of the flags' lines in SourceMap.
    load: function() {
      if (SourceView.arrays) return SourceView.arrays;
      var lines = [];
      SourceMap.forEach(function(file) {
        file.flags.forEach(function(flag) { lines.push({path: file.path, lines: flag}); });
      });
      var table = Module['_webSourceFlags']() >> 2, arrays = [], taken = 0;
      for (var k = 0; k < Module['_webSourceFlagsCount'](); k++) {
        var count = HEAP32[table + 2 * k + 1];
        arrays.push({at: HEAP32[table + 2 * k], flags: lines.slice(taken, taken + count)});
        taken += count;
      }
      if (taken !== lines.length) throw new Error('the program has ' + taken + ' coverage flags, its map ' + lines.length);
      SourceView.arrays = arrays;
      return arrays;
    },

    clear: function() {
      SourceView.load().forEach(function(a) { HEAPU8.fill(0, a.at, a.at + a.flags.length); });
    },

    ran: function() {
      SourceView.reads++;
      var ran = {};
      SourceView.load().forEach(function(a) {
        a.flags.forEach(function(flag, i) {
          if (!HEAPU8[a.at + i]) return;
          var lines = ran[flag.path] || (ran[flag.path] = []);
          flag.lines.forEach(function(line) { if (lines.indexOf(line) < 0) lines.push(line); });
        });
      });
      Object.keys(ran).forEach(function(path) { ran[path].sort(function(a, b) { return a - b; }); });
      return ran;
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneSourceView);
