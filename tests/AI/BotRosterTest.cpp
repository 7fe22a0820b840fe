// The AI main object's roster of stand-in bots over game players: bots live
// once their soldiers do, lose their players safely, are reused, size the
// path searches; the strategic AIs take turns, and a map restart resets
// them with the collision handler.
#include <gtest/gtest.h>

#include "AI/IAISettings.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../Engine/World/TestPlayers.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "../support/TestSupport.h"
#include "AI/AICollisionHandler.h"
#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/AITemplateManagers.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AI/SAI.h"
#include "AITestSupport.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Core/DebugMessage.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using halvo::test::MessageCapture;
using halvo::test::StandInPlayer;
using halvo::test::TemplateTestWorld;

namespace botRosterTest {
namespace {

// A soldier lives as its stand-in player says.
class LifeQueries final : public IAIGameQueries {
public:
    // Installs itself as the game's answers for as long as it lives, and takes itself out again so
    // that no pointer to it stays behind.
    LifeQueries() { AI::setGameQueries(this); }
    ~LifeQueries() override { AI::setGameQueries(nullptr); }
    bool isSoldier(IObject*) override { return true; }
    int32_t getActiveItem(IObject*) override { return 0; }
    int32_t getRounds(IObject*) override { return 0; }
    int32_t getMagazineCount(IObject*) override { return 0; }
    void addRounds(IObject*, int32_t) override {}
    float getReloadRate(IObject*) override { return 0.0f; }
    // The cast holds only because the tests hand the AI no players other than StandInPlayer
    // objects.
    bool isPlayerAlive(IPlayer* player) override { return static_cast<StandInPlayer*>(player)->alive; }
    int32_t getPlayerTeam(IPlayer* player) override { return static_cast<StandInPlayer*>(player)->gameTeam; }
};

class BotRosterTest : public ::testing::Test {
protected:
    BotRosterTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        // The settings have to be in place before AIMain is initialised, since init makes one
        // spare bot for each bot allowed, here nine.
        for (const char* line : {"aiSettings.setMaxNBots 9", "aiSettings.setNSides 2", "aiSettings.setWorldMapSize 512 512",
                                 "AITemplate.create Trooper"})
            halvo::test::runAI(line);
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        m_main = std::make_unique<AIMain>();
        m_main->init();
    }
    ~BotRosterTest() override
    {
        // The AI goes first, while the objects and players its bots point at still exist. The
        // objects follow, newest first, then the players, and the AI's global state last.
        m_main.reset();
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->release();
        // destroy takes the player out of m_players, which is what ends this loop.
        while (!m_players.empty())
            destroy(m_players.back());
        AI::kill();
    }

    // A player of the game (owned here until destroyed).
    StandInPlayer* player(const std::string& name, int32_t id)
    {
        auto* made = new StandInPlayer(name);
        made->setId(id);
        m_installed.manager.addPlayer(made);
        m_players.push_back(made);
        return made;
    }
    void destroy(StandInPlayer* player)
    {
        // The player leaves the game's list before it is deleted, so the list never holds a freed
        // player. The AI is not told; it has to find out by itself.
        m_installed.manager.removePlayer(player);
        std::erase(m_players, player);
        delete player;
    }
    // A living soldier of the side for the player, with its AI object.
    AIObject* spawn(StandInPlayer* p, int32_t side, const char* aiTemplate = "Trooper")
    {
        IObject* soldier = objectTemplateManager->getTemplateByName("Box")->createObject();
        m_objects.push_back(soldier);
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate(aiTemplate), soldier);
        soldier->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        // The soldier holds the AI object from here on, so this gives up only the creator's
        // reference and the pointer stays good for the return.
        ai->release();
        ai->setSide(side);
        p->vehicle = soldier;
        // This flag is what LifeQueries answers with, so the bot counts as alive from the next
        // tick and not at once.
        p->alive = true;
        return ai;
    }
    void tick()
    {
        m_main->addTime(1.0f / 30.0f);
        m_main->update();
    }
    BotManager& bots() { return *m_main->getBotManager(); }
    int32_t searchResources() { return IAIPathfinding::getInstance()->getNAStarResources(); }

