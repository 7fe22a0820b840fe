// The command line's effect on Setup, without starting anything.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformProcess.h"
#include "TWMainNewRend/CommandLineActions.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMainNewRend/Setup.h"
#include "support/TestSupport.h"

using namespace tovi::tw;
// Test bodies see gtest's own member named Setup.
using AppSetup = tovi::tw::Setup;
using tovi::kov2::DTDebug;
using tovi::kov2::DTError;
using tovi::kov2::DTWarning;

TEST(SetupCommandLine, JoinsArgumentsQuotingThoseWithBlanks)
{
    // The first entry is the program's name and is left out of the result, so a count of 7 yields
    // six joined arguments.
    const char* argv[] = {"Halvo", "+playerName", "Bob Smith", "+dedicated", "1", "+level", "say \"hi\" now"};
    // A value with blanks is put in double quotes. One that holds double quotes itself gets single
    // quotes around it, and arguments without blanks stay bare.
    EXPECT_EQ(joinCommandLine(7, argv), "+playerName \"Bob Smith\" +dedicated 1 +level 'say \"hi\" now'");
    // A count of 1 leaves only the program's name, which gives an empty line and not an error.
    EXPECT_EQ(joinCommandLine(1, argv), "");
}

TEST(SetupCommandLine, OptionsSetTheirValues)
{
    halvo::test::MessageCapture capture;
    AppSetup setup;
    // Eleven options in one line, each with a value of its own, so one that lands in the wrong
    // field shows up below.
    CommandLineActions::OptionResult result = setup.commandLine().processCommandLine(
        "+dedicated 1 +playerName 'Bob Smith' +gamePlayMode objm +level Ridgeway +config My.con +game redaz1 "
        "+reconnectSlots 3 +campaignId 99999999999 +getContentCRC 1 +workingFolder Out/ +statusMonitor 1");
    EXPECT_FALSE(result.finished);
    EXPECT_TRUE(setup.launchOptions().m_dedicated);
    EXPECT_EQ(setup.launchOptions().m_playerName, "Bob Smith");
    // The mode goes to two places, the session and the launch options, and both must agree.
    EXPECT_EQ(setup.session().m_gamePlayMode, GPM_OBJECTIVEMODE);
    EXPECT_EQ(setup.launchOptions().m_commandLineGamePlayMode, GPM_OBJECTIVEMODE);
    EXPECT_EQ(setup.launchOptions().m_levelName, "Ridgeway");
    EXPECT_EQ(setup.serverShell().m_serverSettingsFile, "My.con");
    // The mod's path is derived from its name, redaz1 becoming mods/redaz1/, while the settings
    // path does not follow and stays with the base mod.
    EXPECT_EQ(setup.mods().m_currentModName, "redaz1");
    EXPECT_EQ(setup.mods().m_currentModPath, "mods/redaz1/");
    EXPECT_EQ(setup.mods().m_settingsPath, "mods/Halvo/");
    // The level path stays until a current level sets it.
    EXPECT_EQ(setup.mods().m_levelPath, "Levels/coastRidge/");
    EXPECT_EQ(setup.launchOptions().m_reconnectSlots, 3);
    // 99999999999 does not fit an int. The number is held at INT_MAX instead of wrapping round to
    // some other campaign.
    EXPECT_EQ(setup.launchOptions().m_start.campaignId, INT_MAX);
    EXPECT_TRUE(setup.launchOptions().m_contentCrcRequest);
    EXPECT_EQ(workingFolder(), "Out/");
    // The count is the last debug message of the run and matches the eleven options of the line
    // above.
    EXPECT_EQ(capture.texts(DTDebug).back(), "CommandString numargs11");
    // workingFolder() hands out a reference to a value outside the Setup object, so it has to be
    // emptied here or later tests would inherit Out/.
    workingFolder().clear();
}

TEST(SetupCommandLine, FlagsTakeOnlyOne)
{
    AppSetup setup;
    // Values that read like a yes, and even the number 2, leave a flag off. The other tests switch
    // such flags on with exactly 1.
    setup.commandLine().processCommandLine("+dedicated yes +restart 2 +hostServer true");
    EXPECT_FALSE(setup.launchOptions().m_dedicated);
    EXPECT_FALSE(setup.launchOptions().m_restart);
    EXPECT_FALSE(setup.launchOptions().m_start.hostServer);
}

