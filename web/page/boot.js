// The page's start, the first of its scripts, before its words: the address read once, into
// the options a run starts with; every part of the page checked once the document has been
// parsed whole; and the program started then, after the page's first paint, or a little later
// where the browser reports no paint. A part that did not arrive, or arrived cut short (a slow
// or broken connection), is named in one message, with a button that loads the page again.
//
// The page's scripts are joined by web/build/web.cmake, which writes in kParts (each script, in
// order, with Boot.arrived(name) at its end: a script cut short never runs, and so never
// arrives), kProgramEnd (the last line of the program's script) and kWords (this file's own
// words in both languages, as the page's words may be the part that is missing).
var Boot = (function() {
  var kParts = /*@PAGE_PARTS@*/[];
  var kProgramEnd = /*@PROGRAM_END@*/'';
  var kWords = /*@BOOT_WORDS@*/{};
  var kLanguages = ['en', 'fr'];
  var kLanguageKept = 'ring-scene-language';
  // A hidden page starts the program this long after the document is whole, and any page at
  // most this long after.
  var kHiddenWait = 300, kMostWait = 3000; // ms
  // The address's option values quoted in a notice, at most (longer ones are cut, with …).
  var kMostQuoted = 40;
  var kMostStep = 999999;
  var arrived = {};
  var program = null; // the program's text, inflated, until the page runs it

  // A value from the address, quoted in a sentence: bounded, and isolated from the sentence
  // around it (U+2068 … U+2069), so that right-to-left text in it cannot turn the sentence.
  function quote(text) {
    text = String(text);
    if (text.length > kMostQuoted) text = text.slice(0, kMostQuoted - 1) + '\u2026';
    return '\u2068' + text + '\u2069';
  }

  // The address's start options. The query and the fragment are read alike: the first valid
  // language among the query's and the fragment's (in that order) is the page's; every other
  // option is the fragment's, where a teacher's link puts it. A value the page cannot honour
  // is named in problems ({key, values}, in the page's words) and left out: the page opens as
  // it would without it.
  function readAddress(search, hash) {
    var problems = [];
    var query = new URLSearchParams(search.replace(/^\?/, ''));
    var fragment = new URLSearchParams(hash.replace(/^#/, ''));
    var options = {language: null, session: null, exercise: null, exerciseText: null, step: false, paused: false,
                   at: null, problems: problems};
    var languages = query.getAll('lang').concat(fragment.getAll('lang'));
    languages.forEach(function(asked) {
      if (kLanguages.indexOf(asked) >= 0) {
        if (!options.language) options.language = asked;
      } else {
        problems.push({key: 'address.language', values: {value: quote(asked)}});
      }
    });
    var seen = {};
    fragment.forEach(function(value, name) {
      if (name === 'lang') return;
      if (seen[name]) return problems.push({key: 'address.twice', values: {name: quote(name)}});
      seen[name] = true;
      if (name === 'step' || name === 'paused') options[name] = true;
      else if (name === 'session') options.session = value;
      else if (name === 'exercise') options.exercise = value;
      else if (name === 'at') {
        if (/^\d{1,6}$/.test(value)) options.at = Number(value);
        else problems.push({key: 'address.at', values: {value: quote(value), most: kMostStep}});
      } else {
        problems.push({key: 'address.unknown', values: {name: quote(name)}});
      }
    });
    // An exercise starts from the program's start: a session beside it is left out.
    if (options.exercise !== null && options.session !== null) {
      problems.push({key: 'address.exerciseAndSession', values: null});
      options.session = null;
    }
    // The exercise that a package for a course platform wrote into the page (#page-exercise,
    // empty in the page as built), unless the address asks for a session or an exercise of its
    // own: its text, checked as any exercise's is when the run reads it (web/lesson/exercise.js).
    var held = document.getElementById('page-exercise');
    if (held && held.textContent && options.exercise === null && options.session === null) options.exerciseText = held.textContent;
    // A step to open at is one of a session's: a free run has made no steps yet.
    if (options.at !== null && options.session === null) {
      problems.push({key: 'address.atWithoutSession', values: {value: quote(String(options.at))}});
      options.at = null;
    }
    return options;
  }

  // The language: the address's, else the one chosen on the page before, else the first of the
  // browser's languages that the page speaks, else English.
  function chosenLanguage(asked) {
    if (asked) return asked;
    try {
      var kept = localStorage.getItem(kLanguageKept);
      if (kLanguages.indexOf(kept) >= 0) return kept;
    } catch (e) {
      // A page from disk may have no storage: the choice then lasts as long as the page.
    }
    var wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
    for (var i = 0; i < wanted.length; i++) {
      var primary = String(wanted[i] || '').toLowerCase().split('-')[0];
      if (kLanguages.indexOf(primary) >= 0) return primary;
    }
    return 'en';
  }

  // What did not arrive whole, in the order the page holds it: the page's words, a script, the
  // program. Each is {key, values}, in this file's words.
  function missingParts() {
    var missing = [];
    // The registry (page.js) has read the words where it came; else they are read here.
    var whole = function() {
      if (typeof Page !== 'undefined') return Page.data.whole;
      var data = document.getElementById('page-data');
      try {
        return !!data && JSON.parse(data.textContent).whole === true;
      } catch (e) {
        return false;
      }
    };
    if (!whole()) missing.push({key: 'boot.partWords', values: null});
    kParts.forEach(function(name) {
      if (!arrived[name]) missing.push({key: 'boot.partScript', values: {name: name}});
    });
    // The program's script, by its last line: its end alone is trimmed, not a copy of it all.
    var program = document.getElementById('program');
    var text = program ? program.textContent : '';
    if (!program || !text.slice(-kProgramEnd.length - 16).trimEnd().endsWith(kProgramEnd)) {
      missing.push({key: 'boot.partProgram', values: null});
    }
    return missing;
  }

  // The program's script, as the build deflated it into base64 (web/build/program_as_data.cmake),
  // inflated by the browser's own zlib (DecompressionStream): a promise of its text, less its
  // last line.
  function inflatedProgram() {
    return Promise.resolve().then(function() {
      var text = document.getElementById('program').textContent;
      var binary = atob(text.slice(0, text.lastIndexOf(kProgramEnd)).trim());
      var bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      // Written to the stream directly: through a Blob, the bytes would go by the browser's
      // blob store, twice as slow. Read a chunk at a time, not by a Response, which Firefox
      // reports as an uncaught error where the text does not inflate.
      var stream = new DecompressionStream('deflate'), writer = stream.writable.getWriter();
      writer.write(bytes).catch(function() {});
      writer.close().catch(function() {});
      var reader = stream.readable.getReader(), decoder = new TextDecoder(), inflated = '';
      var read = function() {
        return reader.read().then(function(chunk) {
          if (chunk.done) return inflated + decoder.decode();
          inflated += decoder.decode(chunk.value, {stream: true});
          return read();
        });
      };
      return read();
    });
  }

  function fill(key, values, language) {
    return kWords[language][key].replace(/\{(\w+)\}/g, function(whole, name) {
      return values && Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole;
    });
  }

  // The page did not arrive whole: one message, in the page's language, naming each part, and a
  // button that loads it again. The status line says the same, for a reader of it alone.
  function showBroken(missing) {
    // The page's words, where they came, follow the language switch.
    if (typeof Page !== 'undefined' && typeof Words !== 'undefined' && !showBroken.listening) {
      showBroken.listening = true;
      Page.add({redraw: function() { showBroken(missing); }});
    }
    var language = typeof Words !== 'undefined' ? Words.language : boot.options.languageChosen;
    var parts = missing.map(function(m) { return fill(m.key, m.values, language); });
    var box = document.getElementById('page-broken');
    box.textContent = '';
    box.lang = language;
    var said = document.createElement('p');
    said.textContent = fill('boot.missing', {parts: parts.join(fill('boot.separator', null, language))}, language);
    var reload = document.createElement('button');
    reload.type = 'button';
    reload.textContent = fill('boot.reload', null, language);
    reload.addEventListener('click', function() { location.reload(); });
    box.append(said, reload);
    box.hidden = false;
    var status = document.getElementById('status');
    if (status) status.textContent = said.textContent;
  }

  // Once the document is parsed whole (every part there or cut short for good), then after the
  // first paint or the second animation frame: the page's text is on the screen before the
  // program is parsed. A hidden page (a background tab) draws no frame: it starts
  // kHiddenWait after the document is whole. A page that the browser gives no frame for
  // kMostWait (an iframe scrolled out of sight, whose frames are throttled) starts then.
  function whenWhole(start) {
    var started = false, timers = [], frame = null, observer = null;
    var go = function(how) {
      if (started) return;
      started = true;
      timers.forEach(clearTimeout);
      if (frame !== null) cancelAnimationFrame(frame);
      if (observer) observer.disconnect();
      var missing = missingParts();
      if (missing.length) return showBroken(missing);
      // A program that does not inflate whole (its middle damaged) did not arrive either. The
      // run starts in a task of its own, after the document's own events: an inflation may end
      // in the same task (Firefox), in the handler of DOMContentLoaded.
      inflatedProgram().then(function(text) {
        program = text;
        setTimeout(function() { start(how); }, 0);
      }, function() {
        showBroken([{key: 'boot.partProgram', values: null}]);
      });
    };
    var painted = function(entries) {
      return entries.some(function(e) { return e.name === 'first-contentful-paint'; });
    };
    var afterParse = function() {
      var types = window.PerformanceObserver && PerformanceObserver.supportedEntryTypes;
      if (types && types.indexOf('paint') >= 0) {
        if (painted(performance.getEntriesByType('paint'))) return go('paint');
        observer = new PerformanceObserver(function(list) {
          if (painted(list.getEntries())) go('paint');
        });
        observer.observe({type: 'paint', buffered: true});
      }
      // Two animation frames: the first has drawn the page's text (a browser may report that
      // paint late, Chromium seconds late on a busy machine, or never).
      frame = requestAnimationFrame(function() {
        frame = requestAnimationFrame(function() {
          frame = null;
          go('frame');
        });
      });
      if (document.hidden) timers.push(setTimeout(function() { go('hidden'); }, kHiddenWait));
      timers.push(setTimeout(function() { go('no-frame'); }, kMostWait));
    };
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', afterParse);
    else afterParse();
  }

  var boot = {
    options: readAddress(location.search, location.hash),
    // The address again, as a link followed on the page leaves it.
    reread: function() {
      boot.options = readAddress(location.search, location.hash);
      boot.options.languageChosen = chosenLanguage(boot.options.language);
      return boot.options;
    },
    languages: kLanguages,
    languageKept: kLanguageKept,
    // A language chosen on the page: an address that names a language names this one now, so
    // that a reload keeps it.
    keepLanguage: function(language) {
      var query = new URLSearchParams(location.search.replace(/^\?/, ''));
      var fragment = new URLSearchParams(location.hash.replace(/^#/, ''));
      if (!query.has('lang') && !fragment.has('lang')) return;
      if (query.has('lang')) query.set('lang', language);
      if (fragment.has('lang')) fragment.set('lang', language);
      var search = query.toString(), hash = fragment.toString();
      try {
        history.replaceState(null, '', (search ? '?' + search : location.pathname) + (hash ? '#' + hash : ''));
      } catch (e) {
        // A page from disk may refuse it: the choice still holds until the page is left.
      }
    },
    arrived: function(name) { arrived[name] = true; },
    // The program's text, inflated once the page was whole, given once: the page runs it once.
    takeProgram: function() {
      var text = program;
      program = null;
      return text;
    },
  };
  boot.options.languageChosen = chosenLanguage(boot.options.language);
  // Nothing has arrived after this file yet: the rest of the page is checked when its parsing
  // ends, and the program started by the lesson's controller if every part is there.
  whenWhole(function(how) {
    Lesson.startFirst(how);
  });
  return boot;
})();