    TemplateTestWorld m_world;
    halvo::test::InstalledPlayerManager m_installed;
    LifeQueries m_queries;
    std::vector<IObject*> m_objects;
    std::vector<StandInPlayer*> m_players;
    std::unique_ptr<AIMain> m_main;
};

TEST_F(BotRosterTest, ABotLivesOnceItsSoldierDoesAndLetsGoOfAPlayerTheGameDestroyed)
{
    MessageCapture capture;
    StandInPlayer* alpha = player("Alpha", 255);
    ASSERT_TRUE(m_main->addBot(alpha, 1, "KTAssault"));
    Bot* bot = bots().getBotOfPlayerId(255);
    ASSERT_NE(bot, nullptr);
    tick();
    EXPECT_FALSE(capture.contains(DTDebug, "Bot 0 alive 'Alpha'")) << "no soldier yet";
    AIObject* soldier = spawn(alpha, 1);
    tick();
    EXPECT_TRUE(capture.contains(DTDebug, "Bot 0 alive 'Alpha'"));
    EXPECT_EQ(bots().getBotOfObject(soldier), bot);
    EXPECT_EQ(m_main->removeBot(255), false) << "a living bot cannot be removed";

    // Kicked while alive: the game destroys the player without a word to the AI.
    destroy(alpha);
    // The roster notices in its own frame that the player is gone. It then deactivates the bot,
    // and neither the player's id nor the soldier leads to it any more.
    tick();
    EXPECT_TRUE(bot->isDeactivated());
    EXPECT_EQ(bots().getNumberOfActiveBots(), 0u);
    EXPECT_EQ(bots().getBotOfPlayerId(255), nullptr);
    EXPECT_EQ(bots().getBotOfObject(soldier), nullptr);
    EXPECT_FALSE(m_main->removeBot(255));

    // The next bot player gets the same bot; a map restart and the loss of
    // that player too leave nothing pointing at freed players.
    StandInPlayer* bravo = player("Bravo", 254);
    ASSERT_TRUE(m_main->addBot(bravo, 2, "KTSniper"));
    // The count stays at 1 because the deactivated bot is taken up again instead of a second one
    // being made.
    EXPECT_EQ(bots().getBotCount(), 1u);
    EXPECT_EQ(bots().getBotOfPlayerId(254), bot);
    spawn(bravo, 2);
    tick();
    // No strategic AI is set here that could refuse its reset, so the restart succeeds.
    EXPECT_TRUE(m_main->resetForMapRestart());
    destroy(bravo);
    tick();
    tick();
    EXPECT_EQ(bots().getNumberOfDeactivatedBots(), 1u);

    // A bot made before its player joined the game's list is not taken for
    // one whose player left.
    StandInPlayer late("Late");
    late.setId(120);
    ASSERT_TRUE(m_main->addBot(&late, 1, "KTAssault"));
    tick();
    EXPECT_EQ(bots().getNumberOfDeactivatedBots(), 0u) << "the deactivated bot was reused, and stays in play";
    m_installed.manager.addPlayer(&late);
    spawn(&late, 1);
    tick();
    EXPECT_EQ(bots().getAliveCount(), 1u);
    // Now that the player has been in the list, its absence does count as a loss, unlike in the
    // tick before it joined.
    m_installed.manager.removePlayer(&late);
    tick();
    EXPECT_EQ(bots().getNumberOfDeactivatedBots(), 1u);
    EXPECT_TRUE(capture.texts(DTAssert).empty());
}

