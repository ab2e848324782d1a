// The solid sphere, torus and cube that the browser's GLUT lacks, built as freeglut builds them:
// the same sine and cosine tables in single precision, the same vertices and normals, the same
// triangle strips and the same index order, drawn through client-side arrays as freeglut's
// OpenGL 1.1 path draws them. The picture on the page therefore matches the desktop's.
//
// The arrays are static, sized for the largest shape the program draws, so that nothing is
// allocated per frame; a larger request is clamped rather than written past the end.

#include <GL/gl.h>
#include <GL/glut.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMaxSegments = 180; // the torus's rings, the most any shape here asks for
constexpr int kMaxAcross = 36;    // the sphere's stacks and the torus's sides
constexpr int kMaxVertices = kMaxAcross * kMaxSegments;
constexpr int kMaxIndices = (kMaxSegments + 1) * 2 * kMaxAcross;

// Each vertex followed by its normal: the browser's GL draws interleaved client arrays as they
// are, but copies separate ones only as far as the number of indices, which cuts the strips off.
GLfloat vertexData[kMaxVertices * 6];
GLushort indices[kMaxIndices];

struct CircleTable {
    GLfloat sine[kMaxSegments + 1];
    GLfloat cosine[kMaxSegments + 1];
};
CircleTable tableA, tableB;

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

// Draws parts strips of perPart indices each, or one list of triangles when there is one part,
// over the first count vertices. The range is given because the browser's GL, without it, takes
// each strip's lowest index as the arrays' start and draws every strip but the first askew.
void drawArrays(int count, int parts, int perPart) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), vertexData);
    glNormalPointer(GL_FLOAT, 6 * sizeof(GLfloat), vertexData + 3);
    if (parts > 1) {
        for (int i = 0; i < parts; ++i)
            glDrawRangeElements(GL_TRIANGLE_STRIP, 0, count - 1, perPart, GL_UNSIGNED_SHORT,
                                indices + i * perPart);
    } else {
        glDrawRangeElements(GL_TRIANGLES, 0, count - 1, perPart, GL_UNSIGNED_SHORT, indices);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void setVertex(int at, GLfloat x, GLfloat y, GLfloat z, GLfloat nx, GLfloat ny, GLfloat nz) {
    GLfloat* v = vertexData + at * 6;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = nx;
    v[4] = ny;
    v[5] = nz;
}

} // namespace

void glutSolidSphere(GLdouble radiusIn, GLint slicesIn, GLint stacksIn) {
    const GLfloat radius = static_cast<GLfloat>(radiusIn);
    if (slicesIn < 1 || stacksIn < 2)
        return;
    // Within the arrays: slices * (stacks - 1) + 2 vertices, (slices + 1) * 2 * stacks indices.
    const int slices = atMost(slicesIn, kMaxSegments);
    const int stacks = atMost(stacksIn, kMaxAcross);
    const int count = slices * (stacks - 1) + 2;
    fillCircleTable(tableA, -slices, false);
    fillCircleTable(tableB, stacks, true);

    setVertex(0, 0.0f, 0.0f, radius, 0.0f, 0.0f, 1.0f);
    int v = 1;
    for (int i = 1; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j, ++v) {
            const GLfloat x = tableA.cosine[j] * tableB.sine[i];
            const GLfloat y = tableA.sine[j] * tableB.sine[i];
            const GLfloat z = tableB.cosine[i];
            setVertex(v, x * radius, y * radius, z * radius, x, y, z);
        }
    }
    setVertex(v, 0.0f, 0.0f, -radius, 0.0f, 0.0f, -1.0f);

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

    drawArrays(count, stacks, (slices + 1) * 2);
}

void glutSolidTorus(GLdouble innerRadius, GLdouble outerRadius, GLint sidesIn, GLint ringsIn) {
    const GLfloat iradius = static_cast<GLfloat>(innerRadius);
    const GLfloat oradius = static_cast<GLfloat>(outerRadius);
    if (sidesIn < 2 || ringsIn < 2)
        return;
    const int sides = atMost(sidesIn, kMaxAcross);
    const int rings = atMost(ringsIn, kMaxSegments);
    fillCircleTable(tableA, rings, false);  // around the ring
    fillCircleTable(tableB, -sides, false); // around the tube

    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < sides; ++i) {
            setVertex(j * sides + i, tableA.cosine[j] * (oradius + tableB.cosine[i] * iradius),
                      tableA.sine[j] * (oradius + tableB.cosine[i] * iradius),
                      tableB.sine[i] * iradius, tableA.cosine[j] * tableB.cosine[i],
                      tableA.sine[j] * tableB.cosine[i], tableB.sine[i]);
        }
    }

    int idx = 0;
    for (int i = 0; i < sides; ++i) {
        const int next = i == sides - 1 ? -i : 1;
        for (int j = 0; j < rings; ++j, idx += 2) {
            const int offset = j * sides + i;
            indices[idx] = static_cast<GLushort>(offset);
            indices[idx + 1] = static_cast<GLushort>(offset + next);
        }
        indices[idx] = static_cast<GLushort>(i); // the first again, to close the strip
        indices[idx + 1] = static_cast<GLushort>(i + next);
        idx += 2;
    }

    drawArrays(sides * rings, sides, (rings + 1) * 2);
}

void glutSolidCube(GLdouble sizeIn) {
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
            indices[f * 6 + k] = static_cast<GLushort>(f * 4 + split[k]);
    }
    drawArrays(24, 1, 36);
}
