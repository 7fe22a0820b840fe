// Level loading: the order in which a level's scripts run, the object
// scripts' case folding and AI folders, the score settings fallback, the
// missing-level report and the console left behind; the precache script and
// object creation of the game base; the game console rows over them.
#include <filesystem>
#include <mutex>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWGame/TestGame.h"
#include "support/SetupFixture.h"

using namespace tovi::kov2;
namespace tw = tovi::tw;

namespace {

// Console lines and log messages in the one order they happened:
// "C:" console line, "D:", "W:", "E:" debug, warning and error messages.
class Timeline {
public:
    // The event list is shared by all instances, so it is emptied here and a new Timeline starts
    // from nothing. Each handler is saved before it is replaced.
    Timeline()
    {
        events().clear();
        for (int t = 0; t < c_debugTypeCount; ++t) {
            m_saved[t] = getDebugHandler(t);
            setDebugHandler(t, record);
        }
        io::mainConsole->setOutputListener([](const std::string& line) { events().push_back("C:" + line); });
    }
    // The debug handlers go back to what they were. The console listener is simply removed, since
    // no earlier one was saved.
    ~Timeline()
    {
        io::mainConsole->setOutputListener(nullptr);
        for (int t = 0; t < c_debugTypeCount; ++t)
            setDebugHandler(t, m_saved[t]);
    }
    // A copy would put the saved handlers back a second time, when its own life ends, possibly
    // over those of a newer Timeline.
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // The events that begin with the prefix, prefix kept.
    static std::vector<std::string> with(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& event : events())
            if (event.compare(0, prefix.size(), prefix) == 0)
                out.push_back(event);
        return out;
    }
    // Compares the whole event, mark included, while with() looks only at the beginning.
    static bool contains(const std::string& event)
    {
        return std::find(events().begin(), events().end(), event) != events().end();
    }
    // Static because the handler is a plain function and the listener captures nothing, so neither
    // could reach a member of an instance.
    static std::vector<std::string>& events()
    {
        static std::vector<std::string> s_events;
        return s_events;
    }

private:
    static void record(int type, const std::string&, const std::string&, int, const std::string& expression,
                       const std::string& text, const std::string&)
    {
        // The position in this table is the number of the debug type, so the order must follow
        // that numbering and a new type needs its mark here. Type 3 also carries an expression,
        // which is added after a bar.
        static const char* const c_marks[] = {"D:", "I:", "W:", "A:", "E:", "L:"};
        events().push_back(c_marks[type] + text + (type == 3 ? std::string("|") + expression : std::string()));
    }

    DebugHandler m_saved[c_debugTypeCount];
};

// Builds a small game folder in which nearly all scripts echo their own name, so the echoed lines
// give the order in which a load ran them. The test's game is the current one throughout, which
// lets console rows and loaded scripts reach it.
class GameLevelTest : public SetupTest {
protected:
    GameLevelTest()
    {
        m_dir.writeFile("Common/GlobalSpawnGroups.con", "echo GlobalSpawnGroups\n");
        m_dir.writeFile("Levels/Test/Init.con", "echo Init\n");
        m_dir.writeFile("Animations/AnimationStates.con", "echo AnimationStates\n");
        m_dir.writeFile("objects/b.con", "echo objects/b\n");
        // The upper-case name and ending show that scripts are found whatever their case.
        m_dir.writeFile("objects/C/Z.CON", "echo objects/c/z\n");
        // On a case-sensitive file system this and the next are two files, elsewhere one. Both
        // print the same line, and the order test expects it once, so paths that differ only in
        // case must run as a single script.
        m_dir.writeFile("objects/A/x.con", "echo objects/a/x\n");
        m_dir.writeFile("objects/a/X.CON", "echo objects/a/x\n");
        m_dir.writeFile("objects/ai/foo.con", "echo objects/ai/foo\n");
        // Lies among the object scripts but does not end in .con, so its line must not appear in
        // the expected list.
        m_dir.writeFile("objects/readme.txt", "echo never\n");
        // Prints the argument the script was given rather than a name, so "host" or "join" among
        // the echoes shows both that it ran and what was passed to it.
        m_dir.writeFile("Levels/Test/conquest.con", "echo v_arg1\n");
        m_dir.writeFile("Levels/Test/StaticObjects.con", "echo StaticObjects\n");
        m_dir.writeFile("Common/MaterialManagerSettings.con", "echo MaterialManagerSettings\n");
        m_dir.writeFile("Common/ScoreManagerSettingsTDM.con", "echo ScoreManagerSettingsTDM\n");
        m_dir.writeFile("Common/ScoreManagerSettings.con", "echo ScoreManagerSettings\n");
        // Needed by the console row that writes the precache script, which takes its folder from
        // the running game and not from an argument.
        m_game.m_levelPath = "Levels/Test/";
    }
    // Checksumming and the object templates belong to the console and the global manager, so they
    // would otherwise carry over into the next test. The manager may already be gone here, hence
    // the check.
    ~GameLevelTest() override
    {
        io::mainConsole->setCrcEnabled(false);
        if (world::objectTemplateManager != nullptr)
            world::objectTemplateManager->removeAllTemplates();
    }

