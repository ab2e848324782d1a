// A freeglut window of the program's size, place and display mode that draws the program's
// starting picture and nothing else: the baseline for start-up time and memory.
#include "core/glut.h"
#include "tests/support/reference_scene.h"

namespace {

void onReshapeBare(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<double>(width) / (height > 0 ? height : 1), 1.0, 50.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, -7, 25, 0, -2, 0, 0, 1, 0);
}

} // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(450, 250);
    glutInitWindowPosition(50, 50);
    glutCreateWindow("Programmation (bare freeglut window)");
    initReferenceState();
    glutReshapeFunc(onReshapeBare);
    glutDisplayFunc(drawReferenceFrame);
    glutMainLoop();
    return 0;
}
