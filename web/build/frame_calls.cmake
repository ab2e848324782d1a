# The GL and GLUT functions that the display handler calls: the program's frame makes these and
# no others. The one list of them, for the page's frame capture (web/lesson/frame_capture.js,
# given it with -jsD, wraps those that are not the page's own shapes) and for the desktop's call
# trace of a frame (tests/browser/frame_calls.cpp, linked with --wrap for each).
set(RING_SCENE_FRAME_CALLS glClear glLightfv glMaterialfv glPushMatrix glPopMatrix glTranslatef
  glRotatef glScalef glFlush glGetError glutSwapBuffers glutSolidSphere glutSolidTorus glutSolidCube)
