#pragma once

// The scene as the program must draw it, worked out from the model's geometry and the lighting
// and blending rules: where a model point lands in the window and what colours may show there.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/view_math.h"

struct View {
    Mat4 projection;
    Mat4 modelView; // camera and the frame's pan, tilt and zoom
    double zoom, orbitAngle, spinAngle;
    int width, height;
    bool beadsKnown = true; // false where the angles are not known: the beads are left out
};

// The view of a window of the given size for the given state of the scene.
View sceneView(int width, int height, double panX, double panY, double tilt, double zoom,
               double orbitAngle, double spinAngle);

// The point of the ring's centre line at the given angle, and the frame of bead k.
Vec3 onRing(double degrees);
Mat4 beadFrame(double orbit, double spin, int k);

WindowPoint project(const View& v, Vec3 model);

// The colours that may show at the pixel onto which a model point projects: those along the
// bundle of lines of sight through the pixel, since an edge or a highlight may cross it. The
// tube is taken as straight near the given angle of the ring.
struct ColourRange {
    WindowPoint at;
    Rgb low, high;
};
ColourRange expectedColour(const View& v, Vec3 model, double ringDegrees);

// Points where depth decides the colour: the stretch of tube where it leaves a cube and passes
// in front of the cube's face, and a bead passing in front of a cube. Each with the colour the
// frame must show there, which differs clearly from what the cube painted over it would give.
struct DepthProbe {
    std::string what;
    ColourRange expected;
};
std::vector<DepthProbe> whereDepthDecides(const View& v);

// Colours of lit, blended surfaces vary across facets and rounding; this is well below the
// differences between the objects' colours.
constexpr double kProbeTolerance = 0.06;

// Whether a colour seen at a window point lies within the range, channel by channel within the
// tolerance; the failure says where, what was expected and what was seen.
::testing::AssertionResult compareColour(const std::string& what, const WindowPoint& at,
                                         const Rgb& seen, const Rgb& low, const Rgb& high,
                                         double tolerance);

// The points of the starting picture worth probing: the ring between the cubes, the cubes, and
// the black middle (expected black whatever the view).
struct ScenePoint {
    std::string what;
    Vec3 model;
    double ringDegrees;
    bool black;
};
std::vector<ScenePoint> ringCubesAndMiddle();
// The colours one of those points may show: black exactly where it is expected black.
ColourRange expectedColour(const View& v, const ScenePoint& p);
