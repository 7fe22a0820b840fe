// The wire clients of bench/multiplayer_load.sh: K game-protocol clients
// over real UDP on 127.0.0.1, polled from one thread (transport threads
// off), join a running server as Load0, Load1, ..., ask for a LAN
// connection (CTLanT1), choose team 1 or 2 by turns, ask to spawn in group
// 3 or 4 with kit 1, then for the given number of ticks send 30 actions a
// second walking in circles and a chat line every 20 s. Prints one line of
// figures for the script:
//
//     bench_multiplayer_load <port> <K> <ticks> <server pid>
//     joined=<n> spawned=<n> bytes=<payload bytes received by all in the
//     measured ticks> seconds=<wall time of the measured ticks>
//     cpu=<server's user + system seconds in them> drained=<1 if the
//     drain ended with every event acknowledged, 0 at its 5 s cap>
//     drain=<its seconds> unacked=<events received but not yet seen
//     acknowledged at its end> events=<events received, the leaves of the
//     others included> lost=<clients that lost their connection>
//     end=<events received by Load0>/<by Load1>/... at the drain's end
//     each=<the same> at each one's leave
//     parts=<payload bytes of the packets by part: header (the part mask),
//     events, ghosts, rest (what follows the ghosts)>
//     events_by_type=<the event part's bytes by event type, each delivered
//     event's type id and fields; "blocks" for the part headers and blocks
//     read again>
//     ghosts_by_type=<the ghost part's bytes by what the entries are about:
//     "header" (tick, count, correction flag), "correction" (the client's
//     own control object), "deletion" (entries that take a ghost out of
//     scope), the update entries by the object the server announced:
//     "soldier", "kit" and "player" from a player's creation ("own_..."
//     for the client's own), "t<template
//     id>" from an object's creation, "unknown" for ids never announced>
//     ghost_entries=<the number of entries by the same names>
//     (the counts over the same time as bytes=, each list largest first)
// On standard error the lines "measuring" and "measured" bracket the
// measured ticks (for a profiler of the server).
//
// After the measured ticks the clients drain (see main), then leave in
// turn (Load0 first) while the others read on, so that what the server sent
// each before its leave has arrived and been acknowledged; the server logs
// per connection what it had queued and what was still unacknowledged when
// the leave reached it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Engine/Io/BitStream.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetworkProtocolNew/INetServer.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "TWGame/GameEnums.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/PlayerActionManager.h"
#include "TWMultiPlayer/StringManager.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;

namespace {

constexpr double c_tick = 1.0 / 30.0;
constexpr double c_chatInterval = 20.0;
constexpr double c_drainCap = 5.0;
constexpr int32_t c_quietFrames = 10;

// The ghost part's layout (the ghost manager's wire format): a header of
// the tick, the entry count and the correction flag; a correction leads
// with its size; an entry is a kind and a network id, an update then a flag
// and the size of its state. The sizes let a client without the level's
// objects walk the part.
constexpr uint32_t c_ghostTickBits = 32;
constexpr uint32_t c_ghostCountBits = 8;
constexpr uint32_t c_ghostKindBits = 2;
constexpr uint32_t c_ghostIdBits = 16;
constexpr uint32_t c_ghostSizeBits = 11;
constexpr uint32_t c_correctionSizeBits = 12;
constexpr uint32_t c_kindUpdate = 1;
constexpr uint32_t c_kindDeletion = 3;

// Bits by name.
using Tally = std::map<std::string, uint64_t>;

void addTally(Tally& into, const Tally& from)
{
    for (const auto& [name, bits] : from)
        into[name] += bits;
}

// "name:bytes,..." largest first (bits counted; counts as they are).
std::string tallyText(const Tally& tally, bool bits = true)
{
    std::vector<std::pair<uint64_t, std::string>> rows;
    for (const auto& [name, value] : tally)
        rows.emplace_back(bits ? (value + 7) / 8 : value, name);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string text;
    for (const auto& [bytes, name] : rows) {
        if (!text.empty())
            text += ',';
        text += name;
        text += ':';
        text += std::to_string(bytes);
    }
    return text.empty() ? "-" : text;
}

std::string templateLabel(uint32_t templateId)
{
    std::string label = "t";
    label += std::to_string(templateId);
    return label;
}

// The bits an event takes in a block: its type id and fields.
uint32_t eventBits(GameEvent& event)
{
    static BitStream scratch(4096);
    scratch.reset();
    scratch.setMode(BitStream::c_modeWrite);
    const bool written = event.serialize(scratch);
    return written ? scratch.getBitPosition() : 0;
}

class LoadClient {
public:
    ~LoadClient()
    {
        connection.setPlayer(nullptr);
        m_player->release();
        if (m_net != nullptr) {
            m_net->close();
            m_net->release();
        }
    }

