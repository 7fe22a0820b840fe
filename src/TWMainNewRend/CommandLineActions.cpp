// The command line joined and acted on: one handler per option, in the
// options' registration order.
#include "TWMainNewRend/CommandLineActions.h"

#include <climits>
#include <cstdlib>
#include <iterator>
#include <list>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Platform/PlatformFile.h"
#include "TWGame/GameEnums.h"
#include "TWMainNewRend/CommandLine.h"
#include "TWMainNewRend/CommandLineTools.h"
#include "TWMainNewRend/Installation.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SimpleParser.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace commandLineActionsLocal {

constexpr const char* c_commandLineSource = "TWMainNewRend\\Setup";

using OptionResult = CommandLineActions::OptionResult;
using Value = const std::string&;

std::string g_workingFolder;

// Exactly "1" counts: "0", "01", "true" and an empty value all leave a request off.
bool isFlagSet(const std::string& value) { return value == "1"; }

// A "1" switches the request on; no later option switches it off again.
OptionResult switchOn(bool& flag, const std::string& value)
{
    flag = flag || isFlagSet(value);
    return {};
}

// C atoi without its undefined overflow: out-of-range numbers clamp.
int toInt(const std::string& value)
{
    // Text without a leading number gives 0, and "12abc" gives 12. With a 64-bit long,
    // "3000000000" parses in full and is cut to INT_MAX, 2147483647; with a 32-bit long strtol has
    // already stopped at that limit, so the comparisons change nothing.
    long number = std::strtol(value.c_str(), nullptr, 10);
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return int(number);
}

// The default OptionResult means not finished, so processCommandLine goes on to the next option. A
// repeated option overwrites the field, so the last value counts, unlike switchOn, where one "1"
// is enough.
OptionResult setText(std::string& field, const std::string& value)
{
    field = value;
    return {};
}

OptionResult setNumber(int& field, const std::string& value)
{
    field = toInt(value);
    return {};
}

OptionResult runTool(Setup& app, int id, const std::string& value)
{
    return app.commandLineTools().runTool(id, value);
}

// The patch checks finish the run once they are asked for.
OptionResult checkPatch(Setup& app, int id, const std::string& value)
{
    // Any other value makes the option do nothing, and the run continues.
    if (!isFlagSet(value))
        return {};
    if (id == CLCheckForPatch)
        app.installation().checkForPatch();
    else
        app.installation().checkForAvailablePatch();
    // Finished with exit code 0 whatever the check found; processCommandLine returns on it, so
    // options further along the line are not acted on.
    return {true, 0};
}

// statusMonitor, overlayPath, priorityDaemon.
OptionResult acceptWithoutEffect(Setup&, int, const std::string&) { return {}; }

struct OptionAction {
    CommandLineOption id;
    OptionResult (*act)(Setup& app, int id, const std::string& value);
};