TEST_F(BotRosterTest, PathSearchesFollowTheBotCountAndTheRosterStopsAtTheMaximum)
{
    MessageCapture capture;
    // One search per bot up to seven bots, then half of them rounded up: 8 bots give 9 / 2 = 4 and
    // 9 bots give 10 / 2 = 5.
    const int32_t expected[] = {1, 2, 3, 4, 5, 6, 7, 4, 5};
    for (int32_t n = 0; n < 9; ++n) {
        ASSERT_TRUE(m_main->addBot(player("P" + std::to_string(n), n), 1, "KTAssault"));
        EXPECT_EQ(searchResources(), expected[n]) << "(n + 1) / 2 from 8 bots on, bots: " << n + 1;
    }
    EXPECT_FALSE(m_main->addBot(player("Tenth", 9), 1, "KTAssault")) << "the settings allow 9";
    EXPECT_EQ(bots().getBotCount(), 9u);

    // The console's way: the player's soldier becomes the bot's at once, and
    // the searches are n / 2.
    ASSERT_TRUE(m_main->restart());
    // A restart empties the roster; init then makes the spare bots anew.
    m_main->init();
    ASSERT_EQ(bots().getSpareBotCount(), 9u) << "one made in advance per allowed bot";
    for (int32_t n = 0; n < 8; ++n)
        ASSERT_TRUE(m_main->addBot(m_players[size_t(n)], 1, "KTAssault"));
    EXPECT_EQ(bots().getSpareBotCount(), 9u) << "the game's path makes its own";
    // The players outlast the restart. This one is "P8" with id 8; the refused tenth player stands
    // behind it.
    StandInPlayer* ninth = m_players[8];
    EXPECT_FALSE(m_main->addBotForPlayer(ninth, 1)) << "no soldier to play in";
    EXPECT_TRUE(capture.contains(DTAssert, "No object as equipment."));
    spawn(ninth, 1);
    ASSERT_TRUE(m_main->addBotForPlayer(ninth, 1));
    // The console's way takes one of the bots made in advance, where the game's way left all nine
    // alone.
    EXPECT_EQ(bots().getSpareBotCount(), 8u);
    EXPECT_EQ(bots().getBotOfPlayerId(8)->getPlayerName(), "P8");
    // Nine bots give 9 / 2 = 4 here, while the ninth bot added the game's way brought 5.
    EXPECT_EQ(searchResources(), 4);
    // The other eight bots have players without soldiers, so only the ninth counts as alive.
    EXPECT_EQ(bots().getAliveCount(), 1u) << "lives without waiting for a spawn";
    EXPECT_FALSE(m_main->addBotForPlayer(ninth, 1)) << "a bot plays that player already";
}

// Records its turns and resets into a shared log.
class RecordingSAI final : public SAI {
public:
    // The log is held by reference and shared between the sides, which keeps their turns in one
    // common order. It has to exist for as long as updates are run.
    RecordingSAI(int32_t side, std::vector<std::pair<int32_t, float>>& turns, bool resets)
        : m_side(side), m_turns(turns), m_resets(resets)
    {
    }
    void update(float share) override { m_turns.emplace_back(m_side, share); }
    bool reset() override
    {
        ++resetCount;
        // The answer is fixed when the object is made, so a test can choose the side at which a
        // map restart stops.
        return m_resets;
    }
    void addBot(int32_t index) override { added.push_back(index); }
    int resetCount = 0;
    std::vector<int32_t> added;

private:
    int32_t m_side;
    std::vector<std::pair<int32_t, float>>& m_turns;
    bool m_resets;
};

