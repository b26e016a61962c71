#pragma once
// The cam mechanism's shapes and sizes, in the frames' pixels: shared by the
// frame generator and the icon drawing, so that the icon shows the same cam.

#include <cmath>
#include <numbers>

namespace cam_model {

constexpr double pi = std::numbers::pi;
inline double radians(double degrees) { return degrees * pi / 180.0; }

// Wraps an angle in degrees into (-180, 180].
inline double wrap(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a <= -180.0) a += 360.0;
    if (a > 180.0) a -= 360.0;
    return a;
}

struct Point {
    double x, y;
};

constexpr double shaft_radius = 7;
constexpr double cam_base_radius = 22;
constexpr double cam_lobe_height = 16;
constexpr double intermediate_radius = 9;
constexpr double follower_radius = 8;
constexpr double stem_half_width = 4;

// How far the lobe lifts the cam surface at angle `alpha` (degrees) from its
// nose, 0 to 1: a steep rise on the leading side, a longer fall behind it, so
// that in the smallest lift the two phases around the top round to the same
// depth.
inline double lobe(double alpha) {
    if (alpha > 0 && alpha <= 80) return 1 - (alpha / 80) * (alpha / 80);
    if (alpha <= 0 && alpha >= -85) {
        const double c = std::cos(radians(90 * alpha / 85));
        return c * c;
    }
    return 0;
}

// The nose points right at phase 0 and turns counter-clockwise as drawn.
inline double nose_angle(int phase) { return 10 + 20.0 * phase; }

}  // namespace cam_model