    static std::vector<std::string> echoes()
    {
        std::vector<std::string> out;
        // The mark "C:" and the console's "Echo: " make 2 + 6 = 8 characters, which are cut off to
        // leave the echoed text.
        for (const std::string& line : Timeline::with("C:Echo: "))
            out.push_back(line.substr(8));
        return out;
    }

    // Members are built from top to bottom and destroyed in reverse: the file system is in place
    // before the game is made, and the game stops being the current one before it is destroyed.
    FileManagerScope m_files{new Win32FileSystem};
    TestGame m_game;
    CurrentGameScope m_current{&m_game};
};

TEST_F(GameLevelTest, ScriptsRunInTheFixedOrderAndTheConsoleIsClearedAfter)
{
    Timeline timeline;
    // Selects the score file: in this mode ScoreManagerSettingsTDM runs and the general
    // ScoreManagerSettings must not.
    m_game.setGamePlayMode(tw::GPM_TDM);
    EXPECT_TRUE(m_game.loadLevel("Levels/Test/", "conquest.con", "host"));

    // The object scripts run sorted by their whole path without regard to case, so objects/b
    // stands between the folders a and c. The AI script is missing because this is not an AI
    // level. "host" is the echo of conquest.con, which runs after the objects and before
    // StaticObjects.
    EXPECT_EQ(echoes(), (std::vector<std::string>{"GlobalSpawnGroups", "Init", "AnimationStates", "objects/a/x",
                                                  "objects/b", "objects/c/z", "host", "StaticObjects",
                                                  "MaterialManagerSettings", "ScoreManagerSettingsTDM"}));
    // The path is logged in lower case with a backslash before the file name, whichever of the two
    // spellings was found on disk.
    EXPECT_TRUE(Timeline::contains("D:CRC32: loadAllConFiles: objects/a\\x.con"));
    EXPECT_FALSE(Timeline::contains("D:CRC32: loadAllConFiles: objects/ai\\foo.con"));
    // The checksum and the texture check are wanted only during the load and must be off once it
    // returns.
    EXPECT_FALSE(io::mainConsole->getCrcEnabled());
    EXPECT_FALSE(rend::textureContentCheck);

    // Everything printed during the load is gone; 30 one-blank lines remain.
    const auto& lines = io::mainConsole->copyOutputLines();
    ASSERT_EQ(lines.size(), 30u);
    for (const std::string& line : lines)
        EXPECT_EQ(line, " ");
    // They scroll the console's own display; a terminal (the listener) gets none.
    EXPECT_FALSE(Timeline::contains("C: "));
    // The load leaves its timing report in the game folder and switches the profiler off again.
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() + "/LoadingProfile.txt"));
    EXPECT_FALSE(theProfiler->isEnabled());
}

