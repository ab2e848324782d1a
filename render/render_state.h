#pragma once

// Sets the OpenGL state that never changes afterwards: material, lights, depth, culling,
// blending. Needs the window's context current; called once.
void initRenderState();

// GLUT reshape handler: fits the viewport and rebuilds the projection and the camera, leaving
// the model-view matrix selected and holding only the camera.
void onReshape(int width, int height);
