/*
 * The campaign's files. "Common/CampaignMapList.con" names the maps of the
 * campaign in order, one a line ("<word> <map name>"); the list ends at
 * the first line without both. "save/<profile>/<id>/campaign.con" is the
 * console script the game server writes after each map; it is read back as
 * data, never run: only the campaign's own setter lines with plain
 * arguments count (any other line is dropped, with one Warning for the
 * file), so a file in the save folder cannot run commands. Profile
 * names build those paths and are checked before any path is made:
 *
 *     std::vector<std::string> maps = readCampaignMapList(text);
 *     std::string path;
 *     if (campaignFilePath(profile, 2, path)) ...      // "save/<profile>/2/campaign.con"
 *     CampaignProgress progress = readCampaignProgress(text);   // progress.nextLevel ...
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tovi::tw {

constexpr const char* c_campaignMapListFile = "Common/CampaignMapList.con";

std::vector<std::string> readCampaignMapList(const std::string& text);
// Not empty, and no "/", "\", ".." or control character.
bool isSafeCampaignName(const std::string& name);
// "save/<profile>/<id>/" and its "campaign.con"; false (and empty) for a refused name or a negative id.
bool campaignFolder(const std::string& profile, int id, std::string& out);
bool campaignFilePath(const std::string& profile, int id, std::string& out);
// The lines of a campaign script that are campaign settings, in order, each
// command once (a repeated one keeps its first line; per-template lines once
// per template); skipped counts the others. Each kind of fault is one Warning.
std::vector<std::string> filterCampaignScript(const std::string& text, int* skipped = nullptr);

// What a campaign file tells the menus, read from its setter lines as data:
// the next map (empty once the list is exhausted), the score and mission
// carried on, the campaign's choices and its shares of bots and CPU; a value
// the file does not give stays unset. A share outside 0..100 is refused aloud.
struct CampaignProgress {
    std::string nextLevel;
    std::optional<int> score, missionNr;
    std::optional<int> aiSkill, botRatio, lives, difficulty;
    std::optional<int> percentageOfBots, percentageOfCpu;
};
CampaignProgress readCampaignProgress(const std::string& text);

// A played level's statistics, "save/<profile>/<id>/<level>.con" as the
// game server writes it ("playerStats.setKills 4" ...). Read for their
// values only, never run: the winner (1 Axis, 2 Allied, 0 none), the victory
// type (0 draw, 1 minor, 2 major, 3 total) and the player's counts, the
// shots, hits and vehicles summed over the templates.
struct CampaignLevelStatistics {
    int winner = -1;
    int victoryType = -1;
    int score = 0;
    int kills = 0;
    int deaths = 0;
    int shotsFired = 0;
    int hits = 0;
    int vehiclesDestroyed = 0;
};
CampaignLevelStatistics readLevelStatistics(const std::string& text);
// "save/<profile>/<id>/<level>.con"; false (and empty) for a refused name.
bool levelStatisticsPath(const std::string& profile, int id, const std::string& level, std::string& out);

} // namespace tovi::tw
