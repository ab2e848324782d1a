// A program that calls a GLUT function the page's GLUT (web/glut/glut.js) does not define: its page
// must fail to build, naming the function, rather than take emscripten's GLUT for it.
#include <GL/glut.h>

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutFullScreen();
    return 0;
}
