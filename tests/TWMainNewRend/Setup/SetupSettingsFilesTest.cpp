// The server settings file, the map list and level checks, the admin
// settings and ban list files, and the content checksum files, driven
// through the game and admin console commands.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "AI/AISettings.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "support/GameDoubles.h"
#include "support/ScopedEnvironment.h"
#include "support/SetupFixture.h"
#include "TWMainNewRend/HostStart.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMenu/CreateGameMenu.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;
using tovi::tw::LevelRecord;

namespace {

using halvo::test::runQuiet;

// getline drops the line feed, and a final one adds no empty entry: "a\nb\n" gives two lines. The
// line counts in the tests rely on this.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Returns the permission bits alone. A file that cannot be read gives 0, which no expected mode
// matches, so a missing file fails the check.
unsigned fileMode(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
}

class SettingsFilesTest : public SetupTest {
protected:
    // Per-user copies stay inside the test's folder.
    halvo::test::ScopedEnvironment m_data{"XDG_DATA_HOME", m_dir.path() + "/data"};

    std::string settingsFile(const std::string& name) const { return m_dir.readFile("mods/Halvo/Settings/" + name); }
    // Asks the disk and not the content, so an empty file counts as present.
    bool hasSettingsFile(const std::string& name) const
    {
        return std::filesystem::exists(m_dir.path() + "/mods/Halvo/Settings/" + name);
    }
    // The returned record is dropped, since the tests look at the console properties and at
    // m_serverSettings, which the load fills as well.
    void load(AppSetup& setup)
    {
        tovi::tw::ServerSettings out;
        setup.serverShell().loadServerSettings(out);
    }
};

TEST_F(SettingsFilesTest, AnEmptyFileLoadsTheDefaultsAndSavesFortySevenLines)
{
    m_dir.writeFile("mods/Halvo/Settings/ServerSettings.con", "");
    AppSetup setup;
    // The default server name below is the log handler's computer name, so the log files are
    // opened before the settings are loaded.
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    load(setup);
    EXPECT_EQ(runQuiet("game.saveServerSettings"), "");
    std::vector<std::string> saved = lines(settingsFile("ServerSettings.con"));
    // One line per setting and no welcome lines. This is an ASSERT because the checks below index
    // up to 46.
    ASSERT_EQ(saved.size(), 47u);
    EXPECT_EQ(saved[0], "game.serverName \"" + setup.logHandler().getComputerName() + "\"");
    EXPECT_EQ(saved[1], "game.serverDedicated 0");
    EXPECT_EQ(saved[3], "game.serverMaxPlayers 32");
    EXPECT_EQ(saved[5], "game.serverInternet 1");
    EXPECT_EQ(saved[22], "game.serverMaxAllowedConnectionType CTLanT1");
    EXPECT_EQ(saved[29], "game.serverKickBack 0.000000");
    // An address that was never set is written without quotes, leaving just the space after the
    // name.
    EXPECT_EQ(saved[33], "game.serverIP ");
    EXPECT_EQ(saved[34], "game.serverPort 14567");
    EXPECT_EQ(saved[46], "game.serverUnpureMods \"\"");
    EXPECT_EQ(fileMode(m_dir.path() + "/mods/Halvo/Settings/ServerSettings.con"), 0600u);
    // No temporary file may stay behind once the save is done.
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/mods/Halvo/Settings/ServerSettings.con.tmp"));
}

TEST_F(SettingsFilesTest, LoadingTidiesNamesPasswordsAndTheDedicatedFlag)
{
    // Most of these lines need correcting: names with underscores, an overlong password, numbers
    // out of range, an unknown connection type and a welcome line given before the first one
    // exists.
    m_dir.writeFile("mods/Halvo/Settings/ServerSettings.con",
                    "game.serverName My_Big_Server\n"
                    "game.serverPassword " + std::string(35, 'p') + "\n"
                    "game.serverDedicated 1\n"
                    "game.setServerWelcomeMessage 1 second\n"
                    "game.setServerWelcomeMessage 0 first_line\n"
                    "game.serverContentCheck 2\n"
                    "game.serverMaxPlayers 100\n"
                    "game.serverNumReservedSlots -3\n"
                    "game.serverMaxAllowedConnectionType CTCable128Kbps\n"
                    "game.serverMaxAllowedConnectionType bogus\n"
                    "game.serverUnpureMods \"Mod_A, ModB;x\"\n"
                    "game.serverOfficialStatsReporting 1\n");
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    load(setup);
    // Underscores in a name are turned into spaces on loading.
    EXPECT_EQ(runQuiet("game.serverName"), "My Big Server");
    // 35 characters are cut to 30. The check reads the record because the console shows just the
    // stars.
    EXPECT_EQ(setup.serverShell().m_serverSettings.password, std::string(30, 'p'));
    EXPECT_EQ(runQuiet("game.serverPassword"), "****"); // read back, a password stays hidden
    EXPECT_EQ(runQuiet("game.serverDedicated"), "1");
    // The stored setting and the running mode are separate: loading serverDedicated 1 does not
    // make this process a dedicated server.
    EXPECT_EQ(runQuiet("game.dedicatedServer"), "0");
    // A value of 2 falls back to 0, while 100 players become 64 and -3 reserved slots become 0.
    EXPECT_EQ(runQuiet("game.serverContentCheck"), "0");
    EXPECT_EQ(runQuiet("game.serverMaxPlayers"), "64");
    EXPECT_EQ(runQuiet("game.serverNumReservedSlots"), "0");
    // The unknown type on the second line changes nothing, so the value from the line before it
    // stays.
    EXPECT_EQ(runQuiet("game.serverMaxAllowedConnectionType"), "CTCable128Kbps");
    // The list is made lower case and loses the underscore and the semicolon, while the comma and
    // space stay: "Mod_A, ModB;x" becomes "moda, modbx".
    EXPECT_EQ(runQuiet("game.serverUnpureMods"), "moda, modbx");
    EXPECT_EQ(runQuiet("game.serverOfficialStatsReporting"), "0");
    ASSERT_EQ(setup.serverShell().m_serverSettings.welcomeLineCount, 1);
    EXPECT_EQ(setup.serverShell().m_serverSettings.welcomeLines[0], "first line");

    runQuiet("game.serverName " + std::string(40, 'n'));
    runQuiet("game.saveServerSettings");
    // 40 characters are cut to 31, one more than a password may have.
    EXPECT_EQ(runQuiet("game.serverName"), std::string(31, 'n'));
    // The 47 settings plus the single welcome line.
    EXPECT_EQ(lines(settingsFile("ServerSettings.con")).size(), 48u); // one welcome line
    // Asking for a line that does not exist gives empty text.
    EXPECT_EQ(runQuiet("game.getServerWelcomeMessage 12"), "");
}

// The settings file is the operator's: a restart leaves it as it is and
// carries what was typed on the console over in a file of its own, which
// only the restarted process runs after the settings file. A save writes
// all of it into the settings file, keeping the file's mode (but for the
// bits that let others read a password), and ends the carrying.
TEST_F(SettingsFilesTest, ARestartCarriesTypedSettingsAndLeavesTheFile)
{
    const std::string file = m_dir.path() + "/mods/Halvo/Settings/ServerSettings.con";
    const std::string carried = m_dir.path() + "/mods/Halvo/Settings/Restart/ServerSettings.con";
    m_dir.writeFile("mods/Halvo/Settings/ServerSettings.con", "game.serverName Mine\ngame.serverTicketRatio 150\n");
    // A mode different from the 0600 of the carried file, so that a change to either file would
    // show.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const std::string edited = "game.serverName Mine\ngame.serverTicketRatio 400\n";
    {
        AppSetup setup;
        load(setup);
        // Typed on the console after loading, and the one value that has to survive the restart.
        runQuiet("game.serverMaxPlayers 20");
        // The operator edits the file of the running server.
        m_dir.writeFile("mods/Halvo/Settings/ServerSettings.con", edited);
        // Writes the typed setting alone, not the whole record. The old ratio of 150 that this
        // process loaded therefore cannot overwrite the operator's 400.
        setup.serverShell().keepServerSettingsForRestart();
        EXPECT_EQ(settingsFile("ServerSettings.con"), edited);
        EXPECT_EQ(fileMode(file), 0644u);
        EXPECT_EQ(m_dir.readFile("mods/Halvo/Settings/Restart/ServerSettings.con"), "game.serverMaxPlayers 20\n");
        EXPECT_EQ(fileMode(carried), 0600u);
    }
    {
        // A start of its own takes the file alone.
        AppSetup fresh;
        // The carried file exists at this point but is passed over, because the restart option is
        // not set; 32 is the default.
        load(fresh);
        EXPECT_EQ(runQuiet("game.serverMaxPlayers"), "32");
    }
    AppSetup restarted;
    // Has to be set before the load, which decides by it whether to run the carried file.
    restarted.launchOptions().m_restart = true;
    load(restarted);
    // The value from the settings file and the carried one stand side by side: 400 comes from the
    // edited file, 20 from the carried one.
    EXPECT_EQ(runQuiet("game.serverTicketRatio"), "400");
    EXPECT_EQ(runQuiet("game.serverMaxPlayers"), "20");
    EXPECT_EQ(runQuiet("game.serverName"), "Mine");
    // Carried on over the next restart too, while the file says otherwise.
    restarted.serverShell().keepServerSettingsForRestart();
    EXPECT_EQ(m_dir.readFile("mods/Halvo/Settings/Restart/ServerSettings.con"), "game.serverMaxPlayers 20\n");

    // The save writes the carried value into the settings file and removes the carried file, so
    // the value does not depend on a restart any more.
    runQuiet("game.saveServerSettings");
    EXPECT_FALSE(std::filesystem::exists(carried));
    // There is no password yet, so the file may stay readable by everyone.
    EXPECT_EQ(fileMode(file), 0644u);
    EXPECT_EQ(runQuiet("game.serverMaxPlayers"), "20");
    runQuiet("game.serverPassword secret");
    runQuiet("game.saveServerSettings");
    // With a password stored, 0644 drops to the owner alone, 0600, and not just to 0640.
    EXPECT_EQ(fileMode(file), 0600u) << "a password every user could read";
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    runQuiet("game.saveServerSettings");
    // A mode that gives others nothing is left as it is, although the group may read the password.
    EXPECT_EQ(fileMode(file), 0640u) << "the group's share is the operator's choice";
    // Nothing typed since the save: nothing to carry.
    restarted.serverShell().keepServerSettingsForRestart();
    EXPECT_FALSE(std::filesystem::exists(carried));
}

// A settings file that asks for a save while it loads does not write itself
// again; files that cannot be written are reported.
TEST_F(SettingsFilesTest, SavesDuringALoadAndUnwritableFiles)
{
    // The second line asks for a save in the middle of the load; the content must still be exactly
    // this text afterwards.
    const std::string script = "game.serverName Loop\ngame.saveServerSettings\n";
    m_dir.writeFile("mods/Halvo/Settings/ServerSettings.con", script);
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    load(setup);
    EXPECT_EQ(settingsFile("ServerSettings.con"), script);
    EXPECT_EQ(runQuiet("game.serverName"), "Loop");

    // Neither the settings folder nor a per-user folder can take the files.
    halvo::test::ScopedEnvironment noData("XDG_DATA_HOME", std::nullopt);
    halvo::test::ScopedEnvironment noHome("HOME", std::nullopt);
    std::filesystem::remove_all(m_dir.path() + "/mods/Halvo/Settings");
    // A plain file with the folder's name stops every write below it, whatever rights the user
    // running the tests has.
    m_dir.writeFile("mods/Halvo/Settings", "a file where the folder belongs");
    // A directory with the batch file's name makes opening that file for writing fail.
    std::filesystem::create_directories(m_dir.path() + "/getcrc-Halvo.bat");
    // Without a game, saving the admin settings returns false anyway; the game makes sure that the
    // unwritable file is the reason.
    setup.setGame(new AdminGameDouble(true));
    MessageCapture capture;
    runQuiet("game.saveServerSettings");
    EXPECT_FALSE(setup.serverShell().saveAdminSettings());
    EXPECT_FALSE(setup.serverShell().writeContentCrcBatch({}));
    EXPECT_FALSE(setup.serverShell().saveMapList(nullptr));
    // The map list reports its failure on the console, while the other three files each log a
    // warning.
    EXPECT_EQ(lastConsoleLine(), "error: couldn't open maplist.con for writing");
    const std::vector<std::string> warnings = capture.texts(DTWarning);
    for (const char* name : {"Settings/ServerSettings.con", "Settings/AdminSettings.con", "getcrc-Halvo.bat"})
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                                [&](const std::string& w) { return w.find(name) != std::string::npos; }))
            << name;
}

