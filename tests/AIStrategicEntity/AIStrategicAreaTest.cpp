// Strategic areas over a world the test sets up: forces and ownership,
// geometry, routes, gathering and dropping bots, orders.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AI/AIStrategicObjectManager.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "Engine/Core/DebugMessage.h"
#include "StrategicTestWorld.h"
#include "support/TestSupport.h"

using namespace halvo::test;
using ai::MapStatus;

namespace {

constexpr int32_t c_controlPoint = int32_t(ai::StrategicObjectType::ControlPoint);

// A 40 by 40 area around (100, 100), basic temperature 10.
std::unique_ptr<AIStrategicArea> square(const char* name = "A", Vec2 centre = Vec2(100, 100))
{
    // The constructor takes the near corner and the centre, and the far corner lies as far beyond
    // the centre. For the default centre (100, 100) the corner is (80, 80), so the area runs from
    // 80 to 120 on both axes.
    return std::make_unique<AIStrategicArea>(name, Vec2(centre.x - 20, centre.y - 20), centre, 10.0f);
}

// Runs one force update for side 1 and hands back the status that results from it. The flag is
// written by updateForces, so a test can compare status and change together.
MapStatus update(AIStrategicArea& area, bool& changed)
{
    area.updateForces(1, changed);
    return area.getStatus(1);
}

TEST(AIStrategicArea, AnAreaWithoutObjectsNeedsStrengthTwoOwnedOrNot)
{
    StrategicTestWorld world;
    auto area = square();
    bool changed = true;
    // The flag goes in as true, so finding it false afterwards proves that the update writes it
    // even when the status stays as it was.
    EXPECT_EQ(update(*area, changed), MapStatus::Neutral);
    EXPECT_FALSE(changed);
    EXPECT_EQ(area->getTemperature(1), 10.0f);
    EXPECT_EQ(area->getStaticTemperature(1), 10.0f);
    EXPECT_EQ(area->getFriendlyShare(1), 0.0f);
    EXPECT_EQ(area->getRequiredStrength(1), 2);
    area->setSide(1);
    // A second update is needed after the change of owner, since the required strength is worked
    // out there and not in setSide.
    update(*area, changed);
    EXPECT_EQ(area->getRequiredStrength(1), 2);
}

TEST(AIStrategicArea, TheDebugDisplayOutlinesTheAreaAndLinksItsNeighbours)
{
    StrategicTestWorld world;
    auto area = square("A");
    auto other = square("B", Vec2(200, 100));
    area->addNeighbour(other.get());
    std::vector<AreaDebugShape> shapes;
    area->getDebugShapes(shapes);
    // Shape 0 is the raised outline, shape 1 begins the edges on the ground, and shape 5 is the
    // link to the neighbour. The assertion stops the test before a shorter list could be indexed
    // out of range.
    ASSERT_GE(shapes.size(), 6u);
    // The rectangle 60 above the ground, closed; then its edges on the ground,
    // a point every 10 units.
    const std::list<Vec3> outline = {Vec3(80, 60, 80), Vec3(120, 60, 80), Vec3(120, 60, 120), Vec3(80, 60, 120),
                                     Vec3(80, 60, 80)};
    EXPECT_EQ(shapes[0].points, outline);
    EXPECT_EQ(shapes[0].colour, 39423u);
    EXPECT_EQ(shapes[0].width, 0.5f);
    // The first edge runs from x 80 to x 120 in steps of 10: 80, 90, 100, 110 and 120 make five
    // points, both corners included.
    EXPECT_EQ(shapes[1].points.size(), 5u);
    EXPECT_EQ(shapes[1].points.back(), Vec3(120, 0, 80));
    // The link runs from centre to centre at the height of the outline, here from (100, 100) to
    // (200, 100).
    EXPECT_EQ(shapes[5].points, (std::list<Vec3>{Vec3(100, 60, 100), Vec3(200, 60, 100)}));
    EXPECT_EQ(shapes[5].colour, 26367u);

    std::vector<std::string> lines;
    Vec3 anchor;
    ASSERT_TRUE(area->getDebugText(lines, anchor));
    EXPECT_EQ(anchor, Vec3(100, 65, 100));
    area->setSide(2);
    // Emptied so that the comparison below sees just the lines of the second call.
    lines.clear();
    area->getDebugText(lines, anchor);
    // One owner gives opposite statuses: side 2 holds the area, so the Axis line for side 1 says
    // Hostile and the Allies line Owned.
    EXPECT_EQ(lines, (std::vector<std::string>{"-1 A", "Temp: Axis: 10 Allies: 10", "Accepts: All",
                                               "Axis: P: 0/0/0 St: Hostile", "Allies: P: 0/0/0 St: Owned"}));
}

TEST(AIStrategicArea, UnitsTakeAnAreaOnlyWhereTheyMay)
{
    struct Case {
        const char* what;
        std::vector<StrategicObjectFacts> objects;
        bool takeable;
        MapStatus expected;
        bool changed;
    };
    const Case cases[] = {
        {"friends alone take a takeable area", {unitOfTeam(1)}, true, MapStatus::Owned, true},
        {"friends alone leave an untakeable area", {unitOfTeam(1)}, false, MapStatus::Neutral, false},
        {"airborne friends never take it", {unitOfTeam(1, 6.0f, true)}, true, MapStatus::Neutral, false},
        {"enemies alone make it hostile", {unitOfTeam(2)}, true, MapStatus::Hostile, false},
        {"friends and enemies leave it", {unitOfTeam(1), unitOfTeam(2)}, true, MapStatus::Neutral, false},
    };
    // World and area are made anew for each case, because a status left by an earlier case would
    // otherwise carry over into the next.
    for (const Case& c : cases) {
        StrategicTestWorld world;
        world.objects = c.objects;
        auto area = square();
        // The permission is kept per side; only side 1 is set here, and it is side 1 that the
        // update asks about.
        area->setTakeable(1, c.takeable);
        bool changed = false;
        EXPECT_EQ(update(*area, changed), c.expected) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
    }

    // Airborne units still add their strength and temperature.
    StrategicTestWorld world;
    world.objects = {unitOfTeam(1, 6.0f, true)};
    auto area = square();
    bool changed = false;
    update(*area, changed);
    EXPECT_EQ(area->getFriendlyStrength(1), 6.0f);
    // The base temperature of 10 rises by 1 for the one airborne unit, while its strength of 6
    // counts in full. With no enemy about, the friendly share is the whole, 1.0.
    EXPECT_EQ(area->getTemperature(1), 11.0f);
    EXPECT_EQ(area->getFriendlyShare(1), 1.0f);
}

TEST(AIStrategicArea, AnAreaWithAControlPointFollowsItsOwner)
{
    StrategicTestWorld world;
    // The first point lies outside the area and the second, at (110, 90), inside it. The area must
    // therefore pick the point by position, and the 1 it answers is an index into this list, not a
    // team.
    world.points = {{Vec2(300, 300), 2}, {Vec2(110, 90), 1}};
    auto area = square();
    area->addObjectTypeFlag(c_controlPoint);
    EXPECT_EQ(area->getControlPoint(), 1);
    world.objects = {unitOfTeam(2)};   // units do not decide while a point does
    bool changed = false;
    EXPECT_EQ(update(*area, changed), MapStatus::Owned);
    EXPECT_TRUE(changed);
    // Only the owner changes here; the status follows at the next update, as the area reads the
    // point's team afresh each time.
    world.points[1].team = 2;
    EXPECT_EQ(update(*area, changed), MapStatus::Hostile);

    // An unowned point: Neutral stays, anything else turns Hostile.
    world.points[1].team = 0;
    // With an unowned point the outcome depends on the status before the update, so both starting
    // statuses are set by hand.
    area->setStatus(1, MapStatus::Neutral);
    EXPECT_EQ(update(*area, changed), MapStatus::Neutral);
    area->setStatus(1, MapStatus::Owned);
    EXPECT_EQ(update(*area, changed), MapStatus::Hostile);
    EXPECT_TRUE(changed);
}

TEST(AIStrategicArea, ADestroyedControlPointIsForgotten)
{
    StrategicTestWorld world;
    world.points = {{Vec2(100, 100), 2}};
    auto area = square();
    area->addObjectTypeFlag(c_controlPoint);
    // The later steps mean nothing unless the area held the point at first, hence an assertion
    // rather than an expectation.
    ASSERT_EQ(area->getControlPoint(), 0);

    // Gone from the list: the area forgets it and units decide again.
    world.points.clear();
    // A friend in the area makes the fallback visible: with the point gone, units alone take the
    // area and the status turns Owned.
    world.objects = {unitOfTeam(1)};
    bool changed = false;
    EXPECT_EQ(update(*area, changed), MapStatus::Owned);
    EXPECT_EQ(area->getControlPoint(), -1);

    // Another point now at its index, far away: not this area's.
    area->setStatus(1, MapStatus::Neutral);
    // The point is put back and claimed again at index 0, then moved. The index stays valid while
    // the position leaves the area, so a check of the list's length alone would not notice the
    // change.
    world.points = {{Vec2(100, 100), 2}};
    area->addObjectTypeFlag(c_controlPoint);
    world.points[0].position = Vec2(400, 400);
    // The friend from the step before is still in the world, so the update falls back to units and
    // answers Owned from Neutral.
    EXPECT_EQ(update(*area, changed), MapStatus::Owned);
    EXPECT_EQ(area->getControlPoint(), -1);
}

TEST(AIStrategicArea, StrengthRatioIsAWholeNumberQuotient)
{
    StrategicTestWorld world;
    auto area = square();
    // With neither strength set yet, the ratio is 1.
    EXPECT_EQ(area->getStrengthRatio(1), 1.0f);
    area->setRequiredStrength(1, 5);
    area->setAssignedStrength(1, 9);
    // 9 by 5 would be 1.8, but the division drops the fraction and gives 1. The result is a float
    // that holds whole numbers, and a ratio of 2 needs the full 10.
    EXPECT_EQ(area->getStrengthRatio(1), 1.0f);
    area->setAssignedStrength(1, 10);
    EXPECT_EQ(area->getStrengthRatio(1), 2.0f);
}

TEST(AIStrategicArea, GeometryBordersRandomPositionsAndAttraction)
{
    StrategicTestWorld world;
    auto area = square();
    // The borders belong to the area: the middle of each side and two opposite corners count as
    // inside.
    for (Vec2 p : {Vec2(80, 100), Vec2(120, 100), Vec2(100, 80), Vec2(100, 120), Vec2(80, 80), Vec2(120, 120)})
        EXPECT_TRUE(area->isInside(p)) << p.x << "/" << p.y;
    // A hundredth beyond the border on one axis is enough to be outside, even with the other
    // coordinate at the centre.
    for (Vec2 p : {Vec2(79.99f, 100), Vec2(120.01f, 100), Vec2(100, 79.99f), Vec2(100, 120.01f)})
        EXPECT_FALSE(area->isInside(p)) << p.x << "/" << p.y;

    // Scale 0.8 keeps out of the last fifth towards the far corner.
    for (int i = 0; i < 2000; ++i) {
        Vec2 p;
        area->randomPosition(1, 0.8f, p);
        ASSERT_TRUE(area->isInside(p));
        // The near corner plus four fifths of the width is 80 + 0.8 * 40 = 112, so the strip from
        // 112 to 120 stays empty on both axes.
        ASSERT_LE(p.x, 112.0f);
        ASSERT_LE(p.y, 112.0f);
    }

    const float radius = area->getRadius(1);
    // The radius reaches from the centre to a corner: 20 squared plus 20 squared is 800, whose
    // root is about 28.3.
    EXPECT_FLOAT_EQ(radius, std::sqrt(800.0f));
    // Attraction falls with the square of the distance: 4 away it is radius / 16. At 0.5 away the
    // same division would give four times the radius, but the result stays at the radius, so a
    // unit near the centre gets no runaway value.
    EXPECT_EQ(area->getAttraction(Vec3(100.5f, 0, 100), 1), radius);
    EXPECT_FLOAT_EQ(area->getAttraction(Vec3(104, 0, 100), 1), radius / 16.0f);
}

// Target T with three neighbours 100 away: neutral N, hostile H, owned O,
// and O's neighbour F 100 further, which forbids group 0.
struct RouteFixture {
    RouteFixture()
    {
        // T gets all four other areas as direct neighbours, F included. F hangs on O as well, so
        // it can be reached in two ways and must still be left out as a source.
        for (auto* a : {&n, &h, &o, &f})
            t->addNeighbour(a->get());
        o->addNeighbour(f.get());
        // N is not given a status, as a new area starts Neutral for both sides.
        h->setStatus(1, MapStatus::Hostile);
        o->setStatus(1, MapStatus::Owned);
        // An area without allowed groups accepts all of them. Naming group 5 turns that into a
        // list, which shuts out group 0.
        f->addAllowedVehicleGroup(5);
        // The indices follow the order of the loop: T is 0, N 1, H 2, O 3 and F 4. Waypoints name
        // areas by these numbers.
        int32_t index = 0;
        for (auto* a : {&t, &n, &h, &o, &f})
            (*a)->setIndex(index++);
    }
    // Looks up what it costs to come from the given area to T. The answer -1 means that the area
    // is no source, which cannot be mistaken for a cost, as T itself costs 0.
    float costOf(const AIStrategicArea* area) const
    {
        for (const auto& entry : t->getMergedSources(1))
            if (entry.area == area)
                return entry.cost;
        return -1.0f;
    }

