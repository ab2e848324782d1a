// The solid sphere, torus and cube that the browser's GLUT lacks, built as freeglut builds them:
// the same sine and cosine tables in single precision, the same vertices and normals, and the
// same triangles as freeglut's strips, in the same order. The picture on the page therefore
// matches the desktop's.
//
// Each shape is built once for its parameters and kept in buffer objects, as freeglut keeps its
// cached geometry; later calls only draw it, as one list of triangles. The browser's GL emulates
// client-side arrays by copying them to the GPU on every draw, and every draw sets the whole
// fixed-function state again, so drawing strip by strip from client memory cost tens of times
// more. The arrays that a shape is built in are static, sized for the largest shape the program
// draws, so that nothing is allocated; a larger request is clamped rather than written past the
// end.

// Buffer objects are OpenGL 1.5, declared among the extensions.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glut.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMaxSegments = 180; // the torus's rings, the most any shape here asks for
constexpr int kMaxAcross = 36;    // the sphere's stacks and the torus's sides
constexpr int kMaxVertices = kMaxAcross * kMaxSegments;
constexpr int kMaxStripIndices = (kMaxSegments + 1) * 2 * kMaxAcross;
constexpr int kMaxTriangleIndices = 3 * kMaxStripIndices;

// Each vertex followed by its normal, in one buffer.
constexpr int kVertexFloats = 6;
constexpr GLsizei kVertexStride = kVertexFloats * sizeof(GLfloat);
GLfloat vertexData[kMaxVertices * kVertexFloats];
GLushort stripIndices[kMaxStripIndices];
GLushort triangleIndices[kMaxTriangleIndices];

struct CircleTable {
    GLfloat sine[kMaxSegments + 1];
    GLfloat cosine[kMaxSegments + 1];
};
// The two circles a shape is built on: the one around its axis (the sphere's slices, the torus's
// rings) and the one across it (the sphere's stacks from pole to pole, the torus's sides around
// its tube).
CircleTable aroundAxis, acrossAxis;

// A shape as built for one set of parameters, in buffers of the current context.
enum class Kind { none, sphere, torus, cube };
struct Shape {
    Kind kind = Kind::none;
    // The parameters it was built for, as the GLUT call gives them.
    GLdouble sizeOrRadius = 0; // the cube's size, the sphere's radius or the torus's inner one
    GLdouble outerRadius = 0;  // the torus's
    GLint slicesOrSides = 0, stacksOrRings = 0;
    GLuint vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};
// The program draws three shapes; a few more parameters fit before the oldest is rebuilt.
constexpr int kShapesKept = 8;
Shape kept[kShapesKept];
int nextToReplace = 0;

// n samples around a circle (half a circle when asked), plus the first repeated at the end; a
// negative n turns the other way.
void fillCircleTable(CircleTable& t, int n, bool halfCircle) {
    const int size = std::abs(n);
    const GLfloat angle =
        (halfCircle ? 1 : 2) * static_cast<GLfloat>(M_PI) / static_cast<GLfloat>(n == 0 ? 1 : n);
    t.sine[0] = 0.0f;
    t.cosine[0] = 1.0f;
    for (int i = 1; i < size; ++i) {
        t.sine[i] = static_cast<GLfloat>(std::sin(angle * static_cast<GLfloat>(i)));
        t.cosine[i] = static_cast<GLfloat>(std::cos(angle * static_cast<GLfloat>(i)));
    }
    if (halfCircle) {
        t.sine[size] = 0.0f;
        t.cosine[size] = -1.0f;
    } else {
        t.sine[size] = t.sine[0];
        t.cosine[size] = t.cosine[0];
    }
}

int atMost(int n, int high) {
    return n > high ? high : n;
}

void setVertex(int at, GLfloat x, GLfloat y, GLfloat z, GLfloat nx, GLfloat ny, GLfloat nz) {
    GLfloat* v = vertexData + at * kVertexFloats;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = nx;
    v[4] = ny;
    v[5] = nz;
}

// The triangles of parts strips of perPart indices each, as OpenGL forms them: triangle k of a
// strip is (k, k+1, k+2) for even k and (k+1, k, k+2) for odd k, so that every one keeps the
// strip's winding, which culling goes by. Triangles with a repeated vertex cover no pixel and
// are left out. Returns the number of indices.
int trianglesOfStrips(int parts, int perPart) {
    int n = 0;
    for (int p = 0; p < parts; ++p) {
        const GLushort* s = stripIndices + p * perPart;
        for (int k = 0; k + 2 < perPart; ++k) {
            const GLushort first = k % 2 == 0 ? s[k] : s[k + 1];
            const GLushort second = k % 2 == 0 ? s[k + 1] : s[k];
            const GLushort third = s[k + 2];
            if (first == second || second == third || first == third)
                continue;
            triangleIndices[n++] = first;
            triangleIndices[n++] = second;
            triangleIndices[n++] = third;
        }
    }
    return n;
}

