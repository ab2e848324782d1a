/*
 * Predicts the colours of the scene by casting lines of sight through its geometry, without
 * reading any GL output. sceneView gathers the matrices and angles, project finds the pixel of a
 * model point, and colourRange samples that pixel through colourAlong to get the lowest and
 * highest colour. expectedColour, whereDepthDecides and ringCubesAndMiddle supply points and
 * ranges to test, and compareColour judges a seen colour against such a range.
 */
#include "tests/support/scene_model.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Colour = std::array<double, 4>;
const Colour kRingRed{1, 0, 0, 0.5};
const Colour kCubeYellow{1, 1, 0, 0.5};
const Colour kBeadColours[3] = {{1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
const Rgb kBlack{0, 0, 0};

constexpr double kRingRadius = 10.0;
constexpr double kTubeRadius = 0.3;
constexpr double kCubeHalfEdge = 0.5;
// Goes through float to double, so it is the rounded value that a single-precision 0.1f yields.
constexpr double kBeadRadius = static_cast<double>(0.1f);

} // namespace

View sceneView(int width, int height, double panX, double panY, double tilt, double zoom,
               double orbitAngle, double spinAngle) {
    return {programProjection(width, height),
            programCamera() * modelTransform(panX, panY, tilt, zoom),
            zoom,
            orbitAngle,
            spinAngle,
            width,
            height};
}

// Angles run from the x axis towards y in the ring's plane: 0 gives (10, 0, 0) and 90 gives (0,
// 10, 0).
Vec3 onRing(double degrees) {
    const double r = degrees * kPi / 180.0;
    return {kRingRadius * std::cos(r), kRingRadius * std::sin(r), 0};
}

// The rightmost factor acts first: the bead moves 0.15 off centre, turns about y, moves out to the
// ring and is then carried round it. With a spin of 30, bead 1 is turned by 150 degrees.
Mat4 beadFrame(double orbit, double spin, int k) {
    return rotation(orbit, {0, 0, 1}) * translation(kRingRadius, 0, 0) *
           rotation(spin + 120.0 * k, {0, 1, 0}) * translation(0.15, 0, 0);
}

// What the frame must show along one line of sight (eye space), object by object in the order
// they are drawn, each fragment kept only where it is nearer than what is there, and blended
// over it. The tube is taken as straight near the given angle of the ring.
namespace {

// With cubesOverAll, the cubes are drawn as if the depth buffer had been cleared before them:
// what a frame would show if depth did not decide between the cubes and what is behind them.
Rgb colourAlong(const View& v, Vec3 sight, double ringDegrees, bool cubesOverAll = false) {
    Rgb colour = kBlack;
    // Farther than any real hit, so the first object struck is kept.
    double depth = 1e300;
    for (int k = 0; k < (v.beadsKnown ? 3 : 0); ++k) { // opaque
        const Vec3 centre =
            transformPoint(v.modelView * beadFrame(v.orbitAngle, v.spinAngle, k), {0, 0, 0});
        // The centre is already in eye space, where the zoom has scaled everything, so the radius
        // needs the same factor. The tube and cubes below follow the same rule.
        const Hit bead = sphereHit(sight, centre, kBeadRadius * v.zoom);
        if (bead.hit && bead.distance < depth) {
            colour = litColour(kBeadColours[k], bead.normal);
            depth = bead.distance;
        }
    }
    // Turns the frame so that the ring passes through its x axis at this angle, which makes y the
    // direction of the tube there.
    const Mat4 section = v.modelView * rotation(ringDegrees, {0, 0, 1});
    const Hit ring = cylinderHit(sight, transformPoint(section, {kRingRadius, 0, 0}),
                                 transformDirection(section, {0, 1, 0}), kTubeRadius * v.zoom);
    if (ring.hit && ring.distance < depth) {
        colour = blendOver(colour, litColour(kRingRed, ring.normal), kRingRed[3]);
        // Translucent surfaces store their depth too, so a cube behind the tube is dropped instead
        // of showing through it.
        depth = ring.distance;
    }
    for (int k = 0; k < 10; ++k) {
        const Mat4 frame = v.modelView * rotation(36.0 * k, {0, 0, 1});
        // The zoom is part of the matrix, so the axes are brought back to unit length and the size
        // goes into the half edge instead.
        const std::array<Vec3, 3> axes = {normalize(transformDirection(frame, {1, 0, 0})),
                                          normalize(transformDirection(frame, {0, 1, 0})),
                                          normalize(transformDirection(frame, {0, 0, 1}))};
        const Hit cube =
            boxHit(sight, transformPoint(frame, {kRingRadius, 0, 0}), axes, kCubeHalfEdge * v.zoom);
        if (cube.hit && (cube.distance < depth || cubesOverAll)) {
            colour = blendOver(colour, litColour(kCubeYellow, cube.normal), kCubeYellow[3]);
            depth = cube.distance;
        }
    }
    return colour;
}

} // namespace

WindowPoint project(const View& v, Vec3 model) {
    return projectToWindow(v.projection, v.modelView, model, v.width, v.height);
}

namespace {

ColourRange colourRange(const View& v, Vec3 model, double ringDegrees, bool cubesOverAll) {
    const WindowPoint at = project(v, model);
    // Starts inverted, so the first sample sets both bounds.
    Rgb low{1, 1, 1}, high{0, 0, 0};
    // Nine samples spread over the pixel, since an edge or highlight inside it can change the
    // colour. A steady pixel gives nearly equal bounds.
    for (double fx : {0.1, 0.5, 0.9}) {
        for (double fy : {0.1, 0.5, 0.9}) {
            // In a window 800 wide, a point at x = 400.3 lies in pixel 400, whose middle sample
            // gives 2 * 400.5 / 800 - 1 = 0.00125.
            const double ndcX = 2.0 * (std::floor(at.x) + fx) / v.width - 1.0;
            const double ndcY = 2.0 * (std::floor(at.y) + fy) / v.height - 1.0;
            // Dividing by the projection's two scale factors undoes the perspective, giving a
            // direction from the eye with z = -1.
            const Vec3 sight{ndcX / v.projection[0], ndcY / v.projection[5], -1.0};
            const Rgb c = colourAlong(v, sight, ringDegrees, cubesOverAll);
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], c[k]);
                high[k] = std::max(high[k], c[k]);
            }
        }
    }
    return {at, low, high};
}

} // namespace

