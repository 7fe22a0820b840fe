// The AI settings: defaults, the set-once counts and their refusals, the
// world size, vehicles and groups, per-vehicle behaviour tables and the
// interpreter operations through a recording interpreter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/AISettings.h"
#include "AI/IBotManager.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGame.h"
#include "AITestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// Only the id varies. The null pointers and the empty vector are enough because these tests store
// and look up behaviours without running them.
std::unique_ptr<BotBehaviour> behaviour(int id)
{
    return std::make_unique<BotBehaviour>("BBIdle", BINoBits, id, 0, nullptr, std::vector<uint8_t>{}, nullptr, nullptr);
}

TEST(AISettings, DefaultsBeforeAnySetting)
{
    AISettings settings;
    // Constructing the object registers it under both interfaces, the one for reading and the one
    // for changing.
    EXPECT_EQ(IAISettings::getInstance(), &settings);
    EXPECT_EQ(IAISettingsModifier::getInstance(), &settings);
    EXPECT_FLOAT_EQ(settings.getViewDistance(), 600.0f);
    EXPECT_FLOAT_EQ(settings.getStatsViewDistance(), 512.0f);
    EXPECT_FLOAT_EQ(settings.getBotSkill(), 0.75f);
    EXPECT_FLOAT_EQ(settings.getSAIUpdateFrequency(), 35.0f);
    EXPECT_EQ(settings.getInformationGridDimension(), 32);
    EXPECT_EQ(settings.getNSides(), 0);
    EXPECT_TRUE(settings.isRespawnAllowed());
    // The three counts below use -1 for "not set yet"; the number of sides starts at 0 instead.
    EXPECT_EQ(settings.getMaxBotCount(), -1);
    EXPECT_EQ(settings.getVehicleCount(), -1);
    EXPECT_EQ(settings.getBehaviourCount(), -1);
    EXPECT_EQ(settings.getBattleStrengthTypeCount(), 6);
    EXPECT_EQ(settings.getStrategicStrengthCount(), 2);
    const float weights[] = {1, 3, 8, 15, 1, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(settings.getCombatStrengthWeights()[i], weights[i]);
    // With no vehicle count there are no tables, and the getters answer null for index 0 instead
    // of indexing.
    EXPECT_EQ(settings.getDefaultBehaviour(0), nullptr);
    EXPECT_EQ(settings.getInterpreter(0), nullptr);
}

TEST(AISettings, ASecondInstanceIsReportedAndTakesOver)
{
    MessageCapture capture;
    AISettings first;
    {
        AISettings second;
        EXPECT_EQ(IAISettings::getInstance(), &second);
        // One message for each of the two interfaces the object registers under.
        EXPECT_EQ(capture.texts(DTAssert),
                  (std::vector<std::string>{"Singleton already created", "Singleton already created"}));
    }
    // The first object is still alive, but the end of the second clears the pointer and does not
    // hand it back.
    EXPECT_EQ(IAISettings::getInstance(), nullptr);
}

TEST(AISettings, CountsAreSetOnceWithAnAssertionThenTakeTheNewValue)
{
    MessageCapture capture;
    AISettings settings;
    settings.setMaxBotCount(12);
    // Setting a count again raises the assertion and still stores the new value, as long as no
    // table has been sized by it. The first call of each setter is silent, hence two messages in
    // all.
    settings.setMaxBotCount(16);
    EXPECT_EQ(settings.getMaxBotCount(), 16);
    settings.setVehicleCount(2);
    settings.setVehicleCount(3);
    EXPECT_EQ(settings.getVehicleCount(), 3);
    ASSERT_EQ(capture.messages().size(), 2u);
    EXPECT_EQ(capture.messages()[0].expression, "m_maxBotCount == -1");
    EXPECT_EQ(capture.messages()[0].text, "Bot count has already been set!");
    EXPECT_EQ(capture.messages()[1].text, "Vehicle count has already been set!");
}

// Fault: the tables were sized by the first count; a later count would index past them.
TEST(AISettings, ACountKeepsItsValueWhileTablesSizedByItExist)
{
    MessageCapture capture;
    AISettings settings;
    settings.setVehicleCount(1);
    settings.setBehaviourCount(2);
    // Storing the first behaviour creates the tables, here for 1 vehicle and 2 behaviours. From
    // now on both counts are fixed.
    settings.setBehaviour(0, 1, behaviour(1));
    capture.clear();
    settings.setBehaviourCount(5);
    settings.setVehicleCount(4);
    EXPECT_EQ(settings.getBehaviourCount(), 2);
    EXPECT_EQ(settings.getVehicleCount(), 1);
    // A held count is reported twice, by the set-once assertion and by a warning that the value is
    // refused.
    EXPECT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"Behaviour count has already been set!",
                                                                 "Vehicle count has already been set!"}));
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
    // Index 4 would fit the refused count of 5 but not the kept count of 2, so nothing is stored
    // and the lookup gives null.
    settings.setBehaviour(0, 4, behaviour(4));
    EXPECT_EQ(settings.getBehaviour(0, 4), nullptr);
}

