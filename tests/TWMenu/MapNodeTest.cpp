// The in-game map node: the blend between minimap and big map, its window
// and own-icon limits, rotation, markers, the spawn-point pick, what it
// draws for players, vehicles and control points, and missing pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/MenuMapNode.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/System.h"
#include "support/RecordingLumoSystem.h"
#include "support/TestSupport.h"

namespace {

using namespace tovi::tw;
using Draw = halvo::test::RecordingLumoSystem::Draw;

std::string mapText(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A world of 1000 units: Ann (1, team 2, local) on foot at the centre.
struct MapGame final : NoMenuGame {
    bool getLocalPlayer(MenuPlayer& out) override
    {
        out = players.front();
        return true;
    }
    std::vector<MenuPlayer> getPlayers() override { return players; }
    std::vector<MenuSpawnPoint> getSpawnPoints(int team) override { return team == 2 ? spawns : std::vector<MenuSpawnPoint>{}; }
    float getWorldSize() override { return 1000.0f; }
    std::vector<MenuVehicle> getVehicles() override { return vehicles; }
    std::vector<MenuControlPoint> getControlPoints() override { return points; }
    std::vector<MenuObjective> getObjectives() override { return objectives; }
    std::vector<MenuSupplyDepot> getSupplyDepots() override { return depots; }
    std::vector<MenuFlag> getFlags() override { return flags; }
    int getGamePlayMode() override { return mode; }
    bool getSonarContacts(std::vector<MenuSonarContact>& out) override
    {
        out = contacts;
        return hasSonar;
    }
    bool getObjectPosition(int id, float& x, float& z) override
    {
        for (const MenuSonarContact& c : contacts)
            if (c.objectId == id)
                return x = c.x, z = c.z, true;
        return false;
    }
    bool canCallArtillery() override { return artilleryPosition; }
    std::vector<MenuArtilleryCall> getArtilleryCalls() override { return calls; }
    int getDesertionLimit() override { return 10; }
    void clearCall(int id, bool medic) override { cleared.push_back(medic ? id : -id); }
    bool chooseSpawnGroup(int group, int kit) override
    {
        chosen.push_back(group * 10 + kit);
        return true;
    }
    static MenuPlayer player(int id, int team, bool onFoot, float x, float z)
    {
        MenuPlayer p;
        p.id = id, p.team = team, p.alive = true, p.onFoot = onFoot, p.x = x, p.z = z;
        return p;
    }
    std::vector<MenuPlayer> players = {player(1, 2, true, 0, 0)};
    std::vector<MenuSpawnPoint> spawns = {{3, 2, 100, -200}, {5, 2, -300, 300}};
    std::vector<MenuVehicle> vehicles;
    std::vector<MenuControlPoint> points;
    std::vector<MenuObjective> objectives;
    std::vector<MenuSupplyDepot> depots;
    std::vector<MenuFlag> flags;
    int mode = 2;
    bool hasSonar = false;
    std::vector<MenuSonarContact> contacts;
    std::vector<int> chosen;
    std::vector<int> cleared;
    bool artilleryPosition = false;
    std::vector<MenuArtilleryCall> calls;
};

class MapNodeTest : public ::testing::Test {
protected:
    MapNodeTest()
    {
        MapNodeHooks hooks;
        hooks.selectedKit = [this] { return kit; };
        hooks.setSpawnSelection = [this](int group) { spawnSelection = group; };
        hooks.isBuddy = [this](int id) { return buddies.count(id) != 0; };
        hooks.tooltipsOn = [] { return true; };
        hooks.showTooltip = [this](int id, const char*, float) { tips.push_back(id); };
        hooks.hideTooltip = [this](int id) { tips.push_back(-id); };
        hooks.nearFlag = [this](bool near) { nearFlag = near; };
        hooks.depotIndicators = [this](bool repair, bool reload, bool heal) {
            indicators = std::string(repair ? "R" : "-") + (reload ? "A" : "-") + (heal ? "H" : "-");
        };
        hooks.showMessage = [this](const std::u16string& text, int type) {
            messages.push_back(mapText(text) + " #" + std::to_string(type));
        };
        hooks.artilleryIndicator = [this](bool on) { artilleryIndicator = on; };
        hooks.setArtilleryCountdown = [this](int seconds) { artilleryCountdown = seconds; };
        hooks.setDesertionSeconds = [this](int seconds) { desertion.push_back("seconds " + std::to_string(seconds)); };
        hooks.desertionScreenArmed = [this] { return desertionArmed; };
        hooks.armDesertionScreen = [this](bool on) { desertionArmed = on; };
        hooks.openDesertionScreen = [this] { desertion.push_back("open"); };
        hooks.setDesertionMessage = [this](const std::u16string& text, int seconds) {
            desertion.push_back(mapText(text) + " " + std::to_string(seconds));
        };
        node = std::make_unique<MenuMapNode>(
            [this](const std::string& name) {
                return missing.count(name) != 0 ? nullptr : system.getPicture(name.c_str());
            },
            game, std::move(hooks));
        node->setPlayerId(1);
        node->setStaticMinimap(true);
    }
    void settle(float seconds)
    {
        for (int i = 0; i < int(seconds * 100); ++i)
            node->update(0.01f);
    }
    std::vector<Draw> drawn(const std::string& picture)
    {
        system.draws.clear();
        node->draw(&system, nullptr, nullptr, nullptr, nullptr);
        std::vector<Draw> found;
        for (const Draw& draw : system.draws)
            if (draw.picture == picture)
                found.push_back(draw);
        return found;
    }
    static float centreX(const Draw& draw) { return draw.rect.x + draw.rect.w / 2; }

    MapGame game;
    halvo::test::RecordingLumoSystem system{"."};
    std::set<std::string> missing;
    std::set<int> buddies;
    int spawnSelection = -1;
    int kit = 1;
    std::vector<int> tips;   // shown ids, hidden ones negative
    bool nearFlag = false;
    std::string indicators;
    std::vector<std::string> messages;   // text and line type
    bool artilleryIndicator = false;
    int artilleryCountdown = -1;
    std::vector<std::string> desertion;  // the warning's calls in order
    bool desertionArmed = false;
    std::unique_ptr<MenuMapNode> node;
};

// Walking into a depot's reach raises its indicator and its tip once;
// leaving hides the tip, and coming back raises it again. A dead player
// is near no depot.
TEST_F(MapNodeTest, SupplyDepotsInReachRaiseTheirIndicatorsAndTipsOncePerApproach)
{
    game.depots = {{2, 0, 3, false, false, true}, {100, 0, 3, true, true, false}};
    drawn("");
    EXPECT_EQ(indicators, "--H");
    drawn("");
    EXPECT_EQ(tips, (std::vector<int>{26}));
    game.players.front().x = 50;
    drawn("");
    EXPECT_EQ(indicators, "---");
    game.players.front().x = 99;
    drawn("");
    EXPECT_EQ(indicators, "RA-");
    EXPECT_EQ(tips, (std::vector<int>{26, -26, 27, 28}));
    game.players.front().alive = false;
    tips.clear();
    drawn("");
    EXPECT_EQ(indicators, "---");
    EXPECT_EQ(tips, (std::vector<int>{-27, -28}));
    // A free seat within 5 of a vehicle next to the player: its tip.
    game.players.front().alive = true;
    MenuVehicle car;
    car.x = 101, car.freeEntryNear = true;
    game.vehicles = {car};
    tips.clear();
    drawn("");
    EXPECT_EQ(tips, (std::vector<int>{23, 27, 28}));
}

// The sweep turns by its speed each draw; an object it passes becomes a
// dot that fades out over pi / speed draws.
TEST_F(MapNodeTest, TheSonarSweepFindsAContactThatFadesOut)
{
    game.hasSonar = true;
    game.contacts = {{7, -10, 10}};   // bearing pi / 4
    node->setSonarRotationSpeed(0.1f);
    int found = -1, gone = -1;
    for (int drawNumber = 1; drawNumber <= 60 && gone < 0; ++drawNumber) {
        system.draws.clear();
        node->draw(&system, nullptr, nullptr, nullptr, nullptr);
        int sweeps = 0, dots = 0;
        for (const Draw& d : system.draws) {
            sweeps += d.picture == MenuMapNode::c_sonar ? 1 : 0;
            dots += d.picture == MenuMapNode::c_dot ? 1 : 0;
        }
        EXPECT_EQ(sweeps, 1);
        if (dots != 0 && found < 0)
            found = drawNumber;
        if (dots == 0 && found > 0)
            gone = drawNumber;
    }
    EXPECT_EQ(found, 7);   // |sweep| 0.7 lies within 0.1 of pi / 4
    EXPECT_EQ(gone - found, 31);   // 1 / (0.1 / pi) draws
    game.hasSonar = false;
    EXPECT_TRUE(drawn(MenuMapNode::c_sonar).empty());
}

// In capture the flag a carrier shows the other team's flag at his soldier,
// an enemy's too; in other modes the enemy is not on the map.
TEST_F(MapNodeTest, AFlagCarrierShowsTheOtherTeamsFlagInCaptureTheFlag)
{
    node->setFlagIcon(1, "flag1.tga");
    node->setFlagIcon(2, "flag2.tga");
    MenuPlayer bob = MapGame::player(2, 1, true, 300, 0);
    bob.carriedFlagTeam = 2;
    bob.soldierX = 10, bob.soldierZ = 0;
    game.players.push_back(bob);
    game.mode = 1;
    EXPECT_EQ(drawn("flag2.tga").size(), 1u);
    EXPECT_TRUE(drawn("flag1.tga").empty());
    game.mode = 2;
    EXPECT_TRUE(drawn("flag2.tga").empty());
}

// Each team's flag shows its team's picture; a carried one (hidden) and one
// of no team show nothing. Ann (team 2) near the enemy's flag: the
// indicator and the tip, once; walking off hides it.
TEST_F(MapNodeTest, FlagsShowTheirTeamsPictureAndAnEnemyFlagNearByItsTip)
{
    node->setFlagIcon(1, "flag1.tga");
    node->setFlagIcon(2, "flag2.tga");
    game.flags = {{1, 2, 0, 3, false}, {2, 100, 0, 3, false}, {1, 200, 0, 3, true}, {0, 300, 0, 3, false}};
    EXPECT_EQ(drawn("flag1.tga").size(), 1u);
    EXPECT_EQ(drawn("flag2.tga").size(), 1u);
    EXPECT_FALSE(nearFlag);   // the last flag not of her team (of no team) lies far off
    game.flags.pop_back();
    game.flags.pop_back();
    game.flags.push_back({1, 1, 1, 3, false});
    drawn("");
    drawn("");
    EXPECT_TRUE(nearFlag);
    EXPECT_EQ(tips, (std::vector<int>{24}));
    game.players.front().x = 50;
    drawn("");
    EXPECT_FALSE(nearFlag);
    EXPECT_EQ(tips, (std::vector<int>{24, -24}));
}

// Icons are cut off at the node's square as its tiles are: a team-mate far
// off the minimap does not show beside it.
TEST_F(MapNodeTest, IconsAreCutOffAtTheMapsSquare)
{
    game.players.push_back(MapGame::player(2, 2, true, 400, 0));
    const auto soldiers = drawn(MenuMapNode::c_soldier);
    ASSERT_EQ(soldiers.size(), 2u);
    for (const Draw& d : soldiers) {
        EXPECT_TRUE(d.clipped);
        EXPECT_FLOAT_EQ(d.clip.x, 620 - 400);
        EXPECT_FLOAT_EQ(d.clip.w, 175);
    }
}

TEST_F(MapNodeTest, BlendsFromTheCornerMinimapToTheBigMapWithinHalfASecond)
{
    const tovi::lumo::Rect mini = node->placement();
    EXPECT_FLOAT_EQ(mini.x, 620);
    EXPECT_FLOAT_EQ(mini.w, 175);
    node->setBigMap(true);
    settle(0.5f);
    EXPECT_NEAR(node->getBlend(), 1 - std::exp(-4.5f), 0.001f);
    settle(2.0f);
    const tovi::lumo::Rect big = node->placement();
    EXPECT_NEAR(big.x, 280, 0.01f);
    EXPECT_NEAR(big.w, 512, 0.01f);
    // North-up while static; the heading turns it once that is off.
    node->setView(0.5f, -0.5f, 1.0f);
    node->setBigMap(false);
    settle(2.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    node->setStaticMinimap(false);
    settle(1.0f);
    EXPECT_NEAR(node->getRotation(), 1.0f, 0.01f);
}

TEST_F(MapNodeTest, NearTheWesternEdgeTheCentreStopsAndTheOwnIconStaysInItsRange)
{
    node->setZoomLevel(1);
    settle(3.0f);
    EXPECT_FLOAT_EQ(node->getZoom(), 1.5f);
    node->setView(0.05f, -0.5f, 0);
    game.players.front().x = 50;   // u 0.05
    game.players.front().z = 500;  // v -0.5
    const tovi::lumo::Rect rect(220, -270, 175, 175);   // the placement in centred units
    const MenuMapNode::Transform t = node->transform(rect);
    EXPECT_FLOAT_EQ(t.cu, 0.14f);
    const auto icons = drawn(MenuMapNode::c_soldier);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_NEAR(centreX(icons[0]), t.c + t.a * -0.09f, 0.01f);
    // Farther west, the own icon stops at -0.14 of the window.
    game.players.front().x = -60;
    const auto clamped = drawn(MenuMapNode::c_soldier);
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_NEAR(centreX(clamped[0]), t.c + t.a * -0.14f, 0.01f);
}

TEST_F(MapNodeTest, AMarkerBlinksForItsPeriodsAndGoes)
{
    node->setPlayerBlink(0.5f, 1.0f);
    node->addMarker(7, 3);
    for (int period = 0; period < 3; ++period) {
        EXPECT_TRUE(node->hasMarker(7)) << period;
        for (int i = 0; i < 11; ++i)
            node->update(0.1f);   // past the period boundary
    }
    EXPECT_FALSE(node->hasMarker(7));
}

TEST_F(MapNodeTest, AClickNearASpawnPointPicksItAndTheSpawnGoesWithTheKit)
{
    node->setBigMap(true);
    settle(3.0f);
    // The big map's centre in centred units is (136, -14); map point (u, v)
    // lies at (136 + (u - 0.5) 512, -14 + (v - 0.5) 512).
    EXPECT_FALSE(node->pick(136, -14));   // not on the spawn screen
    node->setInteractive(true);
    EXPECT_FALSE(node->pick(-200, 0));   // outside the map
    EXPECT_TRUE(node->pick(136, -14));   // nothing within 0.15: unchanged
    EXPECT_EQ(node->getPendingSpawnGroup(), 0);
    // Group 3 at (100, -200): u 0.1, v 0.2.
    EXPECT_TRUE(node->pick(136 - 0.4f * 512 + 10, -14 - 0.3f * 512));
    EXPECT_EQ(node->getSelectedSpawnGroup(), 3);
    EXPECT_EQ(spawnSelection, 3);
    node->applySpawnSelection();
    EXPECT_EQ(game.chosen, (std::vector<int>{31}));
    // On the spawn screen both spawn points are dots, the chosen one circled.
    EXPECT_EQ(drawn(MenuMapNode::c_dot).size(), 2u);
    EXPECT_EQ(drawn(MenuMapNode::c_circle).size(), 1u);
}

TEST_F(MapNodeTest, TeamMatesShowInTeamColoursEnemiesOnlyOnTheDebugMap)
{
    game.players.push_back(MapGame::player(2, 2, true, 10, 10));    // a team-mate on foot
    game.players.push_back(MapGame::player(3, 1, true, 20, 20));    // an enemy
    game.players.push_back(MapGame::player(4, 2, false, 30, 30));   // a team-mate in the tank
    MenuVehicle tank;
    tank.objectId = 90, tank.x = 30, tank.z = 30, tank.mapIcon = "Minimap/tank.tga", tank.occupants = {-1, 4};
    MenuVehicle enemyTank = tank;
    enemyTank.objectId = 91, enemyTank.team = 1, enemyTank.occupants = {3};
    game.vehicles = {tank, enemyTank};
    buddies = {2};

    auto soldiers = drawn(MenuMapNode::c_soldier);
    ASSERT_EQ(soldiers.size(), 2u);   // Ann and the buddy
    EXPECT_FLOAT_EQ(soldiers[0].color.g, MenuMapNode::c_buddy.g);
    EXPECT_FLOAT_EQ(soldiers[1].color.r, MenuMapNode::c_team2.r);   // Ann, last: layer 11
    auto tanks = drawn("Minimap/tank.tga");
    ASSERT_EQ(tanks.size(), 1u);
    EXPECT_FLOAT_EQ(tanks[0].color.b, MenuMapNode::c_team2.b);

    EXPECT_TRUE(node->toggleDebugMap());
    EXPECT_EQ(drawn(MenuMapNode::c_soldier).size(), 4u);
    EXPECT_EQ(drawn("Minimap/tank.tga").size(), 2u);
}

TEST_F(MapNodeTest, AMedicCallShowsToMedicsOnFootUntilItIs25SecondsOld)
{
    game.players.front().soldierKit = 3;
    MenuPlayer caller = MapGame::player(2, 2, true, 10, 10);
    caller.medicCallAge = 3;
    MenuPlayer old = MapGame::player(3, 2, true, 20, 20);
    old.medicCallAge = 26;
    game.players = {game.players.front(), caller, old};
    EXPECT_TRUE(drawn(MenuMapNode::c_medicCall).empty());   // an assault kit chosen
    kit = 3;
    EXPECT_EQ(drawn(MenuMapNode::c_medicCall).size(), 1u);
    EXPECT_EQ(game.cleared, (std::vector<int>{3, 3}));   // the old call ends (each draw asks)
    game.players.front().soldierKit = -1;   // a free camera answers no call
    EXPECT_TRUE(drawn(MenuMapNode::c_medicCall).empty());
}

TEST_F(MapNodeTest, ControlPointsAndTheOwnRingAndAMissingIconWarnedOnce)
{
    node->setControlPointIcon(2, "conp_allied.tga");
    game.points = {{2, true, 100, 100, 10}, {2, false, 200, 200, 10}, {0, false, 300, 300, 10}};
    const auto bases = drawn("baseflag_conp_allied.tga");
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_FLOAT_EQ(bases[0].rect.w, 32);
    EXPECT_EQ(drawn("conp_allied.tga").size(), 1u);
    EXPECT_EQ(drawn(MenuMapNode::c_neutralControlPoint).size(), 1u);
    const auto rings = drawn(MenuMapNode::c_ring);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_FLOAT_EQ(rings[0].color.r, MenuMapNode::c_ring2.r);

    // Objectives by completion, in the other team's colour.
    game.objectives = {{1, true, 10, 10, 0.5f}, {2, true, 20, 20, 1.0f}, {2, false, 30, 30, 0.0f}};
    const auto half = drawn("Minimap/Objectives/Objective050.dds");
    ASSERT_EQ(half.size(), 1u);
    EXPECT_FLOAT_EQ(half[0].color.r, MenuMapNode::c_team2.r);
    EXPECT_FLOAT_EQ(half[0].rect.w, 32);
    EXPECT_EQ(drawn("Minimap/Objectives/Objective000.dds").size(), 1u);
    EXPECT_TRUE(drawn("Minimap/Objectives/Objective100.dds").empty());   // not visible

    halvo::test::MessageCapture capture;
    missing = {"Minimap/gone.tga"};
    MenuVehicle jeep;
    jeep.mapIcon = "Minimap/gone.tga";
    game.vehicles = {jeep};
    const size_t before = drawn("").size();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(drawn("Minimap/gone.tga").empty());
    EXPECT_EQ(drawn("").size(), before);   // no blank quad in its place
    int warnings = 0;
    for (const std::string& text : capture.texts(tovi::kov2::DTWarning))
        warnings += text.find("Minimap/gone.tga") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

// Only the list's first call is announced, once, and only when its caller
// is on the local player's team; a later call waits until it is first.
TEST_F(MapNodeTest, OnlyTheFirstArtilleryCallIsAnnouncedOnceByACallerOfTheTeam)
{
    game.players.push_back(MapGame::player(2, 2, true, 50, 50));
    game.players.push_back(MapGame::player(3, 1, true, 60, 60));
    game.players[1].name = "Bea";
    game.players[2].name = "Cid";
    game.calls = {{40, 2, 2, 12.7f, 100, 100, 0, 1}};
    drawn("");
    EXPECT_TRUE(messages.empty()) << "a seat that cannot call artillery shows no calls";
    EXPECT_FALSE(artilleryIndicator);
    game.artilleryPosition = true;
    struct Step {
        const char* what;
        std::vector<MenuArtilleryCall> calls;
        std::vector<std::string> messages;
    };
    const Step steps[] = {
        {"Bea's call", {{40, 2, 2, 12.7f, 100, 100, 0, 1}}, {"Bea CALLED_FOR_ARTILLERY: 12) #2"}},
        {"the same call again", {{40, 2, 2, 11.0f, 100, 100, 0, 1}}, {}},
        {"a call of the other team's caller", {{41, 3, 1, 9.0f, 0, 0, 0, 1}, {40, 2, 2, 10.0f, 100, 100, 0, 1}}, {}},
        {"an unknown caller", {{42, 77, 2, 9.0f, 0, 0, 0, 1}, {40, 2, 2, 10.0f, 100, 100, 0, 1}}, {}},
        {"a later call behind the first", {{40, 2, 2, 8.0f, 100, 100, 0, 1}, {43, 2, 2, 9.0f, 0, 0, 0, 1}}, {}},
        {"that call, first now", {{43, 2, 2, 5.5f, 0, 0, 0, 1}}, {"Bea CALLED_FOR_ARTILLERY: 5) #2"}},
    };
    for (const Step& step : steps) {
        messages.clear();
        game.calls = step.calls;
        drawn("");
        EXPECT_EQ(messages, step.messages) << step.what;
    }
    EXPECT_EQ(node->getAnnouncedArtilleryCall(), 43);
}

// The team's calls with time left lie on the map as the camera view's
// picture, 128 across, turned by their facing less a quarter turn; a call
// of the other team, one whose time is up and one without a place are not
// drawn. The spawn screen shows none but keeps the indicator.
TEST_F(MapNodeTest, TheTeamsArtilleryCallsWithTimeLeftLieOnTheMapAndRaiseTheIndicator)
{
    game.artilleryPosition = true;
    game.calls = {{40, 1, 2, 8.0f, 100, 0, 1, 0},    // facing +x
                  {41, 1, 1, 8.0f, 0, 100, 0, 1},    // the other team's
                  {42, 1, 2, 0.0f, 0, 100, 0, 1},    // over
                  {43, 1, 2, -3.0f, 0, 100, 0, 1},   // over long ago
                  {44, 1, 2, 5.0f, std::nanf(""), 0, 0, 1}};
    const auto views = drawn(MenuMapNode::c_artilleryView);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(artilleryIndicator);
    EXPECT_EQ(artilleryCountdown, 0);
    // Turned by -(pi/2) - pi/2 = -pi: the picture's bounding box stays 128 square.
    EXPECT_NEAR(views[0].rect.w, 128.0f, 0.01f);
    // 100 units east of Ann on a 1000-unit map: a tenth of the minimap's
    // 175 pixels (at zoom 0) right of her ring.
    const auto ring = drawn(MenuMapNode::c_ring);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_NEAR(centreX(views[0]) - centreX(ring[0]), 17.5f, 0.5f);

    // Far off the map, on the big map: not held at its border like other
    // icons but wrapped onto it, and cut off at its square.
    node->setBigMap(true);
    settle(3.0f);
    game.calls.front().x = 1700;
    const auto far = drawn(MenuMapNode::c_artilleryView);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_TRUE(far[0].clipped);
    EXPECT_NEAR(far[0].clip.x, 280 - 400, 0.5f);
    EXPECT_NEAR(far[0].clip.w, 512, 0.5f);
    // 1700 wraps to 0.7 of the map, which is 0.2 right of the big map's centre.
    EXPECT_NEAR(centreX(far[0]), 280 - 400 + 256 + 0.2f * 512, 1.0f);
    node->setBigMap(false);
    settle(3.0f);
    game.calls.front().x = 100;

    node->setInteractive(true);
    EXPECT_TRUE(drawn(MenuMapNode::c_artilleryView).empty()) << "not on the spawn screen";
    EXPECT_TRUE(artilleryIndicator);
    node->setInteractive(false);
    game.calls.erase(game.calls.begin());
    EXPECT_TRUE(drawn(MenuMapNode::c_artilleryView).empty());
    EXPECT_FALSE(artilleryIndicator);
    game.artilleryPosition = false;
    artilleryIndicator = true;
    drawn("");
    EXPECT_FALSE(artilleryIndicator) << "a seat that cannot call artillery clears it";
}

// Inside the area the warning is cleared and its screen armed; a whole
// second outside opens the screen once and counts the limit down, and the
// own ring shrinks to nothing while the blink is on.
TEST_F(MapNodeTest, OutsideTheCombatAreaTheWarningCountsDownAndTheRingBlinks)
{
    struct Step {
        float timeOutside;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        {0.0f, {"seconds 0"}},
        {0.9f, {"seconds 0"}},   // not a whole second yet
        {1.2f, {"open", "DESSERTION_MESSAGE 9"}},
        {3.99f, {"DESSERTION_MESSAGE 7"}},
        {10.0f, {"DESSERTION_MESSAGE 0"}},
        {0.0f, {"seconds 0"}},
        {2.0f, {"open", "DESSERTION_MESSAGE 8"}},
    };
    for (const Step& step : steps) {
        desertion.clear();
        game.players.front().timeOutside = step.timeOutside;
        drawn("");
        EXPECT_EQ(desertion, step.calls) << step.timeOutside << " s outside";
    }
    settle(0.2f);   // the blink's on phase
    ASSERT_TRUE(node->isBlinkOn());
    auto ring = drawn(MenuMapNode::c_ring);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_FLOAT_EQ(ring[0].color.a, 0.0f);
    EXPECT_NEAR(ring[0].rect.w, 24.0f, 0.01f);
    game.players.front().timeOutside = 0;
    ring = drawn(MenuMapNode::c_ring);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_FLOAT_EQ(ring[0].color.a, 1.0f);
    EXPECT_NEAR(ring[0].rect.w, 32.0f, 0.01f);
    // Looking straight down the ring turns by the up direction (here half
    // a right angle: its corners reach out to 32 x sqrt 2).
    MenuPlayer& ann = game.players.front();
    ann.forwardX = 0, ann.forwardY = -1, ann.forwardZ = 0, ann.upX = 0.7071f, ann.upZ = 0.7071f;
    ring = drawn(MenuMapNode::c_ring);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_NEAR(ring[0].rect.w, 32.0f * std::sqrt(2.0f), 0.05f);
}

} // namespace

namespace {

TEST(MapNodeConsole, HudToggleDebugMapFlipsTheMenusMapNode)
{
    tovi::tw::NoMenuApplication app;
    tovi::tw::TWMenu menu(app);
    tovi::tw::MenuBinding binding(menu);
    std::string result;
    tovi::kov2::io::mainConsole->execute("Hud.toggleDebugMap\n", result, tovi::kov2::EFNone);
    EXPECT_EQ(result, "1");
    EXPECT_TRUE(menu.inGameComponents()->mapNode().isDebugMap());
    // The menu files link it by its path.
    EXPECT_EQ(menu.getSystem()->findObject("InGameMap/MenuMapNode"), &menu.inGameComponents()->mapNode());
}

} // namespace
