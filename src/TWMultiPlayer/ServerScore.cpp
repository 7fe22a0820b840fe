// The score event: every scoring incident of a round is logged, counted in
// the score manager, told to the ready clients and may end the round by the
// score limit. At the end of a round each player's weapon statistics go to
// the clients; a campaign round leaves the campaign file.
#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/EventLogger.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/ServerSettings.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerScore.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_serverScoreSource = "TWMultiPlayer\\ServerGameLogic";

// The weapon template's name, "(none)" when the id names no template.
std::string weaponName(int32_t weapon)
{
    // A negative id is turned away before the lookup, and without a template manager nothing is
    // looked up, so both cases end in the "(none)" name.
    world::IObjectTemplate* found = world::objectTemplateManager != nullptr && weapon >= 0
                                        ? world::objectTemplateManager->getTemplateById(weapon)
                                        : nullptr;
    return found != nullptr ? found->getName() : std::string("(none)");
}

// The first team (1 before 2) whose figure reached the limit; 0 for none.
int32_t teamAtLimit(int32_t (world::TeamScore::*figure)() const, int32_t limit)
{
    // Reads the score manager unguarded, so the caller must have checked it for null. Team 1 is
    // tested first: with a limit of 3 and figures of 3 and 4 the result is 1, not the higher team.
    for (uint32_t team = 1; team <= 2; ++team)
        if ((world::scoreManager->getTeamScore(team).*figure)() >= limit)
            return int32_t(team);
    return 0;
}

} // namespace

// Splits one statistics map into events of at most ten entries, in map order.
template <class Event>
std::vector<Event> statisticsEvents(uint8_t playerId, const TemplateCountMap& counts)
{
    // An empty map leaves this empty, so a player without counts causes no event. With ten entries
    // an event, 23 templates give three events holding 10, 10 and 3 entries, whose count fields
    // end at 9, 9 and 2.
    std::vector<Event> events;
    uint32_t filled = 0;
    for (const auto& [templateId, number] : counts) {
        // A new event is opened when an entry is waiting for it, not when the last one fills up;
        // exactly ten entries therefore give one event and no empty second one.
        if (filled == 0) {
            events.emplace_back();
            events.back().playerId = playerId;
        }
        events.back().entries[filled] = {uint32_t(templateId), number};
        // Overwritten with each entry, so it ends as the index of the last one filled; a reader
        // has to take count + 1 entries.
        events.back().count = uint8_t(filled);
        filled = (filled + 1) % c_statsEntries;
    }
    return events;
}
// The template's body is in this .cpp, so code elsewhere can link only against instantiations made
// here. This line provides the kills version explicitly.
template std::vector<GEStatsKills> statisticsEvents(uint8_t, const TemplateCountMap&);

namespace {

std::string templateNameOf(int32_t templateId)
{
    world::IObjectTemplate* found =
        world::objectTemplateManager != nullptr ? world::objectTemplateManager->getTemplateById(templateId) : nullptr;
    // The empty name is a signal to campaignTemplateLines, unlike weaponName, which returns a
    // printable placeholder for the log.
    return found != nullptr ? found->getName() : std::string();
}

// Appends one console command per line: "game.setMissionNr" with 4 becomes "game.setMissionNr 4"
// and a newline.
void campaignLine(std::string& text, const char* command, int32_t value)
{
    text += std::string(command) + " " + std::to_string(value) + "\n";
}

void campaignTemplateLines(std::string& text, const char* command, const TemplateCountMap& counts)
{
    for (const auto& [id, count] : counts) {
        const std::string name = templateNameOf(id);
        // An id that no longer names a template is dropped, since its command would lack the name
        // argument.
        if (!name.empty())
            text += std::string(command) + " " + name + " " + std::to_string(count) + "\n";
    }
}

// The level after the current one in the map list, without wrapping; the
// current one when it is the last or not listed.
std::string nextLevelName(IGameApplication& app)
{
    const std::vector<LevelRecord>& maps = app.getMapList();
    const std::string& current = app.getCurrentLevel().map;
    // With the maps A, B, C, level B gives C and level C gives an empty string; only a level
    // missing from the list falls through to its own name. The first match counts if a map is
    // listed twice.
    for (size_t i = 0; i < maps.size(); ++i)
        if (maps[i].map == current)
            // After the last map none: the campaign's file then says it is over.
            return i + 1 < maps.size() ? maps[i + 1].map : std::string();
    return current;
}

} // namespace

