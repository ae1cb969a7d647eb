/*
 * Computes the integer vertex ring of a gear outline, alternating pairs of outer and inner points
 * around the centre.
 */
#include "common/gear_geometry.h"

#include <algorithm>
#include <cmath>

std::vector<GearPoint> GearVertices(int cx, int cy, int radius, int teeth, double innerRatio,
                                    double startAngle) {
    std::vector<GearPoint> points;
    if (teeth <= 0) return points;
    const int total = teeth * 4;
    // Angles still divide by total, so a cut ring stops short: 20 teeth give total 80 but count
    // 64, and the last vertex sits at 63/80 of a turn.
    const int count = std::min(total, kGearMaxVertices);
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The constant is the drawn figure's own, not a more exact 2*pi.
        const double angle = startAngle + (static_cast<double>(i) / total) * 6.28318530718;
        const double rho = (i % 4 < 2) ? radius : radius * innerRatio;
        points.push_back({cx + static_cast<int>(std::trunc(std::cos(angle) * rho)),
                          cy + static_cast<int>(std::trunc(std::sin(angle) * rho))});
    }
    return points;
}