Shape* find(Kind kind, GLdouble sizeOrRadius, GLdouble outerRadius, GLint slicesOrSides,
            GLint stacksOrRings) {
    for (Shape& s : kept) {
        if (s.kind == kind && s.sizeOrRadius == sizeOrRadius && s.outerRadius == outerRadius &&
            s.slicesOrSides == slicesOrSides && s.stacksOrRings == stacksOrRings)
            return &s;
    }
    return nullptr;
}

// Uploads the first vertexCount vertices and indexCount triangle indices as the shape with
// these parameters, in the slot of the oldest shape kept when every slot is taken.
Shape& keep(Kind kind, GLdouble sizeOrRadius, GLdouble outerRadius, GLint slicesOrSides,
            GLint stacksOrRings, int vertexCount, int indexCount) {
    Shape& s = kept[nextToReplace];
    nextToReplace = (nextToReplace + 1) % kShapesKept;
    if (s.vertices == 0) {
        glGenBuffers(1, &s.vertices);
        glGenBuffers(1, &s.indices);
    }
    s.kind = kind;
    s.sizeOrRadius = sizeOrRadius;
    s.outerRadius = outerRadius;
    s.slicesOrSides = slicesOrSides;
    s.stacksOrRings = stacksOrRings;
    s.indexCount = indexCount;
    glBindBuffer(GL_ARRAY_BUFFER, s.vertices);
    glBufferData(GL_ARRAY_BUFFER, vertexCount * kVertexStride, vertexData, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexCount * sizeof(GLushort), triangleIndices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return s;
}

// One draw of the whole shape from its buffers; the bindings are undone afterwards, so that
// nothing else the program draws reads from them.
void draw(const Shape& s) {
    glBindBuffer(GL_ARRAY_BUFFER, s.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, kVertexStride, nullptr);
    glNormalPointer(GL_FLOAT, kVertexStride, reinterpret_cast<const GLvoid*>(3 * sizeof(GLfloat)));
    glDrawElements(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_SHORT, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

const Shape& buildSphere(GLdouble radiusIn, GLint slicesIn, GLint stacksIn) {
    const GLfloat radius = static_cast<GLfloat>(radiusIn);
    // Within the arrays: slices * (stacks - 1) + 2 vertices, (slices + 1) * 2 * stacks indices.
    const int slices = atMost(slicesIn, kMaxSegments);
    const int stacks = atMost(stacksIn, kMaxAcross);
    const int count = slices * (stacks - 1) + 2;
    fillCircleTable(aroundAxis, -slices, false);
    fillCircleTable(acrossAxis, stacks, true);

    setVertex(0, 0.0f, 0.0f, radius, 0.0f, 0.0f, 1.0f);
    int v = 1;
    for (int i = 1; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j, ++v) {
            const GLfloat x = aroundAxis.cosine[j] * acrossAxis.sine[i];
            const GLfloat y = aroundAxis.sine[j] * acrossAxis.sine[i];
            const GLfloat z = acrossAxis.cosine[i];
            setVertex(v, x * radius, y * radius, z * radius, x, y, z);
        }
    }
    setVertex(v, 0.0f, 0.0f, -radius, 0.0f, 0.0f, -1.0f);

    GLushort* indices = stripIndices;
    int idx = 0;
    for (int j = 0; j < slices; ++j, idx += 2) { // top stack, around the top vertex
        indices[idx] = static_cast<GLushort>(j + 1);
        indices[idx + 1] = 0;
    }
    indices[idx] = 1;
    indices[idx + 1] = 0;
    idx += 2;
    for (int i = 0; i < stacks - 2; ++i, idx += 2) {
        const int offset = 1 + i * slices;
        for (int j = 0; j < slices; ++j, idx += 2) {
            indices[idx] = static_cast<GLushort>(offset + j + slices);
            indices[idx + 1] = static_cast<GLushort>(offset + j);
        }
        indices[idx] = static_cast<GLushort>(offset + slices);
        indices[idx + 1] = static_cast<GLushort>(offset);
    }
    const int offset = 1 + (stacks - 2) * slices; // bottom stack, around the bottom vertex
    for (int j = 0; j < slices; ++j, idx += 2) {
        indices[idx] = static_cast<GLushort>(count - 1);
        indices[idx + 1] = static_cast<GLushort>(offset + j);
    }
    indices[idx] = static_cast<GLushort>(count - 1);
    indices[idx + 1] = static_cast<GLushort>(offset);

    return keep(Kind::sphere, radiusIn, 0, slicesIn, stacksIn, count,
                trianglesOfStrips(stacks, (slices + 1) * 2));
}

const Shape& buildTorus(GLdouble innerRadius, GLdouble outerRadius, GLint sidesIn, GLint ringsIn) {
    const GLfloat iradius = static_cast<GLfloat>(innerRadius);
    const GLfloat oradius = static_cast<GLfloat>(outerRadius);
    const int sides = atMost(sidesIn, kMaxAcross);
    const int rings = atMost(ringsIn, kMaxSegments);
    fillCircleTable(aroundAxis, rings, false);  // around the ring
    fillCircleTable(acrossAxis, -sides, false); // around the tube

    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < sides; ++i) {
            setVertex(j * sides + i,
                      aroundAxis.cosine[j] * (oradius + acrossAxis.cosine[i] * iradius),
                      aroundAxis.sine[j] * (oradius + acrossAxis.cosine[i] * iradius),
                      acrossAxis.sine[i] * iradius, aroundAxis.cosine[j] * acrossAxis.cosine[i],
                      aroundAxis.sine[j] * acrossAxis.cosine[i], acrossAxis.sine[i]);
        }
    }

    int idx = 0;
    for (int i = 0; i < sides; ++i) {
        const int next = i == sides - 1 ? -i : 1;
        for (int j = 0; j < rings; ++j, idx += 2) {
            const int offset = j * sides + i;
            stripIndices[idx] = static_cast<GLushort>(offset);
            stripIndices[idx + 1] = static_cast<GLushort>(offset + next);
        }
        stripIndices[idx] = static_cast<GLushort>(i); // the first again, to close the strip
        stripIndices[idx + 1] = static_cast<GLushort>(i + next);
        idx += 2;
    }

    return keep(Kind::torus, innerRadius, outerRadius, sidesIn, ringsIn, sides * rings,
                trianglesOfStrips(sides, (rings + 1) * 2));
}

