// The plan interpreter: its columns and masks, the registration walks, the
// respawn check, the cannot-interpret failure, and the three aiSettings rows
// with the AI console's named entries.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "AI/AIConsole.h"
#include "AI/IAISettings.h"
#include "AI/AITestSupport.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIBotActionPlan/PlanTextDump.h"
#include "AIPlanInterpreter/BAPEntries.h"
#include "AIPlanInterpreter/BAPInterpreter.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// An entry of a statement type that logs its name when it runs.
class NamedEntry final : public BAPEntry {
public:
    // The log may be null for entries that are just placed in the table and compared by address.
    // It is not owned and has to outlive the entry.
    NamedEntry(std::string name, ai::BAPStatementType type, std::vector<std::string>* log = nullptr)
        : m_name(std::move(name)), m_type(type), m_log(log)
    {
    }
    // The interpreter takes the table row from this answer, as addEntry is given no type of its
    // own.
    ai::BAPStatementType getStatementId() const override { return m_type; }
    // Ends the statement in one step without calling the statement's own code, so the log shows
    // whether the entry or the statement ran.
    bool execute(BAPStatement*, Bot*, bool& success, bool& finished) override
    {
        if (m_log != nullptr)
            m_log->push_back(m_name);
        success = true;
        finished = true;
        // The return value says that the step could be interpreted; whether it succeeded travels
        // separately in success.
        return true;
    }

private:
    std::string m_name;
    ai::BAPStatementType m_type;
    std::vector<std::string>* m_log;
};

// One row of the table: columns 0, 1 and 2 are full, medium and light detail, with null for a cell
// that holds no entry.
std::array<BAPEntry*, 3> cells(const BAPInterpreter& interpreter, int32_t type)
{
    return {interpreter.getEntry(type, 0), interpreter.getEntry(type, 1), interpreter.getEntry(type, 2)};
}

class InterpreterTest : public ::testing::Test {
protected:
    // Steps find the interpreter through the bot. The bot is declared after it and so is destroyed
    // first, and its pointer does not dangle.
    InterpreterTest() { bot.interpreter = &interpreter; }

    FakeClock clock;
    BAPInterpreter interpreter{ai::BAPSTNumberOfTypes};
    FakeBot bot;
    std::vector<std::string> log;
};

TEST_F(InterpreterTest, AFreshInterpreterCannotInterpretAnything)
{
    MessageCapture capture;
    // Detail levels 0 to 3 run from BLLFull to BLLNone. The last has no column, yet it fails in
    // the same way as an empty one.
    for (int32_t lod : {0, 1, 2, 3}) {
        bot.lod = lod;
        BAPCombinerSerial empty(&bot);
        Step s = step(&empty, &bot);
        EXPECT_FALSE(s.result);
        EXPECT_FALSE(s.success);
        // A plan that cannot be interpreted reports itself finished although it failed, so a
        // caller waiting for the end does not wait forever.
        EXPECT_TRUE(s.finished);
    }
    ASSERT_EQ(capture.messages().size(), 4u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].text, "Tester 3 lod level BLLFull cannot interpret \n (BAPSTSerial) BAPSTSerial.");
    EXPECT_EQ(capture.messages()[3].text, "Tester 3 lod level BLLNone cannot interpret \n (BAPSTSerial) BAPSTSerial.");
}