TEST(SetupCommandLine, GamePlayModesByName)
{
    // Names match in either case, with or without the GPM_ prefix, and some modes have a longer
    // form as well: cq, GPM_CQ and Conquest all give 2.
    const std::pair<const char*, int> cases[] = {
        {"GPM_CQ", 2}, {"cq", 2}, {"Conquest", 2}, {"GPM_CTF", 1}, {"ctf", 1}, {"TDM", 3}, {"gpm_tdm", 3},
        {"COOP", 4}, {"GPM_COOP", 4}, {"objectivemode", 5}, {"GPM_OBJECTIVEMODE", 5}, {"OBJM", 5},
    };
    for (const auto& [name, mode] : cases)
        EXPECT_EQ(gamePlayModeFromName(name), mode) << name;
    halvo::test::MessageCapture capture;
    AppSetup setup;
    // An unknown name is no reason to stop: the mode reads GPM_CQ and exactly one error names the
    // rejected word.
    setup.commandLine().processCommandLine("+gamePlayMode rush");
    EXPECT_EQ(setup.session().m_gamePlayMode, GPM_CQ);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"Game type 'rush' undefined."});
}

TEST(SetupCommandLine, ModAndConfigNamesThatCouldLeaveTheirFolderAreDropped)
{
    // Covers both kinds of separator, a drive colon, a control character, and two dots even in the
    // middle of a name. The literal with the control character is split in two because \x takes
    // every hex digit that follows, so an undivided \x01b would be the single character 0x1b.
    const std::string refused[] = {"../x", "a/b", "a\\b", "C:x", "..", std::string("a\x01" "b"), "x..y"};
    for (const std::string& name : refused) {
        halvo::test::MessageCapture capture;
        AppSetup setup;
        // actOnOption is called directly, so the names arrive exactly as written and no quoting or
        // splitting can alter them first.
        setup.commandLine().actOnOption(AppSetup::CLGame, name);
        setup.commandLine().actOnOption(AppSetup::CLConfig, name);
        EXPECT_EQ(setup.mods().m_currentModName, "Halvo") << name;
        EXPECT_EQ(setup.mods().m_currentModPath, "mods/Halvo/") << name;
        EXPECT_EQ(setup.serverShell().m_serverSettingsFile, "ServerSettings.con") << name;
        // One warning for each of the two refused options; a silent refusal would fail here.
        EXPECT_EQ(capture.texts(DTWarning).size(), 2u) << name;
    }
    AppSetup setup;
    // A name of 256 characters is refused too. Going through processCommandLine would not show
    // this, since the parser already drops values longer than 255.
    setup.commandLine().actOnOption(AppSetup::CLGame, std::string(256, 'm'));
    EXPECT_EQ(setup.mods().m_currentModName, "Halvo");
}

TEST(SetupCommandLine, StartRequestsButTheJoinNeedTheRestartFlag)
{
    const std::string requests = "+hostServer 1 +continueSkirmish 1 +continueCampaign 1 +goToInterface 4 "
                                 "+joinServer 10.0.0.1:14567 +isInternet 1 +password pw";
    AppSetup plain;
    // The line holds no +restart, so the host, the two continue requests and the interface must
    // all be discarded.
    plain.commandLine().processCommandLine(requests);
    EXPECT_FALSE(plain.launchOptions().m_start.hostServer);
    EXPECT_FALSE(plain.launchOptions().m_start.continueSkirmish);
    EXPECT_FALSE(plain.launchOptions().m_start.continueCampaign);
    // An interface id of -1 stands for no request.
    EXPECT_EQ(plain.launchOptions().m_start.interfaceId, -1);
    // Without a menu host the join is the one request that stays.
    EXPECT_TRUE(plain.launchOptions().m_start.join);

    AppSetup restarted;
    // The flag stands behind all the requests it permits and they still count, so the requests can
    // only be judged once the whole line has been read.
    restarted.commandLine().processCommandLine(requests + " +restart 1");
    EXPECT_TRUE(restarted.launchOptions().m_start.hostServer);
    EXPECT_TRUE(restarted.launchOptions().m_start.continueSkirmish);
    EXPECT_TRUE(restarted.launchOptions().m_start.continueCampaign);
    EXPECT_TRUE(restarted.launchOptions().m_start.join);
    EXPECT_TRUE(restarted.launchOptions().m_start.joinInternet);
    EXPECT_EQ(restarted.launchOptions().m_start.joinAddress, "10.0.0.1:14567");
    EXPECT_EQ(restarted.launchOptions().m_start.joinPassword, "pw");
    EXPECT_EQ(restarted.launchOptions().m_start.interfaceId, 4);

    // The start takes one request at a time, in a fixed order, whatever the
    // order of the options; a join without an address is none.
    const StartRequests::Kind order[] = {StartRequests::ContinueSkirmish, StartRequests::ContinueCampaign,
                                         StartRequests::Join, StartRequests::Host, StartRequests::Interface,
                                         StartRequests::None};
    // takeFirst uses up the request it returns, so repeated calls go through the list and the
    // sixth finds nothing left. The options named the host first, yet it comes out fourth.
    for (StartRequests::Kind kind : order)
        EXPECT_EQ(restarted.launchOptions().m_start.takeFirst(), kind);
    AppSetup noAddress;
    noAddress.commandLine().processCommandLine("+restart 1 +isInternet 1 +password pw");
    EXPECT_EQ(noAddress.launchOptions().m_start.takeFirst(), StartRequests::None);
}

