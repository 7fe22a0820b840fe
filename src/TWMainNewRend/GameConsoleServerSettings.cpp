// The game.server... commands: they edit the server settings record of
// Setup, which a game start hands to the game server, and which the
// settings file "Settings/ServerSettings.con" is written from.
#include <algorithm>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/GeomBase/TreeMeshTemplate.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {
namespace gameConsoleServerSettingsLocal {

using namespace kov2;

// Registers the rows that edit the server settings record, plus a few that act through the
// ServerShell or the session. Rows for plain values use the settings() finder and a member
// pointer, while rows with a rule check, limit or convert the value before it reaches the record.
// Rows that need more than the record use setup() instead. Order matters around the passwords: the
// scope ahead of them marks their arguments as secret, and the scope after them ends that.
constexpr const char* c_gameConsoleServerSettingsSource = "TWMainNewRend\\Module";
// Upper limit for serverMaxPlayers; the row below applies it when the value is set.
constexpr int c_maxServerPlayers = 64;

Setup* setup() { return theSetup; }
// Gives the record inside the ServerShell itself and not a copy, so a row's change is at once
// visible to other code that reads the record.
ServerSettings* settings() { return theSetup != nullptr ? &theSetup->serverShell().m_serverSettings : nullptr; }
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGGameServerSettings); }

// Texts written between double quotes: a refused one keeps the old value.
void setQuotedText(std::string& field, const std::string& value, const char* what)
{
    // The test comes before the assignment, so a refused text leaves the field untouched. A double
    // quote inside the value would end the quoted text early when the settings file is read back.
    if (isSafeQuotedSetting(value)) {
        field = value;
        return;
    }
    // Names the setting and leaves the value out. Password rows come through here too, and
    // printing the text would put a mistyped password into the log.
    DebugMessage(DTWarning, c_gameConsoleServerSettingsSource, __LINE__)
        << what << " refused: it holds a double quote or a control character";
}

// Covers the rows down to the password scope.
ConsoleObjectScope s_scope("Game", c_fullAccess);

// Tree billboards come with the tree renderer; there is none to hand meshes to.
// A billboard for each distinct tree template among the objects' geometries.
void createBillboards()
{
    // Either can be missing, for instance before a level has set up its objects. The command then
    // ends quietly without a billboard.
    geom::ITreeRenderer* trees = geom::theTreeRenderer();
    if (trees == nullptr || world::objectManager == nullptr)
        return;
    // Remembers the templates already handled, compared by address. Five objects that share two
    // tree templates lead to two billboards.
    std::vector<geom::ITreeMeshTemplate*> done;
    for (const auto& [id, object] : world::objectManager->getAllObjects()) {
        // An entry may hold a null object, so that is tested before asking for the component. The
        // static_cast relies on the component having been requested by the geometry interface's
        // own id.
        auto* geometry = object != nullptr ? static_cast<geom::IGeometryInstance*>(object->getComponent(
                                                 world::c_iidGeometry, world::c_iidGeometry))
                                           : nullptr;
        // Asks the template whether it is a tree template. For other geometry the answer is null,
        // which is how the loop tells trees from the rest.
        auto* treeTemplate =
            geometry != nullptr ? queryInterfaceAs<geom::ITreeMeshTemplate>(geometry->getTemplate()) : nullptr;
        // The null test comes first, so non-trees skip the search. The search is linear in the
        // number of distinct templates, not in the number of objects.
        if (treeTemplate == nullptr || std::find(done.begin(), done.end(), treeTemplate) != done.end())
            continue;
        // Entered before the billboard is made, so later objects with this template are passed
        // over.
        done.push_back(treeTemplate);
        trees->generateBillboard(treeTemplate);
    }
}

// The Setup argument is unused; binding to setup() ties the command to the existence of the
// application object.
auto s_createBillboards = consoleInstanceCommand(methods(), "createBillboards", &setup, [](Setup&) { createBillboards(); });
// The mode is kept in the session and not in the settings record, and is cast to the enum for
// reading. Writing goes through the ServerShell.
auto s_gamePlayMode = consoleInstanceProperty(
    methods(), "gamePlayMode", &setup, [](Setup& s) { return GamePlayMode(s.session().m_gamePlayMode); },
    [](Setup& s, GamePlayMode mode) { s.serverShell().setGamePlayMode(mode); });
