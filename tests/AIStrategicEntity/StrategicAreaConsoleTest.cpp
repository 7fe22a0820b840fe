// The AIStrategicArea console rows and the areas file they make up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "AI/AILandingZone.h"
#include "AI/AITestSupport.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "AIStrategicEntity/StrategicAreasFile.h"
#include "Engine/Core/DebugMessage.h"
#include "StrategicTestWorld.h"
#include "support/TestSupport.h"

using namespace halvo::test;

namespace {

// A game whose level folder the test names.
class LevelGame final : public RefCounted<world::IGame> {
public:
    // The game is the current one only while this object lives. The destructor sets the current
    // game to null rather than to whatever was current before, so two of these must not overlap.
    explicit LevelGame(std::string path) : levelPath(std::move(path)) { world::setCurrentGame(this); }
    ~LevelGame() override { world::setCurrentGame(nullptr); }
    bool init() override { return true; }
    bool stop() override { return true; }
    bool shutdown() override { return true; }
    void addPlayerInput(int32_t, const io::PlayerInput&) override {}
    bool isAiLevel() override { return true; }
    void setIsAiLevel(bool) override {}
    std::string getRandomName(int32_t) override { return "Bot"; }
    int32_t getGameState() override { return 1; }
    std::string getGameLevelPath() override { return levelPath; }

    std::string levelPath;
};

class StrategicAreaConsoleTest : public AIConsoleTestBase {
protected:
    StrategicAreaConsoleTest()
    {
        // Each manager is made only when no instance exists yet, so the fixture owns and later
        // destroys just the ones it made itself. The console rows and the helpers below reach both
        // managers through getInstance().
        if (AIStrategicObjectManager::getInstance() == nullptr)
            m_areas = std::make_unique<AIStrategicObjectManager>();
        if (AILandingZoneManager::getInstance() == nullptr)
            m_zones = std::make_unique<AILandingZoneManager>();
    }
    // Runs each line; the printed results, one a line.
    static std::string run(std::initializer_list<const char*> lines)
    {
        // Each result gets a newline of its own. A row that prints nothing therefore shows as an
        // empty line, and a list whose last entry already ends in a newline is followed by an
        // empty line. The expected strings below depend on this.
        std::string out;
        for (const char* line : lines)
            out += runAI(line) + "\n";
        return out;
    }
    static AIStrategicArea* area(const std::string& name)
    {
        // An unknown name throws from at(), and an object that is not an AIStrategicArea gives
        // null. Callers use the pointer unchecked, so they must pass the name of an area they
        // created.
        return dynamic_cast<AIStrategicArea*>(AIStrategicObjectManager::getInstance()->getAreasByName().at(name));
    }

