// The names of the command-line options, apart from the rest of Setup so
// that the parser's fuzz target takes them alone.
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SimpleParser.h"

namespace tovi::tw {

namespace {

const char* const c_optionNames[Setup::CLOptionCount] = {
    "restart", "dedicated", "makeArchive", "writeExeCrc", "restoreFolder", "joinServer", "isInternet",
    "playerName", "password", "checkForAvailablePatch", "checkForPatch", "hostServer", "continueSkirmish",
    "goToInterface", "continueCampaign", "campaignProfile", "campaignId", "newCampaign", "config", "game",
    "reconnectPassword", "reconnectSlots", "getExeCRC", "getContentCRC", "gamePlayMode", "level",
    "generateMapListForCrcContent", "statusMonitor", "overlayPath", "priorityDaemon", "traceTerrainShadows",
    "mergeTerrainShadows", "traceObjectShadows", "workingFolder",
};

} // namespace

const char* commandLineOptionName(int id) { return id >= 0 && id < Setup::CLOptionCount ? c_optionNames[id] : ""; }

void Setup::addCommandLineOptions(SimpleParser& parser)
{
    for (int id = 0; id < CLOptionCount; ++id)
        parser.addOption(id, c_optionNames[id]);
    parser.markSecret(CLPassword);
    parser.markSecret(CLReconnectPassword);
}

} // namespace tovi::tw
