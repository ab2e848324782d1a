/*
 * Opens the window first, because the state calls need its GL context.
 */
#include "app/event_wiring.h"
#include "core/glut.h"
#include "render/render_state.h"

int main(int argc, char** argv) {
    openWindow(&argc, argv);
    initRenderState();
    registerHandlers();
    glutMainLoop();
    return 0;
}