    // Declared before the managers, so it is built first and destroyed last: the managers and
    // their areas go while the test world is still installed.
    StrategicTestWorld m_world;
    std::unique_ptr<AIStrategicObjectManager> m_areas;
    std::unique_ptr<AILandingZoneManager> m_zones;
};

TEST_F(StrategicAreaConsoleTest, CreateListNeighboursAndATakenName)
{
    // The areas are created as Mid, Base2, Base1 and listed as Base1, Base2, Mid, so the list
    // follows the names and not the order of creation. The fourth row, category without an
    // argument, reads the value 0 of the last created area.
    EXPECT_EQ(run({"AIStrategicArea.create Mid 216/216 256/256 10", "AIStrategicArea.create Base2 360/360 400/400 10",
                   "AIStrategicArea.create Base1 60/60 100/100 10", "AIStrategicArea.category",
                   "AIStrategicArea.list"}),
              "1\n1\n1\n0\nBase1\nBase2\nMid\n\n");
    MessageCapture capture;
    LineOutcome outcome = LOResult;
    // Mid exists from the rows above, so this create answers 0 and reports. It also clears the
    // active area instead of leaving Base1 active, which the next row shows by failing.
    EXPECT_EQ(runAI("AIStrategicArea.create Mid 0/0 1/1 1"), "0");
    EXPECT_TRUE(capture.contains(DTAssert, "Strategic area with name Mid already exists."));
    runAI("AIStrategicArea.setBasicTemperature 3", &outcome);
    EXPECT_EQ(outcome, LOError) << "no area is active after a taken name";

    // An area may be its own neighbour, and adding it a second time is accepted and kept: Mid is
    // listed twice. Only the unknown name answers 0, and it adds nothing to the list.
    EXPECT_EQ(run({"AIStrategicArea.setActive Mid", "AIStrategicArea.addNeighbour Mid",
                   "AIStrategicArea.addNeighbour Mid", "AIStrategicArea.addNeighbour Nowhere",
                   "AIStrategicArea.getNeighbours"}),
              "1\n1\n1\n0\nMid\nMid\n\n");
    // An unknown type name answers -1, and that value does not end up in the flags, which read 0
    // after the two Bridge rows.
    EXPECT_EQ(run({"AIStrategicArea.addObjectTypeFlag Unknown", "AIStrategicArea.removeObjectTypeFlag Bridge",
                   "AIStrategicArea.removeObjectTypeFlag Bridge", "AIStrategicArea.getObjectTypeFlags"}),
              "-1\n4096\n0\n0\n");
    const std::string mapping = runAI("AIStrategicArea.getObjectTypeFlagMapping");
    // One line for each flag, each ended by a newline. The tail compared next is 8 characters
    // long, the newline included.
    EXPECT_EQ(std::count(mapping.begin(), mapping.end(), '\n'), 20);
    EXPECT_EQ(mapping.substr(mapping.size() - 8), "20 East\n");
}

TEST_F(StrategicAreaConsoleTest, SidesAndCategoriesOutsideTheirTablesChangeNothing)
{
    // Both createNewCategory rows use the same name on purpose: the second one makes a second
    // entry, so indices 0 and 1 both exist afterwards. Area A stays active for all the rows that
    // follow.
    run({"AIStrategicArea.createNewCategory Front", "AIStrategicArea.createNewCategory Front",
         "AIStrategicArea.create A 0/0 10/10 1 Front", "AIStrategicArea.setStatus 2 Hostile"});
    MessageCapture capture;
    // A lookup by name finds the first Front, index 0, while index 1 also reads Front. Indices 2
    // and -1 lie outside the table and print an empty name, each with one assert, which makes the
    // two counted below.
    EXPECT_EQ(run({"AIStrategicArea.getCategoryCount", "AIStrategicArea.getCategoryFromName Front",
                   "AIStrategicArea.getCategoryName 1", "AIStrategicArea.getCategoryName 2",
                   "AIStrategicArea.getCategoryName -1"}),
              "Unknown object or method!\n0\nFront\n\n\n");
    EXPECT_EQ(capture.texts(DTAssert).size(), 2u);
    runAI("AIStrategicArea.category 2");
    // The rejected index 2 leaves the category of A at 0.
    EXPECT_EQ(runAI("AIStrategicArea.category"), "0");
    runAI("AIStrategicArea.setStatus 3 Owned");
    runAI("AIStrategicArea.setStatus 0 Owned");
    // Sides 1 and 2 are the ones with a status. Setting sides 3 and 0 changes neither of them:
    // side 1 is still Neutral and side 2 keeps the Hostile set at the start.
    EXPECT_EQ(run({"AIStrategicArea.getStatus 1", "AIStrategicArea.getStatus 2", "AIStrategicArea.getSide"}),
              "Neutral\nHostile\n0\n");
    // The capture runs on from above: two asserts for the names, one for category 2 and one for
    // each of the two rejected setStatus rows.
    EXPECT_EQ(capture.texts(DTAssert).size(), 5u);
    runAI("AIStrategicArea.setSide 2");
    // Giving the area to side 2 also changes how side 1 sees it, from Neutral to Hostile, without
    // a setStatus row for side 1.
    EXPECT_EQ(run({"AIStrategicArea.getStatus 1", "AIStrategicArea.getSide"}), "Hostile\n2\n");
}

TEST_F(StrategicAreaConsoleTest, TwoGroupsReachingAnAreaAtOneCostShareItsEntry)
{
    // The order of rows matters. A create makes its area the active one, so addAllowedVehicleGroup
    // Land applies to L alone, and T has to be made active again before it gets its neighbours.
    run({"aiSettings.createVehicleGroup Land", "aiSettings.createVehicleGroup Air",
         "AIStrategicArea.create T 0/0 10/10 1", "AIStrategicArea.create X 100/0 110/10 1",
         "AIStrategicArea.create L 0/100 10/110 1", "AIStrategicArea.addAllowedVehicleGroup Land",
         "AIStrategicArea.setActive T", "AIStrategicArea.addNeighbour X", "AIStrategicArea.addNeighbour L"});
    AIStrategicArea* t = area("T");
    // The routes of side 1 are worked out here. The merged sources read below are the result, so
    // the refresh comes first.
    t->refreshRoutes(1);
    const auto& sources = t->getMergedSources(1);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0].area, t);
    // The groups are bits in order of creation: Land is 1 and Air is 2, so 3 means both. The area
    // itself comes first in its own list.
    EXPECT_EQ(sources[0].groups, 3u);
    // L and X are both 110 away: one entry each, L for Land only.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_FLOAT_EQ(sources[i].cost, 110.0f);
        // The costs are equal, so the test does not rely on which of L and X comes first and looks
        // at the area to know the mask. X takes both groups, 3, and L only Land, 1.
        EXPECT_EQ(sources[i].groups, sources[i].area == area("L") ? 1u : 3u) << sources[i].area->getName();
    }
}

