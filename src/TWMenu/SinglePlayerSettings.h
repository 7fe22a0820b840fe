/*
 * The single-player choices of the skirmish and the campaign: AI skill,
 * bot ratio, lives and difficulty, what they give the game (the ratio of
 * bots to players, lives, the AI skill factor) and the profile's
 * "SinglePlayerSettings.con" that keeps them. The file is read by a loader
 * that takes only its own "Game.set..." lines (any other line is skipped,
 * with one Warning for the file), so a profile file cannot run other
 * commands:
 *
 *     SinglePlayerChoices choices;
 *     readSinglePlayerSettings(fileText, choices);
 *     GameSettings game = gameSettings(choices.skirmish);   // 3 : 4, 5 lives, 0.5
 *     std::string text = writeSinglePlayerSettings(choices, "Demo");
 *
 * Main thread only.
 */
#pragma once

#include <string>

namespace tovi::tw {

struct SinglePlayerSkill {
    int aiSkill = 2;
    int botRatio = 2;
    int lives = 2;
    int difficultyLevel = 1;
};

struct SinglePlayerChoices {
    static constexpr const char* c_fileName = "SinglePlayerSettings.con";

    SinglePlayerSkill skirmish;
    SinglePlayerSkill campaign{2, 2, 1, 1};
    int skirmishTicketRatio = 2;
    int team = 2;
    std::string savedSkirmishMap;
};

// What a single-player game starts with.
struct GameSettings {
    int ratioA = 1;
    int ratioB = 1;
    int lives = 5;
    float aiSkill = 0.5f;
    // A campaign's slot (its side) and its choices, which its file keeps.
    int campaignId = 0;
    SinglePlayerSkill choices;
};

// A single-player game the menus ask the application to start: the level
// folder ("Levels/Demo/"), kind 1 skirmish or 2 campaign, the player's team,
// the bots-to-players ratio as the game takes it, lives and the AI skill factor.
struct SinglePlayerStart {
    std::string levelPath;
    // The level's folder name: a campaign's map of its map list.
    std::string levelName;
    int kind = 1;
    int team = 2;
    int ratioA = 1;
    int ratioB = 1;
    int lives = 5;
    float aiSkill = 0.5f;
    // A campaign's slot (its side) and its choices, which its file keeps.
    int campaignId = 0;
    SinglePlayerSkill choices;
};

// (skill + ratio + lives) times a third (single precision) times 25, truncated.
int overallDifficulty(const SinglePlayerSkill& skill);
GameSettings gameSettings(const SinglePlayerSkill& skill);
// The ratio handed to the game's single-player set-up: a and b swapped unless the player is on team 1.
void botRatioForTeam(const GameSettings& settings, int team, int& first, int& second);

// A percentage of the general options as a share 0..1; one outside 0..100
// is clamped with a warning naming it.
float percentageShare(int percent, const char* name);

// The file's text; the saved skirmish map line only with a current level.
std::string writeSinglePlayerSettings(const SinglePlayerChoices& choices, const std::string& currentLevelFolder);
// Applies the file's setter lines; answers how many lines were skipped.
int readSinglePlayerSettings(const std::string& fileText, SinglePlayerChoices& choices);

} // namespace tovi::tw