TEST(SetupCommandLine, PasswordsAreLoggedMasked)
{
    halvo::test::MessageCapture capture;
    AppSetup setup;
    // Both values contain the word secret, so one search further down covers the two of them.
    setup.commandLine().processCommandLine("+password secret1 +reconnectPassword secret2");
    EXPECT_EQ(setup.launchOptions().m_start.joinPassword, "secret1");
    EXPECT_EQ(setup.launchOptions().m_reconnectPassword, "secret2");
    EXPECT_TRUE(capture.contains(DTDebug, "SPKPassword: ****"));
    EXPECT_TRUE(capture.contains(DTWarning, "** got reconnectpasswd ****"));
    // Goes through the messages of all levels, so a password that slips into some other log line
    // also fails the test.
    for (const auto& message : capture.messages())
        EXPECT_EQ(message.text.find("secret"), std::string::npos) << message.text;
}

TEST(SetupCommandLine, PatchChecksAndTheLightMapToolFinishTheRun)
{
    // The level is the type of message the line must produce, or -1 where none is looked for.
    struct Case {
        std::string line;
        bool finished;
        int exitCode;
        int level;
    };
    // Patch checks end the run with code 0 and refused shadow tools with code 1. The value yes
    // does not count as 1, so that line starts no check and the run goes on.
    const Case cases[] = {
        {"+checkForPatch 1 +dedicated 1", true, 0, DTWarning},
        {"+checkForAvailablePatch 1", true, 0, DTWarning},
        {"+checkForPatch yes", false, 0, -1},
        // Refused before the engine starts: a level name that is a path, a
        // merge whose numbers are not numbers or are followed by more.
        {"+traceTerrainShadows ../Ridgeway +dedicated 1", true, 1, DTWarning},
        {"+mergeTerrainShadows 'Ridgeway bright'", true, 1, DTError},
        {"+mergeTerrainShadows 'Ridgeway 2.0 0.5 1'", true, 1, DTError},
        {"+traceObjectShadows Levels/Ridgeway", true, 1, DTWarning},
    };
    for (const Case& c : cases) {
        halvo::test::MessageCapture capture;
        AppSetup setup;
        CommandLineActions::OptionResult result = setup.commandLine().processCommandLine(c.line);
        EXPECT_EQ(result.finished, c.finished) << c.line;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.line;
        EXPECT_FALSE(setup.launchOptions().m_dedicated) << c.line; // options behind a finished one are not acted on
        // Two kinds of case expect a warning. The word Shadows in the line tells the refused paths
        // from the patch checks, whose warning has a different text.
        if (c.level == DTWarning && c.line.find("Shadows") != std::string::npos) {
            // Cuts the option's name out between the plus and the first blank: +traceObjectShadows
            // Levels/Ridgeway has its blank at index 19, so 18 characters from index 1 give
            // traceObjectShadows.
            const std::string option = c.line.substr(1, c.line.find(' ') - 1);
            EXPECT_TRUE(capture.contains(DTWarning, "Command-line option '" + option +
                                                        "' ignored: its value holds a path separator or drive"))
                << c.line;
        } else if (c.level == DTWarning) {
            EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"QXV: Error while checking for new patch!"});
        } else if (c.level == DTError) {
            // Only the number of errors is fixed here: one bad merge line must give one error and
            // not a series of them.
            EXPECT_EQ(capture.texts(DTError).size(), 1u) << c.line;
        }
    }
}

// The join password never travels on a restart's command line: the
// environment carries it to the new process, which takes it once.
TEST(SetupCommandLine, AJoinPasswordHandedOverByARestartIsTakenOnce)
{
    // An assertion that stops the test, since without the variable in place the checks below would
    // say nothing.
    ASSERT_TRUE(tovi::platform::setEnvironmentValue(ProcessRestart::c_joinPasswordVariable, "pw7"));
    AppSetup setup;
    setup.processRestart().takeHandedOverPassword();
    EXPECT_EQ(setup.launchOptions().m_start.joinPassword, "pw7");
    // A second take comes back empty, which proves that the first removed the variable from the
    // environment as well as reading it.
    EXPECT_EQ(tovi::platform::takeEnvironmentValue(ProcessRestart::c_joinPasswordVariable), "");
}

