// The single-player games the menus start: the skirmish behind the loading
// screen, a server in this process with the level's bots, and (through the
// hosted start) the briefing once the level has loaded.
#include "AI/IAISettings.h"
#include "Engine/Core/DebugMessage.h"
#include "TWMainNewRend/Setup.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/SinglePlayerSettings.h"
#include "TWMenu/SingleplayerMenu.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

using namespace kov2;

namespace {
constexpr const char* c_setupSinglePlayerSource = "TWMainNewRend\\SetupSinglePlayer";
} // namespace

bool Setup::requestSinglePlayer(const SinglePlayerStart& start)
{
    if (m_session.m_gameRunning)
        return false;
    m_pendingSinglePlayer = std::make_shared<SinglePlayerStart>(start);
    return true;
}

// A skirmish is a game hosted in this process on the saved server
// settings, never listed on the internet: the bots-to-players ratio is its
// team ratio, the player plays on the chosen team, the level's bots at the
// chosen skill.
void Setup::runPendingSinglePlayer()
{
    if (!m_pendingSinglePlayer)
        return;
    const SinglePlayerStart start = *m_pendingSinglePlayer;
    m_pendingSinglePlayer.reset();
    m_mods.m_levelPath = start.levelPath;
    setGamePlayMode(GPM_CQ);
    ServerSettings saved;
    loadServerSettings(saved);
    ServerSettings& settings = m_serverShell.m_serverSettings;
    settings.internet = false;
    settings.dedicated = false;
    settings.axisTeamRatio = start.ratioA;
    settings.alliedTeamRatio = start.ratioB;
    m_session.m_defaultTeam = start.team;
    openEventLog();
    if (!continueStartHost()) {
        DebugMessage(DTWarning, c_setupSinglePlayerSource, __LINE__) << "single-player game not started";
        return;
    }
    if (IAISettingsModifier* ai = IAISettingsModifier::getInstance())
        ai->setBotSkill(start.aiSkill);
}

void Setup::continueSkirmish()
{
    MenuComponents* menus = MenuComponents::instance();
    SingleplayerMenu* singlePlayer = menus != nullptr ? menus->singlePlayer() : nullptr;
    if (m_clientShell.getMenuHost() == nullptr || singlePlayer == nullptr)
        return;
    // The restarted program reads the choices the menus saved before.
    singlePlayer->initSkirmish();
    if (!singlePlayer->startSkirmishGame())
        DebugMessage(DTWarning, c_setupSinglePlayerSource, __LINE__) << "the saved skirmish map names no level";
}

} // namespace tovi::tw
