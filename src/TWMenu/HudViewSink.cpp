#include "TWMenu/HudViewSink.h"

#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMenu/BuddyList.h"
#include "TWMenu/HudElementData.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/GameObjectServices.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace hudViewSinkLocal {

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

InGameComponents* hud() { return TWMenu::instance() != nullptr ? TWMenu::instance()->inGameComponents() : nullptr; }

class HudViewSink final : public IClientViewSink {
public:
    void chatLine(const std::string& text, int32_t sender, bool toAll, bool fromServer) override
    {
        InGameComponents* components = hud();
        if (components == nullptr)
            return;
        HudMessages& messages = components->hudMessages();
        if (sender < 0 || fromServer) {
            messages.chatMessage(peerText(text), 0, -1);
            return;
        }
        const int team = teamOf(sender);
        std::u16string line = peerText(playerName(sender));
        if (!toAll && (team == 1 || team == 2))
            line += u" [" + lexicon(team == 1 ? "TEAM_CHAT_AXIS" : "TEAM_CHAT_ALLIES") + u"]: ";
        else
            line += u": ";
        messages.chatMessage(HudMessages::fitLine(line + widenString(text)), team, sender);
    }
    void serverMessage(const std::string& text) override
    {
        if (InGameComponents* components = hud())
            components->hudMessages().outputServerMessage(text);
    }
    void playerJoinedTeam(int32_t player, int32_t team) override
    {
        if (InGameComponents* components = hud())
            components->hudMessages().gameInfoMessage(peerText(playerName(player)) + u" " + lexicon("JOINED_THE") +
                                                          u" " + lexicon(team == 1 ? "AXIS_TEAM" : "ALLIED_TEAM"),
                                                      team);
    }
    void vehicleShared(int32_t player, bool entered) override
    {
        if (InGameComponents* components = hud())
            components->hudMessages().gameInfoMessage(
                peerText(playerName(player)) + u" " + lexicon(entered ? "ENTERED_YOUR_VEHICLE" : "LEFT_YOUR_VEHICLE"),
                teamOf(player));
    }
    void killLine(int32_t killer, const std::string& weapon, int32_t victim, int32_t kind, bool personal) override
    {
        InGameComponents* components = hud();
        if (components == nullptr)
            return;
        std::u16string line = peerText(playerName(killer));
        if (kind == 3)
            line += u" [" + (weapon.empty() ? lexicon("DEFAULT_KILL_TEXT") : lexicon(weapon)) + u"] " +
                    peerText(playerName(victim));
        else
            line += u" " + lexicon(kind == 6 ? "TEAM_KILL" : "DEATH");
        line = HudMessages::fitLine(line);
        components->hudMessages().killMessage(line, kind == 3 ? teamOf(killer) : 0, killer);
        if (personal)
            components->hudMessages().showKillMessage(line);
    }
    void hitDirection(int32_t sector, float strength) override
    {
        if (TWMenu* menu = TWMenu::instance())
            menu->setHitDirection(sector, strength);
    }
    void flagMessage(int32_t type, int32_t player) override
    {
        world::IPlayer* who = hudPlayer(player);
        if (InGameComponents* components = hud(); components != nullptr && who != nullptr)
            components->gamePlay().flagMessage(type, who->getName(), TWPlayer::from(who) != nullptr && TWPlayer::from(who)->isAlive());
    }
    void scope(bool on) override
    {
        if (InGameComponents* components = hud())
            components->setScope(on);
    }
    void spawnScreenOpened() override
    {
        // The spawn screen's component opens itself through the HUD update's dead branch.
    }
    void playerLeft(int32_t player) override
    {
        if (InGameComponents* components = hud()) {
            components->hudMessages().playerLeft(player);
            // Only the id: the removal by id would forget the name of a buddy who merely left.
            components->buddyList().playerLeft(player);
        }
    }
    void hudReset() override
    {
        if (InGameComponents* components = hud())
            components->hudMessages().clear();
    }
};

} // namespace hudViewSinkLocal
} // namespace

using namespace hudViewSinkLocal;

IClientViewSink* hudViewSink()
{
    static HudViewSink sink;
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
        if (components == nullptr || player == nullptr || player->getBodyObject() != soldier)
            return;
        WeaponSelect& weapons = components->hudElements().weapons;
        weapons.m_selection.select(slot + 1);
        components->setScopeIndex(0);
        weapons.sync();
    };
}

} // namespace tovi::tw
