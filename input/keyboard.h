#pragma once

// The program's controls, the one list of them in the code; the page's table of controls is
// made from these lines (web/build/page_strings.cmake):
//   space        pause / resume the animation (the idle handler is unregistered meanwhile)
//   Enter        reverse the beads' travel along the ring
//   + / -        travel faster / slower, ×1.01 or ÷1.01 per press
//   up / down    tilt the model by one degree and redraw
//   Escape       quit with exit status 0
//   left drag    pan the model, 20 pixels per unit (input/mouse.h)
//   right drag   zoom, ×1.01 per pixel down, ÷1.01 per pixel up (input/mouse.h)

// GLUT keyboard handler: Enter, space, +, - and Escape as above; every other key does nothing.
// No key redraws.
void onKey(unsigned char key, int x, int y);

// GLUT special-key handler: the up and down arrows tilt the model by one degree and redraw;
// every other special key does nothing.
void onSpecialKey(int key, int x, int y);
