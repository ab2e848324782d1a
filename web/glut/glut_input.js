/*
 * GLUT's input for the page: the browser's keys and pointers turned into the calls a desktop
 * GLUT makes, each handed to the loop (web/glut/glut_loop.js) as an event. Each difference from
 * emscripten's GLUT fills a gap:
 *
 * - Keys count by the character they type (KeyboardEvent.key), so "+" and "-" work on any
 *   layout and in any browser; key codes as on a US keyboard lose them on AZERTY and QWERTZ,
 *   and Firefox's code for "-" is not mapped at all. Only the keys whose default would scroll
 *   the page and that the program takes (the arrows, space) and the characters the program
 *   receives have their default stopped. F-keys, Home, End, the page keys and every Control or
 *   Meta combination stay the browser's, and still reach the special-key handler: Home, End
 *   and the page keys therefore also scroll the page, as the browser makes them do.
 * - Positions are in the window's pixels, the canvas's CSS pixels, whatever the screen's pixel
 *   ratio, so that a drag moves the scene at the same pace under a finger on a phone as under
 *   a mouse on a desktop.
 * - Mouse, touch and pen come through Pointer Events: one finger or a pen is the left button,
 *   and a second finger turns the gesture into a right drag whose vertical travel is the
 *   change in the fingers' distance, so that a pinch zooms. The motion handler gets the
 *   pointer's new position, so that a drag takes its last step; a drag goes on outside the
 *   canvas until the button is released, as under X's pointer grab; and every way a press can
 *   end (a release, a cancelled or lost pointer, the window losing the focus, a move without
 *   the button) releases it, so no button sticks.
 * - In step mode, where every call waits to be stepped (and asked about), a click or tap that
 *   gives the canvas the keyboard is only that: its press is held back, and dropped at its
 *   release. A press that moves, or gains a button or a finger, is a drag: its press is
 *   delivered then, where it was made, and the drag goes on as any drag. Running free, such a
 *   click is two calls, as a desktop window that is clicked to focus passes them on.
 */

