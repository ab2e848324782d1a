/*
 * Draws a still ring scene: initReferenceState sets lasting GL state in the current context, and
 * drawReferenceFrame relies on it for each frame.
 */
#include "bench/reference_scene.h"

#include <initializer_list>

#include "app/glut.h"

void initReferenceState() {
    const GLfloat white[] = {1, 1, 1, 1};
    const GLfloat shininess[] = {50};
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT, GL_SHININESS, shininess);
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2}) {
        glLightfv(light, GL_DIFFUSE, white);
        glEnable(light);
    }
    for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_NORMALIZE, GL_AUTO_NORMAL, GL_CULL_FACE,
                       GL_ALPHA_TEST, GL_BLEND})
        glEnable(cap);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawReferenceFrame() {
    static const GLfloat positions[3][4] = {{1, 1, 1, 0}, {-1, 1, 1, 0}, {1, -1, 1, 0}};
    static const GLfloat beads[3][4] = {{1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    static const GLfloat red[] = {1, 0, 0, 0.5f};
    static const GLfloat yellow[] = {1, 1, 0, 0.5f};

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Positions pass through the current modelview matrix, so setting them before the rotation
    // keeps the tilt from turning the lights.
    glLightfv(GL_LIGHT0, GL_POSITION, positions[0]);
    glLightfv(GL_LIGHT1, GL_POSITION, positions[1]);
    glLightfv(GL_LIGHT2, GL_POSITION, positions[2]);
    glPushMatrix();
    glRotatef(-50, 1, 0, 0);
    for (int k = 0; k < 3; ++k) {
        glPushMatrix();
        // The last transform acts first: a bead moves 0.15 off the tube's centre, turns by 0, 120
        // or 240 degrees, then goes out to 10. With radius 0.1 it reaches 0.25, inside the 0.3
        // tube.
        glTranslatef(10, 0, 0);
        glRotatef(120.0f * k, 0, 1, 0);
        glTranslatef(0.15f, 0, 0);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, beads[k]);
        glutSolidSphere(0.1, 36, 36);
        glPopMatrix();
    }
    // The half-transparent tube follows the opaque beads; drawn first, its depth would hide them.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glutSolidTorus(0.3, 10, 36, 180);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, yellow);
    for (int k = 0; k < 10; ++k) {
        glPushMatrix();
        glRotatef(36.0f * k, 0, 0, 1);
        glTranslatef(10, 0, 0);
        glutSolidCube(1);
        glPopMatrix();
    }
    glPopMatrix();
    glFlush();
    glutSwapBuffers();
}