// Fault: counts of 0 or less size nothing; player and behaviour ids are 8
// bits; a huge count or world size would exhaust memory.
TEST(AISettings, OutOfRangeCountsAndWorldSizesAreRefused)
{
    MessageCapture capture;
    AISettings settings;
    // The refused calls in this test are two each for bots, vehicles, behaviours and world size,
    // which makes the 8 warnings counted below.
    settings.setMaxBotCount(0);
    settings.setMaxBotCount(257);
    settings.setVehicleCount(-3);
    settings.setVehicleCount(2000000000);
    settings.setBehaviourCount(0);
    settings.setBehaviourCount(257);
    EXPECT_EQ(settings.getMaxBotCount(), -1);
    EXPECT_EQ(settings.getVehicleCount(), -1);
    EXPECT_EQ(settings.getBehaviourCount(), -1);
    // 256 is the highest count that 8-bit ids can serve, with ids 0 to 255.
    settings.setMaxBotCount(256);
    EXPECT_EQ(settings.getMaxBotCount(), 256);
    // One axis out of range is enough to refuse the pair: 32 is too small here, 131072 too large
    // in the next call.
    settings.setWorldMapSize(32.0f, 512.0f);
    settings.setWorldMapSize(512.0f, 131072.0f);
    EXPECT_EQ(capture.texts(DTWarning).size(), 8u);
    EXPECT_TRUE(capture.contains(DTWarning, "Error: The number of bots must be 1 to 256, not 257"));
    // A refused value is not stored, so the count was still unset when 256 arrived and the
    // set-once assertion stayed silent.
    EXPECT_TRUE(capture.texts(DTAssert).empty());
    // Both limits, 64 and 65536, are themselves allowed.
    settings.setWorldMapSize(64.0f, 65536.0f);
    capture.clear();
    EXPECT_FLOAT_EQ(settings.getWorldMapSizeZ(), 65536.0f);
}

TEST(AISettings, GridDimensionsAndSideCountsThatWouldSizeTheAIsGridsWronglyAreRefused)
{
    MessageCapture capture;
    AISettings settings;
    // Each side gets grids of dimension x dimension cells when the AI starts.
    for (int32_t dimension : {0, -5, 257, 100000})
        settings.setInformationGridDimension(dimension);
    for (int32_t sides : {-1, 3, 1000000})
        settings.setNSides(sides);
    // Refused values leave the defaults in place. Four dimensions and three side counts give the 7
    // warnings.
    EXPECT_EQ(settings.getInformationGridDimension(), 32);
    EXPECT_EQ(settings.getNSides(), 0);
    EXPECT_EQ(capture.texts(DTWarning).size(), 7u);
    // The upper bounds themselves, 256 and 2, are accepted.
    settings.setInformationGridDimension(256);
    settings.setNSides(2);
    EXPECT_EQ(settings.getInformationGridDimension(), 256);
    EXPECT_EQ(settings.getNSides(), 2);
}