TEST_F(GameLevelTest, AiScriptsRunOnlyOnAiLevelsAndOutsideTheChecksum)
{
    m_game.setIsAiLevel(true);
    // The checksum runs on from its last value, so it is reset for the result to cover this load
    // alone.
    io::mainConsole->resetCrc();
    Timeline timeline;
    m_game.loadLevel("Levels/Test/", "conquest.con", "join");

    const auto& events = Timeline::events();
    // Gives an event's place in the timeline. One that is absent gets the size of the list, a
    // place after all real events, which is why the next check compares with that size first.
    auto at = [&](const std::string& event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
    // This message marks the moment the checksum is switched off, so it has to come before the
    // script's own echo.
    const auto disable = at("D:CRC32: (disable) objects/ai\\foo.con");
    ASSERT_LT(size_t(disable), events.size());
    EXPECT_LT(disable, at("C:Echo: objects/ai/foo"));
    // The AI script keeps its sorted place between objects/a and objects/b; it is not put off
    // until the others are done.
    EXPECT_LT(at("C:Echo: objects/a/x"), disable);
    EXPECT_LT(at("C:Echo: objects/ai/foo"), at("C:Echo: objects/b"));
    EXPECT_LT(at("C:Echo: objects/b"), at("C:Echo: objects/c/z"));
    EXPECT_TRUE(Timeline::contains("C:Echo: join"));

    // The checksum is what it is without the AI scripts.
    const uint32_t withAi = io::mainConsole->getCrc();
    // The level stays an AI level and only the scripts go. An equal checksum after the second load
    // means that the AI script added nothing to the first one, and that the scripts after it were
    // counted again.
    std::filesystem::remove_all(m_dir.path() + "/objects/ai");
    io::mainConsole->resetCrc();
    m_game.loadLevel("Levels/Test/", "conquest.con", "join");
    EXPECT_EQ(io::mainConsole->getCrc(), withAi);
}

TEST_F(GameLevelTest, ScoreSettingsFallBackWhenTheModeHasNoFileOfItsOwn)
{
    struct Case {
        int mode;
        bool tdmFilePresent;
        const char* expected;
    } cases[] = {
        {tw::GPM_TDM, true, "ScoreManagerSettingsTDM"},
        {tw::GPM_TDM, false, "ScoreManagerSettings"},
        {tw::GPM_CTF, false, "ScoreManagerSettings"},
        {tw::GPM_CQ, true, "ScoreManagerSettings"},
    };
    // The rows share one folder and a removed file is not written again, so the first row has to
    // come before the second.
    for (const Case& c : cases) {
        if (!c.tdmFilePresent)
            std::filesystem::remove(m_dir.path() + "/Common/ScoreManagerSettingsTDM.con");
        // A new Timeline for each row clears the echoes of the row before, which the count below
        // relies on.
        Timeline timeline;
        m_game.setGamePlayMode(c.mode);
        m_game.loadLevel("Levels/Test/", "conquest.con", "host");
        std::vector<std::string> ran = echoes();
        // The score settings are the last script of a load, so the last echo tells which file was
        // chosen.
        std::vector<std::string> scores(ran.end() - 1, ran.end());
        EXPECT_EQ(scores, std::vector<std::string>{c.expected}) << "mode " << c.mode;
        // Once and no more: falling back must not run the general file a second time.
        EXPECT_EQ(std::count(ran.begin(), ran.end(), c.expected), 1) << "mode " << c.mode;
    }
}

TEST_F(GameLevelTest, AMissingLevelIsReportedAndTheLoadGoesOn)
{
    Timeline timeline;
    // The load returns true even without the level, so the caller learns of the problem from the
    // messages and not from the result.
    EXPECT_TRUE(m_game.loadLevel("Levels/Nowhere/", "conquest.con", "host"));
    EXPECT_TRUE(Timeline::contains("E:Level init.con file not found: Levels/Nowhere/Init.con"
                                   "\n\nThis is usually caused by a missing map."
                                   "\n\nPlease make sure the level exists and is spelled correctly in maplist.con."
                                   "\nFor Linux servers also make sure all paths are lower-case."));
    // The missing Init.con is an error with advice for the user, while the level's other scripts
    // give a plain warning when they are absent.
    EXPECT_TRUE(Timeline::contains("W:Couldn't open console script \"Levels/Nowhere/conquest.con\""));
    // The scripts outside the level folder still run down to the last one.
    EXPECT_EQ(echoes().back(), "ScoreManagerSettings");
}

TEST_F(GameLevelTest, AMissingLevelScriptIsWarnedAboutAndTheRestRuns)
{
    std::filesystem::remove(m_dir.path() + "/Levels/Test/StaticObjects.con");
    Timeline timeline;
    m_game.loadLevel("Levels/Test/", "conquest.con", "host");
    EXPECT_TRUE(Timeline::contains("W:Couldn't open console script \"Levels/Test/StaticObjects.con\""));
    std::vector<std::string> ran = echoes();
    // MaterialManagerSettings comes right after the missing script in the load order, so its echo
    // shows that the load did not stop there.
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "MaterialManagerSettings"), 1);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "StaticObjects"), 0);
}