var LibraryRingSceneGlutInput = {
  $GlutInput__deps: ['$GLUT', '$GlutLoop'],
  $GlutInput: {
    // The pointer: the last position the program was given, in window pixels.
    pointer: {x: 0, y: 0},
    mouseHeld: 0,       // bit b set while GLUT button b, pressed on the canvas, is held
    mouseId: null,      // the mouse pointer that pressed them
    // Touches and pens, by pointer: one is the left button, two a right drag (a pinch).
    touches: {},        // pointerId -> latest position, while down on the canvas
    touchOrder: [],     // their ids in the order they came down
    gesture: null,      // null, 'left', 'pinch', or 'done' until every finger has lifted
    pinch: null,        // {x, y, distance}: where the right press was made, at what distance
    focusPress: null,   // in step mode, the press that gave the canvas the keyboard: {button, at, touch}

    // GLUT's special keys: KeyboardEvent.key, GLUT's code and GLUT's name. The arrows' default
    // would scroll the page.
    kSpecialKeys: [
      ['F1', 1, 'GLUT_KEY_F1'], ['F2', 2, 'GLUT_KEY_F2'], ['F3', 3, 'GLUT_KEY_F3'], ['F4', 4, 'GLUT_KEY_F4'],
      ['F5', 5, 'GLUT_KEY_F5'], ['F6', 6, 'GLUT_KEY_F6'], ['F7', 7, 'GLUT_KEY_F7'], ['F8', 8, 'GLUT_KEY_F8'],
      ['F9', 9, 'GLUT_KEY_F9'], ['F10', 10, 'GLUT_KEY_F10'], ['F11', 11, 'GLUT_KEY_F11'],
      ['F12', 12, 'GLUT_KEY_F12'], ['ArrowLeft', 100, 'GLUT_KEY_LEFT'], ['ArrowUp', 101, 'GLUT_KEY_UP'],
      ['ArrowRight', 102, 'GLUT_KEY_RIGHT'], ['ArrowDown', 103, 'GLUT_KEY_DOWN'],
      ['PageUp', 104, 'GLUT_KEY_PAGE_UP'], ['PageDown', 105, 'GLUT_KEY_PAGE_DOWN'],
      ['Home', 106, 'GLUT_KEY_HOME'], ['End', 107, 'GLUT_KEY_END'], ['Insert', 108, 'GLUT_KEY_INSERT'],
    ],
    kScrollingKeys: ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'],
    // Named keys that type a character, with the code an X11 GLUT reports for them. Tab is not
    // among them: it moves the focus on.
    kCharacterKeys: {'Enter': 13, 'Escape': 27, 'Backspace': 8, 'Delete': 127},
    // A mouse's buttons as GLUT numbers them (0 left, 1 middle, 2 right), and their bits in
    // PointerEvent.buttons.
    kButtonBits: [1, 4, 2],

    specialKey: function(column, value) {
      return GlutInput.kSpecialKeys.find(function(k) { return k[column] === value; }) || null;
    },
    // GLUT's name for a special key's code, or null for a code GLUT does not name.
    specialKeyName: function(code) {
      var key = GlutInput.specialKey(1, code);
      return key && key[2];
    },

    deliverSpecial: function(key) {
      GlutLoop.dispatch({what: 'special', key: key, x: GlutInput.pointer.x, y: GlutInput.pointer.y});
    },

    deliverKey: function(code) {
      GlutLoop.dispatch({what: 'keyboard', code: code, x: GlutInput.pointer.x, y: GlutInput.pointer.y});
    },

    deliverButton: function(button, state, at) {
      GlutInput.pointer = at;
      GlutLoop.dispatch({what: 'mouse', button: button, state: state, x: at.x, y: at.y});
    },

    // Motion to where the pointer already is makes no call, as no X event reports it.
    deliverMotion: function(at) {
      if (at.x == GlutInput.pointer.x && at.y == GlutInput.pointer.y) return;
      GlutInput.pointer = at;
      GlutLoop.dispatch({what: 'motion', x: at.x, y: at.y});
    },

    onKeydown: function(event) {
      var key = event.key;
      // Shortcuts (Control or Command, not AltGr) stay the browser's.
      var shortcut = (event.ctrlKey || event.metaKey) && !event.altKey;
      var special = GlutInput.specialKey(0, key);
      if (special) {
        if (!shortcut && GlutInput.kScrollingKeys.indexOf(key) >= 0) event.preventDefault();
        GlutInput.deliverSpecial(special[1]);
        return;
      }
      var code = null;
      if (GlutInput.kCharacterKeys.hasOwnProperty(key)) code = GlutInput.kCharacterKeys[key];
      else if (key.length == 1 && key.charCodeAt(0) < 256) code = key.charCodeAt(0);
      if (code === null || shortcut || !GLUT.keyboardFunc) return;
      event.preventDefault(); // space would scroll the page
      GlutInput.deliverKey(code);
    },

    // The event's position in window pixels (the canvas's CSS pixels), origin top-left.
    positionOf: function(event) {
      var rect = Module['canvas'].getBoundingClientRect();
      // In the window's pixels at the size it has when the event is delivered: a resize that
      // waits is delivered before it.
      var size = GLUT.heldResize ? GLUT.heldResize.size : GLUT;
      var x = rect.width > 0 ? (event.clientX - rect.left) * size.width / rect.width : 0;
      var y = rect.height > 0 ? (event.clientY - rect.top) * size.height / rect.height : 0;
      return {x: Math.floor(x), y: Math.floor(y)};
    },

    releaseMouseButton: function(button, at) {
      GlutInput.mouseHeld &= ~(1 << button);
      GlutInput.deliverButton(button, 1 /* GLUT_UP */, at);
    },

    // Every mouse button still held, released where the program last saw the pointer.
    releaseMouse: function() {
      for (var b = 0; b < 3; b++)
        if (GlutInput.mouseHeld & (1 << b)) GlutInput.releaseMouseButton(b, GlutInput.pointer);
    },

    // The touch gesture's button released: a one-finger press where it ends, a pinch's where
    // the program last saw it.
    endGesture: function(at) {
      if (GlutInput.gesture == 'left') GlutInput.deliverButton(0 /* GLUT_LEFT_BUTTON */, 1 /* GLUT_UP */, at);
      if (GlutInput.gesture == 'pinch') GlutInput.deliverButton(2 /* GLUT_RIGHT_BUTTON */, 1 /* GLUT_UP */, GlutInput.pointer);
    },

    // The mouse's buttons brought in line with those the event says are held. A change that
    // this very event reports (a release, or a second button pressed or released during a
    // drag) happens at its position; a release that came with no event of its own (the button
    // let go outside the window, say) where the program last saw the pointer.
    followMouseButtons: function(event, at) {
      var changeHere = event.type == 'pointerup' || event.button >= 0;
      for (var b = 0; b < 3; b++) {
        var held = (GlutInput.mouseHeld & (1 << b)) != 0;
        var down = (event.buttons & GlutInput.kButtonBits[b]) != 0;
        if (!held && down && event.type == 'pointermove') {
          GlutInput.mouseHeld |= 1 << b;
          GlutInput.deliverButton(b, 0 /* GLUT_DOWN */, at);
        } else if (held && !down) {
          GlutInput.releaseMouseButton(b, changeHere ? at : GlutInput.pointer);
        }
      }
    },

    distance: function(a, b) {
      return Math.sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
    },

    // The press that gave the canvas the keyboard, held back, delivered now: it starts a drag.
    pressFocused: function() {
      var press = GlutInput.focusPress;
      if (!press) return;
      GlutInput.focusPress = null;
      if (!press.touch) GlutInput.mouseHeld |= 1 << press.button;
      GlutInput.deliverButton(press.button, 0 /* GLUT_DOWN */, press.at);
    },

    onPointerdown: function(event) {
      var canvas = Module['canvas'];
      var at = GlutInput.positionOf(event);
      // Only a first press, mouse or finger, with nothing else held, may be a click to focus.
      var focusing = GlutLoop.stepping && document.activeElement !== canvas && GlutInput.mouseHeld == 0 &&
                     GlutInput.gesture === null && !GlutInput.focusPress;
      event.preventDefault();
      canvas.focus({preventScroll: true});
      try {
        canvas.setPointerCapture(event.pointerId);
      } catch (e) {
        // Without capture the window's listeners still follow the drag.
      }
      if (event.pointerType == 'mouse') {
        if (event.button < 0 || event.button > 2) return;
        GlutInput.mouseId = event.pointerId;
        if (focusing) {
          GlutInput.focusPress = {button: event.button, at: at, touch: false};
          return;
        }
        GlutInput.pressFocused(); // a second finger or button makes the held press a drag
        GlutInput.mouseHeld |= 1 << event.button;
        GlutInput.deliverButton(event.button, 0 /* GLUT_DOWN */, at);
        return;
      }
      GlutInput.touches[event.pointerId] = at;
      GlutInput.touchOrder.push(event.pointerId);
      if (GlutInput.gesture === null) {
        GlutInput.gesture = 'left';
        if (focusing) GlutInput.focusPress = {button: 0, at: at, touch: true};
        else GlutInput.deliverButton(0 /* GLUT_LEFT_BUTTON */, 0 /* GLUT_DOWN */, at);
      } else if (GlutInput.gesture == 'left' && GlutInput.touchOrder.length == 2) {
        GlutInput.pressFocused();
        // The first finger's press ends where it stands, and a right press is made between
        // the two.
        var first = GlutInput.touches[GlutInput.touchOrder[0]];
        GlutInput.deliverButton(0 /* GLUT_LEFT_BUTTON */, 1 /* GLUT_UP */, GlutInput.pointer);
        var middle = {x: Math.floor((first.x + at.x) / 2), y: Math.floor((first.y + at.y) / 2)};
        GlutInput.gesture = 'pinch';
        GlutInput.pinch = {x: middle.x, y: middle.y, distance: GlutInput.distance(first, at)};
        GlutInput.deliverButton(2 /* GLUT_RIGHT_BUTTON */, 0 /* GLUT_DOWN */, middle);
      }
    },

    onPointermove: function(event) {
      if (event.pointerType == 'mouse') {
        if (event.pointerId !== GlutInput.mouseId) return;
        var press = GlutInput.focusPress;
        if (press && !press.touch) {
          // The press held back becomes a drag once the pointer moves or another button changes.
          // Its button let go with no release heard, it was a click.
          var now = GlutInput.positionOf(event), bit = GlutInput.kButtonBits[press.button];
          if (!(event.buttons & bit)) GlutInput.focusPress = null;
          else if (now.x != press.at.x || now.y != press.at.y || event.buttons != bit) GlutInput.pressFocused();
        }
        if (GlutInput.mouseHeld == 0) return;
        var at = GlutInput.positionOf(event);
        GlutInput.followMouseButtons(event, at);
        if (GlutInput.mouseHeld != 0) {
          event.preventDefault();
          GlutInput.deliverMotion(at);
        }
        return;
      }
      if (!GlutInput.touches.hasOwnProperty(event.pointerId)) return;
      event.preventDefault();
      GlutInput.touches[event.pointerId] = GlutInput.positionOf(event);
      var held = GlutInput.focusPress, moved = GlutInput.touches[event.pointerId];
      if (held && held.touch && (moved.x != held.at.x || moved.y != held.at.y)) GlutInput.pressFocused();
      if (GlutInput.gesture == 'left') {
        GlutInput.deliverMotion(GlutInput.touches[event.pointerId]);
      } else if (GlutInput.gesture == 'pinch') {
        // Spreading the fingers by d pixels is a drag of d pixels down: it zooms in.
        var t = GlutInput.touches, order = GlutInput.touchOrder;
        var d = GlutInput.distance(t[order[0]], t[order[1]]);
        GlutInput.deliverMotion({x: GlutInput.pinch.x, y: GlutInput.pinch.y + Math.round(d - GlutInput.pinch.distance)});
      }
    },

    // A pointer that lifts, or whose press is cancelled or lost: its button is released. A
    // cancelled one is released where the program last saw it.
    endPointer: function(event, lifted) {
      var press = GlutInput.focusPress;
      if (press && press.touch == (event.pointerType != 'mouse')) {
        // A click or tap that only gave the canvas the keyboard: no call.
        GlutInput.focusPress = null;
        if (press.touch) GlutInput.gesture = 'done';
      }
      if (event.pointerType == 'mouse') {
        if (event.pointerId !== GlutInput.mouseId) return;
        if (lifted) GlutInput.followMouseButtons(event, GlutInput.positionOf(event));
        else GlutInput.releaseMouse();
        return;
      }
      if (!GlutInput.touches.hasOwnProperty(event.pointerId)) return;
      var at = lifted ? GlutInput.positionOf(event) : GlutInput.pointer;
      delete GlutInput.touches[event.pointerId];
      GlutInput.touchOrder = GlutInput.touchOrder.filter(function(id) { return id !== event.pointerId; });
      GlutInput.endGesture(at);
      // The fingers left behind start nothing until every one has lifted.
      GlutInput.gesture = GlutInput.touchOrder.length == 0 ? null : 'done';
    },

    onPointerup: function(event) { GlutInput.endPointer(event, true); },
    onPointercancel: function(event) { GlutInput.endPointer(event, false); },

    // The window losing the focus (a dialog, another window): whatever is held is released.
    onBlur: function() {
      GlutInput.focusPress = null;
      GlutInput.releaseMouse();
      GlutInput.endGesture(GlutInput.pointer);
      GlutInput.touches = {};
      GlutInput.touchOrder = [];
      GlutInput.gesture = null;
    },

    // The canvas's and the window's listeners, removed when the program ends (GLUT.listen).
    listen: function(canvas) {
      GLUT.listen(canvas, 'keydown', GlutInput.onKeydown);
      GLUT.listen(canvas, 'pointerdown', GlutInput.onPointerdown);
      GLUT.listen(window, 'pointermove', GlutInput.onPointermove, true);
      GLUT.listen(window, 'pointerup', GlutInput.onPointerup, true);
      GLUT.listen(window, 'pointercancel', GlutInput.onPointercancel, true);
      GLUT.listen(canvas, 'lostpointercapture', GlutInput.onPointercancel);
      GLUT.listen(window, 'blur', GlutInput.onBlur);
      GLUT.listen(canvas, 'contextmenu', function(event) { event.preventDefault(); });
    },
  },
};

mergeInto(LibraryManager.library, LibraryRingSceneGlutInput);