TEST_F(InterpreterTest, EntriesFillTheirColumnAndTheCheaperOnesStillEmpty)
{
    NamedEntry a("A", ai::BAPSTMoveTo);
    NamedEntry b("B", ai::BAPSTMoveTo);
    NamedEntry c("C", ai::BAPSTMoveTo);
    // Fills medium and, because it is still empty, light as well: {null, a, a}.
    EXPECT_TRUE(interpreter.addEntry(ai::BLLMedium, &a));
    // Takes the full column alone, since the two cheaper ones already hold a.
    EXPECT_TRUE(interpreter.addEntry(ai::BLLFull, &b));
    EXPECT_EQ(cells(interpreter, ai::BAPSTMoveTo), (std::array<BAPEntry*, 3>{&b, &a, &a}));
    // Refused because medium is occupied; an entry does not replace another.
    EXPECT_FALSE(interpreter.addEntry(ai::BLLMedium, &c));
    // Clears the cell of b and leaves those of a. Nothing moves up from the cheaper columns to
    // fill the gap.
    EXPECT_TRUE(interpreter.removeEntry(ai::BLLFull, &b));
    EXPECT_EQ(cells(interpreter, ai::BAPSTMoveTo), (std::array<BAPEntry*, 3>{nullptr, &a, &a}));
    // A mask has one bit per statement type, set in a column that can run that type, so it has to
    // follow both adding and removing.
    const uint32_t bit = 1u << ai::BAPSTMoveTo;
    EXPECT_EQ(interpreter.getMask(0) & bit, 0u);
    EXPECT_EQ(interpreter.getMask(1) & bit, bit);

    // No column for BLLNone: accepted, nothing changes.
    EXPECT_TRUE(interpreter.addEntry(ai::BLLNone, &c));
    EXPECT_TRUE(interpreter.activateDefault(ai::BAPSTMoveTo, ai::BLLNone));
    EXPECT_EQ(cells(interpreter, ai::BAPSTMoveTo), (std::array<BAPEntry*, 3>{nullptr, &a, &a}));
    EXPECT_EQ(interpreter.getMask(0) & bit, 0u);

    BAPInterpreter light{ai::BAPSTNumberOfTypes};
    // The reverse order: light is taken first, then an entry without a level starts at full detail
    // and fills downwards until {b, b, a}.
    EXPECT_TRUE(light.addEntry(ai::BLLLight, &a));
    EXPECT_TRUE(light.addEntry(&b));
    EXPECT_EQ(cells(light, ai::BAPSTMoveTo), (std::array<BAPEntry*, 3>{&b, &b, &a}));
}

TEST_F(InterpreterTest, ActivatedDefaultsRunTheStatementAndEntriesRunInstead)
{
    EXPECT_TRUE(interpreter.activateDefault(ai::BAPSTSerial, ai::BLLFull));
    NamedEntry entry("entry", ai::BAPSTMoveTo, &log);
    NamedEntry cheap("cheap", ai::BAPSTMoveTo);
    // Has to come before the full entry. With medium and light still empty, that entry would
    // spread into them and the medium step below would log it too.
    EXPECT_TRUE(interpreter.addEntry(ai::BLLMedium, &cheap));
    EXPECT_TRUE(interpreter.addEntry(ai::BLLFull, &entry));
    // Empties medium again, as the default is refused in a column that holds an entry.
    EXPECT_TRUE(interpreter.removeEntry(ai::BLLMedium, &cheap));
    EXPECT_TRUE(interpreter.activateDefault(ai::BAPSTMoveTo, ai::BLLMedium));
    // A column with an entry refuses the default.
    EXPECT_FALSE(interpreter.activateDefault(ai::BAPSTMoveTo, ai::BLLFull));

    auto* serial = new BAPCombinerSerial(&bot);
    serial->add(new ProbeAction(&log, "own", 1));
    serial->add(new ProbeAction(&log, "own", 1));
    // The same plan is stepped at two detail levels: the first action runs through the full
    // column's entry, the second through the medium default, which calls the action's own code.
    bot.lod = ai::BLLFull;
    step(serial, &bot);
    bot.lod = ai::BLLMedium;
    Step s = step(serial, &bot);
    EXPECT_EQ(log, (std::vector<std::string>{"entry", "own"}));
    // The serial combiner's default, activated at full detail, covers the cheaper columns too.
    EXPECT_TRUE(s.success && s.finished);
    int owner = 0;
    // The address of the local serves as the owner, and destroy is given the same one; its value
    // plays no part.
    serial->setOwner(&owner);
    serial->destroy(&owner);
}

TEST_F(InterpreterTest, StatementTypesOutsideTheTableAreRefusedWithAWarning)
{
    MessageCapture capture;
    // The number of types is the first value past the table's end; -1 and 40 below cover both
    // sides of the range.
    NamedEntry outside("X", ai::BAPSTNumberOfTypes);
    EXPECT_FALSE(interpreter.addEntry(ai::BLLFull, &outside));
    EXPECT_FALSE(interpreter.removeEntry(ai::BLLFull, &outside));
    EXPECT_FALSE(interpreter.activateDefault(ai::BAPStatementType(-1), ai::BLLFull));
    EXPECT_FALSE(interpreter.activateDefault(ai::BAPStatementType(40), ai::BLLFull));
    EXPECT_EQ(capture.texts(DTWarning).size(), 4u);
    // Shifting a 32-bit mask by -1 or 40 is undefined, so a type has to be refused before its bit
    // is formed.
    for (int32_t column = 0; column < 3; ++column)
        EXPECT_EQ(interpreter.getMask(column), 0u);
}

