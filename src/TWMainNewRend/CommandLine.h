/*
 * The command line before the application object acts on it: the program's
 * arguments joined into one line, the check of "--help" and of unknown or
 * incomplete options, the help text, and the play mode an option names.
 * The application object parses the joined line option by option
 * (CommandLineActions::processCommandLine):
 *
 *     CommandLineCheck check = checkCommandLine(argc, argv);
 *     if (check.outcome == CommandLineCheck::Run)
 *         return setup.run(joinCommandLine(argc, argv));
 */
#pragma once

#include <string>

namespace tovi::tw {

class SimpleParser;

// The options of the command line in registration order; the parser's
// option ids are these values.
enum CommandLineOption : int {
    CLRestart,
    CLDedicated,
    CLMakeArchive,
    CLWriteExeCrc,
    CLRestoreFolder,
    CLJoinServer,
    CLIsInternet,
    CLPlayerName,
    CLPassword,
    CLCheckForAvailablePatch,
    CLCheckForPatch,
    CLHostServer,
    CLContinueSkirmish,
    CLGoToInterface,
    CLContinueCampaign,
    CLCampaignProfile,
    CLCampaignId,
    CLNewCampaign,
    CLConfig,
    CLGame,
    CLReconnectPassword,
    CLReconnectSlots,
    CLGetExeCrc,
    CLGetContentCrc,
    CLGamePlayMode,
    CLLevel,
    CLGenerateMapListForCrcContent,
    CLStatusMonitor,
    CLOverlayPath,
    CLPriorityDaemon,
    CLTraceTerrainShadows,
    CLMergeTerrainShadows,
    CLTraceObjectShadows,
    CLWorkingFolder,
    CLOptionCount,
};

// The program's arguments after its name joined with blanks; one holding a
// blank is quoted so the option parser sees it whole (in single quotes when
// it holds a double quote).
std::string joinCommandLine(int argc, const char* const* argv);

// The name of a command-line option (CommandLineOption); "" for none.
const char* commandLineOptionName(int id);
// Registers every option with the parser under its id; the passwords' values are secret.
void addCommandLineOptions(SimpleParser& parser);

// What the program's arguments ask for before anything starts: "--help" or
// "-h" where an option may stand, an error (an unknown option, an option
// without its value, a stray word; message names it), or a run. Options
// are "+name" and its value, as two arguments.
struct CommandLineCheck {
    enum Outcome { Run, Help, Error };
    Outcome outcome = Run;
    std::string message;
};
CommandLineCheck checkCommandLine(int argc, const char* const* argv);
// The options, one a line, for "--help".
std::string commandLineHelp();

// The mode of a name ("CQ", "GPM_CTF", "objm", ...; any case); an unknown
// name logs an Error and gives GPM_CQ.
int gamePlayModeFromName(const std::string& name);

} // namespace tovi::tw