// Values that reach a file between quotes (or bare) must not change what the
// file says when it is run again.
TEST_F(SettingsFilesTest, HostileValuesSurviveTheRoundTripOrAreRefused)
{
    struct Case {
        const char* property;
        std::string value;
        // True when the value must come back unchanged after a save. False when it must be refused
        // with a warning and the old value kept.
        bool accepted;
    };
    // Bytes above 0x7f, the last of which never occurs in valid UTF-8; names must carry them
    // through unchanged.
    const std::string high = "caf\xc3\xa9\xff";
    // Semicolons and high bytes are accepted, while control characters such as a carriage return,
    // a line feed, 0x01 or 0x7f are refused. A line break would otherwise start a second command
    // when the file is run.
    const Case cases[] = {
        {"serverName", "a;b", true},
        {"serverName", high, true},
        {"serverName", "a\rgame.serverPort 1", false},
        {"serverName", std::string("a\x01", 2), false},
        {"serverPassword", "pw;quit", true},
        {"serverPassword", "p\nadmin.x", false},
        {"serverReservedPassword", "r\x7f", false},
        {"serverIP", "10.0.0.1;quit", true},
        {"serverIP", "1\n2", false},
    };
    m_dir.writeFile("mods/Halvo/Settings/ServerSettings.con", "game.serverName Old\n");
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    // Passwords read back show as "****": they are taken from the record.
    auto value = [&](const std::string& property) {
        if (property == "serverPassword")
            return setup.serverShell().m_serverSettings.password;
        if (property == "serverReservedPassword")
            return setup.serverShell().m_serverSettings.reservedPassword;
        return runQuiet("game." + property);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.value);
        // Starts each row from the file as the row before it was saved, so an accepted value also
        // has to survive being run again.
        load(setup);
        const std::string before = value(c.property);
        // Made anew for each row, so warnings from earlier rows do not count.
        MessageCapture capture;
        // Set directly: a console line cannot carry a line feed.
        ConsoleMethod* method = ConsoleMethodRegistry::instance().findMethod("game", c.property);
        ASSERT_NE(method, nullptr);
        std::string result;
        // Passes the raw string as the single argument and goes round the console's own splitting
        // of a line.
        method->execute(result, &c.value, 1);
        // An accepted value gives no warning, a refused one gives at least one.
        EXPECT_EQ(capture.texts(DTWarning).empty(), c.accepted);
        runQuiet("game.saveServerSettings");
        EXPECT_EQ(value(c.property), c.accepted ? c.value : before);
        // A value that broke out of its line would change this count.
        EXPECT_EQ(lines(settingsFile("ServerSettings.con")).size(), 47u);
    }
    // 300 characters of welcome text come back whole.
    const std::string longLine(300, 'w');
    runQuiet("game.setServerWelcomeMessage 0 " + longLine);
    // The text with a quote inside is not taken, so the count below stays at 1.
    runQuiet("game.setServerWelcomeMessage 1 \"quote\"\"");
    runQuiet("game.saveServerSettings");
    ASSERT_EQ(setup.serverShell().m_serverSettings.welcomeLineCount, 1);
    EXPECT_EQ(setup.serverShell().m_serverSettings.welcomeLines[0], longLine);
}

