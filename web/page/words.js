// The page's words, one table a language (web/page/strings/), and the language they are shown
// in: the address's ?lang=, else the one chosen on the page, else the first of the browser's
// languages that the page speaks, else English. <html lang> always says which.
var Words = (function() {
  var kLanguages = ['en', 'fr'];
  var kLanguageKept = 'ring-scene-language';
  var kStrings = Page.data.strings;
  var kPageWords = {version: Page.data.version};

  function chosenLanguage() {
    var asked = new URLSearchParams(location.search).get('lang') || Page.startOptions.get('lang');
    if (kLanguages.indexOf(asked) >= 0) return asked;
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

  var words = {
    language: chosenLanguage(),
    // A text of the table, its {names} replaced by the given values.
    text: function(key, values) {
      return kStrings[words.language][key].replace(/\{(\w+)\}/g, function(whole, name) {
        return values && values.hasOwnProperty(name) ? String(values[name]) : whole;
      });
    },
    // A number as the language writes it.
    number: function(value) {
      return value.toLocaleString(words.language === 'fr' ? 'fr-FR' : 'en-GB');
    },
    // The key of a count's words, singular or plural as the language has it for n: key.one or
    // key.other.
    plural: function(key, n) {
      return key + (new Intl.PluralRules(words.language).select(n) === 'one' ? '.one' : '.other');
    },
    // A count in words, singular or plural as the language has it: key.one or key.other, with
    // {n} the number as the language writes it.
    count: function(key, n) {
      return words.text(words.plural(key, n), {n: words.number(n)});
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
      var params = new URLSearchParams(location.search);
      if (params.has('lang')) {
        params.set('lang', words.language);
        try {
          history.replaceState(null, '', '?' + params.toString() + location.hash);
        } catch (e) {
          // A page from disk may refuse it: the choice still holds until the page is left.
        }
      }
      words.apply();
    });
  });
  return Page.add(words);
})();
