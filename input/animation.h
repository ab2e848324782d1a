#pragma once

// GLUT idle handler: one animation step along the ring and across the tube, then a redraw.
void onIdle();