TEST(AISettings, TheWorldSizeGettersCheckTheSizeAndCompareItWithTheEngines)
{
    MessageCapture capture;
    AISettings settings;
    // Reading an unset size still returns 0, but with an assertion and a warning.
    EXPECT_FLOAT_EQ(settings.getWorldMapSizeX(), 0.0f);
    EXPECT_EQ(capture.texts(DTAssert),
              (std::vector<std::string>{"Invalied map X size (probably the size hasn't been set yet"}));
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    // 4096 agrees with the size the engine reports in this test, so both getters stay silent; 512
    // does not, and reading it warns. The comparison happens on reading, not on setting.
    settings.setWorldMapSize(4096.0f, 4096.0f);
    capture.clear();
    settings.getWorldMapSizeX();
    settings.getWorldMapSizeZ();
    EXPECT_TRUE(capture.messages().empty());
    settings.setWorldMapSize(512.0f, 512.0f);
    settings.getWorldMapSizeZ();
    EXPECT_TRUE(capture.contains(
        DTWarning, "The AI Map size and the Engine map size does not match (one of them could be unitialized)!"));
}

TEST(AISettings, VehiclesByIdAndName)
{
    MessageCapture capture;
    AISettings settings;
    // Without a vehicle count there is no range to check the id against, so the name is dropped
    // and id 0 stays empty.
    settings.setVehicle(0, "Car");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Number of vehicles must be set first"));
    EXPECT_EQ(settings.getVehicleName(0), "");
    settings.setVehicleCount(4);
    // The ids may be filled in any order and with gaps. With a count of 4 they run from 0 to 3, so
    // 4 is refused.
    settings.setVehicle(3, "Boat");
    settings.setVehicle(1, "Car");
    settings.setVehicle(4, "Plane");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Illegal vehicle id"));
    EXPECT_EQ(settings.getVehicleName(3), "Boat");
    EXPECT_EQ(settings.getVehicleName(1), "Car");
    EXPECT_EQ(settings.getVehicleId("Boat"), 3);
    capture.clear();
    // Id 2 is within range but was never named: the answer is an empty string with a warning. An
    // unknown name gives -1, also with a warning.
    EXPECT_EQ(settings.getVehicleName(2), "");
    EXPECT_EQ(settings.getVehicleId("Tank"), -1);
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Vehicle hasn't been set", "Vehicle Tank is unknown."}));
}

TEST(AISettings, VehicleGroupsKeepTheFirstIdOfANameAndRefuseBadIndexes)
{
    MessageCapture capture;
    AISettings settings;
    settings.setVehicleCount(2);
    settings.createVehicleGroup("Ground");
    settings.createVehicleGroup("Air");
    // The repeated name still makes a third group with id 2, but a lookup by name finds the first
    // one, id 0.
    settings.createVehicleGroup("Ground");
    EXPECT_EQ(settings.getNumberOfVehicleGroups(), 3);
    EXPECT_EQ(settings.getVehicleGroupId("Ground"), 0);
    // A vehicle that has not been added to a group belongs to group 0.
    EXPECT_EQ(settings.getVehicleGroup(1), 0);
    settings.addVehicleToVehicleGroup(1, "Air");
    EXPECT_EQ(settings.getVehicleGroup(1), 1);
    EXPECT_EQ(settings.getVehicleGroupName(1), "Air");
    EXPECT_TRUE(capture.messages().empty());

    // An unknown group name raises an assertion and leaves the vehicle in its former group.
    settings.addVehicleToVehicleGroup(1, "Sea");
    EXPECT_EQ(settings.getVehicleGroup(1), 1);
    ASSERT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"Sea is an unknown group."}));
    settings.addVehicleToVehicleGroup(2, "Air");
    EXPECT_EQ(settings.getVehicleGroup(5), -1);
    EXPECT_EQ(settings.getVehicleGroupName(3), "");
    EXPECT_EQ(settings.getVehicleGroupName(-1), "");
    // One warning each for vehicle 2 and vehicle 5, where the count is 2, and for groups 3 and -1,
    // where ids run from 0 to 2.
    EXPECT_EQ(capture.texts(DTWarning).size(), 4u);
}