// The game time is kept to what a time limit in seconds holds.
TEST_F(SettingsFilesTest, GameTimeIsBounded)
{
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    // The time is in minutes: 35791394 * 60 = 2147483640 still fits a signed 32-bit number of
    // seconds, and one minute more would not. Larger values are lowered to that limit and negative
    // ones raised to 0.
    for (const auto& [typed, kept] : std::vector<std::pair<std::string, std::string>>{
             {"35791394", "35791394"}, {"35791395", "35791394"}, {"2147483647", "35791394"}, {"-1", "0"}, {"30", "30"}}) {
        runQuiet("game.serverGameTime " + typed);
        EXPECT_EQ(runQuiet("game.serverGameTime"), kept) << typed;
    }
}

TEST_F(SettingsFilesTest, NextLevelFollowsTheMapList)
{
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    runQuiet("game.addLevel A GPM_CQ Halvo");
    runQuiet("game.addLevel B GPM_CQ Halvo");
    runQuiet("game.setCurrentLevel A GPM_CQ Halvo");
    // The level after A in the list is B.
    EXPECT_EQ(setup.serverShell().getNextLevel(true).map, "B");
    EXPECT_EQ(setup.mods().m_levelPath, "Levels/A/");
    ASSERT_TRUE(setup.serverShell().saveMapList(nullptr));
    // The last line names the level to come, B, and not the current A, so a server started from
    // this file goes on with the rotation.
    EXPECT_EQ(settingsFile("maplist.con"), "game.addLevel A GPM_CQ Halvo\n"
                                           "game.addLevel B GPM_CQ Halvo\n"
                                           "game.setCurrentLevel B GPM_CQ Halvo\n");
    runQuiet("game.setCurrentLevel B conquest Halvo");
    // B is the last entry. With false there is no next level; with true the list starts over at A.
    EXPECT_EQ(setup.serverShell().getNextLevel(false).map, "");
    EXPECT_EQ(setup.serverShell().getNextLevel(true).map, "A");
    // A current level that is not in the list behaves in the same way: nothing with false, the
    // first entry with true.
    runQuiet("game.setCurrentLevel Elsewhere CTF Halvo");
    EXPECT_EQ(setup.serverShell().getNextLevel(false).map, "");
    EXPECT_EQ(setup.serverShell().getNextLevel(true).map, "A");
    // A level set explicitly as next goes before the list, with either argument.
    setup.serverShell().m_maps.next = LevelRecord{"N", tovi::tw::GPM_TDM, "Halvo"};
    EXPECT_EQ(setup.serverShell().getNextLevel(false).map, "N");
    EXPECT_EQ(setup.serverShell().getNextLevel(true).map, "N");

    // A checksum run keeps the level its command line names.
    setup.launchOptions().m_contentCrcRequest = true;
    setup.launchOptions().m_levelName = "FromCommandLine";
    setup.launchOptions().m_commandLineGamePlayMode = tovi::tw::GPM_TDM;
    runQuiet("game.setCurrentLevel A GPM_CQ Halvo");
    EXPECT_EQ(setup.serverShell().m_maps.current.map, "FromCommandLine");
    EXPECT_EQ(setup.serverShell().m_maps.current.gamePlayMode, tovi::tw::GPM_TDM);
    EXPECT_EQ(setup.mods().m_levelPath, "Levels/FromCommandLine/");

    // Without any next level the current-level line is left out.
    AppSetup empty;
    ASSERT_TRUE(empty.serverShell().saveMapList(nullptr));
    // An empty list still writes the file, and the lines saved earlier in this test are gone.
    EXPECT_EQ(settingsFile("maplist.con"), "");
}