    // Declared before the areas, so that it is built before them and destroyed after them.
    StrategicTestWorld world;
    std::unique_ptr<AIStrategicArea> t = square("T", Vec2(100, 100)), n = square("N", Vec2(200, 100)),
                                     h = square("H", Vec2(100, 200)), o = square("O", Vec2(0, 100)),
                                     f = square("F", Vec2(0, 0));
};

TEST(AIStrategicArea, RoutesCostMoreThroughNeutralAndHostileAreas)
{
    RouteFixture r;
    r.t->refreshRoutes(1);
    EXPECT_FLOAT_EQ(r.costOf(r.t.get()), 0.0f);
    // N, H and O all lie 100 from T, so status alone makes the difference: 110 for neutral, 500
    // for hostile and the plain distance for owned.
    EXPECT_FLOAT_EQ(r.costOf(r.n.get()), 110.0f);
    EXPECT_FLOAT_EQ(r.costOf(r.h.get()), 500.0f);
    EXPECT_FLOAT_EQ(r.costOf(r.o.get()), 100.0f);
    EXPECT_EQ(r.costOf(r.f.get()), -1.0f) << "an area that forbids the group is no source";
    const auto& sources = r.t->getMergedSources(1);
    // The sources are T itself, N, H and O. They stand in order of rising cost, so T leads with 0
    // and H closes with 500.
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_EQ(sources.front().area, r.t.get());
    EXPECT_EQ(sources.back().area, r.h.get());
    const AIStrategicArea::Route* route = r.t->getRoute(1, 0, r.h.get());
    ASSERT_NE(route, nullptr);
    // A route is listed from the source to the target with both ends included.
    EXPECT_EQ(*route, (AIStrategicArea::Route{r.h.get(), r.t.get()}));
}

TEST(AIStrategicArea, GatheringBooksBotsAlongTheRoutes)
{
    RouteFixture r;
    for (int32_t bot = 1; bot <= 5; ++bot) {
        r.world.addSoldier(bot, 1.0f);
        r.n->registerAttacker(bot, 1);
    }
    // Nothing needed: nobody is ordered.
    int32_t count = -1;
    // Having nothing to gather counts as success, and the count of -1 is overwritten with 0.
    EXPECT_TRUE(r.t->gatherForces(1, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(r.world.ordered.empty());

    // Two needed: two booked, ordered through N into T.
    bool changed = false;
    // This update gives T its requirement of 2, the value for an area without objects; until then
    // gathering had nothing to aim for.
    r.t->updateForces(1, changed);
    ASSERT_EQ(r.t->getRequiredStrength(1), 2);
    // Each soldier has strength 1, so two of them meet the requirement. The test has not refreshed
    // any routes, so gatherForces sees to them by itself.
    EXPECT_TRUE(r.t->gatherForces(1, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(r.world.booked, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(r.world.ordered, (std::vector<int32_t>{1, 2}));
    // The bots already stand in N, so the single waypoint is T, index 0; their starting area is
    // not listed.
    ASSERT_EQ(r.world.lastWaypoints.size(), 1u);
    EXPECT_EQ(r.world.lastWaypoints[0].areaIndex, 0);
    EXPECT_EQ(r.n->getNumberOfAvailableAttackers(1), 3);

    // A fixed number: at most three though more are there.
    auto other = square("X", Vec2(300, 300));
    // X is never updated, so the number passed in decides here and not a requirement. N holds the
    // 3 left over plus 4 new ones; 3 of those 7 go and 4 remain.
    other->addNeighbour(r.n.get());
    for (int32_t bot = 6; bot <= 9; ++bot) {
        r.world.addSoldier(bot, 1.0f);
        r.n->registerAttacker(bot, 1);
    }
    EXPECT_EQ(other->gatherUnits(3, 1), 3);
    EXPECT_EQ(r.n->getNumberOfAvailableAttackers(1), 4);
}

TEST(AIStrategicArea, DroppingABotKeepsTwiceTheRequirement)
{
    StrategicTestWorld world;
    auto area = square();
    world.addSoldier(1, 1.0f);
    // The set of assigned bots and the assigned strength are kept apart, so a test that fills one
    // by hand must set the other to match.
    area->getAssignedUnits(1).insert(1);
    area->setRequiredStrength(1, 5);
    area->setAssignedStrength(1, 10);
    // The result says that the area has enough strength, not that a bot went. Without the bot, 10
    // - 1 = 9 and 9 div 5 is 1, below the 2 that must remain, so it stays.
    EXPECT_TRUE(area->dropBot(1));
    EXPECT_TRUE(world.dropped.empty()) << "9 div 5 is 1";
    EXPECT_EQ(area->getAssignedStrength(1), 10);
    area->setAssignedStrength(1, 11);
    // One more point of strength tips it: 11 - 1 = 10 and 10 div 5 is 2, so the bot goes and its
    // strength is taken off.
    EXPECT_TRUE(area->dropBot(1));
    EXPECT_EQ(world.dropped, std::vector<int32_t>{1});
    EXPECT_EQ(area->getAssignedStrength(1), 10);

    // Away before present, even when stronger; a vanished bot leaves the set.
    world.dropped.clear();
    world.addSoldier(2, 3.0f);
    // Bot 1 is made present below, bot 2 is away and stronger, and bot 7 is unknown to the world.
    area->getAssignedUnits(1) = {1, 2, 7};
    area->addPresentUnit(1, 1);
    area->setAssignedStrength(1, 30);
    EXPECT_TRUE(area->dropBot(1));
    EXPECT_EQ(world.dropped, std::vector<int32_t>{2});
    // Bot 7 is gone from the set, but the dropped bot 2 is still in it: dropBot passes the drop on
    // and does not erase the entry itself.
    EXPECT_EQ(area->getAssignedUnits(1), (AIStrategicObject::BotSet{1, 2}));

    // 30 assigned against 31 required falls short, and that is the case that answers false.
    area->setRequiredStrength(1, 31);
    EXPECT_FALSE(area->dropBot(1));
}

TEST(AIStrategicArea, BookkeepingReportsASecondRegistration)
{
    StrategicTestWorld world;
    MessageCapture capture;
    auto area = square();
    area->registerAttacker(4, 1);
    area->registerAttacker(4, 1);
    // The second registration is reported but adds no entry, so the bot is not counted twice.
    EXPECT_EQ(area->getNumberOfAvailableAttackers(1), 1);
    EXPECT_TRUE(capture.contains(DTAssert, "4 is an already registred attacker"));
    // A side outside 1 and 2 is reported and changes nothing.
    area->setStatus(3, MapStatus::Owned);
    area->registerDefender(5, 0);
    EXPECT_EQ(area->getStatus(1), MapStatus::Neutral);
    EXPECT_EQ(area->getStatus(2), MapStatus::Neutral);
    EXPECT_EQ(area->getNumberOfAvailableDefenders(1) + area->getNumberOfAvailableDefenders(2), 0);
    // One report for the repeated attacker, one for the status of side 3 and one for the defender
    // of side 0.
    EXPECT_EQ(capture.texts(DTAssert).size(), 3u);
}

TEST(AIStrategicArea, TheMostAttractiveAreaTakesTheUnit)
{
    StrategicTestWorld world;
    AIStrategicObjectManager manager;
    // The manager takes over the area and returns a pointer to the base type, hence the cast. The
    // pointer is good for as long as the manager holds the area.
    auto* nearArea = static_cast<AIStrategicArea*>(manager.addArea(square("Near", Vec2(100, 100))));
    manager.addArea(square("Far", Vec2(200, 100)));
    auto* landing = static_cast<AIStrategicArea*>(manager.addArea(square("Shore", Vec2(100, 110))));
    landing->addLandingZoneUnit(2);
    const Vec3 at(105, 0, 100);
    // The areas are equally large, so the nearest centre wins: the squared distances are 25 to
    // Near, 125 to Shore and 9025 to Far.
    EXPECT_EQ(manager.getMostAttractiveArea(at, 2, 2, 1), nearArea);
    nearArea->addExpelledUnit(2);
    EXPECT_EQ(manager.getMostAttractiveArea(at, 2, 2, 1)->getName(), "Far") << "expelled here, landing there";
    // Near stays barred although the third argument is now -1, so expulsion goes by the second
    // argument. Shore opens up, so the landing test goes by the third.
    EXPECT_EQ(manager.getMostAttractiveArea(at, 2, -1, 1), landing) << "no vehicle: the landing area takes it";
    // This search heeds neither bar, so Near wins again although it expels the unit.
    EXPECT_EQ(manager.getMostAttractiveAreaOfAll(at, 1), nearArea);
}

TEST(AIStrategicArea, ALandingUnitGoesToTheNearestBeachWithoutAPathTest)
{
    StrategicTestWorld world;
    // Positions count as invalid from here on, so an order that tested them would fail; the
    // landing has to work without that.
    world.validPositions = false;
    AILandingZoneManager zones;
    // The area is not handed the zone manager and finds the zones by name, so they must exist
    // before they are attached.
    zones.createLandingZone("West", Vec2(60, 90), Vec2(70, 110), ai::LZXMin);
    zones.createLandingZone("East", Vec2(130, 90), Vec2(140, 110), ai::LZXMax);
    auto area = square();
    area->attachLandingZone("West");
    area->attachLandingZone("East");
    area->addLandingZoneUnit(3);
    StrategicUnit boat;
    boat.isUnit = boat.isMobile = boat.isPhysical = true;
    boat.vehicleType = 3;
    // East begins its span at x 130 and ends it at 140, 10 short of the boat, while West ends at
    // 70, 80 away.
    boat.position = Vec3(150, 0, 100);
    world.bots[1] = boat;
    MessageCapture capture;
    area->orderBot(1, {}, 1);
    EXPECT_EQ(world.landedAt, "East");
    EXPECT_EQ(capture.texts(DTAssert).size(), 0u);
    bool logged = false;
    for (const std::string& text : capture.texts(DTDebug))
        logged = logged || text.rfind("Landing in ", 0) == 0;
    EXPECT_TRUE(logged);
    // An unknown name comes back as an error text and attaches nothing, so the list below still
    // holds the two zones in the order they were attached.
    EXPECT_EQ(area->attachLandingZone("North"), "No zone by that name found");
    EXPECT_EQ(area->listLandingZones(), "West\nEast\n");
}

} // namespace
