/*
 * A client of the game protocol for the server tests on the in-memory
 * network: its transport and a client-side game connection, as the game
 * client has them; what the server sends it is kept in order.
 *
 *     WireClient client(clock);
 *     client.connect(server, port);     // the server takes it in meanwhile
 *     client.send(GEConnectionType(CTLanT1));
 *     ... client.pump() every frame; client.all<GEGameStatus>(GameEventType::GEGameStatus)
 *     client.act(input);                // an action of the client's player
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/PlayerActionManager.h"
#include "support/FakeClock.h"

namespace halvo::test {

class WireClient {
public:
    explicit WireClient(FakeClock& clock) : m_clock(clock) {}
    ~WireClient()
    {
        if (m_player != nullptr) {
            connection.setPlayer(nullptr);
            m_player->release();
        }
        if (m_net != nullptr) {
            m_net->close();
            m_net->release();
        }
    }
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // Connects while the server takes in what arrives (no frame of the server
    // passes); false when it does not get in.
    bool connect(tovi::tw::GameServer& server, int32_t port)
    {
        using namespace tovi::kov2::io;
        m_net = new NetClient();
        m_net->setGameVersion(1600);
        if (m_net->init(false) != PROk)
            return false;
        ProtocolResult result = PRConnecting;
        for (int i = 0; i < 50 && result == PRConnecting; ++i) {
            result = m_net->connect("127.0.0.1", port, false, "", 30000, "");
            m_clock.advance(10);
            server.connections().ProcessReceivedPackets();
        }
        connection.setConnection(m_net->getConnectionId());
        return result == PROk;
    }

    // Sends what the connection has, then reads what arrived.
    void pump()
    {
        using namespace tovi::kov2::io;
        static constexpr uint8_t c_emptyPacket[1] = {0};
        if (m_net == nullptr || closedWith != 0)
            return;
        // An empty packet when nothing was written: its header carries the
        // acknowledgements the server's event stream waits for.
        if (connection.transmit() && connection.getOutStream().getSizeInBytes() > 0)
            m_net->sendBitStream(connection.getOutStream(), 0);
        else
            m_net->send(c_emptyPacket, 1, 0);
        m_net->flush();
        while (m_net->processIncoming() != PRNoPacket) {
        }
        std::vector<uint8_t> buffer(m_net->getMaxPacketSize());
        uint32_t length = 0;
        for (ProtocolResult r; (r = m_net->receive(buffer.data(), length)) != PRNoPacket;) {
            if (r != PROk) {
                closedWith = r;
                return;
            }
            take(buffer.data(), length);
        }
        uint8_t delivered = 0;
        while (m_net->getPacketStatus(delivered))
            connection.handlePacketStatus(delivered);
    }

    // Sends raw bytes as one datagram.
    void sendRaw(const std::vector<uint8_t>& bytes)
    {
        m_net->send(bytes.data(), uint32_t(bytes.size()), 0);
        m_net->flush();
    }

    void send(const tovi::tw::GameEvent& event) { connection.getGameEventManager()->sendEvent(&event); }

    // Queues an action of the client's own player, sent with the next pump.
    void act(const tovi::kov2::io::PlayerInput& input)
    {
        if (m_player == nullptr) {
            m_player = new tovi::tw::TWPlayer();
            connection.setPlayer(m_player);
        }
        connection.getPlayerActionManager()->addAction(
            m_player->getActionBuffer()->push(tovi::tw::PlayerAction::fromInput(input)));
    }

    std::vector<tovi::tw::GameEventType> types() const
    {
        std::vector<tovi::tw::GameEventType> list;
        for (const auto& event : received)
            list.push_back(event->getType());
        return list;
    }
    template <class T>
    std::vector<const T*> all(tovi::tw::GameEventType type) const
    {
        std::vector<const T*> list;
        for (const auto& event : received)
            if (event->getType() == type)
                list.push_back(static_cast<const T*>(event.get()));
        return list;
    }
    uint8_t id() const { return m_net->getConnectionId(); }

    // The client's reader of the ghost part (the objects are the server's own here).
    tovi::kov2::RefPtr<tovi::tw::GhostManager> ghosts{new tovi::tw::GhostManager()};
    tovi::tw::ClientConnection connection{tovi::tw::CSClient, nullptr, ghosts.get(), nullptr};
    std::vector<std::unique_ptr<tovi::tw::GameEvent>> received;
    int32_t closedWith = 0; // the server's close reason

private:
    void take(const uint8_t* bytes, uint32_t length)
    {
        tovi::kov2::BitStream& in = connection.getInStream();
        in.reset();
        if (!in.setData(bytes, length))
            return;
        in.seek(0);
        in.setMode(tovi::kov2::BitStream::c_modeRead);
        if (!connection.receive() || !connection.readParts())
            return;
        while (tovi::tw::GameEvent* event = connection.getGameEventManager()->nextReceivedEvent())
            received.emplace_back(event);
    }

    FakeClock& m_clock;
    tovi::kov2::io::NetClient* m_net = nullptr;
    tovi::tw::TWPlayer* m_player = nullptr;
};

} // namespace halvo::test