// The create-game screen's host start writes the rotation and the settings
// it edits; nothing it types can become another settings line.
TEST_F(SettingsFilesTest, HostingFromTheMenusWritesTheMapListAndSettings)
{
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    // Builds a new request on every call, so spoiling one for a refusal does not affect the next.
    auto request = [] {
        tovi::tw::HostGameRequest r;
        // The second level tries to leave its folder and is skipped; the third names no mod and
        // gets the running one, Halvo.
        r.rotation = {{"Coast", "Halvo"}, {"../Out", "Halvo"}, {"Ridge", ""}};
        r.gamePlayModeName = "GPM_TDM";
        // Holds a quote and a line feed, which would end the quoted name and start a password line
        // of its own if written as they are.
        r.serverName = "Mine\"\ngame.serverPassword x";
        r.password = "secret";
        r.maxPlayers = 500;
        r.numberOfRounds = -1;
        return r;
    };
    struct Refusal {
        const char* what;
        void (*spoil)(tovi::tw::HostGameRequest&);
    };
    // Each row spoils one thing in a request that is otherwise accepted. The 31-character password
    // is one over the limit; loading a file cuts such a password, but hosting refuses it. The last
    // row leaves no usable level in the rotation.
    const Refusal refusals[] = {
        {"internet", [](tovi::tw::HostGameRequest& r) { r.internet = true; }},
        {"quote in password", [](tovi::tw::HostGameRequest& r) { r.password = "a\"b"; }},
        {"long password", [](tovi::tw::HostGameRequest& r) { r.password = std::string(31, 'p'); }},
        {"no safe level", [](tovi::tw::HostGameRequest& r) { r.rotation = {{"../Out", "Halvo"}}; }},
    };
    for (const Refusal& refusal : refusals) {
        tovi::tw::HostGameRequest r = request();
        refusal.spoil(r);
        EXPECT_FALSE(setup.hostStart().hostFromMenus(r)) << refusal.what;
        // A refusal must come before anything is written or marked as pending.
        EXPECT_FALSE(hasSettingsFile("maplist.con")) << refusal.what;
        EXPECT_FALSE(setup.launchOptions().m_hostPending) << refusal.what;
    }

    ASSERT_TRUE(setup.hostStart().hostFromMenus(request()));
    EXPECT_TRUE(setup.launchOptions().m_hostPending);
    // The unsafe level is missing, and the rotation starts with its first remaining entry.
    EXPECT_EQ(settingsFile("maplist.con"), "game.addLevel Coast GPM_TDM Halvo\n"
                                           "game.addLevel Ridge GPM_TDM Halvo\n"
                                           "game.setCurrentLevel Coast GPM_TDM Halvo\n");
    EXPECT_EQ(setup.serverShell().m_maps.current.map, "Coast");
    const std::vector<std::string> saved = lines(settingsFile("ServerSettings.con"));
    ASSERT_EQ(saved.size(), 47u);
    // The quote and the line feed have each become a space, hence the two spaces after "Mine".
    EXPECT_EQ(saved[0], "game.serverName \"Mine  game.serverPassword x\"");
    // The 500 players asked for are lowered to 64, while the -1 for the rounds is written as it
    // is.
    EXPECT_EQ(saved[3], "game.serverMaxPlayers 64");
    EXPECT_EQ(saved[5], "game.serverInternet 0");
    EXPECT_EQ(saved[6], "game.serverNumberOfRounds -1");
    // rfind with position 0 tests for the start of a line. Exactly one line may start this way,
    // which proves that the text in the name stayed inside the name.
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                            [](const std::string& l) { return l.rfind("game.serverPassword ", 0) == 0; }),
              1);

    // The screen reads the saved fields back, without the password.
    tovi::tw::HostGameRequest back;
    // The password itself is not handed back to the screen; passwordSaved merely tells it that
    // there is one.
    setup.hostStart().fillHostRequest(back);
    EXPECT_EQ(back.serverName, "Mine  game.serverPassword x");
    EXPECT_EQ(back.maxPlayers, 64);
    EXPECT_EQ(back.password, "");
    EXPECT_TRUE(back.passwordSaved);

    // Hosting again with the box unedited keeps the saved password; an
    // emptied box hosts without one.
    auto passwordLine = [this] {
        for (const std::string& line : lines(settingsFile("ServerSettings.con")))
            if (line.rfind("game.serverPassword ", 0) == 0)
                return line;
        return std::string();
    };
    tovi::tw::HostGameRequest again = request();
    again.password.clear();
    // An empty password with this flag means the box was not edited, so the saved "secret" stays.
    again.passwordSaved = true;
    ASSERT_TRUE(setup.hostStart().hostFromMenus(again));
    EXPECT_EQ(passwordLine(), "game.serverPassword \"secret\"");
    // The same empty password without the flag means the box was emptied, so the saved password is
    // cleared.
    again.passwordSaved = false;
    ASSERT_TRUE(setup.hostStart().hostFromMenus(again));
    EXPECT_EQ(passwordLine(), "game.serverPassword \"\"");
    setup.hostStart().fillHostRequest(back);
    EXPECT_FALSE(back.passwordSaved);
}

