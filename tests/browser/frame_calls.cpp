// The calls that the desktop program's display handler makes, as it makes them: linked with
// --wrap for each GL and GLUT function that a frame calls (tests/browser/CMakeLists.txt), so
// that every such call of the program's passes through here on its way to the real Mesa and
// freeglut, and is recorded while a frame is traced. The page's frame capture must list the
// same calls with the same arguments. A call may be given other arguments (overrideCall), as the
// page's experiments give them.

#include "tests/browser/frame_calls.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/glut.h"

namespace {

bool tracing = false;
std::vector<std::string> calls;

// Each call's place in its frame, counted from the frame's glClear, and the calls overridden.
int place = 0;
int overridden = -1;
std::vector<float> overriding;

// This call's place, and the arguments it is made with there: the program's, or the override.
const float* argumentsAt(bool first = false) {
    if (first)
        place = 0;
    const bool here = place++ == overridden;
    return here ? overriding.data() : nullptr;
}

std::string number(double value, bool isFloat) {
    char text[40];
    std::snprintf(text, sizeof text, isFloat ? "%.9g" : "%.17g", value);
    return text;
}

void record(const char* name, std::initializer_list<std::string> args) {
    if (!tracing)
        return;
    std::string call = std::string("[\"") + name + "\"";
    for (const std::string& a : args)
        call += ", " + a;
    calls.push_back(call + "]");
}

std::string ints(int value) {
    return std::to_string(value);
}

std::string floats(float value) {
    return number(static_cast<double>(value), true);
}

// A light's or a material's parameter, as its values.
std::string values(GLenum pname, const GLfloat* v) {
    const int count = pname == GL_SHININESS || pname == GL_SPOT_EXPONENT ||
                              pname == GL_SPOT_CUTOFF || pname == GL_CONSTANT_ATTENUATION ||
                              pname == GL_LINEAR_ATTENUATION || pname == GL_QUADRATIC_ATTENUATION
                          ? 1
                      : pname == GL_SPOT_DIRECTION ? 3
                                                   : 4;
    std::string text = "[";
    for (int k = 0; k < count; ++k)
        text += (k ? ", " : "") + floats(v[k]);
    return text + "]";
}

} // namespace

void overrideCall(int at, const std::vector<float>& values) {
    overridden = at;
    overriding = values;
}

std::string traceFrame(void (*display)()) {
    calls.clear();
    tracing = true;
    display();
    tracing = false;
    std::string text = "[";
    for (size_t k = 0; k < calls.size(); ++k)
        text += (k ? ",\n  " : "\n  ") + calls[k];
    return text + "]";
}

extern "C" {

void __real_glClear(GLbitfield mask);
void __real_glLightfv(GLenum light, GLenum pname, const GLfloat* params);
void __real_glMaterialfv(GLenum face, GLenum pname, const GLfloat* params);
void __real_glPushMatrix();
void __real_glPopMatrix();
void __real_glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void __real_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void __real_glScalef(GLfloat x, GLfloat y, GLfloat z);
void __real_glFlush();
GLenum __real_glGetError();
void __real_glutSwapBuffers();
void __real_glutSolidSphere(GLdouble radius, GLint slices, GLint stacks);
void __real_glutSolidTorus(GLdouble innerRadius, GLdouble outerRadius, GLint sides, GLint rings);
void __real_glutSolidCube(GLdouble size);

void __wrap_glClear(GLbitfield mask) {
    argumentsAt(true);
    record("glClear", {ints(static_cast<int>(mask))});
    __real_glClear(mask);
}
// A light's or a material's parameter, given by pointer: its values recorded, and those that an
// experiment gives it in their place.
static void pointedCall(const char* name, void (*real)(GLenum, GLenum, const GLfloat*),
                        GLenum which, GLenum pname, const GLfloat* params) {
    if (const float* v = argumentsAt())
        params = v;
    record(name,
           {ints(static_cast<int>(which)), ints(static_cast<int>(pname)), values(pname, params)});
    real(which, pname, params);
}
void __wrap_glLightfv(GLenum light, GLenum pname, const GLfloat* params) {
    pointedCall("glLightfv", __real_glLightfv, light, pname, params);
}
void __wrap_glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) {
    pointedCall("glMaterialfv", __real_glMaterialfv, face, pname, params);
}
// The calls that take no arguments: recorded, then made.
#define RING_SCENE_WRAP_WITHOUT_ARGUMENTS(name)                                                    \
    void __wrap_##name() {                                                                         \
        argumentsAt();                                                                             \
        record(#name, {});                                                                         \
        __real_##name();                                                                           \
    }
RING_SCENE_WRAP_WITHOUT_ARGUMENTS(glPushMatrix)
RING_SCENE_WRAP_WITHOUT_ARGUMENTS(glPopMatrix)
RING_SCENE_WRAP_WITHOUT_ARGUMENTS(glFlush)
RING_SCENE_WRAP_WITHOUT_ARGUMENTS(glutSwapBuffers)
#undef RING_SCENE_WRAP_WITHOUT_ARGUMENTS
void __wrap_glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    if (const float* v = argumentsAt())
        x = v[0], y = v[1], z = v[2];
    record("glTranslatef", {floats(x), floats(y), floats(z)});
    __real_glTranslatef(x, y, z);
}
void __wrap_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    if (const float* v = argumentsAt())
        angle = v[0], x = v[1], y = v[2], z = v[3];
    record("glRotatef", {floats(angle), floats(x), floats(y), floats(z)});
    __real_glRotatef(angle, x, y, z);
}
void __wrap_glScalef(GLfloat x, GLfloat y, GLfloat z) {
    if (const float* v = argumentsAt())
        x = v[0], y = v[1], z = v[2];
    record("glScalef", {floats(x), floats(y), floats(z)});
    __real_glScalef(x, y, z);
}
GLenum __wrap_glGetError() {
    argumentsAt();
    record("glGetError", {});
    return __real_glGetError();
}
void __wrap_glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
    argumentsAt();
    record("glutSolidSphere", {number(radius, false), ints(slices), ints(stacks)});
    __real_glutSolidSphere(radius, slices, stacks);
}
void __wrap_glutSolidTorus(GLdouble innerRadius, GLdouble outerRadius, GLint sides, GLint rings) {
    argumentsAt();
    record("glutSolidTorus",
           {number(innerRadius, false), number(outerRadius, false), ints(sides), ints(rings)});
    __real_glutSolidTorus(innerRadius, outerRadius, sides, rings);
}
void __wrap_glutSolidCube(GLdouble size) {
    argumentsAt();
    record("glutSolidCube", {number(size, false)});
    __real_glutSolidCube(size);
}

} // extern "C"