TEST_F(StrategicAreaConsoleTest, LandingZoneRowsActOnTheActiveZone)
{
    // Creating a zone sorts its corners by axis: 10/5 and 2/8 give the minimum 2/5 and the maximum
    // 10/8. Setting maxCorner later stores 1/1 as given, without sorting again. The direction is
    // accepted as ZMax, printed as LZZMax and listed as a number. Rows that set something print
    // nothing.
    EXPECT_EQ(run({"AILandingZone.activeZone", "AILandingZone.createLandingZone Shore 10/5 2/8 ZMax",
                   "AILandingZone.activeZone", "AILandingZone.minCorner", "AILandingZone.maxCorner 1/1",
                   "AILandingZone.maxCorner", "AILandingZone.beachDirection", "AILandingZone.beachDirection 0",
                   "AILandingZone.listZones", "AILandingZone.activeZone Cliff"}),
              "\n\nShore\n2/5\n\n1/1\nLZZMax\n\nShore 2/5 1/1 0\n\n\n");
    LineOutcome outcome = LOResult;
    runAI("AILandingZone.minCorner", &outcome);
    EXPECT_EQ(outcome, LOError) << "no zone is active after an unknown name";
    runAI("AILandingZone.activeZone Shore");
    // Losing the active zone did not touch the zone itself: once selected again, Shore still has
    // its corner.
    EXPECT_EQ(runAI("AILandingZone.minCorner"), "2/5");
}

