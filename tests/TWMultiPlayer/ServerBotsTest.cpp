// Bot players on the hosted demo level with a recording AI in place of the
// real one: the AI main object, the bot manager and the collision handler
// write down what the server tells them. The level counts as an AI level.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostedRoundTest.h"

#include "AI/AIConsoleMethods.h"
#include "AI/AIManagers.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotPlacementManager.h"
#include "AI/IAICollisionHandler.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObject/WorldServices.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/TWEnvironment.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "WorldObjTemplTW/TWSoldier.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/GameEnumerations.h"
#include "WorldObjTemplTW/TWSoldier.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

// Every report as one line: "<what> <player id>".
struct Reports {
    void note(const char* what, int32_t playerId) { lines.push_back(what + (" " + std::to_string(playerId))); }
    // Hands the lines over and leaves the list empty, so each check sees only what was reported
    // since the one before. The bots and hits lists are not touched.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
    // Ids in the order they were added. Removing a bot does not take its id out, so this counts
    // additions until a test clears it.
    std::vector<int32_t> bots;
    std::vector<std::pair<world::IObject*, world::IObject*>> hits;
};

// Installs itself as the world's AI main object when constructed and leaves null behind when
// destroyed. Dropping the recording AI is therefore how a test gets a server without a running AI.
class RecordingAIMain final : public world::IAIMain {
public:
    explicit RecordingAIMain(Reports& reports) : m_reports(reports) { world::aiMain = this; }
    ~RecordingAIMain() { world::aiMain = nullptr; }
    // The counts are constant because RecordingAI owns this object as a member; a release by the
    // server must not delete it.
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t) override { return nullptr; }
    bool isActive() override { return true; }
    void updateObject(IBase*) override {}
    void addTime(float) override {}
    bool update() override { return true; }
    // Makes no component for any object: a null result together with an interface id of 0.
    IBase* createAIComponent(const std::string&, world::IObject*, uint32_t& iid) override
    {
        iid = 0;
        return nullptr;
    }
    void initAIComponent(IBase*, uint32_t) override {}
    void refreshAIComponent(IBase*) override {}
    void setAIComponentSide(IBase*, int32_t) override {}
    void sendRadioMessage(int32_t, int32_t, int32_t, const Vec3&, float, bool) override {}
    // Accepts every bot, so a refusal seen in a test comes from the server. The id goes into bots
    // and the side into the line.
    bool addBot(world::IPlayer* player, int32_t side, const std::string&) override
    {
        m_reports.bots.push_back(player->getId());
        m_reports.lines.push_back("add " + std::to_string(player->getId()) + " side " + std::to_string(side));
        return true;
    }
    bool removeBot(int32_t playerId) override
    {
        m_reports.note("remove", playerId);
        return true;
    }

private:
    Reports& m_reports;
};

class RecordingBotManager final : public IBotManager {
public:
    explicit RecordingBotManager(Reports& reports) : m_reports(reports) {}
    // Derived from the recorded additions, so the number stays up after a removal;
    // getNumberOfActiveBots gives the same number.
    uint32_t getBotCount() override { return uint32_t(m_reports.bots.size()); }
    uint32_t getNumberOfActiveBots() override { return getBotCount(); }
    uint32_t getNumberOfDeactivatedBots() override { return 0; }
    Bot* getBotOfObject(IAIObject*) override { return nullptr; }
    Bot* getBot(uint32_t) override { return nullptr; }
    Bot* getBotOrNull(uint32_t) override { return nullptr; }
    Bot* getBotOfPlayerId(int32_t) override { return nullptr; }
    Bot* findBotByName(const std::string&) override { return nullptr; }
    Bot* getLastAddedBot() override { return nullptr; }
    void onEquipmentChanged(int32_t playerId, IAIObject*) override { m_reports.note("equipment", playerId); }
    void onBotKilled(int32_t playerId) override { m_reports.note("killed", playerId); }
    void onBotSpawned(int32_t playerId) override { m_reports.note("spawned", playerId); }
    void addDamage(float, uint32_t, uint32_t) override {}
    // Answers with whatever the test has put into wanted, for any player, which stands for the
    // vehicle the bot has chosen.
    world::IObject* getVehicleWantedBy(world::IPlayer*) override { return wanted; }
    void onPlayerUsedBotVehicle(world::IPlayer* player, world::IPlayer* bot) override
    {
        // The bot comes first in the line although it is the second argument: the bot gives way to
        // the player.
        m_reports.lines.push_back("give way " + std::to_string(bot->getId()) + " to " + std::to_string(player->getId()));
    }
    bool reset() override { return true; }
    void setShowBotSense(bool) override {}
    bool getShowBotSense() override { return false; }

