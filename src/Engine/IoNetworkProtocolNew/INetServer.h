/*
 * INetServer: the server end of the game transport as the game server sees
 * it. One UDP socket, up to 256 connections named by one-byte ids, the
 * connect handshake (bans, passwords, versions, reserved and reconnect
 * slots), pings and time-outs. A receive thread (or the owner's poll()) reads
 * the socket into the connections' receive queues; the owner takes payloads
 * and events out with receive() and sends one packet per connection and
 * update:
 *
 *     server->setGameVersion(1600);
 *     server->init("", 14567, true);                 // PROk, or why not
 *     int32_t id; uint32_t length;
 *     while (server->receive(id, buffer, length) != PRNoPacket) ...   // PRNewConnection, PRTimeOut, data ...
 *     server->send(id, payload, size, 0);            // PRSendBufferOverflow: offer it again later
 *     server->flush(id);
 *     server->disconnect(id, PRDisconnect, "");      // gone at the next update
 *     server->shutdown();
 *
 * Every data packet sent yields one delivery status later (getPacketStatus):
 * the transport never resends. Buffers given to receive() hold at least
 * getMaxPacketSize() bytes.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/IoNetworkProtocolNew/ProtocolResult.h"
#include "Engine/IoNetworkProtocolNew/SWConnection.h"

namespace tovi::kov2 {
class BitStream;
}

namespace tovi::kov2::io {

class INetServer : public IBase {
public:
    static constexpr uint32_t c_iid = 0x2b9243ff;

    // Binds host:port (an empty host: every address) and starts the receive thread when asked.
    virtual ProtocolResult init(const std::string& host, int32_t port, bool useThreads) = 0;
    // Disconnects everybody, stops the thread and closes the socket.
    virtual void shutdown() = 0;
    virtual ProtocolResult sendBitStream(int32_t id, BitStream& stream, uint32_t flags) = 0;
    virtual ProtocolResult send(int32_t id, const void* data, uint32_t length, uint32_t flags) = 0;
    virtual ProtocolResult flush(int32_t id) = 0;
    virtual ProtocolResult flushAll() = 0;
    // The next payload or event of any connection, one connection drained before the next.
    virtual ProtocolResult receive(int32_t& id, void* destination, uint32_t& length) = 0;
    // Without a thread: the update and the reading the thread would do.
    virtual ProtocolResult poll(int32_t& id) = 0;
    virtual void setTimeout(uint32_t milliseconds) = 0;
    virtual uint32_t getTimeout() = 0;
    virtual void setGameVersion(uint32_t version) = 0;
    virtual uint32_t getGameVersion() = 0;
    // At most 32 characters.
    virtual bool setPassword(const std::string& password) = 0;
    // At most 4 characters; the slots are held for 180 s from now.
    virtual bool setReconnectPassword(const std::string& password, int32_t slots) = 0;
    // At most 32 characters.
    virtual bool setReservedPassword(const std::string& password, int32_t slots) = 0;
    virtual std::string getPassword() = 0;
    // Ignored above 256.
    virtual void setMaxConnections(uint32_t count) = 0;
    virtual uint32_t getMaxConnections() = 0;
    // Duration "" or "perm", "round", ":<end time>" or "<seconds>", in any letter case.
    virtual bool addAddressBan(const std::string& address, const std::string& duration) = 0;
    virtual bool removeAddressBan(const std::string& address) = 0;
    virtual void clearBans() = 0;
    virtual bool listBans(std::vector<std::string>& lines, bool verbose) = 0;
    // The oldest delivery status of the connection's data packets: 1 delivered, 0 lost.
    virtual bool getPacketStatus(int32_t id, uint8_t& status) = 0;
    // Tells the peer (three disconnect packets) and removes the connection at the next update.
    virtual ProtocolResult disconnect(int32_t id, int32_t reason, const std::string& text) = 0;
    virtual uint32_t getConnectionCount() = 0;
    // Milliseconds since init.
    virtual uint32_t getTime() = 0;
    virtual uint32_t getMaxPacketSize() = 0;
    virtual float getPacketLoss() = 0;
    virtual void setPacketLoss(float loss) = 0;
    virtual void setStatsEnabled(int32_t id, bool enabled) = 0;
    virtual bool getStatsEnabled(int32_t id) = 0;
    virtual bool getStats(int32_t id, ConnectionStats& stats) = 0;
    virtual bool getLatency(int32_t id, uint32_t& milliseconds) = 0;
    // "a.b.c.d:port" of the connection's peer.
    virtual bool getAddressText(int32_t id, std::string& text) = 0;
    // The address bytes in wire order (UDPSocket::getIp); id -1: the bound address.
    virtual uint32_t getIp(int32_t id) = 0;
    // The bound address without the port; "" when it does not resolve.
    virtual std::string getHostAddress() = 0;

protected:
    ~INetServer() = default;
};

// Transports normally read on threads of their own. Tests and tools switch
// that off for the whole process: transports then start without threads and
// their owners poll them.
void setTransportThreadsEnabled(bool enabled);
bool transportThreadsEnabled();

} // namespace tovi::kov2::io