TEST_F(StrategicAreaConsoleTest, AMapRestartRestoresStatusesAndLetsTheBotsGo)
{
    // B is created first and gets index 0, A gets index 1. The side is set before A exists, while
    // B is still the active area.
    run({"AIStrategicArea.create B 0/0 10/10 1", "AIStrategicArea.setSide 1", "AIStrategicArea.create A 0/0 10/10 1"});
    AIStrategicArea* b = area("B");
    b->setStatus(2, ai::MapStatus::Owned);
    b->resetStatus();
    bool changed = false;
    // updateForces asks the world for the objects in the area, so the unit of team 2 has to be in
    // place before the call. It turns the status of side 1 from Owned to Hostile, which gives the
    // restart something to restore.
    m_world.objects = {unitOfTeam(2)};
    b->updateForces(1, changed);
    ASSERT_EQ(b->getStatus(1), ai::MapStatus::Hostile);
    b->registerAttacker(3, 1);
    b->registerDefender(4, 2);
    b->getAssignedUnits(1).insert(5);
    EXPECT_TRUE(AIStrategicObjectManager::getInstance()->resetAreas());
    EXPECT_EQ(b->getStatus(1), ai::MapStatus::Owned);
    // One attacker of side 1 and one defender of side 2 were registered above. A sum of 0 means
    // that both are gone.
    EXPECT_EQ(b->getNumberOfAvailableAttackers(1) + b->getNumberOfAvailableDefenders(2), 0);
    EXPECT_EQ(b->getNumberOfAssignedUnits(1), 1) << "the strategic AI clears the assigned units";
    // In name order, each area for side 1 and then side 2: A is index 1, B index 0.
    EXPECT_EQ(m_world.released, (std::vector<int32_t>{101, 201, 100, 200}));
}

TEST_F(StrategicAreaConsoleTest, RoutesOverCentresThatAreNoNumbersEnd)
{
    run({"AIStrategicArea.create T 0/0 10/10 1", "AIStrategicArea.create N 0/0 20/20 1",
         "AIStrategicArea.addNeighbour T", "AIStrategicArea.setActive T", "AIStrategicArea.addNeighbour N"});
    // The centre is replaced after the links are made in both directions. A route cost through it
    // is not a number, and comparisons of order or equality with such a value are false, so a
    // search that waits for a cost to settle could run on for ever.
    area("N")->setPositionCentre(Vec2(std::nanf(""), 0.0f));
    area("T")->refreshRoutes(1);
    // The one source left shows that N was not taken in, although it is a neighbour.
    EXPECT_EQ(area("T")->getMergedSources(1).size(), 1u);
}

// Two groups and three vehicles, a category, two areas in byte order and a
// landing zone, with every setting the file writes.
constexpr const char* c_layout[] = {
    "aiSettings.setNVehiclesTypes 3", "aiSettings.setVehicle 0 Infantry", "aiSettings.setVehicle 1 Car",
    "aiSettings.setVehicle 2 Boat",
};
// The order counts: groups and the category come before the rows that name them, and both areas
// exist before addNeighbour. Bridge is created last and so receives all the settings; creating the
// zone in between does not change the active area. In byte order 'B' (66) comes before 'a' (97),
// so the file lists Bridge before airfield although it was created second.
constexpr const char* c_areas[] = {
    "aiSettings.createVehicleGroup Land", "aiSettings.createVehicleGroup Air",
    "aiSettings.addVehicleToVehicleGroup 0 Land", "aiSettings.addVehicleToVehicleGroup 1 Land",
    "aiSettings.addVehicleToVehicleGroup 2 Air", "AIStrategicArea.createNewCategory Front",
    "AIStrategicArea.create airfield 100/100 120/120 1 Front", "AIStrategicArea.create Bridge 0/0 50/50 2.5 Front",
    "AILandingZone.createLandingZone Shore 10/5 2/8 LZZMax", "AIStrategicArea.addAllowedVehicleGroup Air",
    "AIStrategicArea.addExpelledUnit Car", "AIStrategicArea.addLandingZoneUnit Boat",
    "AIStrategicArea.attachLandingZone Shore", "AIStrategicArea.addNeighbour airfield",
    "AIStrategicArea.addObjectTypeFlag Bridge", "AIStrategicArea.setSide 2",
    "AIStrategicArea.vehicleSearchRadius 100", "AIStrategicArea.setTakeable 1 0",
};

