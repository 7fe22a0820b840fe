// The Debug console object's game commands: whether an Error or an Assert
// report ends the program instead of showing the error window, the
// debriefing of a round's end, making the local game's soldier speak, and
// entering vehicles from the free camera.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/Game.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

namespace {
namespace debugConsoleLocal {

using namespace kov2;

ConsoleObjectScope s_scope("Debug", c_endUserAccess);

auto s_doNotDisplayErrorWindow =
    consoleInstanceVariable(twMainConsoleMethods(GCGDebugEndUser), "doNotDisplayErrorWindow", &consoleLogSwitches,
                            &LogSwitches::m_doNotDisplayErrorWindow);

// The in-game components' debriefing: the row is missing without them.
Debriefing* debriefing()
{
    TWMenu* menu = MenuBinding::boundMenu();
    InGameComponents* inGame = menu != nullptr ? menu->inGameComponents() : nullptr;
    return inGame != nullptr ? &inGame->debriefing() : nullptr;
}

// Fills the debriefing as the round's end does, with that team the winner.
auto s_debriefing = consoleInstanceCommand(twMainConsoleMethods(GCGDebugEndUser), "debriefing", &debriefing,
                                           [](Debriefing& d, int winner) { d.fill(winner); });

// The soldier the game's player 255 is, or rides in; null without a local player.
world::TWSoldier* speakingSoldier()
{
    if (world::playerManager == nullptr || world::playerManager->getLocalPlayer() == nullptr)
        return nullptr;
    world::IPlayer* player = world::playerManager->getPlayerById(255);
    world::IObject* in = player != nullptr ? player->getVehicle() : nullptr;
    if (in == nullptr)
        return nullptr;
    world::IObject* soldier = world::hasTemplateClass(in, world::c_templateClassSoldier)
                                  ? in
                                  : world::findChildByTemplateType(in, world::c_templateClassSoldier, UINT32_MAX);
    return world::hasTemplateClass(soldier, world::c_templateClassSoldier) ? dynamic_cast<world::TWSoldier*>(soldier)
                                                                           : nullptr;
}

void speak(int sign, const std::string& symbols, const std::string& wave)
{
    if (world::TWSoldier* soldier = speakingSoldier())
        soldier->speak(sign, symbols, wave);
}

ConsoleObjectScope s_fullScope("Debug", c_fullAccess);

auto s_speak = consoleCommand(twMainConsoleMethods(GCGDebugFull), "speak", &speak);

// The running game; the row is missing without one.
Game* game() { return dynamic_cast<Game*>(world::getCurrentGame()); }

auto s_setDebugFreeCameraEnter = consoleInstanceCommand(twMainConsoleMethods(GCGDebugFull), "setDebugFreeCameraEnter",
                                                        &game, [](Game& g, bool on) { g.setDebugFreeCameraEnter(on); });

} // namespace debugConsoleLocal
} // namespace

} // namespace tovi::tw
