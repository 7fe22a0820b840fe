// The player's statistics as text: the Warning report of debugStats and the
// statistics script a campaign round leaves in "save/<profile>/<id>/<map>.con".
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWGame/ServerSettings.h"
#include "TWGame/TWPlayer.h"

namespace tovi::tw {

using namespace kov2;
using namespace kov2::world;

namespace {

// Source label that the messages in this file pass to DebugMessage along with __LINE__.
constexpr const char* c_playerStatisticsSource = "TWMainNewRend\\TWPlayer";

// The name of a template that still exists; null otherwise.
const std::string* templateName(int32_t templateId)
{
    // The manager is tested before the lookup, so a call made while there is no template manager
    // gives null, just as an unknown id does.
    IObjectTemplate* found = objectTemplateManager != nullptr ? objectTemplateManager->getTemplateById(templateId)
                                                               : nullptr;
    // This points at the template's own name and is no copy, so callers use it at once and don't
    // keep it.
    return found != nullptr ? &found->getName() : nullptr;
}

// With "setKills" and 7 the text gains "playerStats.setKills 7" and a line feed.
void line(std::string& text, const char* command, int value)
{
    text += std::string("playerStats.") + command + " " + std::to_string(value) + "\n";
}

// An id whose template is gone is left out, so no line is written with a blank where the name
// belongs. The name sits between the command and the count.
void templateLines(std::string& text, const char* command, const TemplateCountMap& counts)
{
    for (const auto& [id, count] : counts)
        if (const std::string* name = templateName(id))
            text += std::string("playerStats.") + command + " " + *name + " " + std::to_string(count) + "\n";
}

// Only the server knows the level, the campaign and the round's outcome.
void serverLines(std::string& text)
{
    // Without a server nothing is added, and the script then begins at setDeaths.
    IGameServer* server = getGameServer();
    if (server == nullptr)
        return;
    // The parentheses are needed because + binds tighter than ?:. Without an application the line
    // is still written, with nothing after the blank.
    text += "playerStats.setCurrentLevel " + (getGameApplication() != nullptr ? getGameApplication()->getCurrentLevel().map : std::string()) +
            "\n";
    line(text, "setCampaignScores", server->getCampaignScores());
    line(text, "setMissionNr", server->getMissionNr());
    // A missing score source gives 0 for both the victory type and the winner, so the two lines
    // are present whenever there is a server.
    IRoundScoreSource* score = EventLogger::getScoreSource();
    line(text, "setVictoryType", score != nullptr ? score->getVictoryType() : 0);
    line(text, "setWinner", score != nullptr ? score->getWinningTeam() : 0);
}

} // namespace

// Reads the round's maps only, not the counters that saveStatistics() also writes.
void TWPlayer::logStatistics()
{
    DebugMessage(DTWarning, c_playerStatisticsSource, __LINE__) << "QXV: Player Name = " << getName();
    for (const auto& [id, count] : m_round.vehiclesDestroyed)
        if (const std::string* name = templateName(id))
            DebugMessage(DTWarning, c_playerStatisticsSource, __LINE__) << "QXV: " << *name << " " << count;
    DebugMessage(DTWarning, c_playerStatisticsSource, __LINE__) << "QXV: ==========================================";
    // The shots decide which templates are listed: one that appears only in bulletsGivingDamage
    // gets no line.
    for (const auto& [id, shots] : m_round.bulletsFired) {
        const std::string* name = templateName(id);
        if (name == nullptr)
            continue;
        // find() leaves the map unchanged where [] would add an entry. With 40 shots and no entry
        // here, the line ends in "40 : 0".
        auto hits = m_round.bulletsGivingDamage.find(id);
        int damaging = hits != m_round.bulletsGivingDamage.end() ? hits->second : 0;
        DebugMessage(DTWarning, c_playerStatisticsSource, __LINE__) << "QXV: " << *name << " " << shots << " : " << damaging;
    }
}

// The whole script is built in memory and written in one call. False means either a refused name
// or a failed write.
bool TWPlayer::saveStatistics(const std::string& profileName, int32_t campaignId, const std::string& mapName)
{
    // Both names become path parts: no separators, drives, ".." or control bytes.
    if (!isSafeLevelName(profileName) || !isSafeLevelName(mapName)) {
        DebugMessage(DTWarning, c_playerStatisticsSource, __LINE__) << "Player statistics not saved: unusable profile or map name";
        return false;
    }
    // Profile "Custom", campaign 2 and map "Coast" give "save/Custom/2/Coast.con".
    std::string file = "save/" + profileName + "/" + std::to_string(campaignId) + "/" + mapName + ".con";
    std::string text;
    serverLines(text);
    const PlayerRoundCounters& c = m_counters;
    line(text, "setDeaths", c.deaths);
    line(text, "setKills", c.kills);
    line(text, "setCaptures", c.captures);
    line(text, "setDefences", c.defences);
    line(text, "setObjectives", c.objectives);
    line(text, "setObjectiveTKs", c.objectiveTeamKills);
    line(text, "setAttacks", c.attacks);
    line(text, "setTKs", c.teamKills);
    line(text, "setScore", c.score);
    // From here on the values come from m_round, keyed by template id, while the lines above come
    // from m_counters.
    templateLines(text, "setVehicleDestroyed", m_round.vehiclesDestroyed);
    templateLines(text, "setBulletsFired", m_round.bulletsFired);
    templateLines(text, "setBulletsGivingDamage", m_round.bulletsGivingDamage);
    IGameApplication* app = getGameApplication();
    // Without an application the relative path is used as it stands, so it resolves against the
    // working directory.
    std::string path = app != nullptr ? app->getWritePath(file) : file;
    return writeWholeFile(path, text, 0644);
}

} // namespace tovi::tw