TEST_F(SettingsFilesTest, LevelNamesThatLeaveTheirFolderAreRefused)
{
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    MessageCapture capture;
    // The refused names use "..", a backslash, a colon and a slash, in the level name or in the
    // mod name. Each command gives one warning and leaves the list and the current level empty.
    for (const char* line : {"game.addLevel ../x GPM_CQ Halvo", "game.addLevel a\\b GPM_CQ Halvo",
                             "game.addLevel a GPM_CQ c:d", "game.setCurrentLevel a/b GPM_CQ Halvo"})
        runQuiet(line);
    EXPECT_TRUE(setup.serverShell().m_maps.levels.empty());
    EXPECT_EQ(setup.serverShell().m_maps.current.map, "");
    EXPECT_EQ(capture.texts(DTWarning).size(), 4u);
    // This command answers on the console instead, in a message of more than one line, of which
    // the last is checked here.
    runQuiet("game.setNextLevel .. GPM_CQ Halvo");
    EXPECT_EQ(lastConsoleLine(), " the specified game mode.");
    EXPECT_EQ(setup.serverShell().m_maps.next.map, "");
}

// Builds a small archive from pairs of name and content. It returns void because a GoogleTest
// ASSERT needs that; a failed ASSERT leaves just this helper, and the calling test goes on.
void makeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
{
    RefPtr<Win32FileSystem> disk(new Win32FileSystem());
    RefPtr<FlatArchiveHandler> handler(new FlatArchiveHandler());
    IArchive* archive = handler->openArchive(path, disk.get(), true);
    ASSERT_NE(archive, nullptr) << path;
    for (const auto& [name, content] : files)
        EXPECT_TRUE(archive->writeFile(name, content.data(), uint32_t(content.size()), true)) << name;
    // Gives back the reference from openArchive before the handler and the disk file system go out
    // of scope.
    archive->release();
}