    bool connect(int32_t port)
    {
        m_net = new NetClient();
        m_net->setGameVersion(1600);
        if (m_net->init(false) != PROk)
            return false;
        ProtocolResult result = PRConnecting;
        for (int i = 0; i < 500 && result == PRConnecting; ++i) {
            result = m_net->connect("127.0.0.1", port, false, "", 30000, "");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        connection.setConnection(m_net->getConnectionId());
        return result == PROk;
    }

    void send(const GameEvent& event) { connection.getGameEventManager()->sendEvent(&event); }

    // Sends what the connection has (an empty packet carries the
    // acknowledgements), then reads what arrived.
    void pump()
    {
        if (m_net == nullptr || closedWith != 0)
            return;
        static const uint8_t empty[1] = {0};
        ProtocolResult queued = PRFailed;
        if (connection.transmit() && connection.getOutStream().getSizeInBytes() > 0)
            queued = m_net->sendBitStream(connection.getOutStream(), 0);
        else
            queued = m_net->send(empty, 1, 0);
        m_packetsQueued += queued == PROk;
        m_net->flush();
        const uint64_t before = events;
        while (m_net->processIncoming() != PRNoPacket) {
        }
        std::vector<uint8_t> buffer(m_net->getMaxPacketSize());
        uint32_t length = 0;
        for (ProtocolResult r; (r = m_net->receive(buffer.data(), length)) != PRNoPacket;) {
            if (r != PROk) {
                closedWith = r;
                return;
            }
            bytes += length;
            take(buffer.data(), length);
        }
        if (events > before) {
            // Acknowledged to the server once a packet sent after them is.
            m_unconfirmed.emplace_back(m_packetsQueued, events - before);
            quietFrames = 0;
        } else {
            ++quietFrames;
        }
        uint8_t delivered = 0;
        while (m_net->getPacketStatus(delivered)) {
            connection.handlePacketStatus(delivered);
            const uint64_t packet = m_packetsConfirmed++;
            if (delivered != 0)
                std::erase_if(m_unconfirmed, [&](const auto& arrival) { return arrival.first <= packet; });
        }
    }

    // Received events whose acknowledgement the server has not been seen
    // to take yet: its packets carry the acknowledgements of all it
    // received before, so a delivered packet sent after an event confirms it.
    uint64_t unconfirmed() const
    {
        uint64_t count = 0;
        for (const auto& arrival : m_unconfirmed)
            count += arrival.second;
        return count;
    }

    // Nothing came for longer than a round trip and a server frame (so the
    // server has nothing queued for it) and all that came is acknowledged.
    bool settled() const { return closedWith != 0 || (quietFrames >= c_quietFrames && unconfirmed() == 0); }

    // One walking action: full throttle, turning.
    void act()
    {
        PlayerInput input;
        input.setInputBit(PIThrottle, true);
        input.setInput(PIThrottle, 1.0f);
        input.setInputBit(PIYaw, true);
        input.setInput(PIYaw, 0.5f);
        connection.getPlayerActionManager()->addAction(ActionEntry{PlayerAction::fromInput(input), m_sequence++});
    }

    ClientConnection connection{CSClient};
    // Bits received by part, event type and ghost kind (see the top).
    Tally parts, eventTypes, ghostTypes;
    // Entries by the same names.
    std::map<std::string, uint64_t> ghostEntries;
    int32_t closedWith = 0;
    int32_t playerId = -1;
    uint64_t bytes = 0;
    uint64_t events = 0;
    // Frames since the last event arrived.
    int32_t quietFrames = 0;
    bool spawned = false;
    // Players whose leave the server told of.
    std::set<int32_t> leftPlayers;

private:
    void take(const uint8_t* data, uint32_t length)
    {
        BitStream& in = connection.getInStream();
        in.reset();
        if (!in.setData(data, length))
            return;
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        // Only the event part: the ghost part follows it and needs the
        // level's objects, which this client does not load.
        if (!connection.receive())
            return;
        const uint32_t headerEnd = in.getBitPosition();
        parts["header"] += headerEnd;
        if (!connection.carriesPart(ClientConnection::c_gameEvents)) {
            takeGhosts(in, length);
            return;
        }
        if (!connection.getGameEventManager()->read(in))
            return;
        const uint32_t eventPartBits = in.getBitPosition() - headerEnd;
        parts["events"] += eventPartBits;
        uint32_t typedBits = 0;
        while (GameEvent* event = connection.getGameEventManager()->nextReceivedEvent()) {
            ++events;
            const uint32_t bits = eventBits(*event);
            eventTypes[gameEventTypeName(event->getType())] += bits;
            typedBits += bits;
            announce(*event);
            if (event->getType() == GameEventType::GEDestroyPlayer)
                leftPlayers.insert(static_cast<GEDestroyPlayer*>(event)->playerId);
            if (event->getType() == GameEventType::GECreatePlayer) {
                auto* created = static_cast<GECreatePlayer*>(event);
                // Its own player writes the action part from now on: the
                // server reads actions only for a connection with a player.
                if (!created->remote) {
                    playerId = created->playerId;
                    connection.setPlayer(m_player);
                }
            }
            delete event;
        }
        // Blocks held for order count where they are delivered.
        if (eventPartBits > typedBits)
            eventTypes["blocks"] += eventPartBits - typedBits;
        takeGhosts(in, length);
    }

    // Walks the ghost part by its sizes, then counts the rest of the packet.
    void takeGhosts(BitStream& in, uint32_t length)
    {
        const uint32_t start = in.getBitPosition();
        const auto rest = [&] {
            const uint32_t at = in.getBitPosition();
            if (length * 8 > at)
                parts["rest"] += length * 8 - at;
        };
        if (!connection.carriesPart(ClientConnection::c_ghosts)) {
            rest();
            return;
        }
        in.readUInt(c_ghostTickBits);
        const uint32_t count = in.readUInt(c_ghostCountBits);
        const bool corrected = in.readBool();
        ghostTypes["header"] += in.getBitPosition() - start;
        if (corrected) {
            const uint32_t size = in.readUInt(c_correctionSizeBits);
            if (!in.skipBits(size))
                return;
            ghostTypes["correction"] += c_correctionSizeBits + size;
        }
        for (uint32_t i = 0; i < count && !in.isError(); ++i) {
            const uint32_t entryStart = in.getBitPosition();
            const uint32_t kind = in.readUInt(c_ghostKindBits);
            const uint16_t id = uint16_t(in.readUInt(c_ghostIdBits));
            std::string name = "deletion";
            if (kind == c_kindUpdate) {
                in.readBool();
                if (!in.skipBits(in.readUInt(c_ghostSizeBits)))
                    return;
                const auto known = m_announced.find(id);
                name = known != m_announced.end() ? known->second : "unknown";
            } else if (kind != c_kindDeletion) {
                name = "empty";
            }
            ghostTypes[name] += in.getBitPosition() - entryStart;
            ++ghostEntries[name];
        }
        if (in.isError()) {
            in.clearError();
            return;
        }
        parts["ghosts"] += in.getBitPosition() - start;
        rest();
    }

    // What the server said a network id is.
    void announce(const GameEvent& event)
    {
        if (event.getType() == GameEventType::GECreatePlayer) {
            const auto& created = static_cast<const GECreatePlayer&>(event);
            const bool own = !created.remote;
            m_announced[created.netId] = own ? "own_player" : "player";
            m_announced[created.defaultVehicleId] = own ? "own_soldier" : "soldier";
            m_announced[created.controlledId] = own ? "own_soldier" : "soldier";
            m_announced[created.kitId] = own ? "own_kit" : "kit";
        } else if (event.getType() == GameEventType::GECreateObject) {
            const auto& created = static_cast<const GECreateObject&>(event);
            m_announced[created.objectId] = templateLabel(created.templateId);
        } else if (event.getType() == GameEventType::GECreateMultipleObjects) {
            const auto& created = static_cast<const GECreateMultipleObjects&>(event);
            for (uint32_t k = 0; k < created.count; ++k)
                m_announced[uint16_t(created.firstId + k)] = templateLabel(created.templateId);
        }
    }

    std::map<uint16_t, std::string> m_announced;
    TWPlayer* m_player = new TWPlayer();
    NetClient* m_net = nullptr;
    int32_t m_sequence = 0;
    uint64_t m_packetsQueued = 0;
    uint64_t m_packetsConfirmed = 0;
    // (index of the first packet sent after them, count) per arrival.
    std::vector<std::pair<uint64_t, uint64_t>> m_unconfirmed;
};

// User plus system time of a process in seconds (/proc/<pid>/stat fields 14 and 15).
double cpuSeconds(const std::string& pid)
{
    std::FILE* file = std::fopen(("/proc/" + pid + "/stat").c_str(), "r");
    if (file == nullptr)
        return -1.0;
    char line[1024] = {};
    const size_t got = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    // The name in parentheses may hold blanks: fields count from its end.
    const char* rest = std::strrchr(line, ')');
    if (got == 0 || rest == nullptr)
        return -1.0;
    unsigned long long user = 0, system = 0;
    if (std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return -1.0;
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Frames of every client at 30 a second for the given seconds, or until
// done() holds after a frame; each frame calls the step first.
template <class Step, class Done>
void frames(std::vector<std::unique_ptr<LoadClient>>& clients, double seconds, Step step, Done done)
{
    const double start = now();
    for (int64_t frame = 0;; ++frame) {
        const double due = start + double(frame) * c_tick;
        if (due - start >= seconds)
            return;
        const double wait = due - now();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        step(frame);
        for (auto& client : clients)
            client->pump();
        if (done())
            return;
    }
}

template <class Step>
void frames(std::vector<std::unique_ptr<LoadClient>>& clients, double seconds, Step step)
{
    frames(clients, seconds, step, [] { return false; });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <port> <clients> <ticks> <server pid>\n", argv[0]);
        return 2;
    }
    const int32_t port = std::atoi(argv[1]);
    const int32_t count = std::atoi(argv[2]);
    const int32_t ticks = std::atoi(argv[3]);
    // The modules register the classes the event pool and the managers
    // are made of: without them every event is null and nothing is sent.
    if (!registerEngineModules()) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    registerGameEventTypes();
    initTime();
    setTransportThreadsEnabled(false);
    if (socketLayer == nullptr)
        createSocketLayer();

    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int32_t i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<LoadClient>());
        if (!clients.back()->connect(port)) {
            std::fprintf(stderr, "client %d: no connection\n", int(i));
            return 1;
        }
        LoadClient& client = *clients.back();
        client.send(GEConnectionType(CTLanT1));
        client.send(GEAckEvent(0));
        GECreatePlayer request;
        request.setName("Load" + std::to_string(i));
        request.team = uint32_t(1 + i % 2);
        client.send(request);
        client.send(GEDatabaseCompleteAck());
        // A few frames each, so the server takes the joins one by one.
        frames(clients, 0.2, [](int64_t) {});
    }
    // Every player known: teams, then spawn requests.
    frames(clients, 5.0, [&](int64_t) {
        for (size_t i = 0; i < clients.size(); ++i) {
            LoadClient& client = *clients[i];
            if (client.playerId < 0 || client.spawned)
                continue;
            const uint8_t team = uint8_t(1 + i % 2);
            client.send(GESetTeam(team, uint8_t(client.playerId)));
            client.send(GESpawnRequest(uint8_t(2 + team), 1));
            client.spawned = true;
        }
    });
    int32_t joined = 0, spawned = 0;
    for (auto& client : clients) {
        joined += client->playerId >= 0;
        spawned += client->spawned;
        client->bytes = 0;
        client->parts.clear();
        client->eventTypes.clear();
        client->ghostTypes.clear();
        client->ghostEntries.clear();
    }
    const std::string server = argv[4];
    // For a profiler of the server that covers the measured ticks alone.
    std::fprintf(stderr, "measuring\n");
    const double cpuStart = cpuSeconds(server);
    const double start = now();
    frames(clients, double(ticks) * c_tick, [&](int64_t frame) {
        for (auto& client : clients) {
            client->act();
            if (frame % int64_t(c_chatInterval * 30.0) == 0)
                client->connection.getStringManager().queueChat("walking", true);
        }
    });
    const double seconds = now() - start;
    const double cpu = cpuSeconds(server) - cpuStart;
    std::fprintf(stderr, "measured\n");
    // The drain: no more actions or chat; the clients read and acknowledge
    // until all are settled, at most c_drainCap. Quiet counts from here:
    // what the last actions cause is still to come.
    const double drainStart = now();
    for (auto& client : clients)
        client->quietFrames = 0;
    const auto settled = [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](const std::unique_ptr<LoadClient>& client) { return client->settled(); });
    };
    frames(clients, c_drainCap, [](int64_t) {}, settled);
    const bool drained = settled();
    const double drain = now() - drainStart;
    uint64_t bytes = 0, events = 0, unacked = 0;
    int32_t lost = 0;
    std::string each, atEnd;
    Tally parts, eventTypes, ghostTypes, ghostEntries;
    for (auto& client : clients) {
        addTally(ghostEntries, client->ghostEntries);
        bytes += client->bytes;
        addTally(parts, client->parts);
        addTally(eventTypes, client->eventTypes);
        addTally(ghostTypes, client->ghostTypes);
        unacked += client->unconfirmed();
        if (!atEnd.empty())
            atEnd += '/';
        atEnd += std::to_string(client->events);
    }
    // The clients leave one at a time while the others go on reading: the
    // next leaves once all have heard of the last leave (at most 3 s; the
    // events before it came first) and it is settled again (at most 3 s),
    // so that the server closes each connection with nothing left
    // unacknowledged.
    while (!clients.empty()) {
        const int32_t leaver = clients.front()->playerId;
        events += clients.front()->events;
        if (!each.empty())
            each += '/';
        each += std::to_string(clients.front()->events);
        lost += clients.front()->closedWith != 0;
        clients.erase(clients.begin());
        frames(clients, 3.0, [](int64_t) {}, [&] {
            return std::all_of(clients.begin(), clients.end(), [&](const std::unique_ptr<LoadClient>& client) {
                return client->closedWith != 0 || client->leftPlayers.count(leaver) != 0;
            });
        });
        if (!clients.empty())
            frames(clients, 3.0, [](int64_t) {}, [&] { return clients.front()->settled(); });
    }
    std::printf("joined=%d spawned=%d bytes=%llu seconds=%.3f cpu=%.3f drained=%d drain=%.3f unacked=%llu events=%llu "
                "lost=%d end=%s each=%s parts=%s events_by_type=%s ghosts_by_type=%s ghost_entries=%s\n",
                int(joined), int(spawned), static_cast<unsigned long long>(bytes), seconds, cpu, int(drained), drain,
                static_cast<unsigned long long>(unacked), static_cast<unsigned long long>(events), int(lost),
                atEnd.empty() ? "-" : atEnd.c_str(), each.empty() ? "-" : each.c_str(), tallyText(parts).c_str(),
                tallyText(eventTypes).c_str(), tallyText(ghostTypes).c_str(), tallyText(ghostEntries, false).c_str());
    return 0;
}