// Needs the quoted text check because the name is written between quotes, so a plain member
// binding would not do.
auto s_serverName = consoleInstanceProperty(
    methods(), "serverName", &settings, [](ServerSettings& s) { return s.serverName; },
    [](ServerSettings& s, const std::string& value) { setQuotedText(s.serverName, value, "Server name"); });
// Reads the flag from the record but sets it through setServerDedicated, which is why the finder
// is setup() and not settings().
auto s_serverDedicated = consoleInstanceProperty(
    methods(), "serverDedicated", &setup, [](Setup& s) { return s.serverShell().m_serverSettings.dedicated; },
    [](Setup& s, bool value) { s.serverShell().setServerDedicated(value); });
// Minutes: 0 (no limit) up to what a time limit in seconds holds.
auto s_serverGameTime = consoleInstanceProperty(
    methods(), "serverGameTime", &settings, [](ServerSettings& s) { return s.gameTime; },
    [](ServerSettings& s, int value) { s.gameTime = std::clamp(value, 0, ServerSettings::c_maxGameTimeMinutes); });
// Limits from above only: 100 is stored as 64, while 32 and lower values are stored as given.
auto s_serverMaxPlayers = consoleInstanceProperty(
    methods(), "serverMaxPlayers", &settings, [](ServerSettings& s) { return s.maxPlayers; },
    [](ServerSettings& s, int value) { s.maxPlayers = value > c_maxServerPlayers ? c_maxServerPlayers : value; });
// Bound straight to the record, as are the rows after it down to serverCoopCpu. They take the
// value as typed, with no range applied here.
auto s_serverScoreLimit = consoleInstanceVariable(methods(), "serverScoreLimit", &settings, &ServerSettings::scoreLimit);
auto s_serverInternet = consoleInstanceVariable(methods(), "serverInternet", &settings, &ServerSettings::internet);
auto s_serverNumberOfRounds =
    consoleInstanceVariable(methods(), "serverNumberOfRounds", &settings, &ServerSettings::numberOfRounds);
auto s_serverSpawnTime = consoleInstanceVariable(methods(), "serverSpawnTime", &settings, &ServerSettings::spawnTime);
auto s_serverSpawnDelay = consoleInstanceVariable(methods(), "serverSpawnDelay", &settings, &ServerSettings::spawnDelay);
auto s_serverGameStartDelay =
    consoleInstanceVariable(methods(), "serverGameStartDelay", &settings, &ServerSettings::gameStartDelay);
auto s_serverGameRoundStartDelay =
    consoleInstanceVariable(methods(), "serverGameRoundStartDelay", &settings, &ServerSettings::roundStartDelay);
// This is the setting for a game start. The running round has its own row, soldierFFRatio, and
// changing this one does not reach into that round.
auto s_serverSoldierFriendlyFire =
    consoleInstanceVariable(methods(), "serverSoldierFriendlyFire", &settings, &ServerSettings::soldierFriendlyFire);
auto s_serverVehicleFriendlyFire =
    consoleInstanceVariable(methods(), "serverVehicleFriendlyFire", &settings, &ServerSettings::vehicleFriendlyFire);
auto s_serverTicketRatio = consoleInstanceVariable(methods(), "serverTicketRatio", &settings, &ServerSettings::ticketRatio);
// The two team ratios are separate fields, and setting one does not adjust the other.
auto s_serverAlliedTeamRatio =
    consoleInstanceVariable(methods(), "serverAlliedTeamRatio", &settings, &ServerSettings::alliedTeamRatio);
auto s_serverAxisTeamRatio =
    consoleInstanceVariable(methods(), "serverAxisTeamRatio", &settings, &ServerSettings::axisTeamRatio);
auto s_serverCoopAiSkill = consoleInstanceVariable(methods(), "serverCoopAiSkill", &settings, &ServerSettings::coopAiSkill);
auto s_serverCoopCpu = consoleInstanceVariable(methods(), "serverCoopCpu", &settings, &ServerSettings::coopCpu);
// Passwords: hidden in echoes, reports and logs, and when read back.
ConsoleObjectScope s_passwordScope("Game", c_fullAccess, CSFSecretArguments);
// Declared between the two scopes so that it gets the secret flag. Moved elsewhere in the source
// it would still work, but its argument would be shown.
auto s_serverPassword = consoleInstanceProperty(
    methods(), "serverPassword", &settings, [](ServerSettings& s) { return s.password; },
    [](ServerSettings& s, const std::string& value) { setQuotedText(s.password, value, "Server password"); });