TEST_F(GameLevelTest, TheLoadStartsFromNoTemplatesAndKeepsWhatItsScriptsMade)
{
    world::objectTemplateManager->createTemplateByClassName("Bundle", "Leftover");
    // Replaces the echoing script with one that makes a template, so the load itself creates
    // something that has to survive it.
    m_dir.writeFile("objects/b.con", "ObjectTemplate.create Bundle Crate\n");
    m_game.loadLevel("Levels/Test/", "conquest.con", "host");
    // Templates are cleared at the start of a load and not at its end: the earlier one is gone,
    // while the one made by the script stays.
    EXPECT_EQ(world::objectTemplateManager->getTemplateByName("Leftover"), nullptr);
    EXPECT_NE(world::objectTemplateManager->getTemplateByName("Crate"), nullptr);
}

TEST_F(GameLevelTest, ASecondLoadNumbersTheTemplatesAsTheFirst)
{
    // Templates made before the first load (as start-up makes some) go with it.
    world::objectTemplateManager->createTemplateByClassName("Bundle", "Leftover");
    m_dir.writeFile("objects/b.con", "ObjectTemplate.create Bundle Crate\nObjectTemplate.create SimpleObject Rock\n");
    // Looks the two templates up again on each call, since a load removes the old ones. -1 marks a
    // missing template and cannot be mistaken for an id, as those begin at 0.
    auto ids = [] {
        std::vector<int32_t> out;
        for (const char* name : {"Crate", "Rock"}) {
            world::IObjectTemplate* found = world::objectTemplateManager->getTemplateByName(name);
            out.push_back(found != nullptr ? found->getId() : -1);
        }
        return out;
    };
    m_game.loadLevel("Levels/Test/", "conquest.con", "host");
    const std::vector<int32_t> first = ids();
    // "Leftover" existed before the load, yet the script's templates get 0 and 1: clearing the
    // templates also starts the numbering again.
    EXPECT_EQ(first, (std::vector<int32_t>{0, 1}));
    m_game.loadLevel("Levels/Test/", "conquest.con", "host");
    EXPECT_EQ(ids(), first);
}

// A network manager whose precache set the test chooses.
class PrecacheNetworkManager : public io::NetworkManager {
public:
    // Hands out the set by reference, so a test can change it after the manager has been
    // installed.
    const std::set<int32_t>& getPreCacheTemplates() override { return m_ids; }
    std::set<int32_t> m_ids;
};

// Installs a network manager for the length of a scope without owning it. The caller has to keep
// the manager alive for at least that long.
class NetworkManagerScope {
public:
    explicit NetworkManagerScope(io::NetworkManager* manager) : m_previous(io::networkManager)
    {
        io::networkManager = manager;
    }
    ~NetworkManagerScope() { io::networkManager = m_previous; }
    NetworkManagerScope(const NetworkManagerScope&) = delete;
    NetworkManagerScope& operator=(const NetworkManagerScope&) = delete;

private:
    io::NetworkManager* m_previous;
};

