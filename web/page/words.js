// The page's words, one table a language (web/page/strings/), and the language they are shown
// in: the address's (its query's, else its fragment's), else the one chosen on the page, else
// the first of the browser's languages that the page speaks, else English (Boot.options).
// <html lang> always says which.
var Words = (function() {
  var kLanguages = Boot.languages;
  var kLanguageKept = Boot.languageKept;
  var kStrings = Page.data.strings;
  var kPageWords = {version: Page.data.version};
  // One formatter a language and kind, made when first needed: making one starts the
  // browser's Intl, which costs far more than a number written with it.
  var numbers = {}, plurals = {};

  var words = {
    language: Boot.options.languageChosen,
    // A text of the table, its {names} replaced by the given values.
    text: function(key, values) {
      return kStrings[words.language][key].replace(/\{(\w+)\}/g, function(whole, name) {
        return values && values.hasOwnProperty(name) ? String(values[name]) : whole;
      });
    },
    // A number as the language writes it.
    number: function(value) {
      var l = words.language;
      return (numbers[l] || (numbers[l] = new Intl.NumberFormat(l === 'fr' ? 'fr-FR' : 'en-GB'))).format(value);
    },
    // The key of a count's words, singular or plural as the language has it for n: key.one or
    // key.other.
    plural: function(key, n) {
      var l = words.language;
      return key + ((plurals[l] || (plurals[l] = new Intl.PluralRules(l))).select(n) === 'one' ? '.one' : '.other');
    },
    // A count in words, singular or plural as the language has it: key.one or key.other, with
    // {n} the number as the language writes it.
    count: function(key, n) {
      return words.text(words.plural(key, n), {n: words.number(n)});
    },
    // A call of the captured frame by its place, with the part of the model it draws where
    // its lines (the frame's, web/lesson/frame_capture.js) label one: a material's call names
    // what it colours, any other the part drawn at the level above it.
    callName: function(lines, place, name) {
      var label = null;
      if (lines && lines[place]) {
        label = lines[place].label || null;
        for (var k = place - 1; k >= 0 && label === null; k--) {
          if (lines[k].label && lines[k].depth === lines[place].depth - 1) label = lines[k].label;
        }
      }
      return words.text(label ? 'experiment.call' : 'experiment.callAlone', {name: name, n: place + 1, label: label});
    },
    // Every word of the page in the language, at once, without restarting anything: the
    // program, its record and the Events view's lines stay as they are.
    apply: function() {
      var text = words.text;
      document.documentElement.lang = words.language;
      document.querySelectorAll('[data-text]').forEach(function(e) { e.textContent = text(e.dataset.text, kPageWords); });
      document.querySelectorAll('[data-label]').forEach(function(e) { e.setAttribute('aria-label', text(e.dataset.label)); });
      document.querySelectorAll('[data-content]').forEach(function(e) { e.setAttribute('content', text(e.dataset.content)); });
      document.querySelectorAll('#language button').forEach(function(b) {
        b.setAttribute('aria-pressed', String(b.dataset.lang === words.language));
      });
      Page.redraw();
    },
    // A language that an address names, for as long as the page is open.
    choose: function(language) {
      if (kLanguages.indexOf(language) < 0 || language === words.language) return;
      words.language = language;
      words.apply();
    },
    // The run hears the page's words, for the lesson's lines.
    hooks: function() {
      return {pageText: function(key, values) { return words.text(key, values); }};
    },
  };

  document.querySelectorAll('#language button').forEach(function(button) {
    button.disabled = false; // it needs this script, and nothing else
    button.addEventListener('click', function() {
      words.language = button.dataset.lang;
      try {
        localStorage.setItem(kLanguageKept, words.language);
      } catch (e) {
        // No storage: the choice lasts as long as the page.
      }
      // An address that names a language names this one now, so that a reload keeps it.
      Boot.keepLanguage(words.language);
      words.apply();
    });
  });
  return Page.add(words);
})();
