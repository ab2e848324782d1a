// The page's panels, shared by the page's scripts (one job a file, joined into the page by
// web/build/web.cmake in the order it lists them; the address's start options are boot.js's,
// Boot.options). Each panel is
// one object with its own state and, where it has them: reset(), which Start again calls before
// a new run starts; redraw(), which a change of language calls; start(run), called when a run's
// runtime is ready, before its main; and hooks(run), the Module callbacks of a run that it
// answers, each answered by one panel only.
var Page = (function() {
  var panels = [];
  return {
    // The page's data, written in by the build: the words of each language, and the version.
    data: JSON.parse(document.getElementById('page-data').textContent),
    add: function(panel) {
      panels.push(panel);
      return panel;
    },
    reset: function() {
      panels.forEach(function(p) { if (p.reset) p.reset(); });
    },
    redraw: function() {
      panels.forEach(function(p) { if (p.redraw) p.redraw(); });
    },
    start: function(run) {
      panels.forEach(function(p) { if (p.start) p.start(run); });
    },
    // Every panel's Module callbacks, for a run.
    hooks: function(run) {
      panels.forEach(function(p) {
        var hooks = p.hooks ? p.hooks(run) : {};
        Object.keys(hooks).forEach(function(name) {
          if (run.hasOwnProperty(name)) throw new Error('two panels answer ' + name);
          run[name] = hooks[name];
        });
      });
      return run;
    },
    // The current run: window.Module, once the page has started one.
    run: function() {
      return window.Module || null;
    },
  };
})();
