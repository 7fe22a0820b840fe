/*
 * Turns a client's notices into HUD lines and calls. A notice reaches HudViewSink, which asks its
 * targets function anew for the components, builds a localised line from player ids where one is
 * needed and passes it on; a null target ends the notice there. menuHostTargets() fills the
 * targets from the menu host bound at that moment. installHudObjectHooks() adds a second way in,
 * by which game objects report captures and raised weapons straight to the components.
 */
#include "TWMenu/HudViewSink.h"

#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMenu/BuddyList.h"
#include "TWMenu/CameraSelection.h"
#include "TWMenu/HudElementData.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/TWMenu.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/GameObjectServices.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace hudViewSinkLocal {

// Answers null before the player manager exists and for a negative id, so the helpers below can
// take any id from a notice.
world::IPlayer* hudPlayer(int id)
{
    return world::playerManager != nullptr && id >= 0 ? world::playerManager->getPlayerById(id) : nullptr;
}

std::string playerName(int id)
{
    world::IPlayer* player = hudPlayer(id);
    return player != nullptr ? player->getName() : std::string();
}

int teamOf(int id)
{
    TWPlayer* player = TWPlayer::from(hudPlayer(id));
    return player != nullptr ? player->getTeam() : 0;
}

std::u16string lexicon(const std::string& key) { return Locale::instance().getWString(key); }
// A peer's text as the message area shows it: its column, no control characters.
std::u16string peerText(const std::string& text) { return HudMessages::fitLine(widenString(text)); }

// The bound menu host's, or none.
InGameComponents* hud()
{
    MenuHost* host = MenuBinding::bound();
    return host != nullptr ? host->inGameComponents() : nullptr;
}

} // namespace hudViewSinkLocal
} // namespace

using namespace hudViewSinkLocal;

void HudViewSink::chatLine(const std::string& text, int32_t sender, bool toAll, bool fromServer)
{
    HudSinkTargets t = m_targets();
    if (t.messages == nullptr)
        return;
    HudMessages& messages = *t.messages;
    if (sender < 0 || fromServer) {
        messages.chatMessage(peerText(text), 0, -1);
        return;
    }
    const int team = teamOf(sender);
    // The name is fitted alone before the joined line is fitted again. A team message from an axis
    // player reads "Name [", the TEAM_CHAT_AXIS text, "]: " and the message; one to all, or from a
    // sender on neither team, reads "Name: message".
    std::u16string line = peerText(playerName(sender));
    if (!toAll && (team == 1 || team == 2))
        line.append(u" [").append(lexicon(team == 1 ? "TEAM_CHAT_AXIS" : "TEAM_CHAT_ALLIES")).append(u"]: ");
    else
        line += u": ";
    messages.chatMessage(HudMessages::fitLine(line + widenString(text)), team, sender);
}

void HudViewSink::serverMessage(const std::string& text)
{
    if (HudMessages* messages = m_targets().messages)
        messages->outputServerMessage(text);
}

void HudViewSink::playerJoinedTeam(int32_t player, int32_t team)
{
    if (HudMessages* messages = m_targets().messages)
        messages->gameInfoMessage(peerText(playerName(player))
                                      .append(u" ")
                                      .append(lexicon("JOINED_THE"))
                                      .append(u" ")
                                      .append(lexicon(team == 1 ? "AXIS_TEAM" : "ALLIED_TEAM")),
                                  team);
}

void HudViewSink::vehicleShared(int32_t player, bool entered)
{
    if (HudMessages* messages = m_targets().messages)
        messages->gameInfoMessage(
            peerText(playerName(player)).append(u" ").append(lexicon(entered ? "ENTERED_YOUR_VEHICLE" : "LEFT_YOUR_VEHICLE")),
            teamOf(player));
}