// In registration order: the index is the option's id.
constexpr OptionAction c_actions[] = {
    {CLRestart, [](Setup& app, int, Value value) { return switchOn(app.launchOptions().m_restart, value); }},
    {CLDedicated,
     [](Setup& app, int, Value value) { return switchOn(app.launchOptions().m_dedicated, value); }},
    {CLMakeArchive, &runTool},
    {CLWriteExeCrc, &runTool},
    {CLRestoreFolder, &runTool},
    {CLJoinServer,
     [](Setup& app, int, Value value) { return setText(app.launchOptions().m_start.joinAddress, value); }},
    {CLIsInternet,
     [](Setup& app, int, Value value) { return switchOn(app.launchOptions().m_start.joinInternet, value); }},
    {CLPlayerName,
     [](Setup& app, int, Value value) { return setText(app.launchOptions().m_playerName, value); }},
    {CLPassword,
     [](Setup& app, int, Value value) {
         app.launchOptions().m_start.joinPassword = value;
         DebugMessage(DTDebug, c_commandLineSource, __LINE__) << "SPKPassword: " << SimpleParser::c_mask;
         return OptionResult{};
     }},
    {CLCheckForAvailablePatch, &checkPatch},
    {CLCheckForPatch, &checkPatch},
    {CLHostServer,
     [](Setup& app, int, Value value) { return switchOn(app.launchOptions().m_start.hostServer, value); }},
    {CLContinueSkirmish,
     [](Setup& app, int, Value value) { return switchOn(app.launchOptions().m_start.continueSkirmish, value); }},
    {CLGoToInterface,
     [](Setup& app, int, Value value) { return setNumber(app.launchOptions().m_start.interfaceId, value); }},
    {CLContinueCampaign,
     [](Setup& app, int, Value value) { return switchOn(app.launchOptions().m_start.continueCampaign, value); }},
    {CLCampaignProfile,
     [](Setup& app, int, Value value) { return setText(app.launchOptions().m_start.campaignProfile, value); }},
    {CLCampaignId,
     [](Setup& app, int, Value value) { return setNumber(app.launchOptions().m_start.campaignId, value); }},
    {CLNewCampaign,
     [](Setup& app, int, Value value) { return switchOn(app.launchOptions().m_start.newCampaign, value); }},
    {CLConfig,
     [](Setup& app, int, Value value) {
         // A refused name leaves the settings file as it was and does not stop the run.
         if (CommandLineActions::isSafeNameOption("config", value))
             app.serverShell().m_serverSettingsFile = value;
         return OptionResult{};
     }},
    {CLGame,
     [](Setup& app, int, Value value) {
         if (CommandLineActions::isSafeNameOption("game", value)) {
             // Name and path change together so that they point at the same mod: "+game Halvo"
             // gives "Halvo" and "mods/Halvo/".
             app.mods().m_currentModName = value;
             app.mods().m_currentModPath = "mods/" + value + "/";
         }
         return OptionResult{};
     }},
    {CLReconnectPassword,
     [](Setup& app, int, Value value) {
         app.launchOptions().m_reconnectPassword = value;
         DebugMessage(DTWarning, c_commandLineSource, __LINE__) << "** got reconnectpasswd " << SimpleParser::c_mask;
         return OptionResult{};
     }},
    {CLReconnectSlots,
     [](Setup& app, int, Value value) { return setNumber(app.launchOptions().m_reconnectSlots, value); }},
    {CLGetExeCrc, &runTool},
    {CLGetContentCrc,
     [](Setup& app, int, Value value) { return switchOn(app.launchOptions().m_contentCrcRequest, value); }},
    {CLGamePlayMode,
     [](Setup& app, int, Value value) {
         // The mode goes to both the session and the launch options; an unknown name puts GPM_CQ
         // in both.
         app.session().m_gamePlayMode = app.launchOptions().m_commandLineGamePlayMode = gamePlayModeFromName(value);
         return OptionResult{};
     }},
    {CLLevel,
     [](Setup& app, int, Value value) { return setText(app.launchOptions().m_levelName, value); }},
    {CLGenerateMapListForCrcContent,
     [](Setup& app, int, Value value) { return switchOn(app.launchOptions().m_mapListForCrcRequest, value); }},
    {CLStatusMonitor, &acceptWithoutEffect},
    {CLOverlayPath, &acceptWithoutEffect},
    {CLPriorityDaemon, &acceptWithoutEffect},
    {CLTraceTerrainShadows, &runTool},
    {CLMergeTerrainShadows, &runTool},
    {CLTraceObjectShadows, &runTool},
    {CLWorkingFolder,
     [](Setup&, int, Value value) {
         // Options act in line order and a tool runs when its option is reached, so this option
         // must stand before a tool that is to use the folder.
         g_workingFolder = value;
         geom::lightSamplingWorkingFolder = value;
         geom::lightmapWorkingFolder = value;
         return OptionResult{};
     }},
};

// Evaluated at compile time. actOnOption indexes c_actions with the option id, so two swapped rows
// would run each other's handler; comparing each row's id with its index catches that, and the
// size check catches a row left out at the end.
constexpr bool coversEveryOptionInOrder()
{
    if (std::size(c_actions) != size_t(CLOptionCount))
        return false;
    for (size_t id = 0; id < std::size(c_actions); ++id)
        if (size_t(c_actions[id].id) != id)
            return false;
    return true;
}
static_assert(coversEveryOptionInOrder(), "one action per command-line option, in registration order");

} // namespace commandLineActionsLocal
} // namespace

using namespace commandLineActionsLocal;

// The reference is writable, but a change through it reaches g_workingFolder only, not the two
// geom settings the option also fills.
std::string& workingFolder() { return g_workingFolder; }

std::string joinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (i > 1)
            line += ' ';
        // Example: the arguments +playerName and Blue Team become +playerName "Blue Team". An
        // argument with no blank goes in as it is, even if it holds quotes.
        if (argument.find(' ') == std::string::npos)
            line += argument;
        else if (argument.find('"') == std::string::npos)
            line += '"' + argument + '"';
        else
            line += '\'' + argument + '\'';
    }
    return line;
}