auto s_serverReservedPassword = consoleInstanceProperty(
    methods(), "serverReservedPassword", &settings, [](ServerSettings& s) { return s.reservedPassword; },
    [](ServerSettings& s, const std::string& value) {
        // The third argument is the label for the warning, so a refusal can be told apart from one
        // of the ordinary server password.
        setQuotedText(s.reservedPassword, value, "Reserved slot password");
    });
// Opens the same object and access again without the secret flag. Without this line the rows below
// would be treated as secrets too.
ConsoleObjectScope s_afterPasswordsScope("Game", c_fullAccess);
// A negative number becomes 0: -3 is stored as 0 and 4 stays 4. It is not compared with the
// maximum number of players here, so the order in which the two are set does not matter.
auto s_serverNumReservedSlots = consoleInstanceProperty(
    methods(), "serverNumReservedSlots", &settings, [](ServerSettings& s) { return s.numReservedSlots; },
    [](ServerSettings& s, int value) { s.numReservedSlots = value < 0 ? 0 : value; });
// Passes index and text on to the ServerShell, so checks on either are its business and not this
// row's.
auto s_setServerWelcomeMessage = consoleInstanceCommand(
    methods(), "setServerWelcomeMessage", &setup,
    [](Setup& s, int index, const std::string& text) { s.serverShell().setServerWelcomeMessage(index, text); });
// Looks the line up and shows nothing, as it always has; outside 0 to 9 it reads nothing.
auto s_getServerWelcomeMessage = consoleInstanceCommand(methods(), "getServerWelcomeMessage", &settings,
                                                        [](ServerSettings& s, int index) {
                                                            // Both bounds are tested before the array is
                                                            // indexed, since the number comes straight from the
                                                            // command line. The cast to void marks the unused
                                                            // result as intended.
                                                            if (index >= 0 && index < ServerSettings::c_welcomeLines)
                                                                (void)s.welcomeLines[index].size();
                                                        });
auto s_serverAutoBalanceTeams =
    consoleInstanceVariable(methods(), "serverAutoBalanceTeams", &settings, &ServerSettings::autoBalanceTeams);
auto s_serverNameTagDistance =
    consoleInstanceVariable(methods(), "serverNameTagDistance", &settings, &ServerSettings::nameTagDistance);
auto s_serverNameTagDistanceScope =
    consoleInstanceVariable(methods(), "serverNameTagDistanceScope", &settings, &ServerSettings::nameTagDistanceScope);
auto s_serverBandwidthChokeLimit =
    consoleInstanceVariable(methods(), "serverBandwidthChokeLimit", &settings, &ServerSettings::bandwidthChokeLimit);
// Written as a property and not a variable because both directions log and the setter refuses one
// value.
auto s_serverMaxAllowedConnectionType = consoleInstanceProperty(
    methods(), "serverMaxAllowedConnectionType", &settings,
    [](ServerSettings& s) {
        // The cast to int makes the log show the number of the type. Reading the setting thus
        // leaves a debug line as well.
        DebugMessage(DTDebug, c_gameConsoleServerSettingsSource, __LINE__) << "setup.getMaxAllowedCT " << int(s.maxAllowedConnectionType);
        return s.maxAllowedConnectionType;
    },
    [](ServerSettings& s, ConnectionType type) {
        // Logged ahead of the test, so a value that is then refused still appears in the log.
        DebugMessage(DTDebug, c_gameConsoleServerSettingsSource, __LINE__) << "setup.setMaxAllowedCT " << int(type);
        // CTNumTypes is the end marker of the enum and not a connection type. Given that value,
        // the row keeps the old setting.
        if (type != CTNumTypes)
            s.maxAllowedConnectionType = type;
    });
auto s_serverAllowNoseCam = consoleInstanceVariable(methods(), "serverAllowNoseCam", &settings, &ServerSettings::allowNoseCam);
auto s_serverFreeCamera = consoleInstanceVariable(methods(), "serverFreeCamera", &settings, &ServerSettings::freeCamera);
auto s_serverExternalViews =
    consoleInstanceVariable(methods(), "serverExternalViews", &settings, &ServerSettings::externalViews);