void ServerScore::scoreEvent(IPlayer* player, int32_t type, IPlayer* other, int32_t weapon, int32_t value)
{
    IGameApplication* app = getGameApplication();
    EventLogger* log = app != nullptr ? app->getEventLogger() : nullptr;
    // Only the log entry depends on the playing state; the score below is counted in every state.
    if (log != nullptr && log->isOpen() && m_host.getRoundState() == ServerHost::c_roundStatePlaying) {
        log->beginEvent("scoreEvent", player);
        log->addEventParam("score_type", world::scoreTypeName(type));
        if (other != nullptr)
            log->addEventParam("victim_id", other->getId());
        log->addEventParam("weapon", weaponName(weapon));
        log->endEvent();
    }
    // Counting comes before the limit check at the end, so the check already sees the points of
    // this event.
    if (world::scoreManager != nullptr)
        world::scoreManager->addScore(player, type);
    if (type == world::STKill)
        if (TWPlayer* killer = TWPlayer::from(player))
            killer->addWeaponKill(weapon);
    // The incident is already logged and counted here. What follows needs a player for his id, and
    // his own victim is not announced to the clients.
    if (other == player || player == nullptr)
        return;
    GEScoreMsg message(uint32_t(type), uint8_t(player->getId()));
    // The three fields are filled only for score types that carry a victim. Victim id 0 stands for
    // no other player, and ids and value are cut to 8 bits.
    if (message.hasVictim()) {
        message.victimId = other != nullptr ? uint8_t(other->getId()) : 0;
        message.templateId = uint32_t(weapon);
        message.value = uint8_t(value);
    }
    // Sent before the limit check, so the deciding score goes out before the round state can
    // change.
    m_host.connections().sendEventToReady(message);
    // The listen server's HUD lines come with the HUD.
    checkScoreLimit();
}

void ServerScore::checkScoreLimit()
{
    const int32_t limit = m_host.round().scoreLimit;
    // Only a played round ends; a limit of 0 never ends one.
    if (limit == 0 || world::scoreManager == nullptr || m_host.getRoundState() != ServerHost::c_roundStatePlaying)
        return;
    // Stays 0 in every mode but the two below, so other modes never end by the score limit.
    // Capture the flag compares captures, team deathmatch the team score.
    int32_t winner = 0;
    if (m_host.game().getGamePlayMode() == GPM_CTF)
        winner = teamAtLimit(&world::TeamScore::getCaptures, limit);
    else if (m_host.game().getGamePlayMode() == GPM_TDM)
        winner = teamAtLimit(&world::TeamScore::getScore, limit);
    if (winner == 0)
        return;
    // Winner and victory type are stored before the state changes, so code reacting to the end of
    // the round finds them set.
    world::scoreManager->setWinningTeam(uint8_t(winner));
    world::scoreManager->setVictoryType(1);
    // Leaving the playing state also makes later calls return at the check above, so a further
    // score cannot replace the winner.
    m_host.setRoundState(ServerHost::c_roundStateOver);
}

void ServerScore::flagHolderChanged(IPlayer* player, bool pickedUp)
{
    if (player == nullptr)
        return;
    GEFlagHolder event(pickedUp, uint8_t(player->getId()));
    m_host.connections().sendEventToReady(event);
}

void ServerScore::sendStatistics()
{
    // Cleared before the first return, so the sending counts as done even without a player
    // manager, until setStatisticsPending sets it again.
    m_statisticsPending = false;
    if (world::playerManager == nullptr)
        return;
    for (IPlayer* player : world::playerManager->getPlayers()) {
        TWPlayer* game = TWPlayer::from(player);
        if (game == nullptr)
            continue;
        const uint8_t id = uint8_t(player->getId());
        for (GEStatsKills& event : statisticsEvents<GEStatsKills>(id, game->game().killsByWeapon))
            m_host.connections().sendEventToReady(event);
        for (GEStatsShots& event : statisticsEvents<GEStatsShots>(id, game->game().shotsByWeapon))
            m_host.connections().sendEventToReady(event);
        for (GEStatsHits& event : statisticsEvents<GEStatsHits>(id, game->game().hitsByWeapon))
            m_host.connections().sendEventToReady(event);
    }
}

