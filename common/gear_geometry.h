// Vertex arithmetic of the gear ornament, shared by the console and the Workbench.
#pragma once
#include <vector>

struct GearPoint {
    int x;
    int y;
};

// At most this many vertices are made; a gear with more teeth is cut off there.
constexpr int kGearMaxVertices = 64;

// Four vertices per tooth at equal angles from startAngle: vertices whose index
// mod 4 is 0 or 1 lie on the outer radius, the others on radius * innerRatio.
// Each offset from the centre is truncated toward zero; y points down.
std::vector<GearPoint> GearVertices(int cx, int cy, int radius, int teeth, double innerRatio,
                                    double startAngle = 0.0);

// The hub circle's radius: a third of the outer radius, integer division.
inline int GearHubRadius(int radius) { return radius / 3; }