// Like the splash variant below it, this edits the record for a game start; the rows kickBack and
// kickBackOnSplash act on the round that is running.
auto s_serverKickBack = consoleInstanceVariable(methods(), "serverKickBack", &settings, &ServerSettings::kickBack);
auto s_serverKickBackOnSplash =
    consoleInstanceVariable(methods(), "serverKickBackOnSplash", &settings, &ServerSettings::kickBackOnSplash);
auto s_serverSoldierFriendlyFireOnSplash = consoleInstanceVariable(
    methods(), "serverSoldierFriendlyFireOnSplash", &settings, &ServerSettings::soldierFriendlyFireOnSplash);
auto s_serverVehicleFriendlyFireOnSplash = consoleInstanceVariable(
    methods(), "serverVehicleFriendlyFireOnSplash", &settings, &ServerSettings::vehicleFriendlyFireOnSplash);
// Checked as quoted text and not as an address: a string that is no address is stored as long as
// it holds no forbidden character.
auto s_serverIP = consoleInstanceProperty(
    methods(), "serverIP", &settings, [](ServerSettings& s) { return s.serverIP; },
    [](ServerSettings& s, const std::string& value) { setQuotedText(s.serverIP, value, "Server address"); });
// Address and port are separate settings, so changing one leaves the other as it was.
auto s_serverPort = consoleInstanceVariable(methods(), "serverPort", &settings, &ServerSettings::serverPort);
auto s_serverHitIndication =
    consoleInstanceVariable(methods(), "serverHitIndication", &settings, &ServerSettings::hitIndication);
auto s_serverTKPunishMode = consoleInstanceVariable(methods(), "serverTKPunishMode", &settings, &ServerSettings::tkPunishMode);
auto s_serverCrossHairCenterPoint =
    consoleInstanceVariable(methods(), "serverCrossHairCenterPoint", &settings, &ServerSettings::crossHairCenterPoint);
auto s_serverDeathCameraType =
    consoleInstanceVariable(methods(), "serverDeathCameraType", &settings, &ServerSettings::deathCameraType);
// Setting always stores 0: the content check cannot be switched on.
auto s_serverContentCheck = consoleInstanceProperty(
    methods(), "serverContentCheck", &setup, [](Setup& s) { return s.getServerContentCheck(); },
    [](Setup& s, int) { s.serverShell().m_serverSettings.contentCheck = 0; });
// The console sees the list as one text in both directions. The ServerShell turns it into its own
// form and back, so this row needs setup() and knows nothing of the format.
auto s_serverUnpureMods = consoleInstanceProperty(
    methods(), "serverUnpureMods", &setup, [](Setup& s) { return s.serverShell().getUnpureModsText(); },
    [](Setup& s, const std::string& text) { s.serverShell().setServerUnpureMods(text); });
// Logging and its compression are two independent fields; switching compression on does not switch
// logging on.
auto s_serverEventLogging = consoleInstanceVariable(methods(), "serverEventLogging", &settings, &ServerSettings::eventLogging);
auto s_serverEventLogCompression =
    consoleInstanceVariable(methods(), "serverEventLogCompression", &settings, &ServerSettings::eventLogCompression);
auto s_serverOfficialStatsReporting = consoleInstanceVariable(methods(), "serverOfficialStatsReporting", &settings,
                                                              &ServerSettings::officialStatsReporting);
// This and the two rows below are further ports beside serverPort, stored as typed and not
// compared with one another here.
auto s_gameSpyLANPort = consoleInstanceVariable(methods(), "gameSpyLANPort", &settings, &ServerSettings::gameSpyLANPort);
auto s_gameSpyPort = consoleInstanceVariable(methods(), "gameSpyPort", &settings, &ServerSettings::gameSpyPort);
auto s_asePort = consoleInstanceVariable(methods(), "ASEPort", &settings, &ServerSettings::asePort);
auto s_objectiveAttackerTicketsMod = consoleInstanceVariable(methods(), "objectiveAttackerTicketsMod", &settings,
                                                             &ServerSettings::objectiveAttackerTicketsMod);

} // namespace gameConsoleServerSettingsLocal
} // namespace

} // namespace tovi::tw
