/*
 * Answers server queries on a UDP port and announces the server to a master with heartbeats, all
 * through the single g_reporter. qr_init binds the socket and stores the callbacks; after that
 * qr_poll or qr_poll_queries must be called regularly. A received datagram goes through
 * handleQuery, which weighs the load, asks the limiter and looks up the known keys. The reply
 * grows in g_reporter.packet through addText, which sends a packet whenever the next text would
 * not fit, and a last sendPacket flushes the rest. qr_close releases the socket and may be called
 * at any point between polls, also twice.
 */
#include "Matchmaking/QueryReporter.h"

#include <cstring>
#include <string>

#include "Engine/Core/StringUtil.h"
#include "Matchmaking/AnswerLimiter.h"
#include "Matchmaking/ListingCipher.h"
#include "Matchmaking/ListingKit.h"
#include "Matchmaking/ListingSockets.h"
#include "Matchmaking/ListingSettings.h"

namespace tovi::matchmaking {

namespace {

constexpr size_t c_maxNameLength = 63;
constexpr size_t c_maxDatagram = 255;
// Both heartbeat intervals are in milliseconds, compared with differences of kitTicks().
constexpr uint32_t c_slowHeartbeat = 300000;
constexpr uint32_t c_fastHeartbeat = 30000;
constexpr int c_fastHeartbeatCount = 10;
constexpr uint32_t c_queryWeight = 10;
constexpr uint32_t c_weightDecayPerSecond = 150;
constexpr uint32_t c_overloadWeight = 2500;
constexpr size_t c_maxEcho = 50;
constexpr size_t c_maxChallenge = 128;
constexpr int c_maxKeysHandled = 4;
// Calls of one reply callback for one part; a callback that never ends its
// part would otherwise hold the frame for ever.
constexpr int c_maxCallsPerPart = 1000;

enum Part { PBasic, PInfo, PRules, PPlayers };

// State of the one reporter. An invalid socket means "not running", and lastHeartbeat 0 means
// "none sent yet". The packet and querier fields belong to the query being answered and are set
// anew for the next one.
struct QueryReporter {
    SocketHandle socket = c_invalidSocket;
    int queryPort = 0;
    std::string gameName;
    std::string secretKey;
    QueryReplyCallback callbacks[4] = {};
    void* userData = nullptr;
    bool hasMaster = false;
    SocketAddress master;
    uint32_t lastHeartbeat = 0;
    // Counts the fast phase from 1 upward; 0 means the phase is over.
    int8_t fastHeartbeats = 1;
    int queryCounter = 1;
    int packetCounter = 0;
    uint32_t weight = 0;
    uint32_t lastQueryTick = 0;
    bool socketLibrary = false;

