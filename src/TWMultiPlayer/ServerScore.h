/*
 * ServerScore: the game server's score and statistics. Every scoring
 * incident of a round is logged, counted in the score manager, told to the
 * ready clients and may end the round by the score limit; at the end of a
 * round each player's weapon statistics go to the clients, and a campaign
 * round leaves the campaign file. The server hands the part out for the
 * score interface, whose references and other ids are the server's. It
 * reaches the clients and the round state through its host.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/World/IGame.h"
#include "TWMultiPlayer/ServerPart.h"

namespace tovi::tw {

class ServerHost;

// One player's statistics map as events of at most ten entries (the count is the last entry's index).
template <class Event>
std::vector<Event> statisticsEvents(uint8_t playerId, const std::map<int32_t, uint16_t>& counts);

// A single-player campaign's result (missions 1 to 16; 0 outside a campaign).
struct CampaignState {
    int32_t score = 0;
    int32_t scoreBeforeRound = 0;
    int32_t mission = 0;
    bool failed = false;
    float progress = 0.0f;
};

// The campaign's own settings, written to its file.
struct CampaignSettings {
    int32_t campaignNumber = 0;
    int32_t aiSkill = 0;
    int32_t botRatio = 0;
    int32_t nrOfLives = 0;
    int32_t difficulty = 0;
    int32_t percentageOfBots = 0;
    int32_t percentageOfCpu = 0;
};

class ServerScore final : public ServerPart<kov2::world::IServerScore> {
public:
    using IPlayer = kov2::world::IPlayer;

    // The campaign file records the rounds' campaign result; the game server
    // sets the hook once, at its construction.
    struct Hooks {
        std::function<const CampaignState&()> campaign;
    };

    explicit ServerScore(ServerHost& host) : ServerPart(host) {}
    ServerScore(const ServerScore&) = delete;
    ServerScore& operator=(const ServerScore&) = delete;
    ~ServerScore() = default;
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }


    // Logs the event, counts it in the score manager; a player as his own
    // victim ends there, else GEScoreMsg goes to the ready clients and the
    // score limit may end the round.
    void scoreEvent(IPlayer* player, int32_t type, IPlayer* other, int32_t weapon, int32_t value) override;
    // Ends a played round when a team reached the score limit (capture the flag, team deathmatch).
    void checkScoreLimit();
    // GEFlagHolder to the ready clients.
    void flagHolderChanged(IPlayer* player, bool pickedUp) override;
    // Each player's kills, shots and hits per weapon to the ready clients, ten entries an event.
    void sendStatistics();
    bool isStatisticsPending() const { return m_statisticsPending; }
    // The round reset sets it again.
    void setStatisticsPending(bool pending) { m_statisticsPending = pending; }
    CampaignSettings& campaignSettings() { return m_campaign; }
    // The local player's statistics file and "save/<profile>/<campaign>/campaign.con";
    // only with a local HUD and player, never on a dedicated server. False when nothing was written.
    bool saveCampaign(const std::string& profileName);

private:
    Hooks m_hooks;
    bool m_statisticsPending = true;
    CampaignSettings m_campaign;
};

} // namespace tovi::tw