    world::IObject* wanted = nullptr;

private:
    Reports& m_reports;
};

class RecordingCollisionHandler final : public IAICollisionHandler {
public:
    explicit RecordingCollisionHandler(Reports& reports) : m_reports(reports) {}
    // Hits go into a list of their own and not into the lines, so a round landing at some later
    // frame does not upset an exact comparison of reports.
    void onProjectileHit(world::IObject* projectile, world::IObject* hit, int32_t) override
    {
        m_reports.hits.push_back({projectile, hit});
    }
    void onProjectileRemoved(world::IObject*) override {}
    void onWeaponFired(world::IObject*) override {}
    // The name is added only if there is a damaged object, so a null one still gives a line.
    void onDamage(world::IObject* damaged, float, int32_t attacker, int32_t weapon) override
    {
        m_reports.lines.push_back("damage by " + std::to_string(attacker) + " weapon " + std::to_string(weapon) +
                                  (damaged != nullptr ? " to " + damaged->getName() : ""));
    }
    void onProjectileImpact(int32_t, int32_t, const Vec3&) override {}
    void update() override {}
    void clearAll() override { m_reports.lines.push_back("clear all"); }

private:
    Reports& m_reports;
};

// The AI as the game server reaches it, recording.
struct RecordingAI : Reports {
    // All three recorders write into the one Reports base, which is constructed before them and
    // destroyed after them. Sharing it keeps their reports in the order in which they happened,
    // across the three interfaces.
    RecordingAIMain main{*this};
    RecordingBotManager botManager{*this};
    RecordingCollisionHandler handler{*this};
};

class BotPlayersTest : public halvo::test::HostedRoundTest {
protected:
    // Without a server it stops before the recording AI is made, so m_ai stays null; every test
    // asserts the server before touching it.
    BotPlayersTest()
    {
        // The AI's settings hold the maximum bot count, and the game's AI
        // environment shows the bot spawner the spawn groups; nothing else
        // of the AI runs.
        AI::registerAIConsoleMethods();
        AI::reset();
        if (m_server == nullptr)
            return;
        m_server->setIsAiLevel(true);
        // Rounds add no bots of their own unless a test switches this on, which keeps player ids
        // and reports predictable.
        m_server->round().autoSpawnBots = false;
        m_ai = std::make_unique<RecordingAI>();
        // An environment is made only if none is installed yet, and the fixture then owns it.
        if (IAIEnvironment::getInstance() == nullptr)
            m_environment = std::make_unique<TWEnvironment>();
    }
    // The players are destroyed first, while the recording AI is still there to be told about
    // their bots. Then the recorders and the environment go, and the AI's managers last.
    ~BotPlayersTest() override
    {
        if (m_server != nullptr) {
            const world::PlayerList players = world::playerManager->getPlayers();
            for (world::IPlayer* p : players)
                m_server->players().destroyPlayer(p);
        }
        m_ai.reset();
        m_environment.reset();
        AI::kill();
    }

    // Looks the player up again on every call instead of keeping a pointer, so it gives null once
    // the player has been destroyed.
    TWPlayer* player(int32_t id) { return TWPlayer::from(world::playerManager->getPlayerById(id)); }
    // Each step is a thirtieth of a second, so 30 ticks are one second and 200 a little under
    // seven.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_server->update(1, 1.0f / 30.0f);
    }
    // Returns the id if the player is alive within four ticks and -1 if not, so a call can be
    // compared with the id in one line. The id must belong to an existing player, since the lookup
    // is used unchecked.
    int32_t spawnedOn(int32_t id, int32_t group)
    {
        player(id)->setSpawnGroup(group);
        player(id)->setKit(1);
        for (int i = 0; i < 4 && !player(id)->isAlive(); ++i)
            tick();
        return player(id)->isAlive() ? id : -1;
    }

    std::unique_ptr<RecordingAI> m_ai;
    std::unique_ptr<TWEnvironment> m_environment;
    // As a member it is listening before the constructor's body runs, so messages from the set-up
    // are captured too.
    halvo::test::MessageCapture capture;
};

} // namespace