TEST_F(GameLevelTest, WritePrecacheListsTheNetworkedTemplatesThatExist)
{
    PrecacheNetworkManager network;
    // Declared after the manager, so it is destroyed first and the global is restored while the
    // manager still exists.
    NetworkManagerScope scope(&network);
    world::IObjectTemplate* jeep = world::objectTemplateManager->createTemplateByClassName("Bundle", "Jeep");
    ASSERT_NE(jeep, nullptr);
    // The second id belongs to no template. It must be passed over without leaving a line in the
    // script.
    network.m_ids = {jeep->getId(), 999999};

    ASSERT_TRUE(tw::writePrecache("Levels/Test/"));
    // Each template is created and deleted again at once, and no object is left active before or
    // after, so running the script leaves nothing behind.
    EXPECT_EQ(m_dir.readFile("Levels/Test/PreCache.con"),
              "Rem\nRem PreCache Objects\nRem\n\nObject.active __TW_NONE__\n"
              "Object.create Jeep\nObject.delete\nObject.active __TW_NONE__\n");
    EXPECT_FALSE(tw::writePrecache("Levels/Test/Init.con/")); // a file where the folder should be

    // The console row writes into the running game's level.
    std::filesystem::remove(m_dir.path() + "/Levels/Test/PreCache.con");
    // The file from the direct call was removed just above, so the one found below can only come
    // from the console row.
    std::string result;
    io::mainConsole->execute("game.writePrecache\n", result, EFNone);
    EXPECT_EQ(result, "1");
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() + "/Levels/Test/PreCache.con"));
}

TEST_F(GameLevelTest, SpawnObjectAtPlacesAnInitialisedObject)
{
    ASSERT_NE(world::objectTemplateManager->createTemplateByClassName("Bundle", "Crate"), nullptr);
    std::string result;
    // The arguments are the template, the position and the rotation, the last two as three numbers
    // joined by slashes.
    io::mainConsole->execute("game.spawnObjectAt Crate 10/2/-4 90/0/0\n", result, EFNone);
    EXPECT_EQ(result, "1");
    // The command answers only "1", so the new object has to be looked for by its template's name
    // among those the object manager holds.
    world::IObject* crate = nullptr;
    for (const auto& [id, object] : world::objectManager->getAllObjects())
        if (object->getTemplate() != nullptr && object->getTemplate()->getName() == "Crate")
            crate = object;
    ASSERT_NE(crate, nullptr);
    const Mat4& matrix = crate->getAbsoluteMatrix();
    EXPECT_EQ(matrix.getTranslation(), Vec3(10.0f, 2.0f, -4.0f));
    // Yaw 90 degrees turns the forward axis onto x.
    EXPECT_NEAR(std::abs(matrix.m[2][0]), 1.0f, 1e-5f);
    EXPECT_TRUE(crate->hasFlags(world::OFSaveable));
    crate->destroy();

    result.clear();
    // An unknown template gives "0" and no object.
    io::mainConsole->execute("game.spawnObjectAt NoSuchTemplate 0/0/0 0/0/0\n", result, EFNone);
    EXPECT_EQ(result, "0");
}

TEST_F(GameLevelTest, LocalObjectsStandAlongTheirDirectionExceptOnADedicatedServer)
{
    world::IObjectTemplate* spark = world::objectTemplateManager->createTemplateByClassName("Bundle", "Spark");
    ASSERT_NE(spark, nullptr);
    // Without a template there is nothing to create, and the call returns null.
    EXPECT_EQ(m_game.createLocalObject(Vec3(1, 2, 3), nullptr, Vec3(0, 1, 0)), nullptr);

    // The direction becomes the object's second axis, scaled to length one: (2, 0, 0) gives (1, 0,
    // 0). The other two axes only have to be perpendicular to it, since a single direction does
    // not fix the turn around it.
    world::IObject* object = m_game.createLocalObject(Vec3(1, 2, 3), spark, Vec3(2, 0, 0));
    ASSERT_NE(object, nullptr);
    const Mat4& matrix = object->getAbsoluteMatrix();
    EXPECT_EQ(matrix.getTranslation(), Vec3(1, 2, 3));
    EXPECT_EQ(matrix.getRow(1), Vec3(1, 0, 0)); // normalised
    EXPECT_NEAR(dot(matrix.getRow(0), matrix.getRow(1)), 0.0f, 1e-6f);
    EXPECT_NEAR(dot(matrix.getRow(2), matrix.getRow(1)), 0.0f, 1e-6f);
    object->destroy();

    // Set up only now, so the calls above run without these launch options. With the dedicated
    // option on, the same valid template gives no object.
    AppSetup setup;
    setup.launchOptions().m_dedicated = true;
    EXPECT_EQ(m_game.createLocalObject(Vec3(1, 2, 3), spark, Vec3(0, 1, 0)), nullptr);
}

