// The step mode's source view: the handlers' files as the program was built from them, written
// when step mode is first turned on, with the lines that the last step ran marked and scrolled
// to (web/lesson/source_view.js reads them from the program's coverage flags).
var SourcePanel = (function() {
  var view = document.getElementById('source-view');
  var lines = null; // path -> line number -> its element
  var marked = [];
  var ran = null;   // the last step's lines, {path: [line, ...]}, or null

  function write(run) {
    if (lines) return;
    lines = {};
    run.sourceFiles().forEach(function(file) {
      var heading = document.createElement('h3'), name = document.createElement('code');
      name.textContent = file.path;
      heading.append(name);
      var listing = document.createElement('div');
      listing.dataset.file = file.path;
      var byNumber = lines[file.path] = {};
      file.text.forEach(function(code, k) {
        var line = document.createElement('div'), number = document.createElement('span');
        var source = document.createElement('code');
        line.className = 'line';
        line.dataset.line = k + 1;
        number.className = 'number';
        number.setAttribute('aria-hidden', 'true');
        number.textContent = k + 1;
        source.textContent = code;
        line.append(number, source);
        listing.append(line);
        byNumber[k + 1] = line;
      });
      view.append(heading, listing);
    });
  }

  // Where each line stands in the view, read when the view's layout is made and its size has
  // changed (its lines written, the view shown, the text zoomed), so that a step reads none: its
  // lines never change, and marking one moves none.
  var tops = null; // {height, of: Map(line -> offsetTop)}, or null: not read yet
  function measure() {
    tops = null;
    if (!lines || !view.clientHeight) return;
    var of = new Map();
    Object.keys(lines).forEach(function(path) {
      Object.keys(lines[path]).forEach(function(n) { of.set(lines[path][n], lines[path][n].offsetTop); });
    });
    tops = {height: view.clientHeight, of: of};
  }
  if (window.ResizeObserver) new ResizeObserver(measure).observe(view);

  // The lines marked, by file and number, and the first of them scrolled to last.
  var markedKey = '', scrolledTo = null;

  function mark() {
    var key = lines && ran ? JSON.stringify(ran) : '';
    // The same lines as the last step's: nothing to write, nor to scroll to.
    if (key === markedKey) return;
    markedKey = key;
    var now = [];
    if (lines && ran) {
      Object.keys(lines).forEach(function(path) {
        (ran[path] || []).forEach(function(n) {
          var line = lines[path][n];
          if (line && now.indexOf(line) < 0) now.push(line);
        });
      });
    }
    // Only the lines that change are written: those no longer marked, and those newly marked.
    var stays = new Set(now), were = new Set(marked);
    marked.forEach(function(line) {
      if (stays.has(line)) return;
      line.removeAttribute('aria-current');
      var highlight = line.querySelector('mark');
      if (highlight) highlight.replaceWith(highlight.firstChild);
    });
    now.forEach(function(line) {
      if (were.has(line)) return;
      var code = line.lastChild, highlight = document.createElement('mark');
      line.setAttribute('aria-current', 'true');
      code.replaceWith(highlight);
      highlight.append(code);
    });
    marked = now;
    // The first line that ran, a third of the way down the view: the view scrolls, the page not;
    // only when that line is another.
    var previous = scrolledTo, first = now[0] || null;
    scrolledTo = first;
    if (!first || first === previous) return;
    Page.scroll(view, function() {
      var known = tops && tops.of.get(first);
      return Math.max(0, (known === undefined ? first.offsetTop : known) - (tops ? tops.height : view.clientHeight) / 3);
    });
  }

  function showRan() {
    var text = Words.text, paths = ran ? Object.keys(ran) : [];
    Page.text(document.getElementById('source-ran'), !ran ? '' : paths.length === 0 ? text('source.ranNone') :
        text('source.ran', {list: paths.map(function(path) { return path + ' ' + ran[path].join(', '); }).join(text('step.separator'))}));
  }

  var shownStep = null; // the step whose lines are marked
  return Page.add({
    // In step mode, the handlers' files, written once; the lines that the step shown ran.
    show: function(state) {
      if (state.stepping && state.run && state.run.sourceFiles) write(state.run);
      var id = state.step ? state.step.id : null;
      if (id === shownStep) return;
      shownStep = id;
      ran = state.step ? state.step.ran : null;
      mark();
      showRan();
    },
    reset: function() {
      shownStep = null;
      ran = null;
      mark();
      showRan();
    },
    redraw: showRan,
  });
})();
