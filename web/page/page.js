// The page's registry: its panels, and the lesson's controller (lesson.js), shared by the page's
// scripts (one job a file, joined into the page by web/build/web.cmake; the address's start
// options are boot.js's, Boot.options). Only the registry knows the panels. Each panel is one
// object with its own state and, where it has them: show(state), which draws it from the
// lesson's state after every change of it; reset(), before a new run starts; redraw(), at a
// change of language; start(run), when a run's runtime is ready, before its main; and
// hooks(run), the Module callbacks of a run that it answers, each answered by one panel (or
// the controller) only.
var Page = (function() {
  var panels = [], controller = null;
  var each = function(method, arg) {
    panels.forEach(function(p) { if (p[method]) p[method](arg); });
  };
  // The scrolls that the panels ask for while they draw, made once every panel has drawn:
  // writing a scroll position lays the page out first, and a layout between two panels' writes
  // would be made again for the second. Each is [element, top], top a number or a function
  // that reads the layout; every read is made before the first scroll is written.
  var scrolls = null;
  var drawing = function(draw) {
    if (scrolls) return draw();
    scrolls = [];
    try {
      draw();
    } finally {
      var asked = scrolls;
      scrolls = null;
      asked.map(function(s) {
        var top = typeof s[1] === 'function' ? s[1]() : s[1];
        return [s[0], top, top === null ? null : s[0].scrollTop];
      }).forEach(function(s) {
        if (s[1] !== null && s[1] !== s[2]) s[0].scrollTop = s[1];
      });
    }
  };
  return {
    // The page's data, written in by the build: the words of each language, and the version.
    data: JSON.parse(document.getElementById('page-data').textContent),
    add: function(panel) {
      panels.push(panel);
      return panel;
    },
    lesson: function(lesson) {
      controller = lesson;
      return lesson;
    },
    show: function(state) { drawing(function() { each('show', state); }); },
    // An element's text, and whether it is hidden, written only where they change: a write of
    // the same text still makes the browser lay the element out again.
    text: function(element, text) {
      if (element.textContent !== text) element.textContent = text;
    },
    hide: function(element, hidden) {
      if (element.hidden !== hidden) element.hidden = hidden;
    },
    // An element scrolled to top (a number, or a function that reads the layout and gives one,
    // or null: no scroll), once the panels have drawn; at once outside their drawing.
    scroll: function(element, top) {
      if (scrolls) scrolls.push([element, top]);
      else drawing(function() { scrolls.push([element, top]); });
    },
    // What a panel opens, brought into sight, the page left scrolled by whole pixels: scrolled by
    // a fraction of one, the canvas would stand off the screen's pixel grid, and a browser may
    // then report a pointer a pixel off from where the picture shows it. With above, what the
    // learner needs with it from higher up the page, brought into sight first: where both fit on
    // the screen, both are in sight; where they do not, the element is.
    reveal: function(element, above) {
      if (above) above.scrollIntoView({block: 'nearest'});
      element.scrollIntoView({block: 'nearest'});
      var x = Math.round(window.scrollX), y = Math.round(window.scrollY);
      if (x !== window.scrollX || y !== window.scrollY) window.scrollTo(x, y);
    },
    reset: function() {
      if (controller) controller.reset();
      each('reset');
    },
    redraw: function() {
      if (controller) controller.redraw();
      drawing(function() {
        each('redraw');
        if (controller) each('show', controller.state);
      });
    },
    start: function(run) { each('start', run); },
    // Every panel's Module callbacks, and the controller's, for a run.
    hooks: function(run) {
      [controller].concat(panels).forEach(function(p) {
        var hooks = p && p.hooks ? p.hooks(run) : {};
        Object.keys(hooks).forEach(function(name) {
          if (run.hasOwnProperty(name)) throw new Error('two panels answer ' + name);
          run[name] = hooks[name];
        });
      });
      return run;
    },
    // A link to this page with the fragment given: its address as it was opened, but for a
    // language it names (?lang=), which is the one the page speaks now, as the teacher chose it.
    linkTo: function(fragment) {
      var query = new URLSearchParams(location.search.replace(/^\?/, ''));
      if (!query.has('lang')) return location.href.split('#')[0] + '#' + fragment;
      query.set('lang', Words.language);
      return location.href.split(/[?#]/)[0] + '?' + query.toString() + '#' + fragment;
    },
    // A link copied for the user to paste elsewhere: onto the clipboard where the browser lets
    // the page write it, else selected in its field, for the keyboard's own copy. Gives a
    // promise of the way it went, 'copied' or 'selected', for the panel's line that says so.
    copy: function(text, field) {
      var selected = function() {
        field.focus();
        field.select();
        return 'selected';
      };
      if (!navigator.clipboard || !navigator.clipboard.writeText) return Promise.resolve(selected());
      return navigator.clipboard.writeText(text).then(function() { return 'copied'; }, selected);
    },
    // The current run: window.Module, once the page has started one.
    run: function() {
      return window.Module || null;
    },
  };
})();