TEST(AISettings, BehaviourTablesCheckTheirIndexesAndReportOverwrites)
{
    MessageCapture capture;
    AISettings settings;
    // With both counts unset all four checks report, in this order, and the behaviour is dropped.
    // Once the counts exist, only the bad index itself is reported.
    settings.setBehaviour(0, 0, behaviour(0));
    EXPECT_EQ(capture.texts(DTAssert),
              (std::vector<std::string>{"Behaviour count has not been initialized or is set to zero!",
                                        "Vehicle count has not been initialized or is set to zero!",
                                        "Bad behaviour index: 0", "Bad vehicle type index: 0"}));
    settings.setVehicleCount(2);
    settings.setBehaviourCount(3);
    capture.clear();
    settings.setBehaviour(1, 3, behaviour(3));
    settings.setBehaviour(-1, 0, behaviour(0));
    EXPECT_EQ(capture.texts(DTAssert),
              (std::vector<std::string>{"Bad behaviour index: 3", "Bad vehicle type index: -1"}));
    capture.clear();
    settings.setBehaviour(1, 2, behaviour(2));
    auto replacement = behaviour(2);
    // The address is taken before ownership moves into the settings; afterwards the local pointer
    // is empty and could not be compared.
    BotBehaviour* second = replacement.get();
    settings.setBehaviour(1, 2, std::move(replacement));
    EXPECT_EQ(capture.texts(DTAssert),
              (std::vector<std::string>{"Behaviour 2 for vehicle type 1 has already been set"}));
    // Overwriting is reported but done: the later behaviour is the one that is found.
    EXPECT_EQ(settings.getBehaviour(1, 2), second);
    // Storing a behaviour does not make it the default; that takes a call of its own, which refers
    // to the object already in the table.
    EXPECT_EQ(settings.getDefaultBehaviour(1), nullptr);
    settings.setDefaultBehaviour(1, 2);
    EXPECT_EQ(settings.getDefaultBehaviour(1), second);
    capture.clear();
    // Vehicle 0 has no behaviour 1, so the default is refused and stays null.
    settings.setDefaultBehaviour(0, 1);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].expression, "m_behaviourPool[vehicleTypeId][behaviourId] != 0");
    EXPECT_EQ(settings.getDefaultBehaviour(0), nullptr);
    // Plan generators have their own slots: one can be stored for vehicle 0 and behaviour 1
    // although no behaviour is stored there.
    settings.setPlanGenerator(0, 1, std::make_unique<BotBehaviourPattern>("BBPIdle2d", 1));
    EXPECT_NE(settings.getPlanGenerator(0, 1), nullptr);
    EXPECT_EQ(settings.getPlanGenerator(1, 1), nullptr);
}

// A recording stand-in for a vehicle type's plan interpreter.
struct RecordingInterpreter final : IPlanInterpreter {
    // The list is static because the factory is a plain function pointer and cannot carry a
    // recorder. All interpreters write into it, so a test must clear it before use.
    static std::vector<std::string>& calls()
    {
        static std::vector<std::string> list;
        return list;
    }
    // Notes the count it was asked for, so the list shows when each interpreter was built relative
    // to the calls on it.
    static std::unique_ptr<IPlanInterpreter> make(int32_t count)
    {
        calls().push_back("made " + std::to_string(count));
        return std::make_unique<RecordingInterpreter>();
    }
    bool interpret(BAPStatement*, Bot*, bool&, bool&) override { return false; }
    bool addEntry(ai::BotLodLevel level, BAPEntry*) override
    {
        calls().push_back("add from " + std::to_string(level));
        return true;
    }
    bool addEntry(BAPEntry*) override
    {
        calls().push_back("add");
        return true;
    }
    bool removeEntry(ai::BotLodLevel level, BAPEntry*) override
    {
        calls().push_back("remove from " + std::to_string(level));
        return true;
    }
    // Answers false where the other recorded calls answer true, so the test can see that the
    // interpreter's own result is passed back.
    bool activateDefault(ai::BAPStatementType type, ai::BotLodLevel level) override
    {
        calls().push_back("activate " + std::to_string(type) + " from " + std::to_string(level));
        return false;
    }
};