TEST_F(BotRosterTest, StrategicAIsRunOneSideAFrameInTurnAndAMapRestartStopsAtAFailedReset)
{
    std::vector<std::pair<int32_t, float>> turns;
    auto first = std::make_unique<RecordingSAI>(1, turns, false);
    auto second = std::make_unique<RecordingSAI>(2, turns, true);
    // The plain pointers are taken before ownership moves to AIMain, and they stay valid while it
    // keeps the strategic AIs.
    RecordingSAI* side1 = first.get();
    RecordingSAI* side2 = second.get();
    m_main->setSAI(1, std::move(first));
    m_main->setSAI(2, std::move(second));
    tick();
    EXPECT_TRUE(turns.empty()) << "not enabled";
    m_main->setSAIEnabled(true);
    for (int i = 0; i < 4; ++i)
        tick();
    // A side gets only a small part of the frame: 1/30 s times 0.02375, about 0.00079 s.
    const float share = float((1.0 / 30.0) * 0.2 * 0.125 * 0.95);
    ASSERT_EQ(turns.size(), 4u);
    for (size_t i = 0; i < turns.size(); ++i) {
        // Even frames belong to side 1 and odd ones to side 2. The tick before enabling used up no
        // turn, so side 1 is still first.
        EXPECT_EQ(turns[i].first, int32_t(i % 2) + 1) << "frame " << i + 1;
        EXPECT_NEAR(turns[i].second, share, 1e-7f);
    }
    ASSERT_TRUE(m_main->addBot(player("Alpha", 3), 2, "KTAssault"));
    // Only the strategic AI of the bot's own side hears of it, and by the bot's index, 0 for the
    // first bot.
    EXPECT_EQ(side2->added, std::vector<int32_t>{0});

    // Side 1 cannot reset: side 2 is left alone, the shots are forgotten all the same.
    AICollisionHandler& handler = *m_main->getCollisionHandler();
    IObject* shot = objectTemplateManager->getTemplateByName("Box")->createObject();
    m_objects.push_back(shot);
    handler.trackShot(0, shot, Vec3(10.0f, 0.0f, 0.0f));
    // The strategic areas are reset whatever the sides answer.
    struct CountingArea final : IAIStrategicArea {
        // The count lives outside the area, so it can still be read after clear has dropped the
        // area.
        explicit CountingArea(int& n) : count(n) {}
        const std::string& getName() const override { return name; }
        bool getFirstState() const override { return false; }
        float score(const Vec3&, float) const override { return 0.0f; }
        bool hasObjectTypeFlag(int32_t) const override { return false; }
        bool isExcludedForSide(int32_t) const override { return false; }
        bool isAllowedVehicleGroup(int32_t) const override { return true; }
        void resetPlayState() override { ++count; }
        int& count;
        std::string name = "Area";
    };
    std::unique_ptr<AIStrategicObjectManager> ownAreas;
    // Makes a manager only if there is none yet. The new one is then what getInstance returns, and
    // it lasts until the end of the test.
    if (AIStrategicObjectManager::getInstance() == nullptr)
        ownAreas = std::make_unique<AIStrategicObjectManager>();
    int areaResets = 0;
    AIStrategicObjectManager::getInstance()->addArea(std::make_unique<CountingArea>(areaResets));
    // The false comes from side 1. The areas and the shots are reset even so, and only the sides
    // after the failing one are passed over.
    EXPECT_FALSE(m_main->resetForMapRestart());
    EXPECT_EQ(areaResets, 1);
    AIStrategicObjectManager::getInstance()->clear();
    EXPECT_EQ(side1->resetCount, 1);
    EXPECT_EQ(side2->resetCount, 0);
    EXPECT_FALSE(handler.getShot(0)->active);
}

