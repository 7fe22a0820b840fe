// The game commands that fill the map list, describe mods and custom games
// and set the application's mode switches.
#include "AI/AISettings.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "TWMainNewRend/ClientShell.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {
namespace gameConsoleAppearanceLocal {

using namespace kov2;

// Binds console names to fields and actions of the running application while static objects are
// initialised. Each row takes a lookup function instead of an object, so nothing here holds on to
// a Setup; the lookups written below start from theSetup when called and answer null while it is
// null. The values only land in the mod data, launch options, shells, session or render set-up,
// and the code that owns those acts on them. The access scope comes before the rows and has to
// stay there.
Setup* setup() { return theSetup; }
// Null when there is no Setup; otherwise whatever getRenderSetup answers is passed on unchecked,
// so a null from it reaches the console in the same way.
RenderSetup* renderSetup() { return theSetup != nullptr ? theSetup->getRenderSetup() : nullptr; }
// The description the custom-game fields edit: the running mod's, or during
// the custom-game scan the one being filled.
CustomGameRecord* modRecord() { return theSetup != nullptr ? &theSetup->mods().m_modRecord : nullptr; }
// The address lies inside the Setup's launch options, so it is good only as long as that Setup;
// look it up again for each use.
StartRequests* startRequests() { return theSetup != nullptr ? &theSetup->launchOptions().m_start : nullptr; }
NameTagDrawer* nameTags() { return theSetup != nullptr ? theSetup->getNameTagDrawer() : nullptr; }
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGGameAppearance); }

// Statics of one source file are initialised in the order they are written, so the scope exists
// before the first row is built. A row moved above it would be built without it.
ConsoleObjectScope s_scope("Game", c_fullAccess);

auto s_debugShowAllVehicleNameTags = consoleInstanceVariable(methods(), "debugShowAllVehicleNameTags", &nameTags,
                                                            &NameTagDrawer::m_showAllVehicles);
auto s_setBeforeSpawnCameraPosition = consoleInstanceCommand(
    methods(), "setBeforeSpawnCameraPosition", &consoleSession,
    [](GameSession& s, int team, const Vec3& position) { s.setBeforeSpawnCameraPosition(team, position); });
auto s_hostServer = consoleInstanceVariable(methods(), "hostServer", &startRequests, &StartRequests::hostServer);
auto s_addLevel =
    consoleInstanceCommand(methods(), "addLevel", &setup,
                           [](Setup& s, const std::string& map, const std::string& mode, const std::string& mod) {
                               // Map, mode and mod are all strings, so swapping two of them still
                               // compiles; keep the order the same here and in the parameter list.
                               s.serverShell().addMapToMapList(map, mode, mod);
                           });
auto s_addModPath = consoleInstanceCommand(methods(), "addModPath", &setup,
                                           [](Setup& s, const std::string& path) { s.mods().addModPath(path); });
auto s_settingsPath = consoleInstanceProperty(
    methods(), "settingsPath", &setup, [](Setup& s) { return s.mods().m_settingsPath; },
    [](Setup& s, const std::string& path) {
        // During the custom-game scan a new path is dropped without a message, so the running mod
        // keeps its settings path. Reading the property still answers the kept one.
        if (!s.mods().m_customGameScan)
            s.mods().m_settingsPath = path;
    });
// The name, version, address and info rows write straight into fields of the record that modRecord
// finds, so a later value replaces an earlier one.
auto s_customGameName = consoleInstanceVariable(methods(), "customGameName", &modRecord, &CustomGameRecord::name);
auto s_customGameVersion =
    consoleInstanceVariable(methods(), "customGameVersion", &modRecord, &CustomGameRecord::version);
auto s_customGameUrl = consoleInstanceVariable(methods(), "customGameUrl", &modRecord, &CustomGameRecord::url);
auto s_customGameInfo = consoleInstanceVariable(methods(), "customGameInfo", &modRecord, &CustomGameRecord::info);
// Nothing reads the map; an existing key keeps its value.
auto s_addModServerInfoIcon = consoleInstanceCommand(methods(), "addModServerInfoIcon", &setup,
                                                     [](Setup& s, const std::string& mod, const std::string& icon) {
                                                         s.mods().m_modServerInfoIcons.emplace(mod, icon);
                                                     });
// The menus' six music files.
template <size_t Kind>
auto musicFileName(const char* name)
{
    // Kind is a template argument, so the slot is fixed at compile time and the lambda captures
    // nothing: musicFileName<2> stores its file in m_musicFileNames[2].
    return consoleInstanceCommand(methods(), name, &consoleClientShell,
                                  [](ClientShell& c, const std::string& file) { c.m_musicFileNames[Kind] = file; });
}
// The numbers 0 to 5 are positions in m_musicFileNames, so code that reads the array has to use
// the same ones. Renumbering a row here alone would put its file in another row's place.
auto s_setMenuMusicFilename = musicFileName<0>("setMenuMusicFilename");
auto s_setLoadMusicFilename = musicFileName<1>("setLoadMusicFilename");
auto s_setWinMusicFilename = musicFileName<2>("setWinMusicFilename");
auto s_setLoseMusicFilename = musicFileName<3>("setLoseMusicFilename");
auto s_setCampaignLoseMusicFilename = musicFileName<4>("setCampaignLoseMusicFilename");
auto s_setDebriefingMusicFilename = musicFileName<5>("setDebriefingMusicFilename");
// Either value also stops rendering: start-up then takes the dedicated path.
auto s_dedicatedServer = consoleInstanceProperty(
    methods(), "dedicatedServer", &setup, [](Setup& s) { return s.launchOptions().m_dedicated; },
    [](Setup& s, bool dedicated) {
        s.launchOptions().m_dedicated = dedicated;
        // Does not depend on the argument: setting false leaves m_dedicated false and still clears
        // m_rendering. Reading the property reports m_dedicated alone.
        s.clientShell().m_rendering = false;
        // Given at all, the setting ends the strategic map pictures.
        AISettings::setApplicationFlag(false);
    });
auto s_gameMode = consoleInstanceVariable(methods(), "gameMode", &consoleSession, &GameSession::m_gameMode);
// Switching the fog off puts back the fog of the view distance.
auto s_worldBorderFog = consoleInstanceProperty(
    methods(), "worldBorderFog", &renderSetup, [](RenderSetup& r) { return r.m_worldBorderFog; },
    [](RenderSetup& r, bool on) {
        r.m_worldBorderFog = on;
        // Passing the current distance back looks idle, but the call is made for the fog it sets.
        // The flag is already off by then, and switching it on needs no such call.
        if (!on)
            r.setViewDistance(r.getViewDistance());
    });

} // namespace gameConsoleAppearanceLocal
} // namespace

} // namespace tovi::tw
