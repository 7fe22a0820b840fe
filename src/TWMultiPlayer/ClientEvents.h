/*
 * ClientEvents: what the game client does with each game event the server
 * sends, and with the server's chat messages. Events about the join go to
 * the session, announced objects and vehicle changes to the prediction,
 * what is shown to the view; players the server announces are made here.
 * Every field of an event comes from the peer and is checked before use.
 * A part of GameClient; it reaches the other parts through its ClientHost:
 *
 *     ClientEvents events(host);
 *     while (GameEvent* event = manager->nextReceivedEvent()) {
 *         std::unique_ptr<GameEvent> owned(event);
 *         events.handleGameEvent(event);
 *     }
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Engine/World/IGame.h"
#include "TWMultiPlayer/ClientPart.h"
#include "TWMultiPlayer/GameEvents.h"

namespace tovi::kov2::world {
class IObject;
class IPlayer;
} // namespace tovi::kov2::world

namespace tovi::tw {

class ClientHost;
class GameEvent;
class TWPlayer;

class ClientEvents final : public ClientPart<kov2::world::IChatMessages> {
public:
    using IObject = kov2::world::IObject;
    using IPlayer = kov2::world::IPlayer;

    explicit ClientEvents(ClientHost& host) : ClientPart(host), m_host(host) {}
    ClientEvents(const ClientEvents&) = delete;
    ClientEvents& operator=(const ClientEvents&) = delete;

    // One delivered event from the server; the event stays the caller's. Always true.
    bool handleGameEvent(GameEvent* event);
    // A complete chat message from the server: to the HUD and the history.
    void chatMessage(bool toAll, const std::string& text, int32_t totalLength, int32_t senderId, bool fromServer,
                     bool broadcast) override;
    // Destroys the object the server named; false when it is unknown.
    bool destroyNetworkObject(uint16_t networkId);
    // The map vote's yes counts by map-list index.
    const std::array<uint8_t, 256>& getVoteBuffer() const { return m_voteBuffer; }

private:
    void handleCreatePlayer(const GECreatePlayer& event);
    void handleCreateObject(const GECreateObject& event);
    void handleCreateMultipleObjects(const GECreateMultipleObjects& event);
    template <class Event>
    void addStatistics(const Event& event, void (TWPlayer::*add)(int32_t, uint16_t));
    void showGameEventIcon(IPlayer* player, int32_t kind);
    void handleSetVehicle(const GESetVehicle& event);
    void handleExitVehicle(const GEExitVehicle& event);
    void handlePickup(const GEHandlePickup& event);
    void giveRemoteKit(TWPlayer& player, uint16_t kitId);
    void handleVote(const GEVote& vote);
    // The in-game panels' copy of a vote message.
    void keepVoteRecord(const GEVote& vote, bool withCounts);
    void handleScoreMessage(const GEScoreMsg& score);

    ClientHost& m_host;
    int32_t m_lastDebugNumber = 0;
    std::array<uint8_t, 256> m_voteBuffer{};
};

} // namespace tovi::tw
