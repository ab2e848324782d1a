#include "input/animation.h"

#include "core/glut.h"
#include "core/scene_state.h"

void onIdle() {
    // A step is one call, not a span of time; the angles are never wrapped.
    scene.orbitAngle += scene.orbitSpeed;
    scene.spinAngle += scene.spinSpeed;
    glutPostRedisplay();
}