TEST_F(BotRosterTest, AShotFiredWhileACollisionQueryWaitsIsFollowedAndItsRecordReachesTheQuery)
{
    StandInPlayer* alpha = player("Alpha", 3);
    ASSERT_TRUE(m_main->addBot(alpha, 1, "KTAssault"));
    spawn(alpha, 1);
    tick();
    auto* bot = static_cast<BotMain*>(bots().getBotOfPlayerId(3));
    ASSERT_NE(bot, nullptr);
    const int32_t index = bot->getBotNumber();
    AICollisionHandler& handler = *m_main->getCollisionHandler();
    IObject* shot = objectTemplateManager->getTemplateByName("Box")->createObject();
    m_objects.push_back(shot);
    shot->setAbsolutePosition(Vec3(0.0f, 0.0f, 0.0f));

    handler.onBotFired(*bot, index, shot, 77, Vec3());
    EXPECT_FALSE(handler.getShot(index)->active) << "no query waits: not followed";

    bool accepted = false;
    // An open request is what makes the handler follow the bot's next shot. The aim lies 10 units
    // from the shot's start at the origin.
    bot->getCollisionQuery().request(accepted, 5, Vec3(10.0f, 0.0f, 0.0f), 1.0f);
    ASSERT_TRUE(accepted);
    handler.onBotFired(*bot, index, shot, 77, Vec3());
    EXPECT_EQ(bot->getTrackedShot(), 77);
    // About 4.5 units from the start, so the flight is not finished, but this position is kept for
    // the record.
    shot->setAbsolutePosition(Vec3(4.0f, 2.0f, 0.0f));
    handler.update();
    EXPECT_FALSE(handler.hasBotCollision(index)) << "short of the aimed-at distance";
    EXPECT_EQ(handler.getBotPoint(index), Vec3()) << "nothing to read before it finished";
    // At 12 units the shot is past the aim of 10, and this update closes the record.
    shot->setAbsolutePosition(Vec3(12.0f, 0.5f, 0.0f));
    handler.update();
    ASSERT_TRUE(handler.hasBotCollision(index));
    // Vector A is the earlier position, and its height of 2 matches the recorded value. The point
    // is where the flight finished, and vector B is the position aimed at.
    EXPECT_EQ(handler.getBotVectorA(index), Vec3(4.0f, 2.0f, 0.0f));
    EXPECT_EQ(handler.getBotPoint(index), Vec3(12.0f, 0.5f, 0.0f));
    EXPECT_EQ(handler.getBotVectorB(index), Vec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(handler.getBotValue(index), 2.0f);

    // The plan step copies the record into the query and clears it.
    bot->executePlanStep();
    const BotCollisionQuery::Result& result = bot->getCollisionQuery().getResult();
    EXPECT_TRUE(result.fromHandler);
    EXPECT_TRUE(result.pending);
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(result.handler.pointB, Vec3(12.0f, 0.5f, 0.0f));
    EXPECT_EQ(result.handler.vectorC, Vec3(10.0f, 0.0f, 0.0f));
    // Once the query holds its copy, the handler's record is free for the next shot.
    EXPECT_FALSE(handler.hasBotCollision(index));

    // Only the followed shot's removal clears the handler's record.
    bot->getCollisionQuery().setTarget(9, -1, 2.0f);
    bot->getCollisionQuery().request(accepted, 6, Vec3(10.0f, 0.0f, 0.0f), 3.0f);
    ASSERT_TRUE(accepted);
    // Back to the origin, so that the second flight does not begin at the place where the first
    // one ended.
    shot->setAbsolutePosition(Vec3());
    handler.onBotFired(*bot, index, shot, 78, Vec3());
    // Shot 77 has already been replaced by 78, so its late removal must not stop the flight being
    // followed now.
    bot->onShotRemoved(77);
    EXPECT_TRUE(handler.getShot(index)->active);
    bot->onShotRemoved(78);
    EXPECT_FALSE(handler.getShot(index)->active);
    // -1 stands for no tracked shot.
    EXPECT_EQ(bot->getTrackedShot(), -1);
}

TEST_F(BotRosterTest, TheConsoleAddsBotsForNamedPlayersAfterItsChecks)
{
    using halvo::test::runAI;
    StandInPlayer* alpha = player("Alpha", 200);
    StandInPlayer* bravo = player("Bravo", 201);
    MessageCapture capture;
    // The order matters, as each line runs on what the earlier ones set up. Side 3 is refused
    // before the missing behaviours are noticed, and those can only be reported while
    // setNBehaviours has not run. A null warning marks a line that is only preparation.
    const std::pair<const char*, const char*> refused[] = {
        {"AI.addUnspawnedBot Alpha 3 default Default", "Error: Side is invalid: 3"},
        {"AI.addUnspawnedBot Alpha 1 default Default", "Error: Number of behaviours has to be set first"},
        {"aiSettings.setNBehaviours 2", nullptr},
        {"aiSettings.createBehaviourModifiers Default", nullptr},
        {"AI.addUnspawnedBot Nobody 1 default Default", "Error: Player 'Nobody' doesn't exist"},
        {"AI.addUnspawnedBot Alpha 1 brave Default", "Error: BotMoralAdmin 'brave' doesn't exist"},
        {"AI.addUnspawnedBot Alpha 1 default Nope", "Error: Personality 'Nope' doesn't exist"},
        {"AI.addBot Bravo 2 default Default Ghost", "Error: Object 'Ghost' doesn't exist"},
        {"AI.addBot Bravo 2 default Default NoEquipment", "Error while adding bot"},
    };
    for (const auto& [line, warning] : refused) {
        // Drops the messages of the line before, so that the comparison sees exactly one warning.
        capture.clear();
        const std::string printed = runAI(line);
        if (warning != nullptr) {
            EXPECT_EQ(printed, "-1") << line;
            EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{warning}) << line;
        }
    }
    EXPECT_EQ(bots().getBotCount(), 0u);

    EXPECT_EQ(runAI("AI.addUnspawnedBot Alpha 1 default Default"), "0");
    EXPECT_EQ(bots().getAliveCount(), 0u) << "waits for its soldier";
    spawn(bravo, 2);
    // The same line failed in the table because Bravo had no soldier. Now it prints the new bot's
    // index, 1, and the bot is alive without a tick.
    EXPECT_EQ(runAI("AI.addBot Bravo 2 default Default NoEquipment"), "1");
    EXPECT_EQ(bots().getAliveCount(), 1u);
    EXPECT_TRUE(capture.contains(DTDebug, "Successfully added bot"));
    EXPECT_EQ(runAI("AI.getBotCount"), "2");
    // The bots have the ids 0 and 1, so 2 is the first one that finds nothing.
    EXPECT_EQ(runAI("AI.killBotId 2"), "Failed to find bot with id: 2.");
    EXPECT_EQ(runAI("AI.killBotId 0"), "Failed to kill bot Alpha id: 0.") << "the game did not kill him";
    EXPECT_EQ(alpha->getId(), 200);
}

