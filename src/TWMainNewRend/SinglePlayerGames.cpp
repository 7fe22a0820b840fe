// The single-player games the menus start: the skirmish behind the loading
// screen, a server in this process with the level's bots, and (through the
// hosted start) the briefing once the level has loaded.
#include <algorithm>

#include "AI/IAISettings.h"
#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformSafeFile.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SinglePlayerGames.h"
#include "TWMainNewRend/HostStart.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/RoundRules.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/ServerScore.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/SinglePlayerSettings.h"
#include "TWMenu/SingleplayerMenu.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

using namespace kov2;

namespace {
constexpr const char* c_singlePlayerSource = "TWMainNewRend\\SinglePlayerGames";
} // namespace

bool SinglePlayerGames::request(const SinglePlayerStart& start)
{
    if (m_app.session().m_gameRunning)
        return false;
    m_pending = std::make_shared<SinglePlayerStart>(start);
    return true;
}

// A skirmish is a game hosted in this process on the saved server
// settings, without network and never listed: the bots-to-players ratio is
// its team ratio, the player plays on the chosen team, the level's bots at
// the chosen skill.
void SinglePlayerGames::runPending()
{
    if (!m_pending)
        return;
    const SinglePlayerStart start = *m_pending;
    m_pending.reset();
    // A campaign's map is the game's current level: its file names the map after it.
    if (start.kind == 2 && !start.levelName.empty())
        m_app.serverShell().setCurrentLevel(start.levelName, "GPM_CQ", m_app.mods().m_currentModName);
    m_app.mods().m_levelPath = start.levelPath;
    m_app.serverShell().setGamePlayMode(GPM_CQ);
    ServerSettings saved;
    m_app.serverShell().loadServerSettings(saved);
    ServerSettings& settings = m_app.serverShell().m_serverSettings;
    settings.internet = false;
    settings.dedicated = false;
    settings.axisTeamRatio = start.ratioA;
    settings.alliedTeamRatio = start.ratioB;
    m_app.session().m_defaultTeam = start.team;
    m_app.session().m_singlePlayerLives = checkedSinglePlayerLives(start.lives);
    DebugMessage(DTDebug, c_singlePlayerSource, __LINE__)
        << "single-player game: team " << start.team << " ratio " << start.ratioA << " : " << start.ratioB
        << " lives " << start.lives << " bot skill " << start.aiSkill;
    m_app.serverShell().openEventLog();
    const bool started = m_app.hostStart().continueStartHost(true);
    // The game has taken its values: a later save of the settings (a round's
    // restart) writes the player's own, not the skirmish's.
    m_app.serverShell().m_serverSettings = saved;
    if (!started) {
        DebugMessage(DTWarning, c_singlePlayerSource, __LINE__) << "single-player game not started";
        return;
    }
    if (IAISettingsModifier* ai = IAISettingsModifier::getInstance())
        ai->setBotSkill(start.aiSkill);
    auto* server = dynamic_cast<GameServer*>(m_app.getGame());
    // The general options' share of bots for this kind of game fills the teams.
    const GeneralOptionValues& options = m_app.menuOptions().values.general;
    const bool isCampaign = start.kind == 2;
    const float bots =
        percentageShare(isCampaign ? options.campaignPercentageOfBots : options.skirmishPercentageOfBots,
                        isCampaign ? "CampaignPercentageOfBots" : "SkirmishPercentageOfBots");
    const float cpu = percentageShare(isCampaign ? options.campaignPercentageOfCpu : options.skirmishPercentageOfCpu,
                                      isCampaign ? "CampaignPercentageOfCpu" : "SkirmishPercentageOfCpu");
    DebugMessage(DTDebug, c_singlePlayerSource, __LINE__) << "PercentageOfBots: " << bots << " cpu " << cpu;
    if (server != nullptr) {
        server->round().percentageOfBots = bots;
        server->round().singlePlayerLives = m_app.session().m_singlePlayerLives;
    }
    // A campaign's server writes the slot's file after the map with these.
    if (isCampaign && server != nullptr) {
        // The score and mission the slot's file carried on from the maps before.
        // A fresh campaign's first map is mission 1.
        CampaignState& state = server->rounds().campaign();
        state.score = state.scoreBeforeRound = m_app.session().m_campaignScore;
        state.mission = std::max(int32_t(m_app.session().m_missionNr), 1);
        CampaignSettings& campaign = server->score().campaignSettings();
        campaign = {start.campaignId, start.choices.aiSkill, start.choices.botRatio, start.choices.lives,
                    start.choices.difficultyLevel, options.campaignPercentageOfBots, options.campaignPercentageOfCpu};
    }
}

void SinglePlayerGames::continueCampaign()
{
    MenuComponents* menus = m_app.clientShell().getMenuComponents();
    SingleplayerMenu* singlePlayer = menus != nullptr ? menus->singlePlayer() : nullptr;
    if (m_app.clientShell().getMenuHost() == nullptr || singlePlayer == nullptr)
        return;
    // The campaign's map list first: the slot's file names a map of it.
    singlePlayer->initCampaign();
    if (!singlePlayer->startCampaign(m_app.launchOptions().m_start.campaignProfile, m_app.launchOptions().m_start.campaignId,
                                     m_app.launchOptions().m_start.newCampaign))
        DebugMessage(DTWarning, c_singlePlayerSource, __LINE__) << "the campaign was not started";
}

void SinglePlayerGames::setCampaignMapList(const std::vector<std::string>& maps)
{
    m_app.serverShell().m_maps.levels.clear();
    for (const std::string& map : maps)
        m_app.serverShell().addMapToMapList(map, "GPM_CQ", m_app.mods().m_currentModName);
}

bool SinglePlayerGames::saveCampaign(const std::string& profile)
{
    auto* server = dynamic_cast<GameServer*>(m_app.getGame());
    return server != nullptr && server->score().saveCampaign(profile);
}

bool SinglePlayerGames::restartMap()
{
    auto* server = dynamic_cast<GameServer*>(m_app.getGame());
    if (server == nullptr)
        return false;
    server->rounds().restartMap();
    return true;
}

// The slot's files only: links and folders in it stay.
void SinglePlayerGames::removeGameFiles(const std::string& folder)
{
    const std::string base = m_app.getWritePath("");
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::listDirectoryEntries(base + folder, entries))
        return;
    for (const platform::DirectoryEntry& entry : entries)
        if (!entry.isLink && !entry.stat.isDirectory && !platform::deleteFileBelow(base, folder + entry.name))
            DebugMessage(DTWarning, c_singlePlayerSource, __LINE__) << "not deleted: " << folder << entry.name;
}

void SinglePlayerGames::continueSkirmish()
{
    MenuComponents* menus = m_app.clientShell().getMenuComponents();
    SingleplayerMenu* singlePlayer = menus != nullptr ? menus->singlePlayer() : nullptr;
    if (m_app.clientShell().getMenuHost() == nullptr || singlePlayer == nullptr)
        return;
    // The restarted program reads the choices the menus saved before.
    singlePlayer->initSkirmish();
    if (!singlePlayer->startSkirmishGame())
        DebugMessage(DTWarning, c_singlePlayerSource, __LINE__) << "the saved skirmish map names no level";
}

} // namespace tovi::tw
