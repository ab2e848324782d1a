#include "render/frame.h"

#include <cstdio>

#include "core/glut.h"
#include "core/scene_state.h"
#include "render/ring_model.h"

void onDisplay() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Placed under the camera alone, so the lights stay fixed while the model moves.
    const GLfloat light0[] = {1.0f, 1.0f, 1.0f, 0.0f};
    const GLfloat light1[] = {-1.0f, 1.0f, 1.0f, 0.0f};
    const GLfloat light2[] = {1.0f, -1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light0);
    glLightfv(GL_LIGHT1, GL_POSITION, light1);
    glLightfv(GL_LIGHT2, GL_POSITION, light2);

    // Scale first, then tilt, then pan: pan distances stay in world units whatever the zoom.
    glPushMatrix();
    glTranslatef(scene.panX, scene.panY, 0.0f);
    glRotatef(scene.tilt, 1.0f, 0.0f, 0.0f);
    glScalef(scene.zoom, scene.zoom, scene.zoom);
    drawRingScene();
    glPopMatrix(); // back to the camera alone for the next frame

    glFlush();
    glutSwapBuffers();

    // One code per frame; any others wait for the following frames. Flushed at once, so that
    // the line reaches a pipe or a file while the program runs, not at exit or never.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("Attention, erreur OpenGL %d\n", static_cast<int>(error));
        std::fflush(stdout);
    }
}