TEST_F(BotRosterTest, ConsoleBotsTakeThePersonalityAndMoralAdminNamedOnTheirRow)
{
    using halvo::test::runAI;
    // Behaviour 0 is Idle and 1 is MoveTo, which sets the order of the weights below. A modifier
    // goes to the set created last, so Plain gets 1 and 1, and Brave 0.25 and 2. Plain becomes the
    // standard of both sides, so weights of Brave can only come from the command that names it.
    for (const char* line :
         {"aiSettings.setNBehaviours 2", "aiSettings.setBehaviour 0 Idle", "aiSettings.setBehaviour 1 MoveTo",
          "aiSettings.createBehaviourModifiers Plain", "aiSettings.setBehaviourModifier Idle 1",
          "aiSettings.setBehaviourModifier MoveTo 1", "aiSettings.setStandardPersonality Plain 1",
          "aiSettings.setStandardPersonality Plain 2", "aiSettings.setStandardMoralAdmin default 1",
          "aiSettings.setStandardMoralAdmin default 2", "aiSettings.createBehaviourModifiers Brave",
          "aiSettings.setBehaviourModifier Idle 0.25", "aiSettings.setBehaviourModifier MoveTo 2",
          "AITemplatePlugIn.create Unit TrooperUnit", "AITemplatePlugIn.equipmentType 0",
          "AITemplate.create UnitTrooper", "AITemplate.addType ITUnit", "AITemplate.addPlugIn TrooperUnit"})
        runAI(line);
    StandInPlayer* alpha = player("Alpha", 200);
    StandInPlayer* bravo = player("Bravo", 201);
    StandInPlayer* charlie = player("Charlie", 202);
    const auto weightsOf = [this](uint32_t index) {
        return static_cast<BotMain*>(bots().getBot(index))->getEffectiveWeights();
    };

    // Set up at once for the soldier its player controls.
    spawn(bravo, 2, "UnitTrooper");
    // The soldier is there before the command, so the weights of Brave apply without a tick or an
    // update.
    ASSERT_EQ(runAI("AI.addBot Bravo 2 default Brave NoEquipment"), "0");
    EXPECT_EQ(weightsOf(0), (std::vector<float>{0.25f, 2.0f}));
    EXPECT_EQ(static_cast<BotMain*>(bots().getBot(0))->getMoralAdminName(), "default");
    // Set up later, when its soldier lives: the set waits for it.
    ASSERT_EQ(runAI("AI.addUnspawnedBot Alpha 1 default Brave"), "1");
    spawn(alpha, 1, "UnitTrooper");
    runAI("AI.updateBot 1");
    EXPECT_EQ(weightsOf(1), (std::vector<float>{0.25f, 2.0f}));
    // Without a set of its own a bot has its side's standard one.
    spawn(charlie, 1, "UnitTrooper");
    // This way names no personality, so the bot falls back on Plain, the standard of side 1, with
    // 1 and 1.
    ASSERT_TRUE(m_main->addBotForPlayer(charlie, 1));
    EXPECT_EQ(weightsOf(2), (std::vector<float>{1.0f, 1.0f}));
}

