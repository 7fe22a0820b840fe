/*
 * INetClient: the client end of the game transport as the game client sees
 * it. One connection to one server over one UDP socket: the connect
 * handshake (up to three requests), pings that keep the connection alive
 * and synchronise the client's clock with the server's, and the reader that
 * takes the server's datagrams into the connection's receive queue, on a
 * receive thread of its own or when the owner calls processIncoming():
 *
 *     INetClient* client = queryInterfaceAs<INetClient>(
 *         classManager->createInstance(NetClient::c_classId, INetClient::c_iid, nullptr));
 *     client->init(true);                                        // with the receive thread
 *     client->setGameVersion(1600);
 *     client->connect("127.0.0.1", 14567, true, password, 30000, "");   // PROk, or why not
 *     client->send(payload, size, 0); client->flush();            // one packet per update
 *     while (client->getPacketStatus(status)) ...                 // 1 delivered, 0 lost
 *     while (client->receiveBitStream(stream) == PROk) ...        // PRTimeOut, PRDisconnect ...
 *     uint32_t serverTime = client->getTime();
 *     client->disconnect(PRDisconnect); client->close(); client->release();
 *
 * Without wait, connect returns PRConnecting until it is done and the
 * caller calls it again. The client never resends: every data packet yields
 * one delivery status. Buffers given to receive() hold at least
 * getMaxPacketSize() bytes.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/IoNetworkProtocolNew/ProtocolResult.h"
#include "Engine/IoNetworkProtocolNew/SWConnection.h"

namespace tovi::kov2 {
class BitStream;
}

namespace tovi::kov2::io {

class INetClient : public IBase {
public:
    static constexpr uint32_t c_iid = 0x49bff6fe;

    // Makes the connection and the buffers; the thread starts with a connect.
    virtual ProtocolResult init(bool useThread) = 0;
    // A password of 32 characters or more is refused before anything is sent.
    virtual ProtocolResult connect(const std::string& host, int32_t port, bool wait, const std::string& password,
                                   uint32_t timeoutMilliseconds, const std::string& reconnectPassword) = 0;
    // Stops the thread, tells the server (when connected) and frees everything.
    virtual void close() = 0;
    // Three disconnect packets with the reason.
    virtual ProtocolResult disconnect(int32_t reason) = 0;
    virtual ProtocolResult sendBitStream(BitStream& stream, uint32_t flags) = 0;
    // PRSendBufferOverflow: offer the same packet again later.
    virtual ProtocolResult send(const void* data, uint32_t length, uint32_t flags) = 0;
    virtual ProtocolResult flush() = 0;
    // The oldest delivery status of the data packets sent: 1 delivered, 0 lost.
    virtual bool getPacketStatus(uint8_t& status) = 0;
    // The next payload put into the stream in read mode; or a result entry.
    virtual ProtocolResult receiveBitStream(BitStream& stream) = 0;
    virtual ProtocolResult receive(void* destination, uint32_t& length) = 0;
    // The reader: time-out, pings, then the waiting datagrams.
    virtual ProtocolResult processIncoming() = 0;
    virtual void setTimeout(uint32_t milliseconds) = 0;
    virtual uint32_t getTimeout() = 0;
    virtual void setGameVersion(uint32_t version) = 0;
    virtual uint32_t getGameVersion() = 0;
    // Milliseconds of the clock synchronised with the server's.
    virtual uint32_t getTime() = 0;
    virtual uint32_t getMaxPacketSize() = 0;
    virtual float getPacketLoss() = 0;
    virtual void setPacketLoss(float loss) = 0;
    virtual void setStatsEnabled(bool enabled) = 0;
    virtual bool getStatsEnabled() = 0;
    virtual bool isConnected() = 0;
    virtual bool getLatency(uint32_t& milliseconds) = 0;
    virtual bool getStats(ConnectionStats& stats) = 0;
    // The text of the last disconnect packet the server sent.
    virtual std::string getDisconnectText() = 0;

protected:
    ~INetClient() = default;
};

} // namespace tovi::kov2::io
