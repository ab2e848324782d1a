#pragma once

// GLUT display handler: draws one frame of the scene with the user's pan, tilt and zoom,
// presents it, and prints one pending OpenGL error, if any, on standard output.
void onDisplay();