TEST_F(InterpreterTest, ABotComingBackToLifeNeitherAdvancesNorEndsItsPlan)
{
    // Both statement types can be interpreted, which leaves the respawn as the sole reason for the
    // plan to stand still.
    interpreter.activateDefault(ai::BAPSTSerial, ai::BLLFull);
    interpreter.activateDefault(ai::BAPSTMoveTo, ai::BLLFull);
    auto* serial = new BAPCombinerSerial(&bot);
    serial->add(new ProbeAction(&log, "a", 1));
    bot.respawning = true;
    MessageCapture capture;
    Step s = step(serial, &bot);
    // The step counts as interpreted and successful but not finished, so the plan stays in place
    // for a later step.
    EXPECT_TRUE(s.result && s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_TRUE(log.empty());
    // An empty capture tells this case from the cannot-interpret failure, which reports an
    // assertion.
    EXPECT_TRUE(capture.messages().empty());
    bot.respawning = false;
    // The untouched plan picks up where it was: its single action ends in this step, and the
    // serial with it.
    EXPECT_TRUE(step(serial, &bot).finished);
    int owner = 0;
    serial->setOwner(&owner);
    serial->destroy(&owner);
}

class InterpreterConsoleTest : public AIConsoleTestBase {};

TEST_F(InterpreterConsoleTest, TheRowsFillTheVehicleTypesInterpreters)
{
    // The types come first, because the rows below look them up by name. The index given here is
    // the one getInterpreter takes later.
    runAI("aiSettings.setNVehiclesTypes 2");
    runAI("aiSettings.setVehicle 0 Infantry");
    runAI("aiSettings.setVehicle 1 Car");
    MessageCapture capture;
    runAI("aiSettings.activateDefaultInterpreter Infantry BAPSTSerial BLLFull");
    runAI("aiSettings.addInterpreterEntry Infantry InfoWrapper BLLMedium");
    runAI("aiSettings.addInterpreterEntry Car CarMoveTo");
    EXPECT_TRUE(capture.texts(DTWarning).empty());
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"Successfully activated interpreter", "Successfully added interpreter"}));

    // The cast reaches getMask and getEntry; the assertions stop the test before a null result is
    // used.
    auto* infantry = dynamic_cast<BAPInterpreter*>(IAISettings::getInstance()->getInterpreter(0));
    auto* car = dynamic_cast<BAPInterpreter*>(IAISettings::getInstance()->getInterpreter(1));
    ASSERT_NE(infantry, nullptr);
    ASSERT_NE(car, nullptr);
    // The info wrapper was added at medium, so the full column has the serial bit alone.
    EXPECT_EQ(infantry->getMask(0), 1u << ai::BAPSTSerial);
    AIConsole* console = AIConsole::getInstance();
    // The cell holds the console's own entry object, found by name, and the medium row has filled
    // light too.
    EXPECT_EQ(infantry->getEntry(ai::BAPSTInfoWrapper, 2), console->getInterpreterEntry("InfoWrapper"));
    // A row without a level starts at full detail.
    EXPECT_EQ(car->getEntry(ai::BAPSTMoveTo, 0), console->getInterpreterEntry("CarMoveTo"));

    // Removal starts at the given column and goes on to the cheaper ones: asked for at full, it
    // clears the cell that was added at medium.
    runAI("aiSettings.removeInterpreterEntry Infantry InfoWrapper BLLFull");
    EXPECT_EQ(infantry->getEntry(ai::BAPSTInfoWrapper, 1), nullptr);

    // A bot on foot runs a serial plan of two value statements through the Infantry interpreter.
    runAI("aiSettings.activateDefaultInterpreter Infantry BAPSTFinishedWrapper BLLFull");
    FakeClock clock;
    FakeBot bot;
    bot.interpreter = infantry;
    auto* serial = new BAPCombinerSerial(&bot);
    // Each wrapper holds no statement, just the value true, and finishes at once, so the serial
    // needs one step per child.
    serial->add(new BAPWrapperFinished(nullptr, true, &bot));
    serial->add(new BAPWrapperFinished(nullptr, true, &bot));
    Step s = step(serial, &bot);
    EXPECT_TRUE(s.success && !s.finished);
    // Dumped between the two steps, while the serial waits at its second child; that gives the
    // running marks 1, 0, 1.
    PlanTextDump dump(serial, &bot);
    std::vector<std::string> texts;
    std::vector<int32_t> depths;
    std::vector<int32_t> running;
    dump.getTexts(texts);
    dump.getDepths(depths);
    dump.getRunning(running);
    EXPECT_EQ(texts, (std::vector<std::string>{"BAPSTSerial", "BAPSTFinishedWrapper", "BAPSTFinishedWrapper"}));
    EXPECT_EQ(depths, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(running, (std::vector<int32_t>{1, 0, 1}));
    s = step(serial, &bot);
    EXPECT_TRUE(s.success && s.finished);
    int owner = 0;
    serial->setOwner(&owner);
    serial->destroy(&owner);

    // Drops the earlier messages, so the check for no success message covers just the three
    // failing rows.
    capture.clear();
    runAI("aiSettings.activateDefaultInterpreter Boat BAPSTSerial BLLFull");
    runAI("aiSettings.addInterpreterEntry Infantry NoSuchEntry");
    runAI("aiSettings.removeInterpreterEntry Boat Sense BLLFull");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Vehicle 'Boat' doesn't exist"));
    EXPECT_TRUE(capture.contains(DTWarning, "Error: BAPEntry 'NoSuchEntry' doesn't exist"));
    EXPECT_TRUE(capture.texts(DTDebug).empty());
}