TEST(AISettings, InterpreterOperationsGoToTheVehicleTypesInterpreter)
{
    MessageCapture capture;
    RecordingInterpreter::calls().clear();
    AISettings settings;
    EXPECT_FALSE(settings.addInterpreterEntry(0, nullptr));
    EXPECT_TRUE(capture.contains(DTAssert, "Bad vehicle type index: 0"));
    settings.setVehicleCount(2);
    EXPECT_FALSE(settings.addInterpreterEntry(1, nullptr)); // no interpreters without a factory
    EXPECT_EQ(settings.getInterpreter(1), nullptr);

    // A new object is used because the first one has already handled a valid index without a
    // factory. The capture also takes the messages raised by a second instance.
    AISettings withInterpreters;
    withInterpreters.setVehicleCount(2);
    // The factory is needed only at the first interpreter call, not when the count is set.
    AI::setPlanInterpreterFactory(&RecordingInterpreter::make);
    EXPECT_TRUE(withInterpreters.addInterpreterEntry(1, ai::BLLMedium, nullptr));
    EXPECT_TRUE(withInterpreters.addInterpreterEntry(0, nullptr));
    EXPECT_TRUE(withInterpreters.removeInterpreterEntry(1, ai::BLLFull, nullptr));
    EXPECT_FALSE(withInterpreters.activateDefaultInterpreter(0, ai::BAPSTSense, ai::BLLLight));
    // Cleared again so that later tests get no recording interpreters; those already built stay
    // with the settings.
    AI::setPlanInterpreterFactory(nullptr);
    EXPECT_NE(withInterpreters.getInterpreter(0), nullptr);
    // The first call builds the interpreters for both vehicle types before it passes its entry on,
    // hence two lines with "made" ahead of the first "add". The levels are recorded as numbers:
    // full is 0, medium 1 and light 2.
    EXPECT_EQ(RecordingInterpreter::calls(),
              (std::vector<std::string>{"made 31", "made 31", "add from 1", "add", "remove from 0",
                                        "activate 18 from 2"}));
    // The interpreters exist: the vehicle count is held.
    withInterpreters.setVehicleCount(3);
    EXPECT_EQ(withInterpreters.getVehicleCount(), 2);
}

TEST(AISettings, SidesOtherThanOneAndTwoAreRefused)
{
    MessageCapture capture;
    AISettings settings;
    const float weights[] = {1.0f};
    settings.setStandardPersonality(weights, 2);
    settings.setStandardPersonality(weights, 3);
    // An address that is never followed; being non-null, it shows that side 0 is refused rather
    // than a null pointer being stored.
    settings.setStandardMoralAdmin(reinterpret_cast<BotMoralAdmin*>(16), 0);
    // The pointer is kept as given and the values are not copied, so the array must outlive its
    // use by the settings.
    EXPECT_EQ(settings.getStandardPersonality(2), weights);
    EXPECT_EQ(settings.getStandardPersonality(3), nullptr);
    EXPECT_EQ(settings.getStandardMoralAdmin(0), nullptr);
    // One warning for each refused setter call. The getters answer null for a wrong side without a
    // warning.
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
}

TEST(AISettings, ResetReturnsTheCountsToUnsetAndDropsTheTables)
{
    AISettings settings;
    settings.setVehicleCount(1);
    settings.setBehaviourCount(1);
    settings.setMaxBotCount(8);
    settings.setVehicle(0, "Car");
    settings.setBehaviour(0, 0, behaviour(0));
    settings.reset();
    EXPECT_EQ(settings.getVehicleCount(), -1);
    EXPECT_EQ(settings.getBehaviourCount(), -1);
    EXPECT_EQ(settings.getMaxBotCount(), -1);
    EXPECT_EQ(settings.getBehaviour(0, 0), nullptr);
    // After a reset the count can be set anew. The vehicle name stored earlier does not come back
    // with the new table.
    settings.setVehicleCount(1);
    EXPECT_EQ(settings.getVehicleId("Car"), -1);
}

TEST(AISettings, TheViewDistanceReachesTheActiveBots)
{
    halvo::test::TwoBots manager;
    // A deactivated bot is passed over, so its view distance stays 0 while the active bot gets
    // 250.
    manager.bots[1].deactivated = true;
    AISettings settings;
    settings.setViewDistance(250.0f);
    EXPECT_FLOAT_EQ(settings.getViewDistance(), 250.0f);
    EXPECT_FLOAT_EQ(manager.bots[0].viewDistance, 250.0f);
    EXPECT_FLOAT_EQ(manager.bots[1].viewDistance, 0.0f);
}

} // namespace
