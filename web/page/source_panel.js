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

  // The lines marked, by file and number, and the first of them scrolled to last.
  var markedKey = '', scrolledTo = null;

  function mark() {
    var key = lines && ran ? JSON.stringify(ran) : '';
    // The same lines as the last step's: nothing to write, nor to scroll to.
    if (key === markedKey) return;
    markedKey = key;
    // The first line to mark, and where it is, read before anything is written: marking a line
    // moves none.
    var previous = scrolledTo, firstLine = null, scrollTo = null;
    if (lines && ran) {
      Object.keys(lines).some(function(path) {
        return (ran[path] || []).some(function(n) { return !!(firstLine = lines[path][n] || null); });
      });
    }
    if (firstLine && firstLine !== previous) scrollTo = Math.max(0, firstLine.offsetTop - view.clientHeight / 3);
    marked.forEach(function(line) {
      line.removeAttribute('aria-current');
      var highlight = line.querySelector('mark');
      if (highlight) highlight.replaceWith(highlight.firstChild);
    });
    marked = [];
    scrolledTo = null;
    if (!lines || !ran) return;
    Object.keys(lines).forEach(function(path) {
      (ran[path] || []).forEach(function(n) {
        var line = lines[path][n], highlight = document.createElement('mark');
        if (!line) return;
        var code = line.lastChild;
        line.setAttribute('aria-current', 'true');
        code.replaceWith(highlight);
        highlight.append(code);
        marked.push(line);
      });
    });
    // The first line that ran, a third of the way down the view: the view scrolls, the page not;
    // only when that line is another.
    if (marked.length) scrolledTo = marked[0];
    if (scrollTo !== null) view.scrollTop = scrollTo;
  }

  function showRan() {
    var text = Words.text, paths = ran ? Object.keys(ran) : [];
    document.getElementById('source-ran').textContent = !ran ? '' : paths.length === 0 ? text('source.ranNone') :
        text('source.ran', {list: paths.map(function(path) { return path + ' ' + ran[path].join(', '); }).join(text('step.separator'))});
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
