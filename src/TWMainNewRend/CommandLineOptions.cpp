// The names of the command-line options, apart from the rest of Setup so
// that the parser's fuzz target takes them alone; the check of the program's
// arguments and the help text that lists them.
#include <algorithm>

#include "TWMainNewRend/CommandLine.h"
#include "TWMainNewRend/SimpleParser.h"

namespace tovi::tw {

namespace {

// One row per option: its name without the '+', then the value placeholder and the text printed by
// --help. The array's size is fixed, so a row left out still compiles; the rows after it would
// move to the wrong ids and the last would have a null name.
struct OptionInfo {
    const char* name;
    const char* value;
    const char* help;
};

// In registration order: the index is the option's id.
const OptionInfo c_options[CLOptionCount] = {
    {"restart", "1", "a restart: no start-up script, the start requests kept"},
    {"dedicated", "1", "run as a dedicated server with a text console"},
    {"makeArchive", "<folder>", "pack the folder into <folder>.rfa and exit"},
    {"writeExeCrc", "<file>", "write the file's CRC-32 into checksum.txt and exit"},
    {"restoreFolder", "<archive>", "write an archive's files back and exit"},
    {"joinServer", "<host>[:<port>]", "join the server (port 14567 by default)"},
    {"isInternet", "1", "join over the internet (refused by this build)"},
    {"playerName", "<name>", "the player's name (at most 23 characters)"},
    {"password", "<text>", "the join password"},
    {"checkForAvailablePatch", "1", "ask the version service for a patch and exit"},
    {"checkForPatch", "1", "the same, and report an offered patch (never fetched or run)"},
    {"hostServer", "1", "host a server (with +restart 1)"},
    {"continueSkirmish", "1", "continue the skirmish (with +restart 1)"},
    {"goToInterface", "<number>", "open that menu interface"},
    {"continueCampaign", "1", "continue the campaign (with +restart 1)"},
    {"campaignProfile", "<name>", "the campaign's profile"},
    {"campaignId", "<number>", "the campaign's id"},
    {"newCampaign", "1", "start the campaign afresh"},
    {"config", "<file>", "the server settings file in Settings/"},
    {"game", "<mod>", "the mod, in mods/<mod>/ (Halvo)"},
    {"reconnectPassword", "<text>", "the password of rejoins after a server's restart"},
    {"reconnectSlots", "<number>", "the slots a restarted server keeps for rejoins"},
    {"getExeCRC", "<any>", "log the CRC-32 of mods/Halvo_r.exe and exit"},
    {"getContentCRC", "1", "host the level, write its content checksum and exit"},
    {"gamePlayMode", "<mode>", "the game play mode (CQ, CTF, TDM, COOP, OBJM)"},
    {"level", "<name>", "the level of a content checksum run"},
    {"generateMapListForCrcContent", "1", "write the content checksum batch file and exit"},
    {"statusMonitor", "<any>", "accepted, no effect"},
    {"overlayPath", "<any>", "accepted, no effect"},
    {"priorityDaemon", "<any>", "accepted, no effect"},
    {"traceTerrainShadows", "<level>", "trace the level's terrain light maps and exit"},
    {"mergeTerrainShadows", "'<level> [<n> <n>]'",
     "merge the terrain light maps (brightness 2.0, shadow threshold 0.5) and exit"},
    {"traceObjectShadows", "<level>", "trace the light maps of the level's objects and exit"},
    {"workingFolder", "<folder>", "the folder light-map output goes to"},
};

// The whole rest after '+' has to match, case included, so "+game" is not taken for +gamePlayMode
// and "+Game" gives -1. A lone "+" is too short to be an option.
int optionIdOf(const std::string& argument)
{
    if (argument.size() < 2 || argument[0] != '+')
        return -1;
    for (int id = 0; id < CLOptionCount; ++id)
        if (argument.compare(1, std::string::npos, c_options[id].name) == 0)
            return id;
    return -1;
}

// Keep in step with the markSecret calls in addCommandLineOptions: this test decides the wording
// in checkCommandLine, while those calls tell the parser.
bool isSecretOption(int id) { return id == CLPassword || id == CLReconnectPassword; }

} // namespace

const char* commandLineOptionName(int id) { return id >= 0 && id < CLOptionCount ? c_options[id].name : ""; }

void addCommandLineOptions(SimpleParser& parser)
{
    // Using the table index as the parser's id gives the parser, this table and the handler table
    // one numbering.
    for (int id = 0; id < CLOptionCount; ++id)
        parser.addOption(id, c_options[id].name);
    parser.markSecret(CLPassword);
    parser.markSecret(CLReconnectPassword);
}

CommandLineCheck checkCommandLine(int argc, const char* const* argv)
{
    CommandLineCheck check;
    int previous = -1;
    // Steps over name and value together, so "--help" is recognised only in a name's place: after
    // +playerName it is the value. Without arguments the loop does not run and the outcome stays
    // Run.
    for (int i = 1; i < argc; i += 2) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            check.outcome = CommandLineCheck::Help;
            return check;
        }
        const int id = optionIdOf(argument);
        if (id < 0) {
            check.outcome = CommandLineCheck::Error;
            // Example: +password my word makes "word" the next name with previous at +password, so
            // the message names the option and leaves the word out. previous starts at -1, which
            // is no secret option, so c_options is not indexed with it.
            if (argument.empty() || argument[0] != '+')
                // What follows a password may be the rest of it.
                check.message = isSecretOption(previous)
                                    ? "unexpected argument after the value of '+" +
                                          std::string(c_options[previous].name) +
                                          "' (quote a value that holds blanks)"
                                    : "unexpected argument '" + argument + "': options are +name value pairs";
            else
                check.message = "unknown option '" + argument + "'";
            return check;
        }
        // A value may begin with '+', but not with the name of an option.
        if (i + 1 >= argc || optionIdOf(argv[i + 1]) >= 0) {
            // "+level +game Halvo" ends here at +level, since +game names an option; "+playerName
            // +Blue" goes on. An option that is the last argument fails as well.
            check.outcome = CommandLineCheck::Error;
            check.message = "option '" + argument + "' needs a value";
            return check;
        }
        previous = id;
    }
    return check;
}

std::string commandLineHelp()
{
    std::string text = "Usage: Halvo [+option value]...\n"
                       "Runs in a game folder, the one holding mods/<mod>/init.con: without +dedicated 1 as a\n"
                       "game client (no display: it idles at its console), with it as a dedicated server.\n"
                       "Console lines are read from standard input; \"quit\" ends the program.\n\n"
                       "Options (a value that holds blanks is quoted; a 1 switches a request on):\n";
    for (const OptionInfo& option : c_options) {
        std::string left = std::string("  +") + option.name + " " + option.value;
        // Pads to 42 columns, with at least one blank before the help text. "  +level <name>" has
        // 15 characters and gets 27 blanks; the mergeTerrainShadows entry already fills 42 and
        // gets one, so its text starts a column later.
        left.resize(std::max<size_t>(left.size() + 1, 42), ' ');
        text += left + option.help + "\n";
    }
    // -h and --help are not rows of c_options, so this line carries its own padding and has to
    // follow a change of the width above.
    text += "  -h, --help                              print this text and exit\n\n"
            "Exit codes: 0 after quit, a finished tool or this text; 1 when start-up, a tool or a\n"
            "command-line join fails; 2 for an unknown option or a missing value.\n";
    return text;
}

} // namespace tovi::tw
