#include "render/render_state.h"

#include "core/glut.h"

namespace {

constexpr double kFieldOfViewY = 30.0; // degrees
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 50.0;

} // namespace

void initRenderState() {
    const GLfloat specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat shininess[] = {50.0f};
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};

    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT, GL_SHININESS, shininess);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, white);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHT2);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE); // the zoom scales normals too
    // Part of the program's fixed state, though it changes no pixel here: automatic normals
    // apply only to evaluators, which the program does not use.
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_CULL_FACE);
    // Likewise: the alpha test keeps its default function, GL_ALWAYS, which passes every
    // fragment.
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void onReshape(int width, int height) {
    glViewport(0, 0, width, height);

    // A window can be reported with no height; the aspect ratio then treats it as one pixel
    // high rather than dividing by zero. The viewport keeps the real size.
    const int aspectHeight = height > 0 ? height : 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfViewY, static_cast<double>(width) / static_cast<double>(aspectHeight),
                   kNearPlane, kFarPlane);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, -7.0, 25.0, // eye
              0.0, -2.0, 0.0,  // centre
              0.0, 1.0, 0.0);  // up
}