TEST_F(StrategicAreaConsoleTest, TheAreasFileRebuildsWhatItSaves)
{
    // The vehicle rows are kept apart because the areas file does not contain them. They have to
    // be run again before the file is read back.
    for (const char* line : c_layout)
        runAI(line);
    for (const char* line : c_areas)
        runAI(line);
    const std::string text = AI::formatStrategicAreas();
    // All the create rows come before the first setActive, so a neighbour row can name an area
    // whose own settings come later, as Bridge does with airfield. The zone is written with sorted
    // corners, 2/5 and 10/8, not with those it was created from.
    EXPECT_EQ(text, "rem *** Create vehicle groups ***\n\n"
                    "aiSettings.createVehicleGroup Land\naiSettings.createVehicleGroup Air\n\n"
                    "rem * add vehicles to the groups *\n\n"
                    "aiSettings.addVehicleToVehicleGroup 0 Land\naiSettings.addVehicleToVehicleGroup 1 Land\n"
                    "aiSettings.addVehicleToVehicleGroup 2 Air\n\n\n"
                    "rem *** Create categories ***\n\naiStrategicArea.createNewCategory Front\n\n"
                    "rem *** Create strategic areas ***\n"
                    "aiStrategicArea.create Bridge 0/0 50/50 2.5 Front\n\n"
                    "aiStrategicArea.create airfield 100/100 120/120 1 Front\n\n"
                    "AILandingZone.createLandingZone Shore 2/5 10/8 LZZMax\n\n"
                    "aiStrategicArea.setActive Bridge\nAIStrategicArea.addAllowedVehicleGroup Air\n"
                    "AIStrategicArea.addExpelledUnit Car\nAIStrategicArea.addLandingZoneUnit Boat\n"
                    "AIStrategicArea.attachLandingZone Shore\nAIStrategicArea.addNeighbour airfield\n"
                    "aiStrategicArea.addObjectTypeFlag Bridge\naiStrategicArea.setSide 2\n"
                    "aiStrategicArea.vehicleSearchRadius 100\naiStrategicArea.setTakeable 1 0\n\n"
                    "aiStrategicArea.setActive airfield\naiStrategicArea.setSide 0\n\n");

    // Run as a script on empty tables, it gives the same file.
    AI::reset();
    // Areas or zones left over from the first run would take the names that the script is about to
    // create.
    AIStrategicObjectManager::getInstance()->clear();
    AILandingZoneManager::getInstance()->clearAll();
    for (const char* line : c_layout)
        runAI(line);
    MessageCapture capture;
    std::istringstream script(text);
    for (std::string line; std::getline(script, line);) {
        // Blank lines and remarks are left out. Searching with rfind from position 0 matches "rem
        // " only at the start of a line.
        if (!line.empty() && line.rfind("rem ", 0) != 0) {
            LineOutcome outcome = LOResult;
            runAI(line, &outcome);
            EXPECT_NE(outcome, LOError) << line;
        }
    }
    // Comparing the text covers everything the file writes, in the same order, without looking at
    // each object.
    EXPECT_EQ(AI::formatStrategicAreas(), text);
    EXPECT_TRUE(capture.texts(DTAssert).empty());
}

TEST_F(StrategicAreaConsoleTest, TheSaveWritesOnlyIntoALevelFolder)
{
    runAI("AIStrategicArea.create A 0/0 10/10 1");
    // The save needs a current game to name the level folder. With none, it answers 0 even though
    // there is an area to write.
    EXPECT_EQ(runAI("AIStrategicArea.saveAll"), "0") << "no game";
    for (const char* path : {"Levels/../", "Levels/", "Levels/a/b/", "/tmp/", "Levels/Demo", "Levels/..\\x/"}) {
        // Each path differs in one way from a single folder below Levels: a parent folder, no
        // folder name, two folders deep, a place outside Levels, no closing slash, and a backslash
        // in the name. The game ends with each pass, so the next one can become current.
        LevelGame game(path);
        EXPECT_FALSE(AI::saveStrategicAreas()) << path;
    }
}

} // namespace