const Shape& buildCube(GLdouble sizeIn) {
    // Corners, face normals and the faces as quads, each split into two triangles (0 1 2, 0 2 3).
    static const GLfloat corner[8][3] = {{.5f, .5f, .5f},   {-.5f, .5f, .5f},  {-.5f, -.5f, .5f},
                                         {.5f, -.5f, .5f},  {.5f, -.5f, -.5f}, {.5f, .5f, -.5f},
                                         {-.5f, .5f, -.5f}, {-.5f, -.5f, -.5f}};
    static const GLfloat faceNormal[6][3] = {{0.0f, 0.0f, 1.0f},  {1.0f, 0.0f, 0.0f},
                                             {0.0f, 1.0f, 0.0f},  {-1.0f, 0.0f, 0.0f},
                                             {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    static const int face[6][4] = {{0, 1, 2, 3}, {0, 3, 4, 5}, {0, 5, 6, 1},
                                   {1, 6, 7, 2}, {7, 4, 3, 2}, {4, 7, 6, 5}};
    static const int split[6] = {0, 1, 2, 0, 2, 3};

    const GLfloat size = static_cast<GLfloat>(sizeIn);
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const GLfloat* c = corner[face[f][k]];
            setVertex(f * 4 + k, size * c[0], size * c[1], size * c[2], faceNormal[f][0],
                      faceNormal[f][1], faceNormal[f][2]);
        }
        for (int k = 0; k < 6; ++k)
            triangleIndices[f * 6 + k] = static_cast<GLushort>(f * 4 + split[k]);
    }
    return keep(Kind::cube, sizeIn, 0, 0, 0, 24, 36);
}

} // namespace

// The page's frame capture hears of each shape the program asks for, with what it passed
// (web/lesson/frame_capture.js); it records nothing unless a capture is under way.
extern "C" void webFrameSphere(double radius, int slices, int stacks);
extern "C" void webFrameTorus(double innerRadius, double outerRadius, int sides, int rings);
extern "C" void webFrameCube(double size);

void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
    webFrameSphere(radius, slices, stacks);
    if (slices < 1 || stacks < 2)
        return;
    const Shape* s = find(Kind::sphere, radius, 0, slices, stacks);
    draw(s != nullptr ? *s : buildSphere(radius, slices, stacks));
}

void glutSolidTorus(GLdouble innerRadius, GLdouble outerRadius, GLint sides, GLint rings) {
    webFrameTorus(innerRadius, outerRadius, sides, rings);
    if (sides < 2 || rings < 2)
        return;
    const Shape* s = find(Kind::torus, innerRadius, outerRadius, sides, rings);
    draw(s != nullptr ? *s : buildTorus(innerRadius, outerRadius, sides, rings));
}

void glutSolidCube(GLdouble size) {
    webFrameCube(size);
    const Shape* s = find(Kind::cube, size, 0, 0, 0);
    draw(s != nullptr ? *s : buildCube(size));
}
