#pragma once

// Draws the ring, its ten cubes and the bead group in model coordinates, at the angles held in
// the scene state. Leaves the matrix stack as it found it.
void drawRingScene();