// A restarted server gets its reconnect password the same way; taking it
// logs that one came, never the value.
TEST(SetupCommandLine, AReconnectPasswordHandedOverByARestartIsTakenOnceAndMasked)
{
    halvo::test::MessageCapture capture;
    ASSERT_TRUE(tovi::platform::setEnvironmentValue(ProcessRestart::c_reconnectPasswordVariable, "4711"));
    AppSetup setup;
    setup.processRestart().takeHandedOverPassword();
    EXPECT_EQ(setup.launchOptions().m_reconnectPassword, "4711");
    EXPECT_EQ(tovi::platform::takeEnvironmentValue(ProcessRestart::c_reconnectPasswordVariable), "");
    EXPECT_TRUE(capture.contains(DTWarning, "** got reconnectpasswd ****"));
    // The masked line above shows that something was logged; this makes sure that no message of
    // any level carries the value.
    for (const halvo::test::CapturedMessage& message : capture.messages())
        EXPECT_EQ(message.text.find("4711"), std::string::npos) << message.text;
}

// The arguments as the program gets them: help, mistakes that end the run
// before it starts (each named), and the forms that run.
TEST(SetupCommandLine, TheArgumentsAreCheckedBeforeAnythingStarts)
{
    using Check = CommandLineCheck;
    struct Case {
        std::vector<const char*> arguments;
        Check::Outcome outcome;
        const char* message;
    };
    // Position decides what an argument means: -h is plain text behind +playerName but asks for
    // help where an option could stand. An empty value is still a value, and option names are
    // case-sensitive. +Bob passes as a player's name, whereas +game behind +dedicated leaves
    // +dedicated without a value.
    const Case cases[] = {
        {{}, Check::Run, ""},
        {{"+dedicated", "1", "+playerName", "Bob Smith", "+password", ""}, Check::Run, ""},
        {{"+playerName", "+Bob"}, Check::Run, ""},
        {{"+playerName", "-h"}, Check::Run, ""},
        {{"--help"}, Check::Help, ""},
        {{"+dedicated", "1", "-h"}, Check::Help, ""},
        {{"--bogus"}, Check::Error, "unexpected argument '--bogus': options are +name value pairs"},
        {{"+bogus", "1"}, Check::Error, "unknown option '+bogus'"},
        {{"+Dedicated", "1"}, Check::Error, "unknown option '+Dedicated'"},
        {{"+"}, Check::Error, "unknown option '+'"},
        {{"+playerName"}, Check::Error, "option '+playerName' needs a value"},
        {{"+dedicated", "+game", "x"}, Check::Error, "option '+dedicated' needs a value"},
        {{"+dedicated", "1", "stray"}, Check::Error, "unexpected argument 'stray': options are +name value pairs"},
        // What follows a password may be the rest of it: never shown.
        {{"+password", "open", "sesame"}, Check::Error,
         "unexpected argument after the value of '+password' (quote a value that holds blanks)"},
    };
    for (const Case& c : cases) {
        // The program's name goes in front, as both functions pass over the first entry. Without
        // it the first real argument would go unchecked.
        std::vector<const char*> argv{"Halvo"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandLineCheck check = checkCommandLine(int(argv.size()), argv.data());
        const std::string line = joinCommandLine(int(argv.size()), argv.data());
        EXPECT_EQ(check.outcome, c.outcome) << line;
        EXPECT_EQ(check.message, c.message) << line;
    }
    // Every option is in the help text.
    const std::string help = commandLineHelp();
    // Looks for a line that starts with two blanks, a plus and the name. The blank behind the name
    // keeps a longer option that merely begins the same way from counting as a match.
    for (int id = 0; id < AppSetup::CLOptionCount; ++id)
        EXPECT_NE(help.find(std::string("\n  +") + commandLineOptionName(id) + " "), std::string::npos) << id;
}

TEST(SetupCommandLine, ARestartIntoAModThatIsNotInstalledIsRefused)
{
    halvo::test::MessageCapture capture;
    AppSetup setup;
    setup.processRestart().restartIntoMod("NoSuchMod", "+joinServer 10.0.0.1:14567", "pw8");
    EXPECT_TRUE(capture.contains(DTError, "Restart refused: mod 'NoSuchMod' is not installed"));
    // The refusal has to come before the password is handed over: pw8 must not be left in the
    // environment, where a later start could pick it up.
    EXPECT_EQ(tovi::platform::takeEnvironmentValue(ProcessRestart::c_joinPasswordVariable), "");
}
