// The controls beside the picture: the key buttons, which deliver their key as a key press
// would and leave the keyboard focus where it was (held, faster, slower and the tilts repeat
// as a held key does), and full screen, which takes the picture with its buttons. Every
// control that acts on the running program is enabled only while one runs.
var Controls = (function() {
  var kFirstRepeat = 500, kRepeat = 33; // ms
  var pauseButton = document.querySelector('button.key[data-key="32"]');
  var programControls = document.querySelectorAll('button.key, #fullscreen, #events-toggle, #step-toggle, ' +
                                                  '#frame-capture, #stepper button, #keys .step-only, #step-delay, #timeline-slider, #record, #replay-file');

  document.querySelectorAll('button.key').forEach(function(button) {
    var repeat = null;
    var press = function() {
      var run = Page.run();
      if (!run || !run.glutPressKey) return;
      if (button.dataset.special) run.glutPressSpecialKey(Number(button.dataset.special));
      else run.glutPressKey(Number(button.dataset.key));
    };
    var stop = function() {
      if (repeat) clearTimeout(repeat);
      repeat = null;
    };
    var again = function(delay) {
      repeat = setTimeout(function() { press(); again(kRepeat); }, delay);
    };
    button.addEventListener('pointerdown', function(event) {
      if (event.button !== 0 || button.disabled) return;
      event.preventDefault(); // the focus stays where it is
      stop();
      press();
      if (button.hasAttribute('data-repeat')) again(kFirstRepeat);
    });
    ['pointerup', 'pointercancel', 'pointerleave', 'lostpointercapture'].forEach(function(type) {
      button.addEventListener(type, stop);
    });
    window.addEventListener('blur', stop);
    // From the keyboard (Enter or space on the focused button) a click comes with no pointer.
    button.addEventListener('click', function(event) {
      if (event.detail === 0) press();
    });
  });

  // The same button enters and leaves full screen.
  var stage = document.getElementById('stage');
  var fullscreenButton = document.getElementById('fullscreen');
  // In a frame that may not go full screen (a course platform's, without allowfullscreen) the
  // button opens the page on its own instead, where it can.
  var mayGoFullscreen = document.fullscreenEnabled !== false;
  if (!mayGoFullscreen) fullscreenButton.dataset.text = 'button.openAlone';
  fullscreenButton.addEventListener('click', function() {
    if (!mayGoFullscreen) {
      window.open(location.href, '_blank', 'noopener');
      return;
    }
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
      return;
    }
    Page.run().canvas.focus({preventScroll: true});
    // A refusal (no user gesture, a browser that forbids it) leaves the page as it is.
    if (stage.requestFullscreen) stage.requestFullscreen().catch(function() {});
  });
  document.addEventListener('fullscreenchange', function() {
    fullscreenButton.dataset.text = document.fullscreenElement ? 'button.leaveFullscreen' : 'button.fullscreen';
    fullscreenButton.textContent = Words.text(fullscreenButton.dataset.text);
  });

  var enabled = null; // what the program's controls were last set to
  return Page.add({
    // The controls that act on the running program are enabled only while one runs; the pause
    // button says whether the program runs (its idle handler is registered).
    show: function(state) {
      if (state.enabled !== enabled) {
        enabled = state.enabled;
        programControls.forEach(function(b) { b.disabled = !enabled; });
      }
      if (pauseButton.getAttribute('aria-pressed') !== String(state.paused)) pauseButton.setAttribute('aria-pressed', String(state.paused));
    },
    // A run starts with its controls disabled, until it is ready.
    reset: function() {
      enabled = false;
      programControls.forEach(function(b) { b.disabled = true; });
      pauseButton.setAttribute('aria-pressed', 'false');
    },
  });
})();