int gamePlayModeFromName(const std::string& name)
{
    struct Entry {
        const char* name;
        int mode;
    };
    static const Entry entries[] = {
        {"GPM_CQ", GPM_CQ},   {"CQ", GPM_CQ},     {"CONQUEST", GPM_CQ},   {"GPM_CTF", GPM_CTF},
        {"CTF", GPM_CTF},     {"GPM_TDM", GPM_TDM}, {"TDM", GPM_TDM},     {"GPM_COOP", GPM_COOP},
        {"COOP", GPM_COOP},   {"GPM_OBJECTIVEMODE", GPM_OBJECTIVEMODE}, {"OBJECTIVEMODE", GPM_OBJECTIVEMODE},
        {"OBJM", GPM_OBJECTIVEMODE},
    };
    // The table is in upper case, so "objm" is compared as "OBJM" and gives GPM_OBJECTIVEMODE.
    std::string upper = toUpperCopy(name);
    for (const Entry& entry : entries)
        if (upper == entry.name)
            return entry.mode;
    DebugMessage(DTError, c_commandLineSource, __LINE__) << "Game type '" << name << "' undefined.";
    return GPM_CQ;
}

// Each option acts as soon as the loop reaches it, and the first finished result ends everything:
// later options, record and the reset below are skipped. An empty line, or one the parser rejects,
// acts on no option but still goes through the restart test.
CommandLineActions::OptionResult CommandLineActions::processCommandLine(const std::string& commandLine)
{
    SimpleParser parser('+');
    addCommandLineOptions(parser);
    std::list<SimpleParser::Option> options;
    LaunchOptions& launch = m_app.launchOptions();
    if (!commandLine.empty() && parser.parseString(commandLine, options)) {
        DebugMessage(DTDebug, c_commandLineSource, __LINE__) << "CommandString numargs" << options.size();
        for (const SimpleParser::Option& option : options) {
            OptionResult result = actOnOption(option.id, option.value);
            if (result.finished)
                return result;
        }
        launch.m_start.record();
    }
    // Tested after the loop, so "+restart 1" keeps the start requests wherever it stands on the
    // line.
    if (!launch.m_restart) {
        // The withdrawal is for the menus' sake: without a menu host (this
        // build has none) nothing else could carry a join out.
        const bool join = launch.m_start.join;
        // join is saved before the reset and put back after it, so it alone is sure to keep its
        // value.
        launch.m_start.reset();
        launch.m_start.join = join;
    }
    return {};
}

// The id is the table index, as the static_assert guarantees. An id out of range does nothing and
// lets the run go on.
CommandLineActions::OptionResult CommandLineActions::actOnOption(int id, const std::string& value)
{
    // The parser gives registered ids only.
    if (id < 0 || id >= CLOptionCount)
        return {};
    return c_actions[id].act(m_app, id, value);
}

bool CommandLineActions::isSafeNameOption(const char* option, const std::string& value)
{
    const char* problem = nameOptionProblem(value);
    if (problem == nullptr)
        return true;
    // The log line gives the option and the reason but not the refused value.
    DebugMessage(DTWarning, c_commandLineSource, __LINE__)
        << "Command-line option '" << option << "' ignored: its value " << problem;
    return false;
}

// The tests run in order and the first hit is the reason reported. ".." is refused anywhere in the
// value, so "a..b" fails while "a.b" passes; an empty value passes too.
const char* CommandLineActions::nameOptionProblem(const std::string& value)
{
    const char* problem = nullptr;
    if (value.size() > SimpleParser::c_maxValueLength)
        problem = "is too long";
    else if (value.find_first_of("/\\:") != std::string::npos)
        problem = "holds a path separator or drive";
    else if (value.find("..") != std::string::npos)
        problem = "holds \"..\"";
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, fall
    // below 0x20 and be taken for a control character.
    for (char c : value)
        if (problem == nullptr && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f))
            problem = "holds a control character";
    return problem;
}

// Reads the mod from the line without acting on the options, so it does not depend on
// processCommandLine having run. A refused value causes no Warning here because nameOptionProblem
// is called directly.
bool CommandLineActions::findGameFolder(const std::string& commandLine) const
{
    SimpleParser parser('+');
    addCommandLineOptions(parser);
    std::string mod;
    // The mod "+game" would choose; a refused value leaves the default.
    if (!parser.findLastValue(commandLine, CLGame, mod) || nameOptionProblem(mod) != nullptr)
        mod = m_app.mods().m_currentModName;
    std::string initScript = "mods/" + mod + "/init.con";
    // Each pass drops one slash of a pair until no pair is left: an empty mod name gives
    // "mods//init.con", which becomes "mods/init.con".
    for (size_t at; (at = initScript.find("//")) != std::string::npos;)
        initScript.erase(at, 1);
    platform::FileStat stat;
    if (platform::statPath(platform::resolvePath(initScript), stat) && !stat.isDirectory)
        return true;
    DebugMessage(DTError, c_commandLineSource, __LINE__)
        << "Couldn't find: " << initScript << " - Please check your working directory!";
    return false;
}

} // namespace tovi::tw