// Reads a file through the mounted archives. A missing file gives "<missing>", so it cannot be
// taken for an empty one.
std::string readMounted(const std::string& name)
{
    INonlinearStream* stream = io::fileManager->open(name, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return "<missing>";
    std::string out(stream->getSize(), '\0');
    // The text is cut to the number of bytes actually read, and an empty file is not read at all.
    out.resize(out.empty() ? 0 : stream->read(out.data(), uint32_t(out.size())));
    stream->release();
    return out;
}

// A mod of two content directories: all fifteen archives of the first
// before those of the second, "Menu.rfa" only after every other archive.
TEST_F(SettingsFilesTest, ModArchivesMountDirectoryByDirectory)
{
    makeArchive("one/Objects.rfa", {{"Objects/a.con", "one"}});
    makeArchive("two/Objects.rfa", {{"Objects/a.con", "two"}, {"Objects/b.con", "two b"}});
    makeArchive("one/Menu.rfa", {{"Menu/m.con", "menu of one"}});
    makeArchive("two/Menu_001.rfa", {{"Menu/m.con", "menu patch of two"}});
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    // The second path has no slash at its end and must be found all the same.
    setup.mods().m_modRecord.modPaths = {"one/", "two"};
    setup.mods().mountArchives("Halvo");
    // Both directories hold this file, and the one mounted first wins. The file that exists only
    // in the second is still found below.
    EXPECT_EQ(readMounted("Objects/a.con"), "one");
    EXPECT_EQ(readMounted("Objects/b.con"), "two b");
    // "Menu.rfa" of the first directory is mounted after all the others, so even the patch archive
    // of the second directory comes before it.
    EXPECT_EQ(readMounted("Menu/m.con"), "menu patch of two");
    // The file manager is shared by the tests, so the mounts are taken off again.
    io::fileManager->unmountAll();
}

// A level in an archive of its mod's "Levels/" that supports conquest only.
TEST_F(SettingsFilesTest, SetNextLevelChecksTheLevelsGameTypes)
{
    makeArchive("mods/Halvo/Levels/X.rfa", {{"Levels/X/gametypes/conquest.con", "rem conquest\n"}});
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    runQuiet("game.addLevel X GPM_CQ Halvo");
    // The archive has no game type file for this mode, so the command must refuse it and write no
    // map list.
    runQuiet("game.setNextLevel X GPM_CTF Halvo");
    const auto& out = io::mainConsole->copyOutputLines();
    // Guards the indexing from the end just below.
    ASSERT_GE(out.size(), 4u);
    // The refusal is spread over several console lines, so it is read from the fourth-last one.
    EXPECT_EQ(out[out.size() - 4], "error: couldn't set the game mode for the level X");
    EXPECT_EQ(out[out.size() - 3], "(in mod Halvo) to GPM_CTF.");
    EXPECT_EQ(setup.serverShell().m_maps.next.map, "");
    EXPECT_FALSE(hasSettingsFile("maplist.con"));

    // The short form "cq" is understood as GPM_CQ, as the answer shows.
    runQuiet("game.setNextLevel X cq Halvo");
    EXPECT_EQ(lastConsoleLine(), "next level is X GPM_CQ Halvo");
    EXPECT_EQ(setup.serverShell().m_maps.next.map, "X");
    // Accepting a next level saves the map list at once and names X as the level to start with.
    EXPECT_EQ(settingsFile("maplist.con"), "game.addLevel X GPM_CQ Halvo\ngame.setCurrentLevel X GPM_CQ Halvo\n");
    // The check used a file manager of its own.
    EXPECT_FALSE(io::fileManager->exists("Levels/X/gametypes/conquest.con"));
}

TEST_F(SettingsFilesTest, AdminSettingsAndBanList)
{
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    // The voting rows exist only while a server game is set, so the console does not know the name
    // yet.
    EXPECT_EQ(runQuiet("admin.votingTime"), "Unknown object or method!"); // no game
    EXPECT_FALSE(setup.serverShell().saveAdminSettings());
    auto* game = new AdminGameDouble(true);
    setup.setGame(game);
    // Eight characters are still accepted; the nine of the next line are refused and leave this
    // password in place.
    runQuiet("admin.enableRemoteAdmin pass1234");
    runQuiet("admin.enableRemoteAdmin toolong99"); // nine characters: refused
    runQuiet("admin.voteKickTeamPlayerMajority 0.75");
    runQuiet("admin.enableKickTeamPlayerVote 0");
    // Recorded now, started with the first server game.
    setup.serverShell().enableRemoteConsole("admin", "secret", 4712);
    EXPECT_TRUE(setup.serverShell().isRemoteConsoleRequested());
    // A user name with a space and an empty password are both refused, so the port stays 4712 and
    // does not become 4713.
    runQuiet("admin.enableRemoteConsole \"ad min\" secret 4713");
    runQuiet("admin.enableRemoteConsole admin \"\" 4713");
    EXPECT_EQ(setup.serverShell().getRemoteConsolePort(), 4712);
    EXPECT_EQ(game->m_remoteAdminPassword, "pass1234");
    ASSERT_TRUE(setup.serverShell().saveAdminSettings());
    // The file holds console commands in a fixed order. The two vote settings changed above show
    // their new values and the others their defaults; fractions are written with six decimals.
    EXPECT_EQ(settingsFile("AdminSettings.con"), "admin.enableRemoteAdmin pass1234\n"
                                                 "admin.enableRemoteConsole admin secret 4712\n"
                                                 "admin.enableMapVote 1\n"
                                                 "admin.enableKickPlayerVote 1\n"
                                                 "admin.enableKickTeamPlayerVote 0\n"
                                                 "admin.voteMapMajority 0.600000\n"
                                                 "admin.voteKickPlayerMajority 0.600000\n"
                                                 "admin.voteKickTeamPlayerMajority 0.750000\n"
                                                 "admin.votingTime 60.000000\n");
    EXPECT_EQ(fileMode(m_dir.path() + "/mods/Halvo/Settings/AdminSettings.con"), 0600u);
    // The majority typed on the console has reached the game object as well as the file.
    EXPECT_FLOAT_EQ(game->getVoteMajority(tovi::kov2::world::VTKickTeam, 2), 0.75f);
    runQuiet("admin.disableRemoteAdmin");
    EXPECT_FALSE(game->m_remoteAdmin);
    runQuiet("game.restartServer"); // the level check fails; the server is asked all the same
    EXPECT_EQ(game->m_nextLevelRuns, 1);

    // Three kinds of ban: the first becomes permanent, the second lasts for the round and is not
    // saved, and the third carries an end time and is saved with it.
    runQuiet("admin.addAddressToBanList 10.0.0.7");
    runQuiet("admin.addAddressToBanList 10.0.0.8 round");
    runQuiet("admin.addAddressToBanList 10.0.0.9 :1900000000");
    // Put straight into the game's list, past the checks of the console. The line break would add
    // a command to the file, so the save has to leave this entry out.
    game->m_bans.push_back("10.0.0.10 Perm\nadmin.clearBanList Perm");
    game->m_bans.push_back("bad;name Perm");
    MessageCapture capture;
    ASSERT_TRUE(setup.saveBanList());
    EXPECT_EQ(settingsFile("banlist.con"), "admin.addAddressToBanList 10.0.0.7 Perm\n"
                                           "admin.addAddressToBanList 10.0.0.9 :1900000000\n");
    // One warning for each of the two entries left out; the round ban is dropped without one.
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
    EXPECT_EQ(fileMode(m_dir.path() + "/mods/Halvo/Settings/banlist.con"), 0600u);

    // A client has no votes or ban list; its remote administration still works.
    setup.setGame(new AdminGameDouble(false));
    EXPECT_EQ(runQuiet("admin.votingTime"), "Unknown object or method!");
    runQuiet("admin.enableRemoteAdmin abc");
    // The password goes to the server shell even for a client, while saving the admin settings
    // still needs a server game.
    EXPECT_TRUE(setup.serverShell().m_remoteAdminEnabled);
    EXPECT_FALSE(setup.serverShell().saveAdminSettings());
}

TEST_F(SettingsFilesTest, ContentChecksumFiles)
{
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    setup.serverShell().m_maps.current = LevelRecord{"Demo", tovi::tw::GPM_CQ, "Halvo"};
    setup.launchOptions().m_commandLineGamePlayMode = tovi::tw::GPM_CQ;
    // An entry of another level, which must still be there after the new one is added at the end.
    m_dir.writeFile("mods/Halvo/contentCrc32.con", "game.addContentCrc32 Halvo Old GPM_CTF 1\n");
    ASSERT_TRUE(setup.writeContentCrc(305419896));
    // Writing the checksum is all such a run is for, so it asks the application to quit.
    EXPECT_TRUE(setup.getQuit());
    EXPECT_EQ(m_dir.readFile("mods/Halvo/contentCrc32.con"),
              "game.addContentCrc32 Halvo Old GPM_CTF 1\ngame.addContentCrc32 Halvo Demo GPM_CQ 305419896\n");
    // A name that would leave the mod's folder or add a line writes nothing.
    setup.serverShell().m_maps.current.map = "Demo\ngame.addContentCrc32 Halvo Demo GPM_CQ 7";
    EXPECT_FALSE(setup.writeContentCrc(1));
    setup.serverShell().m_maps.current.map = "Demo";
    setup.mods().m_currentModName = "../Halvo";
    EXPECT_FALSE(setup.writeContentCrc(1));
    setup.mods().m_currentModName = "Halvo";
    // Unchanged after both refused calls.
    EXPECT_EQ(m_dir.readFile("mods/Halvo/contentCrc32.con"),
              "game.addContentCrc32 Halvo Old GPM_CTF 1\ngame.addContentCrc32 Halvo Demo GPM_CQ 305419896\n");

    // Longer than the text written next, so anything left of it would show that the file was not
    // cut to its new length.
    m_dir.writeFile("getcrc-Halvo.bat", std::string(500, 'x'));
    // The second level belongs to another mod and gets no line in this mod's batch file.
    ASSERT_TRUE(setup.serverShell().writeContentCrcBatch(
        {{"Demo", tovi::tw::GPM_CQ, "Halvo"}, {"Other", tovi::tw::GPM_CQ, "Else"}}));
    EXPECT_EQ(m_dir.readFile("getcrc-Halvo.bat"),
              "Halvo_r.exe +getContentCRC 1 +hostServer 1 +restart 1 +level Demo +gamePlayMode GPM_CQ +game Halvo\n");

    setup.mods().m_modPaths = {"mods/Halvo/", "mods/Missing/"};
    // The first and the last line are valid; the four between have a missing value, one value too
    // many, a negative number and 4294967296, which is one more than 32 bits hold. The valid ones
    // also show that letter case, extra spaces and a carriage return do not matter.
    m_dir.writeFile("mods/Halvo/contentCrc32.con", "GAME.ADDCONTENTCRC32 a b c 7\n"
                                                   "game.addContentCrc32 a b c\n"
                                                   "game.addContentCrc32 a b c 8 9\n"
                                                   "game.addContentCrc32 a b c -1\n"
                                                   "game.addContentCrc32 a b c 4294967296\n"
                                                   "  game.addContentCrc32   a  b  c  4294967295\r\n");
    MessageCapture capture;
    setup.serverShell().loadContentCrcs();
    // The key joins mod, level and mode with underscores. Both valid lines have the same key, so
    // their values are collected in one list in the order of the file.
    EXPECT_EQ(setup.serverShell().m_contentCrcs["a_b_c"], (std::vector<uint32_t>{7u, 4294967295u}));
    EXPECT_EQ(setup.serverShell().m_contentCrcs.size(), 1u);
    // The second mod path has no such file, which is logged and does not stop the loading.
    EXPECT_TRUE(capture.contains(DTLog, "No contentCrc32.con file for mod mods/Missing/"));
    // Mod "a" and level "b" match the stored entry, but the mode is GPM_CQ and not "c", so nothing
    // is found.
    setup.serverShell().m_maps.current.map = "b";
    setup.session().m_gamePlayMode = tovi::tw::GPM_CQ;
    EXPECT_TRUE(setup.getContentCrcs("a").empty()); // the mode is part of the key
}

TEST_F(SettingsFilesTest, ModDescriptionsAndCustomGames)
{
    // The init script of another mod: its name and mod path belong in that mod's record, and its
    // settings path must not change the running game.
    m_dir.writeFile("Mods/Extra/init.con", "game.customGameName \"Extra Game\"\n"
                                           "game.addModPath mods/Extra/\n"
                                           "game.settingsPath elsewhere/\n");
    m_dir.writeFile("Mods/Extra/serverInfo.tga", "t");
    m_dir.writeFile("Mods/Extra/serverInfo.dds", "d");
    // A folder without init.con is no custom game, so one entry is expected below.
    m_dir.writeFile("Mods/NoInit/readme.txt", "x");
    AppSetup setup;
    ASSERT_TRUE(setup.logHandler().openLogFiles());
    // Set before the loading, so that a script overwriting the running game's name would be
    // noticed.
    runQuiet("game.customGameName Running");
    ASSERT_TRUE(setup.mods().loadCustomGames());
    ASSERT_EQ(setup.mods().m_customGames.size(), 1u);
    EXPECT_EQ(setup.mods().m_customGames[0].modName, "Extra");
    EXPECT_EQ(setup.mods().m_customGames[0].name, "Extra Game");
    EXPECT_EQ(setup.mods().m_customGames[0].modPaths, std::vector<std::string>{"mods/Extra/"});
    EXPECT_EQ(runQuiet("game.customGameName"), "Running");
    EXPECT_EQ(runQuiet("game.settingsPath"), "mods/Halvo/");
    // Compares addresses, since findModName returns a reference. Letter case is ignored, and an
    // unknown name gives the record of the running mod.
    EXPECT_EQ(&setup.mods().findModName("EXTRA"), &setup.mods().m_customGames[0]);
    EXPECT_EQ(&setup.mods().findModName("nothing"), &setup.mods().m_modRecord);
    // The mod has both pictures, and the .dds one is chosen over the .tga.
    EXPECT_EQ(setup.mods().m_customGames[0].serverInfoIcon, "../../Mods/Extra/serverInfo.dds");
    // There is no icon for "(NONE)" or for the running mod, whatever its letter case; an unknown
    // mod gets the general picture.
    EXPECT_EQ(setup.mods().getServerInfoIcon("(NONE)"), "");
    EXPECT_EQ(setup.mods().getServerInfoIcon("halvo"), "");
    EXPECT_EQ(setup.mods().getServerInfoIcon("Stranger"), "Menu/serverInfo/unknown_game.tga");
    // One good argument is enough: a known mod in the first place, or "(NONE)" in the second. Two
    // unknown names are refused.
    EXPECT_TRUE(setup.mods().isModAvailable("extra", "Stranger"));
    EXPECT_TRUE(setup.mods().isModAvailable("Stranger", "(NONE)"));
    EXPECT_FALSE(setup.mods().isModAvailable("Stranger", "Other"));

    runQuiet("game.addModPath mods/Late/"); // outside init.con: ignored
    EXPECT_TRUE(setup.mods().m_modPaths.empty());
    runQuiet("game.addModServerInfoIcon a b");
    // The first icon given for a mod stays; a second one does not replace it.
    runQuiet("game.addModServerInfoIcon a c");
    EXPECT_EQ(setup.mods().m_modServerInfoIcons["a"], "b");
    runQuiet("menu.setIntroMoviePath k first");
    // Movie paths follow the same rule, and an unknown key gives empty text.
    runQuiet("menu.setIntroMoviePath k second");
    EXPECT_EQ(runQuiet("menu.getIntroMoviePath k"), "first");
    EXPECT_EQ(runQuiet("menu.getIntroMoviePath none"), "");
    runQuiet("game.setMenuMusicFilename music/menu.bik\ngame.setDebriefingMusicFilename music/debrief.bik");
    // The menu music goes into slot 0 and the debriefing music into slot 5; a slot that was not
    // set stays empty.
    EXPECT_EQ(setup.clientShell().m_musicFileNames[0], "music/menu.bik");
    EXPECT_EQ(setup.clientShell().m_musicFileNames[5], "music/debrief.bik");
    EXPECT_EQ(setup.clientShell().m_musicFileNames[2], "");
    runQuiet("game.dedicatedServer 0");
    EXPECT_FALSE(setup.clientShell().m_rendering);
    // Given at all, the setting ends the strategic map pictures (put back for
    // the other tests).
    EXPECT_FALSE(tovi::tw::AISettings().getApplicationFlag());
    tovi::tw::AISettings::setApplicationFlag(true);
}

} // namespace
