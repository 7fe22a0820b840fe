// The single-player games the menus start: the skirmish behind the loading
// screen, a server in this process with the level's bots, and (through the
// hosted start) the briefing once the level has loaded.
#include "AI/IAISettings.h"
#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformSafeFile.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/Setup.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/ServerScore.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/SinglePlayerSettings.h"
#include "TWMenu/SingleplayerMenu.h"
#include "TWMenu/TWMenu.h"
#include "TWMultiPlayer/ServerScore.h"
#include "TWMultiPlayer/ServerRounds.h"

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
// settings, without network and never listed: the bots-to-players ratio is
// its team ratio, the player plays on the chosen team, the level's bots at
// the chosen skill.
void Setup::runPendingSinglePlayer()
{
    if (!m_pendingSinglePlayer)
        return;
    const SinglePlayerStart start = *m_pendingSinglePlayer;
    m_pendingSinglePlayer.reset();
    m_mods.m_levelPath = start.levelPath;
    serverShell().setGamePlayMode(GPM_CQ);
    ServerSettings saved;
    serverShell().loadServerSettings(saved);
    ServerSettings& settings = m_serverShell.m_serverSettings;
    settings.internet = false;
    settings.dedicated = false;
    settings.axisTeamRatio = start.ratioA;
    settings.alliedTeamRatio = start.ratioB;
    m_session.m_defaultTeam = start.team;
    m_session.m_singlePlayerLives = start.lives;
    DebugMessage(DTDebug, c_setupSinglePlayerSource, __LINE__)
        << "single-player game: team " << start.team << " ratio " << start.ratioA << " : " << start.ratioB
        << " lives " << start.lives << " bot skill " << start.aiSkill;
    serverShell().openEventLog();
    const bool started = continueStartHost(true);
    // The game has taken its values: a later save of the settings (a round's
    // restart) writes the player's own, not the skirmish's.
    m_serverShell.m_serverSettings = saved;
    if (!started) {
        DebugMessage(DTWarning, c_setupSinglePlayerSource, __LINE__) << "single-player game not started";
        return;
    }
    if (IAISettingsModifier* ai = IAISettingsModifier::getInstance())
        ai->setBotSkill(start.aiSkill);
    // A campaign's server writes the slot's file after the map with these.
    auto* server = dynamic_cast<GameServer*>(m_game);
    if (start.kind == 2 && server != nullptr) {
        CampaignSettings& campaign = server->score().campaignSettings();
        const GeneralOptionValues& general = m_menuOptions->values.general;
        campaign = {start.campaignId, start.choices.aiSkill, start.choices.botRatio, start.choices.lives,
                    start.choices.difficultyLevel, general.campaignPercentageOfBots, general.campaignPercentageOfCpu};
    }
}

void Setup::continueCampaign()
{
    MenuComponents* menus = MenuComponents::instance();
    SingleplayerMenu* singlePlayer = menus != nullptr ? menus->singlePlayer() : nullptr;
    if (m_clientShell.getMenuHost() == nullptr || singlePlayer == nullptr)
        return;
    // The campaign's map list first: the slot's file names a map of it.
    singlePlayer->initCampaign();
    if (!singlePlayer->startCampaign(m_launch.m_start.campaignProfile, m_launch.m_start.campaignId,
                                     m_launch.m_start.newCampaign))
        DebugMessage(DTWarning, c_setupSinglePlayerSource, __LINE__) << "the campaign was not started";
}

void Setup::setCampaignMapList(const std::vector<std::string>& maps)
{
    m_serverShell.m_maps.levels.clear();
    for (const std::string& map : maps)
        m_serverShell.addMapToMapList(map, "GPM_CQ", m_mods.m_currentModName);
}

bool Setup::saveCampaign(const std::string& profile)
{
    auto* server = dynamic_cast<GameServer*>(m_game);
    return server != nullptr && server->score().saveCampaign(profile);
}

bool Setup::restartMap()
{
    auto* server = dynamic_cast<GameServer*>(m_game);
    if (server == nullptr)
        return false;
    server->rounds().restartMap();
    return true;
}

// The slot's files only: links and folders in it stay.
void Setup::removeGameFiles(const std::string& folder)
{
    const std::string base = getWritePath("");
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::listDirectoryEntries(base + folder, entries))
        return;
    for (const platform::DirectoryEntry& entry : entries)
        if (!entry.isLink && !entry.stat.isDirectory && !platform::deleteFileBelow(base, folder + entry.name))
            DebugMessage(DTWarning, c_setupSinglePlayerSource, __LINE__) << "not deleted: " << folder << entry.name;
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
