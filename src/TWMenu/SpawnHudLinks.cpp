// The HUD update's calls into the spawn screen, the debriefing and the
// in-game map: the host's screen hooks answered by the in-game components.
#include "TWMenu/BriefingMenu.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/HudFrame.h"
#include "TWMenu/InGameMap.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/HudScreenHooks.h"

namespace tovi::tw {

void InGameComponents::linkSpawnScreens(HudScreenHooks& hooks)
{
    hooks.updateDebriefing = [this](float dt, float scale) { m_debriefing->update(dt, scale); };
    hooks.setDebriefingState = [this](int state) { m_debriefing->setState(state); };
    // A round about to start: the debriefing starts over, with its end music,
    // and the spawn screen opens again once the player is dead in it.
    hooks.resetDebriefing = [this] {
        m_debriefing->resetRound();
        m_debriefing->setEndMusic(true);
        m_spawnOpenedThisRound = false;
    };
    hooks.spawnScreenOpen = [this] { return m_spawnInterface->isShown(); };
    hooks.setGameKit = [this](int kit) { m_spawnInterface->kits().m_gameKit = kit; };
    hooks.setAlive = [this](bool alive) {
        if (alive && !m_spawnInterface->getIsAlive()) {
            // The first frame after spawning, whatever made the spawn (the
            // screen's Done, the server's console): the screen goes.
            m_spawnInterface->show(false);
            m_spawnInterface->stopCountdown();
            m_spawnInterface->clearAllowTeamChange();
            m_spawnInterface->hideSpawnText();
        }
        m_spawnInterface->setAlive(alive);
    };
    // Dying starts the respawn countdown; a game starts on the spawn screen.
    hooks.updateDead = [this](const HudFrame&, float dt, bool first) {
        if (first) {
            m_spawnInterface->clearClosedByUser();
            m_spawnInterface->startCountdown();
        }
        // The briefing opens it when it closes.
        if (!m_spawnOpenedThisRound && !m_briefing->isPending()) {
            m_spawnOpenedThisRound = true;
            m_spawnInterface->show(true);
        }
        m_spawnInterface->updateSpawnState(dt);
    };
    hooks.checkKitChange = [this] { m_spawnInterface->checkKitChange(); };
    hooks.reopenSpawnScreen = [this] {
        if (!m_spawnInterface->getReopenAfterMessage())
            return false;
        m_spawnInterface->show(true);
        m_spawnInterface->setReopenAfterMessage(false);
        return true;
    };
    hooks.updateMap = [this](float u, float v, float heading, float zoom, bool display, bool expand, float dt) {
        MenuPlayer local;
        MenuMapNode& node = m_map->node();
        m_map->followLevel();
        node.setPlayerId(m_game->getLocalPlayer(local) ? local.id : -1);
        node.setInteractive(m_spawnInterface->isShown());
        node.setView(u, v, heading);
        node.setZoomLevel(int(zoom));
        node.setTargetVisibility(display ? 1.0f : 0.0f);
        node.setBigMap(expand);
        node.update(dt);
        return node.getVisibility();
    };
}

} // namespace tovi::tw