bool ServerScore::saveCampaign(const std::string& profileName)
{
    IGameApplication* app = getGameApplication();
    TWPlayer* local = TWPlayer::from(world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr);
    // Only a game with its own HUD and player: never a dedicated server.
    if (app == nullptr || app->isDedicatedServer() || local == nullptr)
        return false;
    // The name becomes a directory in the path below, so it is checked before either file is
    // written.
    if (!isSafeLevelName(profileName)) {
        DebugMessage(DTWarning, c_serverScoreSource, __LINE__) << "Campaign not saved: unusable profile name";
        return false;
    }
    const LevelRecord& level = app->getCurrentLevel();
    // Written ahead of the campaign file and not reflected in the result: the function's return
    // value reports the campaign file alone.
    local->saveStatistics(profileName, m_campaign.campaignNumber, level.map);
    const std::string nextLevel = nextLevelName(*app);
    std::string text = "game.setCurrentLevel " + nextLevel + " GPM_CQ halvo\n";
    // Calls the hook, so setHooks must have run first; an empty std::function throws when called.
    campaignLine(text, "game.setCampaignScores", m_hooks.campaign().score);
    campaignLine(text, "game.setCampaignAiSkill", m_campaign.aiSkill);
    campaignLine(text, "game.setCampaignBotRatio", m_campaign.botRatio);
    campaignLine(text, "game.setCampaignNrOfLives", m_campaign.nrOfLives);
    campaignLine(text, "game.setCampaignDifficulty", m_campaign.difficulty);
    campaignLine(text, "game.setCampaignPercentageOfBots", m_campaign.percentageOfBots);
    campaignLine(text, "game.setCampaignPercentageOfCpu", m_campaign.percentageOfCpu);
    // The file points at the mission to play next: after mission 3 it says 4.
    campaignLine(text, "game.setMissionNr", m_hooks.campaign().mission + 1);
    const PlayerGameFields& fields = local->game();
    campaignLine(text, "playerStats.setFirstPlace", fields.places[0]);
    campaignLine(text, "playerStats.setSecondPlace", fields.places[1]);
    campaignLine(text, "playerStats.setThirdPlace", fields.places[2]);
    const PlayerRoundCounters& totals = fields.gameCounters;
    campaignLine(text, "playerStats.setTotAttacks", totals.attacks);
    campaignLine(text, "playerStats.setTotCaptures", totals.captures);
    campaignLine(text, "playerStats.setTotDeaths", totals.deaths);
    campaignLine(text, "playerStats.setTotDefences", totals.defences);
    campaignLine(text, "playerStats.setTotKills", totals.kills);
    campaignLine(text, "playerStats.setTotScore", totals.score);
    campaignLine(text, "playerStats.setTotTKs", totals.teamKills);
    // These commands repeat, one line for each template in the map, while the ones above appear
    // once.
    campaignTemplateLines(text, "playerStats.setTotVehicleDestroyed", local->totalCounters().vehiclesDestroyed);
    campaignTemplateLines(text, "playerStats.setTotBulletsFired", local->totalCounters().bulletsFired);
    campaignTemplateLines(text, "playerStats.setTotBulletsGivingDamage", local->totalCounters().bulletsGivingDamage);
    // Profile "abc" and campaign number 2 give "save/abc/2/campaign.con", which getWritePath then
    // maps to the place for writing.
    const std::string file = "save/" + profileName + "/" + std::to_string(m_campaign.campaignNumber) + "/campaign.con";
    // A file that cannot be written is left unwritten; the write reports it.
    return writeWholeFile(app->getWritePath(file), text, 0644);
}

} // namespace tovi::tw
