// RoundSettings: the game server's round settings.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tovi::tw {

// The server's round settings: values the start of a game and the console
// set; the setters below keep the countdowns they start in step.
struct RoundSettings {
    // Between 1 and 30 seconds; the restart countdown starts from it.
    void setTimeBeforeRestartMap(float seconds)
    {
        timeBeforeRestartMap = std::clamp(seconds, 1.0f, 30.0f);
        restartCountdown = timeBeforeRestartMap;
    }
    void setDelayBeforeStartingGame(float seconds)
    {
        startCountdown = seconds;
        delayBeforeStartingGame = seconds;
        roundDelayBeforeStartingGame = seconds;
    }
    void setSpawnWaveTime(float seconds)
    {
        spawnWaveTime = seconds;
        spawnWaveCountdown = seconds;
    }
    void setNrOfRounds(int32_t rounds)
    {
        nrOfRounds = rounds;
        roundsLeft = rounds;
    }
    void setNrOfTKToKick(float count) { nrOfTKToKick = count < 0.0f ? 0.0f : count; }
    // 1 or 2; anything else stores 0.
    void setAssultTeam(uint8_t team) { assultTeam = team == 1 || team == 2 ? team : 0; }

    bool spawnPlayers = true;
    bool spawnWaves = true;
    float spawnDelay = 3.0f;
    float timeToNextWave = 20.0f;
    float spawnWaveTime = 5.0f;
    float spawnWaveCountdown = 5.0f;
    float spawnDelayPenaltyForTK = 1.0f;
    bool debugDamage = false;
    bool forcePlayerToTeam = false;
    float teamRatio[2] = {1.0f, 1.0f};
    float delayBeforeStartingGame = 0.0f;
    float roundDelayBeforeStartingGame = 0.0f;
    float startCountdown = 0.0f;
    int32_t scoreLimit = 0;
    bool autoBalanceTeam = false;
    int32_t minNrOfPlayers = 2;
    bool autoSpawnBots = true;
    // A single-player game's share (0..1) of the AI's bots that fill the teams.
    float percentageOfBots = 1.0f;
    // A single-player game's lives of its human player; 0: not counted.
    int32_t singlePlayerLives = 0;
    float soldierFriendlyFire = 0.3f;
    float vehicleFriendlyFire = 0.8f;
    float soldierFriendlyFireOnSplash = 1.0f;
    float vehicleFriendlyFireOnSplash = 1.0f;
    float kickBack = 0.0f;
    float kickBackOnSplash = 0.0f;
    float timeBeforeRestartMap = 10.0f;
    float restartCountdown = 10.0f;
    float ticketRatio = 1.0f;
    float objectiveTicketRatio = 1.0f;
    int32_t nrOfRounds = 0;
    int32_t roundsLeft = 0;
    bool godMode = false;
    float minorVictory = 0.4f;
    float majorVictory = 0.8f;
    float damageForBeingOutSideWorld = 5.0f;
    uint8_t assultTeam = 0;
    uint8_t materialToGiveDamage = 7;
    float nrOfTKToKick = 5.0f;
    bool tkPunishMode = false;
    bool drawDebug = false;
    bool gameModeTest = false;
    bool minimumReached = false;
    // An explosion lifts a soldier within this share of its radius, by this strength.
    float soldierPushRangeShare = 1.0f;
    float soldierPushStrength = 1.0f;
};

} // namespace tovi::tw
