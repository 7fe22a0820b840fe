// The points the AI's debug display draws for a bot's waypoint: each route
// kind lists its route in order; the landing on a beach and the position
// waypoint list nothing.
#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <memory>
#include <string>

#include "AIBot/Waypoint.h"

using namespace tovi::tw;
using tovi::kov2::Vec3;

namespace {

TEST(WaypointPoints, EachRouteKindListsItsRouteInOrder)
{
    const std::deque<RoutePoint> route{{Vec3(1, 2, 3), -1}, {Vec3(4, 5, 6), 2}, {Vec3(7, 8, 9), -1}};
    struct Case {
        std::unique_ptr<Waypoint> waypoint;
        size_t points;
    };
    Case cases[] = {
        {std::make_unique<WPAreaRoute>(5.0f, 0, route), 3},
        {std::make_unique<WPPatrol>(5.0f, 0, route), 3},
        {std::make_unique<WPMoveToBeachLanding>(0, 5.0f, 0, 1, "Beach", route), 3},
        {std::make_unique<WPMoveTo>(5.0f, 2.0f, 0, 0, route), 3},
        {std::make_unique<WPPatrol3d>(5.0f, 2.0f, 0.0f, 0.0f, route), 3},
        {std::make_unique<WPBeachLanding>(0, 1, "Beach", 0), 0},
        {std::make_unique<WPPosition>(Vec3(1, 1, 1)), 0},
    };
    for (const Case& c : cases) {
        std::list<Vec3> points{Vec3(-1, -1, -1)};  // appended to, not replaced
        AI::listWaypointPoints(*c.waypoint, points);
        ASSERT_EQ(points.size(), c.points + 1) << "kind " << c.waypoint->getKind();
        if (c.points == 0)
            continue;
        auto it = std::next(points.begin());
        for (const RoutePoint& expected : route) {
            EXPECT_EQ(it->x, expected.position.x) << "kind " << c.waypoint->getKind();
            EXPECT_EQ(it->z, expected.position.z) << "kind " << c.waypoint->getKind();
            ++it;
        }
    }
}

} // namespace
