#pragma once

// Matrices, projections and the fixed-function lighting rule, worked out independently of
// OpenGL so that tests can say where and in what colour something must appear.

#include <array>
#include <cmath>

struct Vec3 {
    double x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(double s, Vec3 v);
double dot(Vec3 a, Vec3 b);
Vec3 normalize(Vec3 v);

constexpr double kPi = 3.14159265358979323846;

using Rgb = std::array<double, 3>;
// The colour of three bytes, red, green and blue, as pictures hold them.
inline Rgb colourOfBytes(const unsigned char* rgb) {
    return {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
}

// Column-major, as OpenGL stores matrices.
using Mat4 = std::array<double, 16>;
Mat4 identity();
Mat4 operator*(const Mat4& a, const Mat4& b);
Mat4 translation(double x, double y, double z);
Mat4 rotation(double degrees, Vec3 axis);
Mat4 scaling(double s);
Mat4 perspective(double fovyDegrees, double aspect, double zNear, double zFar);
Mat4 lookAt(Vec3 eye, Vec3 centre, Vec3 up);
Vec3 transformPoint(const Mat4& m, Vec3 p);
Vec3 transformDirection(const Mat4& m, Vec3 v);

// The program's camera and projection for a window of the given size.
Mat4 programCamera();
Mat4 programProjection(int width, int height);

// Model transform of a frame: pan, then tilt about X, then zoom.
Mat4 modelTransform(double panX, double panY, double tilt, double zoom);

struct WindowPoint {
    double x, y;  // window pixels, origin bottom-left as glReadPixels has it
    bool visible; // inside the view volume and the window
};
// The picture row of a window point, counted from the top as pictures have it.
inline int rowFromTop(const WindowPoint& p, int height) {
    return height - 1 - static_cast<int>(std::floor(p.y));
}
WindowPoint projectToWindow(const Mat4& projection, const Mat4& modelView, Vec3 point, int width,
                            int height);

// Colour of a surface with the given diffuse colour and eye-space normal, lit as the program
// lights it: global ambient 0.2 on the default material ambient 0.2, three white directional
// lights placed under the camera, and a white specular highlight of shininess 50 from light 0
// only (the other lights have no specular colour by default). Clamped to [0, 1].
Rgb litColour(const std::array<double, 4>& diffuse, Vec3 normalEye);

// The blending rule src*alpha + dst*(1 - alpha).
Rgb blendOver(const Rgb& destination, const Rgb& source, double alpha);

// Where the line of sight from the eye (at the origin, eye space) along a direction first
// meets a shape's front: the distance along the unit direction and the outward normal there.
struct Hit {
    bool hit;
    double distance;
    Vec3 normal;
};
Hit cylinderHit(Vec3 direction, Vec3 centre, Vec3 axis, double radius);
Hit sphereHit(Vec3 direction, Vec3 centre, double radius);
Hit boxHit(Vec3 direction, Vec3 centre, const std::array<Vec3, 3>& axes, double halfEdge);
