#pragma once

// GLUT idle handler: one animation step along the ring and across the tube, then a redraw.
void onIdle();

// GLUT keyboard handler: Enter reverses, space pauses and resumes, + and - change the travel
// speed, Escape quits. No key redraws.
void onKey(unsigned char key, int x, int y);

// GLUT special-key handler: the up and down arrows tilt the model by one degree and redraw.
void onSpecialKey(int key, int x, int y);