    // The reply being built and where it goes.
    std::string packet;
    SocketAddress querier;
};

QueryReporter g_reporter;

bool isRunning() { return g_reporter.socket != c_invalidSocket && socketLayer != nullptr; }

void sendTo(const std::string& text, const SocketAddress& to)
{
    socketLayer->sendTo(g_reporter.socket, text.data(), uint32_t(text.size()), to);
}

void sendHeartbeat(int stateChange)
{
    if (!isRunning() || !g_reporter.hasMaster)
        return;
    std::string text = "\\heartbeat\\" + std::to_string(g_reporter.queryPort) + "\\gamename\\" + g_reporter.gameName;
    if (stateChange != 0)
        text += "\\statechanged\\" + std::to_string(stateChange);
    sendTo(text, g_reporter.master);
    const uint32_t now = kitTicks();
    // Tick 0 is stored as 1, because 0 would read as "none sent yet" and trigger another heartbeat
    // on the next poll.
    g_reporter.lastHeartbeat = now != 0 ? now : 1;
}

void checkHeartbeat()
{
    if (!isRunning())
        return;
    QueryReporter& r = g_reporter;
    const uint32_t now = kitTicks();
    // Sends at once when nothing has been sent yet, after the slow interval, or when the tick
    // counter has wrapped and now lies below the stored value.
    if (r.lastHeartbeat == 0 || now - r.lastHeartbeat > c_slowHeartbeat || now < r.lastHeartbeat) {
        sendHeartbeat(0);
    } else if (r.fastHeartbeats > 0 && now - r.lastHeartbeat > c_fastHeartbeat) {
        sendHeartbeat(0);
        // The count goes from 1 to 11 before it is cleared, which gives ten fast heartbeats 30
        // seconds apart after the first one. From then on the slow interval of five minutes
        // applies.
        if (++r.fastHeartbeats > c_fastHeartbeatCount)
            r.fastHeartbeats = 0;
    }
}

void sendPacket()
{
    QueryReporter& r = g_reporter;
    if (r.packet.empty())
        return;
    ++r.packetCounter;
    // The ending is added after the size limit was applied, so a datagram can be longer than
    // c_queryPacketLimit by these characters. The first query after qr_init raises the counter to
    // 2, so its first packet ends in "\queryid\2.1".
    r.packet += "\\queryid\\" + std::to_string(r.queryCounter) + "." + std::to_string(r.packetCounter);
    sendTo(r.packet, r.querier);
    r.packet.clear();
}

// The last key boundary (a backslash with an even number of backslashes
// before it in the text) among the first limit + 1 characters; npos for none.
size_t lastKeyBoundary(const std::string& text)
{
    size_t boundary = std::string::npos;
    size_t backslashes = 0;
    // Index limit is included because cutting there leaves exactly limit characters. In "\a\1\b\2"
    // the backslashes at 0 and 4 start keys and those at 2 and 6 start values, so the result is 4.
    // This relies on the text starting with a key and on values without backslashes.
    for (size_t i = 0; i < text.size() && i <= size_t(c_queryPacketLimit); ++i) {
        if (text[i] != '\\')
            continue;
        if (backslashes % 2 == 0)
            boundary = i;
        ++backslashes;
    }
    return boundary;
}

// Adds text to the packet, sending what is there when both no longer fit. With 1000 characters
// waiting and 500 more to add, 1500 exceeds 1349, so the 1000 go out and the 500 start the next
// packet.
void addText(std::string text)
{
    QueryReporter& r = g_reporter;
    while (r.packet.size() + text.size() > size_t(c_queryPacketLimit)) {
        if (text.size() <= size_t(c_queryPacketLimit)) {
            sendPacket();
            r.packet = text;
            return;
        }
        const size_t boundary = lastKeyBoundary(text);
        // A single key and value longer than a packet cannot be sent.
        if (boundary == std::string::npos || boundary == 0)
            return;
        // The head is at most one packet long, so this call does not split again and the recursion
        // stays one level deep. The loop then goes on with the shortened text.
        addText(text.substr(0, boundary));
        text.erase(0, boundary);
    }
    r.packet += text;
}

void addPart(Part part)
{
    QueryReplyCallback callback = g_reporter.callbacks[part];
    if (callback == nullptr)
        return;
    // The buffer is larger than a packet: a callback that fills it with 1399 characters gives a
    // text that addText has to split.
    char buffer[c_queryReplyBuffer];
    for (int call = 0; call < c_maxCallsPerPart; ++call) {
        // Cleared before each call, so a callback that writes nothing leaves an empty text and
        // thereby ends its part.
        std::memset(buffer, 0, sizeof buffer);
        callback(buffer, int(sizeof buffer), g_reporter.userData);
        // Ends the text inside the buffer even when the callback filled it to the last byte.
        buffer[sizeof buffer - 1] = '\0';
        if (buffer[0] == '\0')
            return;
        addText(buffer);
    }
}

constexpr const char* c_queryKeys[] = {"echo", "status", "basic", "info", "rules", "players", "secure"};

// Whether the datagram holds "\key\"; value gets the text up to the next backslash.
bool findKey(const std::string& datagram, const char* key, std::string& value)
{
    // The key must be closed by a backslash: "\status\" is found, "\status" is not.
    const std::string marker = std::string("\\") + key + "\\";
    const size_t at = datagram.find(marker);
    if (at == std::string::npos)
        return false;
    const size_t start = at + marker.size();
    const size_t end = datagram.find('\\', start);
    value = datagram.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// A query asks for at least one key and is not another server's reply.
bool isQuery(const std::string& datagram)
{
    std::string value;
    if (findKey(datagram, "queryid", value))
        return false;
    for (const char* key : c_queryKeys)
        if (findKey(datagram, key, value))
            return true;
    return false;
}

// False when the load is too high. The overload answer goes only to a query
// and through the limiter: otherwise any datagram with a forged source, even
// an empty one or another reporter's "\f\", would draw an answer.
bool weighQuery(const std::string& datagram, const SocketAddress& from)
{
    QueryReporter& r = g_reporter;
    const uint32_t now = kitTicks();
    // Load to take off for the time since the last accepted query, rounded to the nearest whole
    // unit: 100 ms give (15000 + 500) / 1000 = 15. The unsigned tick difference survives a wrap of
    // the counter, and the 64-bit product cannot overflow.
    const uint64_t decay = (uint64_t(uint32_t(now - r.lastQueryTick)) * c_weightDecayPerSecond + 500) / 1000;
    r.weight = decay >= r.weight ? 0 : r.weight - uint32_t(decay);
    // Exactly 2500 is still accepted. In a burst within a single tick starting from weight 0, the
    // 251st query sees 2500 and passes, while the 252nd sees 2510 and is refused.
    if (r.weight > c_overloadWeight) {
        if (isQuery(datagram) && answerLimiter().allow(from.ip))
            sendTo("\\f\\", from);
        return false;
    }
    r.weight += c_queryWeight;
    r.lastQueryTick = now;
    return true;
}

void handleQuery(const std::string& datagram, const SocketAddress& from)
{
    QueryReporter& r = g_reporter;
    ++r.queryCounter;
    r.packetCounter = 0;
    // An arriving datagram ends the fast phase, even if it gets no answer below.
    if (r.fastHeartbeats > 0)
        r.fastHeartbeats = 0;
    if (!weighQuery(datagram, from))
        return;
    std::string value;
    // Another server's reply, sent here to start a loop between servers.
    if (findKey(datagram, "queryid", value))
        return;
    if (!answerLimiter().allow(from.ip))
        return;

    r.packet.clear();
    r.querier = from;
    int handled = 0;
    bool challengeGiven = false;
    std::string challenge;
    // Walks the known keys rather than the datagram, so the order of the reply follows c_queryKeys
    // whatever order the querier used. At most four keys are served.
    for (const char* key : c_queryKeys) {
        if (handled >= c_maxKeysHandled || !findKey(datagram, key, value))
            continue;
        ++handled;
        if (std::strcmp(key, "echo") == 0) {
            if (value.size() <= c_maxEcho)
                addText("\\echoresponse\\" + value);
        } else if (std::strcmp(key, "status") == 0) {
            for (Part part : {PBasic, PInfo, PRules, PPlayers})
                addPart(part);
            // The status answer already holds the four parts, so the loop stops; keys after it in
            // c_queryKeys, "secure" among them, are not looked at.
            break;
        } else if (std::strcmp(key, "secure") == 0) {
            challengeGiven = true;
            challenge = value;
        } else {
            addPart(std::strcmp(key, "basic") == 0  ? PBasic
                    : std::strcmp(key, "info") == 0 ? PInfo
                    : std::strcmp(key, "rules") == 0 ? PRules
                                                     : PPlayers);
        }
    }
    // Kept until after the loop so that the validation follows the requested values. The weight
    // reported already includes this query; a challenge that is too long gets no validation but
    // does not stop the rest of the reply.
    if (challengeGiven && challenge.size() <= c_maxChallenge)
        addText("\\validate\\" + queryValidationAnswer(challenge, r.secretKey) + "\\weight\\" +
                std::to_string(r.weight));
    // Marks the end of the reply for the querier, who may have received several packets. It passes
    // through addText and can therefore land in a packet of its own.
    addText("\\final\\");
    sendPacket();
}

void pollQueries()
{
    if (!isRunning())
        return;
    char buffer[c_maxDatagram + 1];
    // The bound keeps a flood of datagrams from holding the frame; what is left waits for the next
    // poll.
    for (int i = 0; i < c_maxDatagramsPerPoll; ++i) {
        SocketAddress from;
        const int got = socketLayer->receiveFrom(g_reporter.socket, buffer, c_maxDatagram, from);
        if (got < 0) {
            if (socketLayer->wouldBlock())
                return;
            // An error other than "nothing waiting" uses up one turn, so repeated errors end with
            // the loop too.
            continue;
        }
        buffer[got] = '\0';
        // Built from a zero-terminated buffer, so the text stops at the first zero byte of the
        // datagram.
        handleQuery(std::string(buffer), from);
    }
}

bool bindQueryPort(SocketHandle socket, uint32_t address, int basePort, int& boundPort)
{
    if (basePort == 0) {
        SocketAddress bound;
        if (!socketLayer->bind(socket, SocketAddress{address, 0}) || !socketLayer->localAddress(socket, bound))
            return false;
        boundPort = bound.port;
        return true;
    }
    // Tries consecutive ports: base 22000 covers 22000 to 22099. Near the top of the range the
    // search stops at 65535, since the cast to 16 bits would otherwise wrap.
    for (int port = basePort; port < basePort + c_queryPortAttempts && port <= 0xffff; ++port)
        if (port > 0 && socketLayer->bind(socket, SocketAddress{address, uint16_t(port)})) {
            boundPort = port;
            return true;
        }
    return false;
}

} // namespace

int qr_init(const char* bindAddress, int basePort, const char* gameName, const char* secretKey,
            QueryReplyCallback basic, QueryReplyCallback info, QueryReplyCallback rules,
            QueryReplyCallback players, void* userData)
{
    qr_close();
    if (!kitSocketStartup())
        return QRNoSocket;
    QueryReporter& r = g_reporter;
    // Set before anything else can fail, so that qr_close in the error paths below undoes the
    // startup.
    r.socketLibrary = true;
    const SocketHandle socket = socketLayer->createSocket(platform::SocketType::Datagram);
    if (socket == c_invalidSocket) {
        qr_close();
        return QRNoSocket;
    }
    // The address is bound as given: a server kept on loopback stays there.
    uint32_t address = 0;
    const std::string text = bindAddress != nullptr ? bindAddress : "";
    int port = 0;
    if ((!text.empty() && !resolveListingHost(text, address)) || !bindQueryPort(socket, address, basePort, port)) {
        // The socket is not yet stored in the reporter, so qr_close would not close it.
        socketLayer->closeSocket(socket);
        qr_close();
        return QRNoPort;
    }
    socketLayer->setNonBlocking(socket, true);
    r.socket = socket;
    r.queryPort = port;
    r.gameName = std::string(gameName != nullptr ? gameName : "").substr(0, c_maxNameLength);
    r.secretKey = std::string(secretKey != nullptr ? secretKey : "").substr(0, c_maxNameLength);
    r.callbacks[PBasic] = basic;
    r.callbacks[PInfo] = info;
    r.callbacks[PRules] = rules;
    r.callbacks[PPlayers] = players;
    r.userData = userData;
    r.lastHeartbeat = 0;
    r.fastHeartbeats = 1;
    r.queryCounter = 1;
    r.packetCounter = 0;
    r.weight = 0;
    r.lastQueryTick = kitTicks();
    uint32_t master = 0;
    // Without a master address the reporter still runs and answers queries; sendHeartbeat then
    // returns early.
    r.hasMaster = resolveListingHost(readListingSettings().master, master);
    r.master = SocketAddress{master, c_masterHeartbeatPort};
    return QROk;
}

void qr_poll()
{
    checkHeartbeat();
    pollQueries();
}

void qr_poll_queries() { pollQueries(); }

void qr_state_changed() { sendHeartbeat(1); }

void qr_exiting() { sendHeartbeat(2); }

void qr_close()
{
    QueryReporter& r = g_reporter;
    if (r.socket != c_invalidSocket && socketLayer != nullptr)
        socketLayer->closeSocket(r.socket);
    r.socket = c_invalidSocket;
    r.queryPort = 0;
    r.lastHeartbeat = 0;
    // Pairs one cleanup with one successful startup; the flag keeps a second qr_close from
    // cleaning up again. The query counters are left alone, so qr_status can still be read after
    // closing.
    if (r.socketLibrary)
        kitSocketCleanup();
    r.socketLibrary = false;
}

int qr_query_port() { return isRunning() ? g_reporter.queryPort : 0; }

QueryReporterStatus qr_status()
{
    return QueryReporterStatus{g_reporter.queryCounter, g_reporter.weight, g_reporter.fastHeartbeats,
                               g_reporter.lastHeartbeat};
}

} // namespace tovi::matchmaking