TEST_F(BotPlayersTest, CreateAIPlayerSpawnsOnTheTeamsLowestUsableGroupWithItsKit)
{
    ASSERT_NE(m_server, nullptr);
    // Team 2's groups are 2 and 4: the first closed for bots, the second taken.
    world::SpawnGroup* group2 = world::getSpawnPointManager()->getGroup(2);
    ASSERT_NE(group2, nullptr);
    // With group 2 kept for humans, team 2's bot has to pass over its lowest group and take group
    // 4, whose centre stands in the table below.
    group2->onlyForHuman = true;
    tick(); // the countdown's first tick gives the teams their tickets
    const struct {
        const char* name;
        int32_t team;
        int32_t id;
        Vec3 groupCentre;
    } cases[] = {{"Alpha", 1, 255, Vec3(100, 0, 105)}, {"Bravo", 2, 254, Vec3(110, 0, 120)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ids are given out from 255 downwards, so the first bot gets 255 and the second 254.
        EXPECT_EQ(m_server->players().createAIPlayer(c.name, c.team, 1, Vec3()), c.id);
        TWPlayer* bot = player(c.id);
        ASSERT_NE(bot, nullptr);
        EXPECT_TRUE(bot->isAlive());
        EXPECT_TRUE(bot->testFlags(world::c_playerIsAi));
        EXPECT_TRUE(bot->testFlags(world::c_playerIsNetwork));
        EXPECT_TRUE(bot->isConnected());
        EXPECT_EQ(bot->getKit(), 1);
        EXPECT_EQ(bot->getTeam(), c.team);
        world::IObject* soldier = bot->getVehicle();
        ASSERT_TRUE(world::hasTemplateClass(soldier, world::c_templateClassSoldier));
        const Vec3 at = soldier->getAbsolutePosition();
        // Distances along x and z are added and height is left out: 4 and 2 off the centre still
        // pass, 5 and 2 do not.
        EXPECT_LE(std::abs(at.x - c.groupCentre.x) + std::abs(at.z - c.groupCentre.z), 6.0f);
        EXPECT_NE(std::find(m_ai->lines.begin(), m_ai->lines.end(), "spawned " + std::to_string(c.id)),
                  m_ai->lines.end());
    }
    EXPECT_EQ(m_ai->bots, (std::vector<int32_t>{255, 254}));
    // (The recording AI makes no AI objects: their assertions are not the bots'.)
    for (const std::string& text : capture.texts(DTAssert))
        EXPECT_EQ(text.find("Bot"), std::string::npos) << text;
}

TEST_F(BotPlayersTest, ABotWithoutAUsableGroupIsReportedAndStaysInItsCamera)
{
    ASSERT_NE(m_server, nullptr);
    // Closes every group of the team, so the spawner has nothing to choose from.
    for (int32_t number : world::getSpawnPointManager()->getGroupIdsOfTeam(2))
        world::getSpawnPointManager()->getGroup(number)->active = false;
    tick();
    const int32_t id = m_server->players().createAIPlayer("Bravo", 2, 1, Vec3());
    ASSERT_EQ(id, 255) << "the player stays, waiting";
    EXPECT_FALSE(player(id)->isAlive());
    EXPECT_TRUE(capture.contains(DTAssert, "Bot Bravo could not spawn, no available spawngroup found."));
    EXPECT_TRUE(capture.contains(DTAssert, "Spawning of bot Bravo failed."));
}

// Bravo and Alice go through the same steps of spawning in the car, leaving it and dying. His
// steps are compared report by report, while hers must leave the list empty.
TEST_F(BotPlayersTest, ABotsLifeReachesTheBotManagerAndAHumansDoesNot)
{
    ASSERT_NE(m_server, nullptr);
    const int32_t bot = m_server->players().createUnspawnedAIPlayer("Bravo", 1);
    const int32_t human = m_server->players().addLocalPlayer("Alice", 1);
    ASSERT_EQ(bot, 255);
    // Bots and humans draw from the same row of ids.
    ASSERT_EQ(human, 254);
    EXPECT_EQ(m_ai->take(), (std::vector<std::string>{"add 255 side 1"}));
    EXPECT_FALSE(player(bot)->isAlive()) << "an unspawned bot waits";
    EXPECT_TRUE(player(bot)->testFlags(world::c_playerIsNetwork));

    // Group 5's point seats the soldier in the car: the entry comes before the spawn.
    ASSERT_EQ(spawnedOn(bot, 5), bot);
    EXPECT_EQ(m_ai->take(), (std::vector<std::string>{"equipment 255", "spawned 255"}));
    ASSERT_FALSE(world::hasTemplateClass(player(bot)->getVehicle(), world::c_templateClassSoldier));
    // Back in his soldier the bot has other equipment, so leaving the car is reported just as
    // entering it was.
    EXPECT_TRUE(m_server->players().takePlayerOutOfVehicle(player(bot), false));
    EXPECT_EQ(m_ai->take(), (std::vector<std::string>{"equipment 255"}));
    // Dead for good here, so that Alice finds the car's seat free.
    IAISettingsModifier::getInstance()->setRespawnAllowed(false);
    m_server->rounds().killPlayer(player(bot), false);
    EXPECT_EQ(m_ai->take(), (std::vector<std::string>{"killed 255"}));

    // Alice spawns, enters, leaves and dies unheard.
    ASSERT_EQ(spawnedOn(human, 5), human);
    m_server->players().takePlayerOutOfVehicle(player(human), false);
    m_server->rounds().killPlayer(player(human), false);
    EXPECT_EQ(m_ai->take(), std::vector<std::string>{});
}

// The human is turned away from the car but its bot hears of it: she stays in her own soldier and
// exactly one request is recorded.
TEST_F(BotPlayersTest, AHumanFindingABotInTheCarAsksItToGiveWay)
{
    ASSERT_NE(m_server, nullptr);
    const int32_t bot = m_server->players().createUnspawnedAIPlayer("Bravo", 1);
    ASSERT_EQ(spawnedOn(bot, 5), bot);
    const int32_t human = m_server->players().addLocalPlayer("Alice", 1);
    // Drops the reports of Bravo's arrival and spawn, so that only the request is left to compare.
    m_ai->take();
    // Alice walks up to the car's door and uses: the bot holds the car.
    ASSERT_EQ(spawnedOn(human, 3), human);
    world::IObject* soldier = player(human)->getVehicle();
    world::IObject* car = world::getRootParent(player(bot)->getVehicle());
    soldier->setAbsolutePosition(car->getAbsolutePosition() + Vec3(-1.5f, 0.0f, 0.5f));
    m_server->players().useVehicle(player(human), false);
    EXPECT_EQ(player(human)->getVehicle(), soldier);
    EXPECT_EQ(m_ai->take(), (std::vector<std::string>{"give way 255 to 254"}));
}

// The bot is added while the level still counts as an AI level, and only then is the flag cleared.
// Its spawn and death therefore happen to a real bot, and still nothing may be heard of them.
TEST_F(BotPlayersTest, OffAnAILevelNothingIsReported)
{
    ASSERT_NE(m_server, nullptr);
    const int32_t bot = m_server->players().createUnspawnedAIPlayer("Bravo", 1);
    m_ai->take();
    m_server->setIsAiLevel(false);
    ASSERT_EQ(spawnedOn(bot, 3), bot);
    m_server->rounds().killPlayer(player(bot), false);
    EXPECT_EQ(m_ai->take(), std::vector<std::string>{});
}

TEST_F(BotPlayersTest, RoundsFillFreePlacesWithBotsOnBothTeamsUpToTheAIsMaximum)
{
    ASSERT_NE(m_server, nullptr);
    IAISettingsModifier::getInstance()->setMaxBotCount(4);
    m_server->round().autoSpawnBots = true;
    // The expected numbers fit the smaller of the AI's maximum of 4 and the server's places, times
    // the share of bots: 3 places at 1.0 give 3 bots, and 4 times 0.3 is 1.2, which gives 1.
    const struct {
        int32_t maxPlayers;
        float shareOfBots;
        size_t bots;
    } cases[] = {{16, 1.0f, 4}, {3, 1.0f, 3}, {16, 0.5f, 2}, {16, 0.3f, 1}, {16, 0.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxPlayers);
        SCOPED_TRACE(c.shareOfBots);
        m_server->setMaxNrOfPlayers(c.maxPlayers);
        m_server->round().percentageOfBots = c.shareOfBots;
        tick(3);
        EXPECT_EQ(m_ai->bots.size(), c.bots);
        EXPECT_EQ(size_t(world::playerManager->getPlayerCount()), c.bots);
        std::vector<int32_t> teams;
        for (int32_t id : m_ai->bots) {
            EXPECT_FALSE(player(id)->isAlive()) << "auto-spawned bots wait for their own spawn";
            teams.push_back(player(id)->getTeam());
        }
        const auto team1 = std::count(teams.begin(), teams.end(), 1);
        // Twice team 1's count may differ from the total by at most one. Four bots must split two
        // and two, since one against three gives a difference of 2, while three may split either
        // way round.
        EXPECT_LE(std::abs(2 * team1 - int(c.bots)), 1) << "the ratios share them out";
        const std::vector<std::string> lines = capture.texts(DTDebug);
        // Searching backwards from position 0 matches only at the start of the text, so this
        // counts the messages with that beginning, one for each bot.
        EXPECT_EQ(size_t(std::count_if(lines.begin(), lines.end(),
                                       [](const std::string& t) { return t.rfind("XXNNXX: Auto spawned bot ", 0) == 0; })),
                  c.bots);
        // Every case starts from an empty server: the players are destroyed by way of a copied
        // list, and the additions and messages, which would otherwise pile up, are cleared.
        const world::PlayerList players = world::playerManager->getPlayers();
        for (world::IPlayer* p : players)
            m_server->players().destroyPlayer(p);
        m_ai->bots.clear();
        capture.clear();
    }
    // With the switch off the round adds nobody.
    m_server->round().percentageOfBots = 1.0f;
    m_server->round().autoSpawnBots = false;
    tick(3);
    EXPECT_EQ(world::playerManager->getPlayerCount(), 0);
}

// Eight from the car's door: beyond a human's reach, within a bot's.
TEST_F(BotPlayersTest, ABotsUseKeyReachesOnlyTheVehicleItsBotChose)
{
    ASSERT_NE(m_server, nullptr);
    world::IObject* car = nullptr;
    // The car is looked up by its object name among all the objects of the world; the check after
    // the loop catches a level without it.
    for (const auto& [id, object] : world::objectManager->getAllObjects())
        if (object->getName() == "DemoCar1")
            car = object;
    ASSERT_NE(car, nullptr);
    const int32_t bot = spawnedOn(m_server->players().createUnspawnedAIPlayer("Bravo", 1), 3);
    ASSERT_EQ(bot, 255);
    world::IObject* soldier = player(bot)->getVehicle();
    io::PlayerInput use;
    use.setInputBit(io::PIUse, true);
    use.setInput(io::PIUse, 1.0f);
    // While the object editor is on, not even the chosen car is boarded.
    const struct {
        world::IObject* wanted;
        bool editorOn;
        const char* trace;
    } cases[] = {{nullptr, false, "nothing chosen"}, {car, true, "the car chosen, the editor on"},
                 {car, false, "the car chosen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        m_ai->botManager.wanted = c.wanted;
        // Put back before every case. The door is about 1.5 from the car's centre on this side,
        // which leaves the eight.
        soldier->setAbsolutePosition(car->getAbsolutePosition() + Vec3(-9.5f, 0.0f, 0.0f));
        // The editor is on for this one call only and is switched off again before the check, so
        // it cannot affect the next case.
        if (c.editorOn)
            Editor::getInstance().activate();
        m_server->players().handleVehicleKeys(player(bot), use);
        Editor::getInstance().deactivate();
        // The bot ends up in the car only if it was chosen and the editor was off; otherwise the
        // root of what he controls is still his own soldier.
        EXPECT_EQ(world::getRootParent(player(bot)->getVehicle()), c.wanted != nullptr && !c.editorOn ? car : soldier);
    }
}

// The bot's record is its player's input as a human's would be, and the
// soldier's stance reads back in the AI's numbering.
TEST_F(BotPlayersTest, ABotsInputMovesItsSoldierAndItsStanceReadsBack)
{
    ASSERT_NE(m_server, nullptr);
    IAIGameQueries* queries = AI::gameQueries();
    ASSERT_NE(queries, nullptr);
    // The demo's soldier has no crouching states: one for the test's length.
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    ASSERT_NE(machine, nullptr);
    machine->createState("Lb_StandToCrouch");
    machine->getActiveState()->addFlags(world::AFIsCrouching);
    const int32_t bot = spawnedOn(m_server->players().createUnspawnedAIPlayer("Bravo", 1), 3);
    ASSERT_EQ(bot, 255);
    world::IObject* soldier = player(bot)->getVehicle();
    // The numbering as checked here: 1 upright, 2 crouching, and 0 when there is no soldier to
    // ask.
    EXPECT_EQ(queries->getSoldierStance(soldier), 1);
    EXPECT_EQ(queries->getSoldierStance(nullptr), 0);
    const Vec3 start = soldier->getAbsolutePosition();
    io::PlayerInput input;
    input.setInputBit(io::PIThrottle, true);
    input.setInput(io::PIThrottle, 1.0f);
    // Thirty frames make one second, and the input is given again before each of them. The
    // distance is compared as a square, so more than 1 means more than one unit over the ground.
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(queries->setPlayerInput(player(bot), input));
        tick();
    }
    const Vec3 moved = soldier->getAbsolutePosition() - start;
    EXPECT_GT(moved.x * moved.x + moved.z * moved.z, 1.0f) << "a second at full throttle walks";

    // The same record is used again, so the throttle has to be set back to zero before crouching
    // or the soldier would go on walking.
    input.setInput(io::PIThrottle, 0.0f);
    input.setInputBit(io::PICrouch, true);
    input.setInput(io::PICrouch, 1.0f);
    EXPECT_TRUE(queries->setPlayerInput(player(bot), input));
    tick();
    EXPECT_EQ(queries->getSoldierStance(soldier), 2);
    // A human's input is not the AI's to give.
    const int32_t human = m_server->players().addLocalPlayer("Alice", 1);
    EXPECT_FALSE(queries->setPlayerInput(world::playerManager->getPlayerById(human), input));
}

// A bot's last degrees of aim are look values far below what a player's
// action keeps (hundredths, in steps of 16/2047); its soldier still turns by them.
TEST_F(BotPlayersTest, ABotsFineLookValuesReachItsSoldier)
{
    ASSERT_NE(m_server, nullptr);
    IAIGameQueries* queries = AI::gameQueries();
    ASSERT_NE(queries, nullptr);
    const int32_t bot = spawnedOn(m_server->players().createUnspawnedAIPlayer("Bravo", 1), 3);
    ASSERT_EQ(bot, 255);
    auto* soldier = dynamic_cast<world::TWSoldier*>(player(bot)->getVehicle());
    ASSERT_NE(soldier, nullptr);
    const float before = soldier->getYawOffset();
    io::PlayerInput input;
    input.setInputBit(io::PIMouseLookX, true);
    input.setInput(io::PIMouseLookX, 0.011f);
    EXPECT_TRUE(queries->setPlayerInput(player(bot), input));
    tick();
    // The yaw moves against the sign of the look value. The tolerance is much finer than the
    // coarse steps: 0.011 cut to one step of 16/2047 would be about 0.0078, and cut to hundredths
    // 0.01, and both would fail.
    EXPECT_NEAR(soldier->getYawOffset() - before, -0.011f, 1e-4f);
}

TEST_F(BotPlayersTest, InTheCountdownQueuedPlacementsComeBeforeOrdinaryBots)
{
    ASSERT_NE(m_server, nullptr);
    BotPlacementManager* placements = BotPlacementManager::getInstance();
    ASSERT_NE(placements, nullptr);
    // Two bots are allowed and one placement is queued for each side, so a placement counted as a
    // bot would show as fewer than two ordinary ones.
    IAISettingsModifier::getInstance()->setMaxBotCount(2);
    m_server->round().autoSpawnBots = true;
    for (int32_t side : {1, 2})
        placements->addPlacement("Sniper", Vec3(), Vec3(0, 0, 1), "Scout", side, "");
    // Ten seconds of countdown against a single tick, so the round is still in the same state at
    // the end and the bots must have come during it.
    m_server->round().startCountdown = 10.0f;
    m_server->setRoundState(3);
    tick();
    // The level has no spawn script: each placement is used up without a bot,
    // and only then come the ordinary ones.
    EXPECT_EQ(placements->getQueueLength(1) + placements->getQueueLength(2), 0u);
    EXPECT_EQ(m_ai->bots.size(), 2u);
    EXPECT_EQ(m_server->getRoundState(), 3);
}

// Death sets off the removal in two steps. The AI is told at once, in the same call that kills the
// bot, while the player only goes on the server's removal list and is destroyed in the frames
// after.
TEST_F(BotPlayersTest, AKilledBotBeyondTheMaximumLeavesTheAIAndTheGame)
{
    ASSERT_NE(m_server, nullptr);
    m_server->setMaxNrOfPlayers(2);
    // Three bots of team 1 on a server for two: the ratios want team 2.
    for (const char* name : {"A", "B", "C"})
        ASSERT_GE(m_server->players().createUnspawnedAIPlayer(name, 1), 0);
    ASSERT_EQ(spawnedOn(255, 3), 255);
    m_ai->take();
    m_server->rounds().killPlayer(player(255), false);
    EXPECT_EQ(m_ai->take(), (std::vector<std::string>{"killed 255", "remove 255"}));
    EXPECT_EQ(m_server->getRemovalCount(), 1u);
    // Group 0 means no spawn is asked for, so the bot cannot come back while it waits to be
    // removed.
    EXPECT_EQ(player(255)->getSpawnGroup(), 0);
    EXPECT_TRUE(capture.contains(DTDebug, "XXNNXX: Balancing teams 1 A 255 3 2"));
    tick(2);
    EXPECT_EQ(player(255), nullptr) << "destroyed once dead";
}

// A bot never takes a human's place: destroying one, dead or refused, gives none back.
TEST_F(BotPlayersTest, DestroyedBotsLeaveTheHumanPlacesAsTheyWere)
{
    ASSERT_NE(m_server, nullptr);
    m_server->players().addLocalPlayer("Alice", 1);
    ASSERT_EQ(m_server->players().getHumanPlayers(), 1);
    const int32_t bot = m_server->players().createUnspawnedAIPlayer("Bravo", 2);
    EXPECT_EQ(m_server->players().getHumanPlayers(), 1);
    m_server->players().destroyPlayer(world::playerManager->getPlayerById(bot));
    EXPECT_EQ(m_server->players().getHumanPlayers(), 1);
    EXPECT_EQ(m_ai->take(), (std::vector<std::string>{"add 254 side 2", "remove 254"}));
    // Refused without a running AI.
    m_ai.reset();
    EXPECT_EQ(m_server->players().createUnspawnedAIPlayer("Charlie", 2), -1);
    EXPECT_TRUE(capture.contains(DTError, "No active AIMain!"));
    EXPECT_EQ(m_server->players().getHumanPlayers(), 1);
}

TEST_F(BotPlayersTest, ShotsAndDamageReachTheCollisionHandler)
{
    ASSERT_NE(m_server, nullptr);
    const int32_t alice = spawnedOn(m_server->players().addLocalPlayer("Alice", 1), 3);
    const int32_t bob = spawnedOn(m_server->players().addLocalPlayer("Bob", 2), 4);
    ASSERT_GE(alice, 0);
    ASSERT_GE(bob, 0);
    m_ai->take();
    world::IObject* bobsSoldier = player(bob)->getVehicle();
    // Three shots at the same soldier: the first has an attacker and a weapon, the second lacks
    // the weapon, the third the attacker, each given as -1. Only the first may be reported.
    m_server->damage().applyDamage(bobsSoldier, 5.0f, alice, 1, 3, Vec3(), -1, false, true);
    m_server->damage().applyDamage(bobsSoldier, 5.0f, alice, 1, -1, Vec3(), -1, false, true);
    m_server->damage().applyDamage(bobsSoldier, 5.0f, -1, -1, 3, Vec3(), -1, false, true);
    EXPECT_EQ(m_ai->take(), (std::vector<std::string>{"damage by " + std::to_string(alice) + " weapon 3 to " +
                                                      bobsSoldier->getName()}))
        << "only damage with an attacker and a weapon";

    // Alice fires her rifle: the round lands somewhere and the handler hears where.
    auto* soldier = dynamic_cast<world::TWSoldier*>(player(alice)->getVehicle());
    ASSERT_NE(soldier, nullptr);
    world::FireArms* rifle = nullptr;
    for (int32_t slot = 0; slot < soldier->getItemSlotCount() && rifle == nullptr; ++slot)
        rifle = dynamic_cast<world::FireArms*>(soldier->getItem(slot));
    ASSERT_NE(rifle, nullptr);
    rifle->fire(player(alice));
    // Allows up to three seconds of flight and stops at the first hit.
    for (int i = 0; i < 90 && m_ai->hits.empty(); ++i)
        tick();
    ASSERT_FALSE(m_ai->hits.empty());
    // Only the projectile must be there; what it struck is left open, since the shot is not aimed
    // at anything.
    EXPECT_NE(m_ai->hits.front().first, nullptr);

    // A map restart destroys the projectiles: the handler forgets its shots.
    m_ai->take();
    m_server->rounds().restartMap();
    const std::vector<std::string> reports = m_ai->take();
    // Searched for among the reports and not compared as a whole, because a restart may report
    // other things as well.
    EXPECT_NE(std::find(reports.begin(), reports.end(), "clear all"), reports.end());
}

// A bot that fires for a player of the game.
struct ShootingBot final : Bot {
    // Carries only the player id and team of the one it fires for, which is what ties its damage
    // to a player of the game.
    ShootingBot(int32_t id, int32_t team) : m_id(id), m_team(team) {}
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getPlayerId() const override { return m_id; }
    int32_t getTeam() const override { return m_team; }
    int32_t m_id;
    int32_t m_team;
};

TEST_F(BotPlayersTest, ABotsKillNamesTheWeaponItsSoldierHoldsAndTheDeathReachesTheBotManager)
{
    ASSERT_NE(m_server, nullptr);
    // As in the first test, this tick gives the teams their tickets before any bot spawns.
    tick();
    const int32_t alpha = m_server->players().createAIPlayer("Alpha", 1, 1, Vec3());
    const int32_t bravo = m_server->players().createAIPlayer("Bravo", 2, 1, Vec3());
    ASSERT_TRUE(player(alpha)->isAlive() && player(bravo)->isAlive());
    auto* soldier = dynamic_cast<world::TWSoldier*>(player(alpha)->getVehicle());
    ASSERT_NE(soldier, nullptr);
    world::IObject* held = soldier->getItem(soldier->getActiveItemIndex());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getTemplate()->getName(), "DemoRifle");
    m_ai->take();

    // The simulated fire of a bot out of full detail deals its damage through the environment.
    TWEnvironment environment;
    ShootingBot shooter(alpha, 1);
    // Far more than one hit needs, so Bravo dies in this call. No weapon is passed, which is why
    // the kill count below shows where the weapon came from.
    environment.giveDamage(player(bravo)->getVehicle(), &shooter, 10000.0f);
    EXPECT_FALSE(player(bravo)->isAlive());
    const std::vector<std::string> reports = m_ai->take();
    EXPECT_NE(std::find(reports.begin(), reports.end(), "killed " + std::to_string(bravo)), reports.end());
    const auto& kills = player(alpha)->game().killsByWeapon;
    // Kills are kept by the weapon's template id, so the entry is looked up with the id of the
    // item Alpha holds.
    const auto found = kills.find(int32_t(held->getTemplate()->getId()));
    ASSERT_NE(found, kills.end()) << "the kill is the rifle's";
    EXPECT_EQ(found->second, 1);

    // Bravo comes back at a group of his team after the spawn delay.
    EXPECT_GT(player(bravo)->getSpawnGroup(), 0);
    // Waits up to 200 ticks, not quite seven seconds, for the spawn delay to pass, and stops as
    // soon as he is alive.
    for (int i = 0; i < 200 && !player(bravo)->isAlive(); ++i)
        tick();
    EXPECT_TRUE(player(bravo)->isAlive());
    const std::vector<std::string> later = m_ai->take();
    EXPECT_NE(std::find(later.begin(), later.end(), "spawned " + std::to_string(bravo)), later.end());
}

TEST_F(BotPlayersTest, ADeadBotStaysDeadWhereBotsMayNotRespawn)
{
    ASSERT_NE(m_server, nullptr);
    tick();
    // Set before the bot dies, because the spawn group is already checked right after the kill.
    IAISettingsModifier::getInstance()->setRespawnAllowed(false);
    const int32_t bravo = m_server->players().createAIPlayer("Bravo", 2, 1, Vec3());
    ASSERT_TRUE(player(bravo)->isAlive());
    m_server->rounds().killPlayer(player(bravo), false);
    EXPECT_EQ(player(bravo)->getSpawnGroup(), 0);
    // As long as the wait allowed for a respawn in the test before, so a bot that was going to
    // come back would have done so by now.
    tick(200);
    EXPECT_FALSE(player(bravo)->isAlive());
}