TEST(InterpreterEntries, TheConsoleTableNamesEveryEntryWithItsStatementType)
{
    const AI::InterpreterEntryTable table = AI::makeInterpreterEntries();
    // These spellings are the keys that addInterpreterEntry is given, so changing one would break
    // the settings rows that use it.
    const std::vector<std::string> names = {
        "TankMoveTo", "TankMoveToObject", "TankMoveToDirection", "TankResetControls", "TankTurnTo", "CarMoveTo",
        "CarMoveToDirection", "CarMoveToObject", "CarResetControls", "PlaneMoveTo", "PlaneMoveToDirection",
        "PlaneMoveToObject", "PlaneAimAt", "PlaneResetControls", "PlaneRoll", "BoatMoveTo", "BoatMoveToObject",
        "BoatMoveToDirection", "BoatResetControls", "InfanteryMoveTo", "InfanteryMoveToObject",
        "InfanteryMoveToDirection", "InfanteryResetControls", "Trigger", "TriggerContinously", "KeyTurretAimAt",
        "MouseTurretAimAt", "MouseTurretLookAt", "Sense", "SoldierPose", "MoveToLight", "MoveToLightSoldier",
        "MoveToMedium", "MoveToMediumBoat", "MoveToMediumSoldier", "MoveToObjectMedium", "MoveToObjectMediumBoat",
        "MoveToObjectMediumSoldier", "InfoWrapper"};
    std::vector<std::string> found;
    for (const auto& [name, entry] : table) {
        found.push_back(name);
        // Matches five names, one each for tank, car, plane, boat and infantry.
        if (name.find("MoveToDirection") != std::string::npos) {
            EXPECT_EQ(entry->getStatementId(), ai::BAPSTMoveToDirection) << name;
        }
    }
    EXPECT_EQ(found, names);
    // Stops the test if the table is short, before index 14 and the last element are read.
    ASSERT_EQ(table.size(), names.size());
    // Index 14 is PlaneRoll, which answers the reset controls type, something its name does not
    // tell.
    EXPECT_EQ(table[14].second->getStatementId(), ai::BAPSTResetControls);
    EXPECT_EQ(table.back().second->getStatementId(), ai::BAPSTInfoWrapper);
}

TEST_F(InterpreterTest, AWrappedPlanRunsThroughTheInterpreterAndDumpsItsRunningStep)
{
    // The plan needs all three: the wrapper at the root, the serial in it and the actions, which
    // run as move-to statements.
    for (ai::BAPStatementType type : {ai::BAPSTSerial, ai::BAPSTInfoWrapper, ai::BAPSTMoveTo})
        interpreter.activateDefault(type, ai::BLLFull);
    auto* serial = new BAPCombinerSerial(&bot);
    serial->add(new ProbeAction(&log, "first", 1));
    serial->add(new ProbeAction(&log, "second", 1));
    BAPInfoWrapper root(serial, &bot);
    // One step ends the first action; the serial moves on to the second, so the root is not
    // finished yet.
    EXPECT_FALSE(step(&root, &bot).finished);
    PlanTextDump dump(&root, &bot);
    std::vector<int32_t> depths;
    std::vector<int32_t> running;
    dump.getDepths(depths);
    dump.getRunning(running);
    // Four statements give three rows: the info wrapper has none of its own, so the serial stands
    // at depth 0.
    EXPECT_EQ(depths, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(running, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_TRUE(step(&root, &bot).finished);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

} // namespace
