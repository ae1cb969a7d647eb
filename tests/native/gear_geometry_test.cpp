/*
 * Checks GearVertices and GearHubRadius against fixed figures. Each parameter case gives a radius
 * and a tooth count and expects four vertices per tooth, the first four of them as offsets from
 * the centre (100, 200), and a hub radius. The plain tests pin how negative offsets round, the
 * 64-vertex cap and the empty result for zero or negative teeth.
 */
#include "common/gear_geometry.h"

#include <gtest/gtest.h>

namespace {

struct GearCase {
    const char* name;
    int radius;
    int teeth;
    size_t vertexCount;
    GearPoint firstFour[4];
    int hub;
};

class GearFigures : public testing::TestWithParam<GearCase> {};

TEST_P(GearFigures, VerticesAndHubMatchTheDrawnFigure) {
    const GearCase& c = GetParam();
    const auto points = GearVertices(100, 200, c.radius, c.teeth, 0.78);
    ASSERT_EQ(points.size(), c.vertexCount);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].x - 100, c.firstFour[i].x) << "vertex " << i;
        EXPECT_EQ(points[i].y - 200, c.firstFour[i].y) << "vertex " << i;
    }
    EXPECT_EQ(GearHubRadius(c.radius), c.hub);
}

INSTANTIATE_TEST_SUITE_P(
    Console, GearFigures,
    testing::Values(GearCase{"large", 20, 10, 40, {{20, 0}, {19, 3}, {14, 4}, {13, 7}}, 6},
                    GearCase{"small", 12, 8, 32, {{12, 0}, {11, 2}, {8, 3}, {7, 5}}, 4},
                    // 144 DPI: the radius scales to 30, the hub to 10.
                    GearCase{"large144", 30, 10, 40, {{30, 0}, {29, 4}, {22, 7}, {20, 10}}, 10}),
    [](const testing::TestParamInfo<GearCase>& info) { return std::string(info.param.name); });

TEST(GearVertices, NegativeOffsetsTruncateTowardZero) {
    // Vertices left of and above the centre must round toward the centre, not down.
    const auto points = GearVertices(0, 0, 20, 10, 0.78);
    for (const GearPoint& p : points) {
        // Truncating toward zero can only make a coordinate smaller in size, so no vertex may fall
        // outside the circle of the radius. Flooring would make negative coordinates larger in
        // size instead.
        EXPECT_LE(p.x * p.x + p.y * p.y, 20 * 20);
    }
    // Vertex 20 sits at angle pi: (-20, 0).
    EXPECT_EQ(points[20].x, -20);
    EXPECT_EQ(points[20].y, 0);
}

TEST(GearVertices, CapsAtSixtyFourVerticesAndRejectsNoTeeth) {
    // At four vertices per tooth, 20 teeth would give 80, so a count of 64 shows the cap.
    EXPECT_EQ(GearVertices(0, 0, 50, 20, 0.78).size(), 64u);
    EXPECT_TRUE(GearVertices(0, 0, 50, 0, 0.78).empty());
    EXPECT_TRUE(GearVertices(0, 0, 50, -3, 0.78).empty());
}

}  // namespace
