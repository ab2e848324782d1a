/*
 * Draws one fixed scene with direct GL and GLUT calls: three small opaque spheres, a translucent
 * torus and ten translucent cubes. initReferenceState sets state that persists in the current GL
 * context, so it comes once before any drawReferenceFrame. Each frame pushes and pops its matrices
 * in pairs, leaving the caller's modelview matrix as it was for the next frame.
 */
#include "tests/support/reference_scene.h"

#include <cstdio>

#include "core/glut.h"

void initReferenceState() {
    const GLfloat white[] = {1, 1, 1, 1};
    const GLfloat shininess[] = {50};
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT, GL_SHININESS, shininess);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    // GL's default diffuse colour is white for light 0 only; the other lights start black and
    // would add nothing.
    glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, white);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHT2);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawReferenceFrame() {
    static const GLfloat positions[3][4] = {{1, 1, 1, 0}, {-1, 1, 1, 0}, {1, -1, 1, 0}};
    static const GLfloat beads[3][4] = {{1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    static const GLfloat red[] = {1, 0, 0, 0.5f};
    static const GLfloat yellow[] = {1, 1, 0, 0.5f};

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // GL transforms a light position by the modelview matrix current at this call, so setting it
    // before the tilt keeps the lights from turning with the scene. The fourth component of 0
    // makes each light directional.
    glLightfv(GL_LIGHT0, GL_POSITION, positions[0]);
    glLightfv(GL_LIGHT1, GL_POSITION, positions[1]);
    glLightfv(GL_LIGHT2, GL_POSITION, positions[2]);
    glPushMatrix();
    glTranslatef(0, 0, 0);
    glRotatef(-50, 1, 0, 0);
    glScalef(1, 1, 1);

    glPushMatrix();
    glRotatef(0, 0, 0, 1);
    glTranslatef(10, 0, 0);
    // The opaque spheres come first so that the half-transparent torus and cubes blend over them.
    for (int k = 0; k < 3; ++k) {
        glPushMatrix();
        glRotatef(120.0f * static_cast<float>(k), 0, 1, 0);
        glTranslatef(0.15f, 0, 0);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, beads[k]);
        glutSolidSphere(static_cast<double>(0.1f), 36, 36);
        glPopMatrix();
    }
    glPopMatrix();
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glutSolidTorus(0.3, 10, 36, 180);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, yellow);
    glPushMatrix();
    for (int k = 0; k < 10; ++k) {
        glPushMatrix();
        glRotatef(36.0f * static_cast<float>(k), 0, 0, 1);
        glTranslatef(10, 0, 0);
        glutSolidCube(1);
        glPopMatrix();
    }
    glPopMatrix();

    glPopMatrix();
    glFlush();
    glutSwapBuffers();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("Attention, erreur OpenGL %d\n", static_cast<int>(error));
        // Flushed so that the message is not held in the buffer when stdout is a file or pipe.
        std::fflush(stdout);
    }
}
