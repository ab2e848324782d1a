/*
 * Works out in plain doubles where a model point lands in the window and what colour a surface
 * there has, so that tests have figures to compare with the drawn picture. Matrices are built from
 * identity() or zeros and chained with operator*, the rightmost factor acting first on a point.
 * Lighting and the three hit functions work in eye space, with the eye at the origin looking down
 * negative z. The code keeps no state, so the functions can be called in any order.
 */
#include "tests/support/view_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <GL/glu.h>

namespace {

// Right-handed: x cross y gives z. lookAt relies on this order of arguments for the signs of its
// axes.
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(double s, Vec3 v) {
    return {s * v.x, s * v.y, s * v.z};
}
double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The vector must not be zero: the division would then give infinity, and infinity times zero
// fills the result with NaN.
Vec3 normalize(Vec3 v) {
    return (1.0 / std::sqrt(dot(v, v))) * v;
}

Mat4 identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Element (row, col) sits at col * 4 + row, and the sums start from the zeros of r{}. The product
// applies b first and then a.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
    return r;
}

Mat4 translation(double x, double y, double z) {
    Mat4 m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Positive angles follow the right-hand rule: 90 degrees about X takes (0, 1, 0) to (0, 0, 1). The
// axis may have any length but zero.
Mat4 rotation(double degrees, Vec3 axis) {
    const Vec3 u = normalize(axis);
    const double c = std::cos(degrees * kPi / 180.0);
    const double s = std::sin(degrees * kPi / 180.0);
    const double t = 1.0 - c;
    // Rodrigues' formula, written by rows and stored by columns.
    const double rows[3][3] = {
        {t * u.x * u.x + c, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y},
        {t * u.x * u.y + s * u.z, t * u.y * u.y + c, t * u.y * u.z - s * u.x},
        {t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x, t * u.z * u.z + c},
    };
    Mat4 m = identity();
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            m[col * 4 + r] = rows[r][col];
    return m;
}

// One factor serves all three axes, so angles are kept and a transformed normal needs no more than
// normalizing.
Mat4 scaling(double s) {
    Mat4 m = identity();
    m[0] = m[5] = m[10] = s;
    return m;
}

Mat4 perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    // Dividing by 360 halves the angle and turns it into radians at once: 30 degrees gives 1 /
    // tan(15 degrees), about 3.73.
    const double f = 1.0 / std::tan(fovyDegrees * kPi / 360.0);
    Mat4 m{};
    m[0] = f / aspect;
    m[5] = f;
    // Together with m[14] this maps the near plane to -1 and the far plane to 1 after the division
    // by w. With planes 1 and 50, a point at z = -1 gets 1.04 - 2.04 = -1 with w = 1, and one at z
    // = -50 gets 50 with w = 50.
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1.0;
    m[14] = 2.0 * zFar * zNear / (zNear - zFar);
    return m;
}

// The rows are the camera's right, up and backward axes, applied after the eye has been moved to
// the origin. The up vector must not be parallel to the line of sight, or the cross product is
// zero and cannot be normalized.
Mat4 lookAt(Vec3 eye, Vec3 centre, Vec3 up) {
    const Vec3 f = normalize(centre - eye);
    const Vec3 s = normalize(cross(f, up));
    // Already of unit length, since s and f are perpendicular unit vectors.
    const Vec3 u = cross(s, f);
    Mat4 m = identity();
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
    return m * translation(-eye.x, -eye.y, -eye.z);
}