TEST_F(BotRosterTest, ImpactEffectsWaitOutAFrameWithoutTimeLeftAndGoWithTheNext)
{
    for (int i = 0; i < 3; ++i)
        m_main->queueImpactEffect(Vec3(float(i), 0.0f, 0.0f), 1, 2);
    // A step of 0 leaves no budget: any measurable time ends the frame early.
    m_main->addTime(0.0f);
    m_main->update();
    EXPECT_EQ(m_main->getQueuedEffectCount(), 3u);
    // This frame has time to spend. Whatever it does not get to is dropped and not kept, so the
    // queue is empty however fast the machine is.
    tick();
    EXPECT_EQ(m_main->getQueuedEffectCount(), 0u) << "spawned as time allows, the rest dropped";
}

// A bot that wants a vehicle and hears of teammates taking one.
class WantingBot final : public Bot {
public:
    WantingBot(int32_t playerId, AIObject* vehicle, uint32_t wanted) : m_playerId(playerId), m_vehicle(vehicle), m_wanted(wanted) {}
    bool isDeactivated() const override { return false; }
    void setViewDistance(float distance) override { viewDistance = distance; }
    float getViewDistance() const override { return viewDistance; }
    float viewDistance = 0.0f;
    void setPlayerName(const std::string&) override {}
    int32_t getTeam() const override { return 1; }
    int32_t getPlayerId() const override { return m_playerId; }
    // The same kind of number, getInformation(1), names the bot's own equipment here and the
    // wanted vehicle in the test, so the manager can look up either.
    uint32_t getCurrentEquipment() const override { return m_vehicle->getInformation(1); }
    uint32_t getWantedVehicle() const override { return m_wanted; }
    void onTeammateUsedVehicle(IPlayer* player) override { toldOf.push_back(player); }
    std::vector<IPlayer*> toldOf;

private:
    int32_t m_playerId;
    AIObject* m_vehicle;
    uint32_t m_wanted;
};

TEST_F(BotRosterTest, ABotPlayerNamesTheVehicleItWantsAndHearsOfATeammateTakingOne)
{
    StandInPlayer* botPlayer = player("Bot", 5);
    StandInPlayer* mate = player("Mate", 6);
    StandInPlayer* enemy = player("Enemy", 7);
    // The bot and its mate share team 1, and the enemy is on team 2; who hears of a taken vehicle
    // depends on this.
    botPlayer->gameTeam = mate->gameTeam = 1;
    enemy->gameTeam = 2;
    AIObject* soldier = spawn(botPlayer, 1);
    AIObject* jeep = spawn(mate, 1);
    auto made = std::make_unique<WantingBot>(5, soldier, jeep->getInformation(1));
    WantingBot* bot = made.get();
    bots().createBot(std::move(made));
    // A new bot sees as far as the settings say.
    EXPECT_FLOAT_EQ(bot->getViewDistance(), IAISettings::getInstance()->getViewDistance());
    EXPECT_EQ(bots().getVehicleWantedBy(botPlayer), nullptr) << "not alive yet";
    // The tick brings the bot to life. It still gets no answer, since its player does not yet
    // carry the flag of an AI player.
    tick();
    EXPECT_EQ(bots().getVehicleWantedBy(botPlayer), nullptr) << "not a bot player";
    botPlayer->setFlags(c_playerIsAi);
    EXPECT_EQ(bots().getVehicleWantedBy(botPlayer), jeep->getObject());
    EXPECT_EQ(bots().getVehicleWantedBy(mate), nullptr);
    // The first argument took the vehicle and the second is the player to be told. The enemy is on
    // the other team and mate is no bot player, so only the third call reaches the bot.
    bots().onPlayerUsedBotVehicle(enemy, botPlayer);
    bots().onPlayerUsedBotVehicle(botPlayer, mate);
    bots().onPlayerUsedBotVehicle(mate, botPlayer);
    EXPECT_EQ(bot->toldOf, std::vector<IPlayer*>{mate});
}

} // namespace
} // namespace botRosterTest