ColourRange expectedColour(const View& v, Vec3 model, double ringDegrees) {
    return colourRange(v, model, ringDegrees, false);
}

// Collects pixels whose colour would differ clearly if cubes ignored depth, so that checking them
// exposes a missing depth test. Candidates come from the tube near each cube and from the beads
// when their place is known. The result may be empty, depending on the view.
std::vector<DepthProbe> whereDepthDecides(const View& v) {
    std::vector<DepthProbe> found;
    // Whether the colour is steady across the pixel, and clearly not what the cubes painted over
    // everything would give there.
    auto consider = [&](const std::string& what, Vec3 model, double ringDegrees) {
        const ColourRange right = colourRange(v, model, ringDegrees, false);
        if (!right.at.visible)
            return false;
        const ColourRange wrong = colourRange(v, model, ringDegrees, true);
        double spread = 0, apart = 0;
        for (int c = 0; c < 3; ++c) {
            spread = std::max(spread, right.high[c] - right.low[c]);
            // The gap between the two ranges in the channel where it is widest; overlapping ranges
            // leave it at 0. For 0.30..0.32 against 0.60..0.65 the gap is 0.28 and the spread
            // 0.02, so the pixel is accepted.
            apart = std::max(apart,
                             std::max(wrong.low[c] - right.high[c], right.low[c] - wrong.high[c]));
        }
        if (spread > 0.04 || apart < 0.2)
            return false;
        // Different candidates can fall on the same pixel, which is kept only once, under its
        // first name.
        for (const DepthProbe& p : found)
            if (std::floor(p.expected.at.x) == std::floor(right.at.x) &&
                std::floor(p.expected.at.y) == std::floor(right.at.y))
                return false;
        found.push_back({what, right});
        return true;
    };
    // The tube where it leaves each cube, all round its surface: where that stretch passes in
    // front of the cube's face, depth keeps the face from covering it.
    for (int k = 0; k < 10; ++k) {
        // At most three accepted points for each cube; once reached, the inner loop does nothing
        // for the remaining offsets.
        int ofThisCube = 0;
        // A cube's half edge of 0.5 at radius 10 spans about 2.9 degrees, so offsets from 3.5
        // start just outside its faces.
        for (double offset : {-5.0, -4.5, -4.0, -3.5, 3.5, 4.0, 4.5, 5.0}) {
            const double degrees = 36.0 * k + offset;
            const Vec3 outward = (1.0 / kRingRadius) * onRing(degrees);
            for (int around = 0; around < 360 && ofThisCube < 3; around += 20) {
                const double phi = around * kPi / 180.0;
                // At phi 0 the point faces away from the ring's centre, and at 90 degrees it lies
                // along +z. The factor 0.95 keeps it slightly inside the surface, away from the
                // tube's outline.
                const Vec3 surface = onRing(degrees) +
                                     (0.95 * kTubeRadius * std::cos(phi)) * outward +
                                     (0.95 * kTubeRadius * std::sin(phi)) * Vec3{0, 0, 1};
                if (consider("tube beside cube " + std::to_string(k) + " at " +
                                 std::to_string(degrees) + " degrees",
                             surface, degrees))
                    ++ofThisCube;
            }
        }
    }
    // The beads, where one passes in front of a cube.
    for (int k = 0; v.beadsKnown && k < 3; ++k)
        consider("bead " + std::to_string(k),
                 transformPoint(beadFrame(v.orbitAngle, v.spinAngle, k), {0, 0, 0}), v.orbitAngle);
    return found;
}