void HudViewSink::killLine(int32_t killer, const std::string& weapon, int32_t victim, int32_t kind, bool personal)
{
    HudMessages* messages = m_targets().messages;
    if (messages == nullptr)
        return;
    // Kind 3 reads "Killer [weapon] Victim"; with an empty weapon key DEFAULT_KILL_TEXT fills the
    // brackets. The other kinds name only the killer id's player, followed by the TEAM_KILL text
    // for kind 6 and the DEATH text for the rest.
    std::u16string line = peerText(playerName(killer));
    if (kind == 3)
        line.append(u" [")
            .append(lexicon(weapon.empty() ? "DEFAULT_KILL_TEXT" : weapon))
            .append(u"] ")
            .append(peerText(playerName(victim)));
    else
        line.append(u" ").append(lexicon(kind == 6 ? "TEAM_KILL" : "DEATH"));
    line = HudMessages::fitLine(line);
    // Only a kind 3 line takes the killer's team; the others go out as team 0. A personal line is
    // also passed to showKillMessage.
    messages->killMessage(line, kind == 3 ? teamOf(killer) : 0, killer);
    if (personal)
        messages->showKillMessage(line);
}

void HudViewSink::hitDirection(int32_t sector, float strength)
{
    if (HudSinkTargets t = m_targets(); t.hitDirection)
        t.hitDirection(sector, strength);
}

void HudViewSink::flagMessage(int32_t type, int32_t player)
{
    world::IPlayer* who = hudPlayer(player);
    TWPlayer* game = TWPlayer::from(who);
    // The name has to come from a player who is still there, so an unknown id drops the notice; a
    // player who isn't a TWPlayer is reported as dead.
    if (GamePlay* play = m_targets().gamePlay; play != nullptr && who != nullptr)
        play->flagMessage(type, who->getName(), game != nullptr && game->isAlive());
}

void HudViewSink::scope(bool on)
{
    if (HudSinkTargets t = m_targets(); t.scope)
        t.scope(on);
}

void HudViewSink::playerLeft(int32_t player)
{
    HudSinkTargets t = m_targets();
    if (t.messages != nullptr)
        t.messages->playerLeft(player);
    // Only the id: the removal by id would forget the name of a buddy who merely left.
    if (t.buddies != nullptr)
        t.buddies->playerLeft(player);
}

void HudViewSink::hudReset()
{
    if (HudMessages* messages = m_targets().messages)
        messages->clear();
}

HudSinkTargets menuHostTargets()
{
    // The lambdas keep the raw components pointer, so the targets are good for the notice they
    // were asked for and must not be stored past the components' life.
    InGameComponents* components = hud();
    if (components == nullptr)
        return {};
    return {&components->hudMessages(), &components->gamePlay(), &components->buddyList(),
            [components](bool on) {
                components->setScope(on);
                // In-game panels: a scope switched on ends a camera's view.
                if (on)
                    components->cameras().clearCameraSelected();
            },
            [](int sector, float alpha) {
                if (TWMenu* menu = MenuBinding::boundMenu())
                    menu->setHitDirection(sector, alpha);
            }};
}

IClientViewSink* hudViewSink()
{
    // Built at the first call and kept until the program ends, so the pointer can be handed out
    // before a menu host is bound.
    static HudViewSink sink(&menuHostTargets);
    return &sink;
}

void installHudObjectHooks()
{
    localViewSink() = hudViewSink();
    world::GameObjectHooks& hooks = world::gameObjectHooks();
    hooks.controlPointChanged = [](int32_t oldTeam, int32_t newTeam, int32_t index) {
        InGameComponents* components = hud();
        if (components == nullptr || world::objectManager == nullptr)
            return;
        // The hook gives an index while the message needs the template's name, so the control
        // points are searched until one has that index; no match reports nothing.
        for (world::IObject* object : world::objectManager->getControlPoints()) {
            auto* point = dynamic_cast<world::ControlPoint*>(object);
            if (point == nullptr || point->getControlPointIndex() != index)
                continue;
            world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
            components->gamePlay().controlPointCaptured(oldTeam, newTeam, point->getTemplate()->getName(),
                                                        local != nullptr ? teamOf(local->getId()) : 0);
            return;
        }
    };
    hooks.itemRaised = [](world::IObject* soldier, int32_t slot) {
        InGameComponents* components = hud();
        world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
        TWPlayer* player = TWPlayer::from(local);
        // The hook names a soldier object; one that isn't the local player's own body must not
        // move this HUD's weapon selection.
        if (components == nullptr || player == nullptr || player->getBodyObject() != soldier)
            return;
        WeaponSelect& weapons = components->hudElements().weapons;
        // Slots count from 0 here and the selection from 1, so slot 2 selects 3. sync() follows
        // once the selection has changed.
        weapons.m_selection.select(slot + 1);
        components->setScopeIndex(0);
        weapons.sync();
    };
}

} // namespace tovi::tw
