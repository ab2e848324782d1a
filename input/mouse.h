#pragma once

// GLUT mouse handler: remembers which button was last pressed or released and where.
void onMouseButton(int button, int state, int x, int y);

// GLUT motion handler: a left drag pans the model, a right drag zooms it.
void onMouseMotion(int x, int y);