// The bottom row is ignored and nothing is divided by w, so this suits camera and model matrices
// but not a projection.
Vec3 transformPoint(const Mat4& m, Vec3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column: moving the camera must not change a direction.
Vec3 transformDirection(const Mat4& m, Vec3 v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 programCamera() {
    return lookAt({0, -7, 25}, {0, -2, 0}, {0, 1, 0});
}

Mat4 programProjection(int width, int height) {
    // The cast keeps the fraction of the ratio: 640 by 480 gives 1.33, where integer division
    // would give 1.
    return perspective(30.0, static_cast<double>(width) / height, 1.0, 50.0);
}

Mat4 modelTransform(double panX, double panY, double tilt, double zoom) {
    // A point is zoomed, then tilted, then panned, so the pan is not scaled: with zoom 2 and panX
    // 3, x = 1 lands at 5.
    return translation(panX, panY, 0) * rotation(tilt, {1, 0, 0}) * scaling(zoom);
}

WindowPoint projectToWindow(const Mat4& projection, const Mat4& modelView, Vec3 point, int width,
                            int height) {
    const GLint viewport[4] = {0, 0, width, height};
    GLdouble x = 0, y = 0, z = 0;
    const bool projected = gluProject(point.x, point.y, point.z, modelView.data(),
                                      projection.data(), viewport, &x, &y, &z) == GL_TRUE;
    // A point behind the eye can still get x and y inside the window, but its depth comes out
    // above 1 and rules it out. Points exactly on the near or far plane count as not visible, as
    // does a failed projection, which leaves x and y at 0.
    const bool visible =
        projected && z > 0.0 && z < 1.0 && x >= 0 && y >= 0 && x < width && y < height;
    return {x, y, visible};
}

Rgb litColour(const std::array<double, 4>& diffuse, Vec3 normalEye) {
    const Mat4 camera = programCamera();
    const Vec3 lights[3] = {normalize(transformDirection(camera, {1, 1, 1})),
                            normalize(transformDirection(camera, {-1, 1, 1})),
                            normalize(transformDirection(camera, {1, -1, 1}))};
    const Vec3 n = normalize(normalEye);
    Rgb colour{};
    for (int c = 0; c < 3; ++c)
        colour[c] = 0.2 * 0.2;
    for (int i = 0; i < 3; ++i) {
        const double lambert = std::max(0.0, dot(n, lights[i]));
        for (int c = 0; c < 3; ++c)
            colour[c] += lambert * diffuse[c];
        // The highlight needs a surface that faces the light. Without this test a surface turned
        // slightly away could still gain one, because the half vector leans towards the viewer.
        if (i == 0 && lambert > 0.0) {
            const Vec3 half = normalize(lights[0] + Vec3{0, 0, 1}); // viewer at infinity
            const double highlight = std::pow(std::max(0.0, dot(n, half)), 50.0);
            for (int c = 0; c < 3; ++c)
                colour[c] += highlight;
        }
    }
    // Clamped after all lights are summed: a diffuse value of 0.8 facing light 0 reaches 0.04 +
    // 0.8 + 2 * 0.8 / 3, about 1.37 even before the highlight, and shows as 1.
    for (double& c : colour)
        c = std::min(1.0, c);
    return colour;
}

Rgb blendOver(const Rgb& destination, const Rgb& source, double alpha) {
    Rgb r{};
    for (int c = 0; c < 3; ++c)
        r[c] = alpha * source[c] + (1.0 - alpha) * destination[c];
    return r;
}

// Drops the parts along the axis and solves a quadratic for the distance t, so the cylinder has no
// ends. For direction (0, 0, -1), centre (0, 0, -10), axis X and radius 1 the terms are 1, -20 and
// 99, giving t = (20 - 2) / 2 = 9 and normal (0, 0, 1).
Hit cylinderHit(Vec3 direction, Vec3 centre, Vec3 axis, double radius) {
    const Vec3 d = normalize(direction);
    const Vec3 a = normalize(axis);
    // Points t*d at the radius from the axis line through the centre.
    const Vec3 dPerp = d - dot(d, a) * a;
    const Vec3 cPerp = centre - dot(centre, a) * a;
    const double qa = dot(dPerp, dPerp);
    const double qb = -2.0 * dot(dPerp, cPerp);
    const double qc = dot(cPerp, cPerp) - radius * radius;
    const double disc = qb * qb - 4 * qa * qc;
    // A negative discriminant means the line passes outside the radius; qa is zero when it runs
    // along the axis, which would divide by zero below.
    if (disc < 0 || qa == 0)
        return {false, 0, {0, 0, 0}};
    const double t = (-qb - std::sqrt(disc)) / (2 * qa);
    const Vec3 w = t * d - centre;
    // The smaller root is the near side. It is negative when the eye is inside the cylinder or the
    // cylinder lies behind it, and both count as a miss; check hit before using the other fields.
    return {t > 0, t, normalize(w - dot(w, a) * a)};
}

// With d of unit length the quadratic's leading term is 1 and the factors of 2 cancel. A centre 10
// ahead with radius 2 gives disc = 100 - 96 = 4 and t = 8.
Hit sphereHit(Vec3 direction, Vec3 centre, double radius) {
    const Vec3 d = normalize(direction);
    const double b = dot(d, centre);
    const double disc = b * b - (dot(centre, centre) - radius * radius);
    if (disc < 0)
        return {false, 0, {0, 0, 0}};
    const double t = b - std::sqrt(disc);
    return {t > 0, t, normalize(t * d - centre)};
}

// The axes must be perpendicular unit vectors, since halfEdge is measured along them.
Hit boxHit(Vec3 direction, Vec3 centre, const std::array<Vec3, 3>& axes, double halfEdge) {
    const Vec3 d = normalize(direction);
    // Slab method in the box's own axes; the entry face is that of the slab entered last.
    double tEnter = -1e300, tExit = 1e300;
    Vec3 entryNormal{0, 0, 0};
    for (const Vec3& axis : axes) {
        const double along = dot(d, axis);
        const double centreAlong = dot(centre, axis);
        // A line parallel to the slab never crosses its faces: outside the slab it misses the box,
        // inside it the slab sets no limit.
        if (std::abs(along) < 1e-12) {
            if (std::abs(centreAlong) > halfEdge)
                return {false, 0, {0, 0, 0}};
            continue;
        }
        double t0 = (centreAlong - halfEdge) / along;
        double t1 = (centreAlong + halfEdge) / along;
        // Looking against an axis meets the far-numbered face first: along = -1, centreAlong = -10
        // and halfEdge 1 give 11 and 9, which are swapped.
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > tEnter) {
            tEnter = t0;
            entryNormal = along > 0 ? -1.0 * axis : axis; // facing back at the eye
        }
        tExit = std::min(tExit, t1);
    }
    // If the last entry comes after the first exit, the line is never inside all three slabs at
    // once. An entry that is not ahead of the eye also counts as a miss.
    return {tEnter <= tExit && tEnter > 0, tEnter, entryNormal};
}