::testing::AssertionResult compareColour(const std::string& what, const WindowPoint& at,
                                         const Rgb& seen, const Rgb& low, const Rgb& high,
                                         double tolerance) {
    // Checked first, because a point outside the window has no pixel to compare.
    if (!at.visible) {
        return ::testing::AssertionFailure()
               << what << " projects outside the window, at (" << at.x << ", " << at.y << ")";
    }
    for (int c = 0; c < 3; ++c) {
        // The first channel out of bounds ends the check, but the message gives all three
        // channels, each as a range only where its bounds differ.
        if (seen[c] < low[c] - tolerance || seen[c] > high[c] + tolerance) {
            auto out = ::testing::AssertionFailure();
            out << what << " at pixel (" << std::floor(at.x) << ", " << std::floor(at.y)
                << "): expected (";
            for (int k = 0; k < 3; ++k) {
                out << (k ? ", " : "") << low[k];
                if (high[k] != low[k])
                    out << ".." << high[k];
            }
            return out << ") within " << tolerance << ", saw (" << seen[0] << ", " << seen[1]
                       << ", " << seen[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Points marked black skip the ray model: both bounds are the background colour.
ColourRange expectedColour(const View& v, const ScenePoint& p) {
    if (p.black)
        return {project(v, p.model), kBlack, kBlack};
    return expectedColour(v, p.model, p.ringDegrees);
}

std::vector<ScenePoint> ringCubesAndMiddle() {
    std::vector<ScenePoint> points;
    for (int k = 0; k < 10; ++k) {
        // Midway between neighbouring cubes, which stand every 36 degrees: 18, 54 and so on up to
        // 342.
        const double between = 18.0 + 36.0 * k;
        points.push_back(
            {"ring at " + std::to_string(between) + " degrees", onRing(between), between, false});
        points.push_back({"cube " + std::to_string(k), onRing(36.0 * k), 36.0 * k, false});
    }
    points.push_back({"ring's centre", {0, 0, 0}, 0, true});
    // About 7.07 from the centre, well inside the tube's inner edge at 9.7 and the cubes' inner
    // faces at 9.5.
    points.push_back({"between ring and centre", {5, 5, 0}, 0, true});
    return points;
}