TEST_F(GameLevelTest, GameRowsReachTheRunningGame)
{
    AppSetup setup;
    setup.serverShell().m_maps.levels = {{"Demo", tw::GPM_CQ, "Halvo"}};
    // A row with a value sets it and answers nothing; the same command without one reads it back.
    struct Case {
        const char* line;
        const char* result;
    } cases[] = {
        {"game.listMaps", "Map:0 'Demo' Mod:Halvo GPM:GPM_CQ\n"},
        {"game.maxNrOfPlayers 100", ""},
        {"game.maxNrOfPlayers", "100"},
        {"game.timeLimit 1200", ""},
        {"game.timeLimit", "1200"},
        {"game.isAiLevel 1", ""},
        {"game.isAiLevel", "1"},
        {"game.randomNames 1", ""},
        {"game.randomNames 0", ""},
        {"game.randomNames", "0"},
        {"game.spawnAtCameraPosition 1", ""},
        {"game.spawnAtCameraPosition", "1"},
        {"game.addFirstNameOnTeam 1 Ann", ""},
        {"game.addSecondNameOnTeam 1 Berg", ""},
        {"game.getRandomNameForTeam 1", "Ann Berg"},
        {"game.getRandomNameForTeam 3", "Player"},
        {"game.changePlayerName Zed", "1"},
    };
    // The rows build on one another through the one game: the names added for team 1 make the
    // single possible pair "Ann Berg", while team 3 has none and gets "Player". A fresh result
    // string keeps one answer out of the next.
    for (const Case& c : cases) {
        std::string result;
        io::mainConsole->execute(std::string(c.line) + "\n", result, EFNone);
        EXPECT_EQ(result, c.result) << c.line;
    }
    // The rename row answers "1" and passes the new name on to the game, which is where it is read
    // here.
    EXPECT_EQ(m_game.m_lastName, "Zed");

    // Without a game the rows are missing.
    tovi::kov2::world::setCurrentGame(nullptr);
    std::string result;
    io::mainConsole->execute("game.listMaps\n", result, EFNone);
    EXPECT_EQ(result, "Unknown object or method!");
}

TEST_F(GameLevelTest, SpawnTemplateAndGroupReachTheGamePlayer)
{
    // The manager deals in general players, so the result is converted to the game's own type, and
    // the pointer is checked before use.
    auto* player = tw::TWPlayer::from(world::playerManager->createPlayer(tw::TWPlayer::c_classId, "Bob", -1));
    ASSERT_NE(player, nullptr);
    std::string result;
    io::mainConsole->execute(formatString("game.spawnTemplateName %d Medic\n", player->getId()), result, EFNone);
    EXPECT_EQ(player->getSpawnTemplateName(), "Medic");
    // One more than the only player's id matches nobody, so the call is refused.
    EXPECT_FALSE(m_game.spawnTemplateName(player->getId() + 1, "Other"));

    Timeline timeline;
    // A group out of range draws a warning but is still stored, as the read below shows, so code
    // that uses the group cannot count on its range.
    m_game.setSpawnGroup(player, 130);
    EXPECT_TRUE(Timeline::contains("W:Invalid spawngroup for player Bob"));
    EXPECT_EQ(player->getSpawnGroup(), 130);

    // Taken out of the manager before it is released, so the manager does not keep a pointer to a
    // released player.
    world::playerManager->removePlayer(player);
    player->release();
}

} // namespace
