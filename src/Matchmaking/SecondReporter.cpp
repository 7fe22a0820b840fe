/*
 * Runs a second, binary query responder beside the game port, with its own socket and state in
 * g_second. second_start binds the port and builds the verification table; second_poll then reads
 * waiting datagrams, passes them to answer() and sends heartbeats when due. For a status request
 * sendStatus starts a fresh buffer and calls the hooks, which fill it through
 * second_add_serverinfo, second_add_rule and second_add_player. The order of the hook calls is the
 * order of the fields on the wire. Hooks outlast stop and start, so they can be set before
 * second_start.
 */
#include "Matchmaking/SecondReporter.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Engine/IoNetwork/UDPSocket.h"
#include "Matchmaking/AnswerLimiter.h"
#include "Matchmaking/ListingKit.h"
#include "Matchmaking/ListingSockets.h"
#include "Matchmaking/ListingSettings.h"

namespace tovi::matchmaking {

namespace {

constexpr size_t c_bufferSize = 6144;
constexpr size_t c_maxRequest = 4096;
constexpr size_t c_maxString = 254;
// A reply below this size goes out whole. Above it, each part carries 1356 bytes of content
// between a 4-byte header and a 4-byte id, again 1364 in all.
constexpr size_t c_singleDatagramLimit = 1364;
constexpr size_t c_partContent = 1356;
constexpr size_t c_maxPing = 20;
constexpr size_t c_verifyRequest = 9;
constexpr int c_socketAttempts = 8;
constexpr int c_bindAttemptsPerAddress = 32;
constexpr int c_bindAttempts = 64;
constexpr uint32_t c_firstInterval = 15000;
constexpr uint32_t c_longestInterval = 1800000;
constexpr uint32_t c_fallbackStopInterval = 120000;
constexpr uint32_t c_fallbackWait = 86400000;
// The verification table's generator and mixing constants (our own).
constexpr uint32_t c_generatorSeed = 0x48a1c0d5u;
constexpr uint32_t c_verifyStartA = 0x6c8e9cf5u;
constexpr uint32_t c_verifyStartB = 0x3b1f57a9u;
constexpr uint32_t c_verifyMultiplier = 0x2c1b3c6du;
constexpr uint32_t c_verifyMix = 0x9e3779b1u;

// State of the one responder. buffer and used hold the status reply under construction; used must
// stay at or below c_bufferSize, which is what fits() is asked for before appending.
struct SecondReporter {
    bool initialized = false;
    bool registered = false;
    bool blocking = false;
    SocketHandle socket = c_invalidSocket;
    int gamePort = 0;
    int queryPort = 0;
    bool hasMaster = false;
    bool hasSecondMaster = false;
    SocketAddress master;
    SocketAddress secondMaster;
    bool fallback = false;
    bool heartbeatScheduled = false;
    uint32_t nextHeartbeat = 0;
    uint32_t heartbeatInterval = c_firstInterval;
    uint8_t verifyTable[256][8] = {};
    uint32_t generator = c_generatorSeed;
    uint8_t buffer[c_bufferSize] = {};
    size_t used = 0;
    uint32_t replyId = 0;
    std::string lastError;
    SecondReplyHooks hooks;
    bool socketLibrary = false;
};

SecondReporter g_second;

// Steps a linear congruential generator with wrapping 32-bit arithmetic and returns 15 bits of it,
// 0 to 32767. It advances shared state, so the order of calls determines the table.
int nextGeneratorValue()
{
    g_second.generator = g_second.generator * 214013u + 2531011u;
    return int((g_second.generator >> 16) & 0x7fff);
}

// Fills every column with 0 to 255 and shuffles each column on its own, so a column stays a
// permutation in which each byte value occurs once.
void buildVerifyTable()
{
    for (int entry = 0; entry < 256; ++entry)
        std::fill(std::begin(g_second.verifyTable[entry]), std::end(g_second.verifyTable[entry]), uint8_t(entry));
    for (int c = 0; c < 256; ++c)
        for (int column = 0; column < 8; ++column) {
            // Picks a row from c to 255, so rows already settled are not moved again. For c = 255
            // the remainder is 0 and the entry swaps with itself.
            const int other = c + nextGeneratorValue() % (256 - c);
            std::swap(g_second.verifyTable[c][column], g_second.verifyTable[other][column]);
        }
}

bool fits(size_t bytes) { return g_second.used + bytes <= c_bufferSize; }

// Does no bounds check; callers ask fits() for the whole item first.
void appendByte(uint8_t byte) { g_second.buffer[g_second.used++] = byte; }

size_t stringSize(const std::string& text) { return 1 + std::min(text.size(), c_maxString); }

// The leading byte counts itself: "abc" becomes 4, 'a', 'b', 'c', and an empty text becomes the
// single byte 1. Cutting at 254 characters keeps that byte at 255 or below.
void appendString(const std::string& text)
{
    const size_t length = std::min(text.size(), c_maxString);
    appendByte(uint8_t(length + 1));
    std::memcpy(g_second.buffer + g_second.used, text.data(), length);
    g_second.used += length;
}

// Writes all strings or none. A half-written group would shift the fields after it for the reader,
// so a group that does not fit is left out whole.
void appendItem(const std::vector<std::string>& strings)
{
    size_t size = 0;
    for (const std::string& text : strings)
        size += stringSize(text);
    if (!fits(size))
        return;
    for (const std::string& text : strings)
        appendString(text);
}

void sendDatagram(const uint8_t* data, size_t size, const SocketAddress& to)
{
    socketLayer->sendTo(g_second.socket, data, uint32_t(size), to);
}

void sendStatus(const SocketAddress& to)
{
    SecondReporter& r = g_second;
    r.used = 0;
    const char header[] = {'E', 'Y', 'E', '1'};
    std::memcpy(r.buffer, header, sizeof header);
    r.used = sizeof header;
    appendItem({c_secondGameName});
    appendItem({std::to_string(r.gamePort)});
    if (r.hooks.serverInfo != nullptr)
        r.hooks.serverInfo();
    if (r.hooks.rules != nullptr)
        r.hooks.rules();
    // Ends the rule list. The byte equals the encoding of an empty string, so a reader finds it
    // where the next rule's key would stand; player entries follow.
    if (fits(1))
        appendByte(1);
    if (r.hooks.players != nullptr)
        r.hooks.players();
    if (r.used < c_singleDatagramLimit) {
        sendDatagram(r.buffer, r.used, to);
        return;
    }
    // One id for all parts of this reply lets the receiver group them. It builds on the previous
    // id, so successive replies tend to differ.
    r.replyId = r.replyId + to.ip + r.nextHeartbeat + 11;
    uint8_t part[4 + c_partContent + 4];
    char sequence = '1';
    // The cut ignores field limits, so the receiver must join the parts before reading. The
    // content starts at offset 0 and thus repeats the buffer's own header after the first part's.
    // A full buffer of 6144 bytes needs five parts, numbered '1' to '5'.
    for (size_t at = 0; at < r.used; at += c_partContent, ++sequence) {
        const size_t content = std::min(c_partContent, r.used - at);
        part[0] = 'E', part[1] = 'Y', part[2] = 'E', part[3] = uint8_t(sequence);
        std::memcpy(part + 4, r.buffer + at, content);
        // Written byte by byte, lowest first, so the layout does not depend on the machine's byte
        // order.
        for (int b = 0; b < 4; ++b)
            part[4 + content + size_t(b)] = uint8_t(r.replyId >> (8 * b));
        sendDatagram(part, 4 + content + 4, to);
    }
}

void answer(const uint8_t* request, size_t size, const SocketAddress& from)
{
    SecondReporter& r = g_second;
    if (size == 0)
        return;
    // Verification is answered for the master's neighbourhood only: dropping the low eight bits
    // makes address values such as 0x1205 and 0x12FE compare equal. Without a resolved master it
    // is not answered.
    const bool verify = request[0] == 'v' && size == c_verifyRequest && r.hasMaster &&
                        (from.ip >> 8) == (r.master.ip >> 8);
    const bool ping = request[0] == 'p' && size < c_maxPing;
    // The limiter is asked last, so datagrams of no known kind do not use up the sender's
    // allowance.
    if (!(verify || ping || request[0] == 's') || !answerLimiter().allow(from.ip))
        return;
    if (ping) {
        // The size test above allows at most 19 bytes, which fits the array. The answer is as long
        // as the request and differs only in its first byte.
        uint8_t echo[c_maxPing];
        std::memcpy(echo, request, size);
        echo[0] = 'P';
        sendDatagram(echo, size, from);
    } else if (verify) {
        const uint32_t value = second_verify_answer(request + 1);
        const uint8_t reply[5] = {'V', uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                  uint8_t(value >> 24)};
        sendDatagram(reply, sizeof reply, from);
    } else {
        sendStatus(from);
    }
}

void sendHeartbeats()
{
    SecondReporter& r = g_second;
    const std::string text = "\\hb\\" + std::to_string(r.queryPort) + "\\" + c_secondGameName;
    if (r.hasSecondMaster)
        sendDatagram(reinterpret_cast<const uint8_t*>(text.data()), text.size(), r.secondMaster);
    if (r.hasMaster)
        sendDatagram(reinterpret_cast<const uint8_t*>(text.data()), text.size(), r.master);
}

void checkSecondHeartbeat()
{
    SecondReporter& r = g_second;
    if (!r.registered || r.socket == c_invalidSocket)
        return;
    const uint32_t now = kitTicks();
    // The first check after a start makes the heartbeat due immediately instead of waiting an
    // interval.
    if (!r.heartbeatScheduled) {
        r.nextHeartbeat = now;
        r.heartbeatScheduled = true;
    }
    // The signed difference stays right when the tick counter wraps, as long as the due time is
    // less than about 24.8 days away; the longest wait used here is one day.
    if (int32_t(now - r.nextHeartbeat) < 0)
        return;
    sendHeartbeats();
    r.nextHeartbeat = now + r.heartbeatInterval;
    // The waits run 15 s, 30 s, 60 s and so on. Doubling stops once the interval is no longer
    // below c_longestInterval, so the last step goes from 960000 to 1920000 ms.
    if (r.heartbeatInterval < c_longestInterval) {
        r.heartbeatInterval *= 2;
        // With the fallback master the third heartbeat brings the interval to 120000, and the next
        // one then waits a day instead of a minute.
        if (r.fallback && r.heartbeatInterval == c_fallbackStopInterval)
            r.nextHeartbeat = now + c_fallbackWait;
    }
}

bool resolveMaster(const std::string& host, int attempts, SocketAddress& address)
{
    for (int i = 0; i < attempts; ++i) {
        uint32_t ip = 0;
        if (resolveListingHost(host, ip)) {
            address = SocketAddress{ip, c_masterHeartbeatPort};
            return true;
        }
    }
    return false;
}

// The fallback host stands in for the first master only, and only when that one does not resolve;
// the second master is independent of it. A new start also begins again with the short interval.
void resolveMasters()
{
    SecondReporter& r = g_second;
    const ListingSettings settings = readListingSettings();
    r.hasMaster = resolveMaster(settings.secondMaster, 2, r.master);
    r.hasSecondMaster = resolveMaster(settings.secondMaster2, 1, r.secondMaster);
    r.fallback = false;
    if (!r.hasMaster && resolveMaster(settings.secondFallback, 1, r.master)) {
        r.hasMaster = true;
        r.fallback = true;
    }
    r.heartbeatInterval = c_firstInterval;
}

// Makes 64 attempts in all. With a given address the first 32 ports are tried there, then the
// search returns to the first port with address 0, meaning every local address. With address 0
// from the start it simply walks 64 consecutive ports. Ports out of range count as failed
// attempts.
bool bindSecondQueryPort(SocketHandle socket, uint32_t address)
{
    SecondReporter& r = g_second;
    int port = r.gamePort + c_secondQueryPortOffset;
    for (int failed = 0; failed < c_bindAttempts;) {
        if (port > 0 && port <= 0xffff && socketLayer->bind(socket, SocketAddress{address, uint16_t(port)})) {
            r.queryPort = port;
            return true;
        }
        ++failed;
        if (address != 0 && failed == c_bindAttemptsPerAddress) {
            address = 0;
            port = r.gamePort + c_secondQueryPortOffset;
        } else {
            ++port;
        }
    }
    return false;
}

// Returns false so that callers can store the reason and leave in one statement. A later success
// does not clear the text, so second_last_error() is meaningful only right after a failure.
bool fail(const char* error)
{
    g_second.lastError = error;
    return false;
}

} // namespace

void second_set_hooks(const SecondReplyHooks& hooks) { g_second.hooks = hooks; }

bool second_start(int gamePort, bool registerWithMasters, const char* bindAddress)
{
    second_stop();
    SecondReporter& r = g_second;
    // The flag outlasts second_stop, so a restart does not start the socket library again.
    if (!r.socketLibrary)
        r.socketLibrary = kitSocketStartup();
    if (!r.socketLibrary)
        return fail("socket failed");
    uint32_t address = 0;
    // Only a dotted address is accepted; null, a host name or anything else unparsable binds every
    // address.
    if (bindAddress == nullptr || !kov2::io::UDPSocket::parseDottedAddress(bindAddress, address))
        address = 0;
    r.gamePort = gamePort;
    r.queryPort = gamePort + c_secondQueryPortOffset;
    buildVerifyTable();
    SocketHandle socket = c_invalidSocket;
    for (int attempt = 0; attempt < c_socketAttempts && socket == c_invalidSocket; ++attempt)
        socket = socketLayer->createSocket(platform::SocketType::Datagram);
    if (socket == c_invalidSocket)
        return fail("socket failed");
    if (!bindSecondQueryPort(socket, address)) {
        // Not yet stored in the state, so it has to be closed here; second_stop would not know of
        // it.
        socketLayer->closeSocket(socket);
        return fail("bind failed");
    }
    bool nonBlocking = false;
    for (int attempt = 0; attempt < c_socketAttempts && !nonBlocking; ++attempt)
        nonBlocking = socketLayer->setNonBlocking(socket, true);
    r.blocking = !nonBlocking;
    r.socket = socket;
    if (registerWithMasters)
        resolveMasters();
    else
        r.hasMaster = r.hasSecondMaster = r.fallback = false;
    // Makes the first poll after a restart send a heartbeat at once, whatever due time the last
    // run left behind.
    r.heartbeatScheduled = false;
    r.registered = registerWithMasters;
    r.initialized = true;
    return true;
}

void second_stop()
{
    SecondReporter& r = g_second;
    // Makes a repeated stop harmless and lets second_start call this unconditionally.
    if (!r.initialized)
        return;
    if (r.socket != c_invalidSocket && socketLayer != nullptr)
        socketLayer->closeSocket(r.socket);
    r.socket = c_invalidSocket;
    r.initialized = false;
    r.queryPort = 0;
}

bool second_poll()
{
    SecondReporter& r = g_second;
    if (!r.initialized || socketLayer == nullptr)
        return fail("not initialized");
    if (r.blocking) {
        std::vector<SocketHandle> readable{r.socket}, writable;
        if (socketLayer->waitOnSockets(readable, writable, 0) <= 0)
            return true;
    }
    uint8_t request[c_maxRequest];
    // Caps the datagrams handled in one call, so that the heartbeat check below is reached even
    // under a steady stream.
    for (int i = 0; i < c_maxDatagramsPerPoll; ++i) {
        SocketAddress from;
        const int got = socketLayer->receiveFrom(r.socket, request, sizeof request, from);
        if (got < 0)
            break;
        answer(request, size_t(got), from);
    }
    checkSecondHeartbeat();
    return true;
}

const std::string& second_last_error() { return g_second.lastError; }

int second_query_port() { return g_second.initialized ? g_second.queryPort : 0; }

// Meant to be called from the serverInfo hook: the fields go straight into the reply buffer, and
// anything added outside a status reply is discarded when the next one resets it.
void second_add_serverinfo(const std::string& hostName, const std::string& gameType, const std::string& mapName,
                        const std::string& version, bool passworded, int players, int maxPlayers)
{
    appendItem({hostName, gameType, mapName, version, passworded ? "1" : "0", std::to_string(players),
                std::to_string(maxPlayers)});
}

void second_add_rule(const std::string& key, const std::string& value) { appendItem({key, value}); }

// Null fields are left out, and the leading byte says which ones follow, bit 0 for the name up to
// bit 5 for the time. A player with only name, score and ping gets 1 + 8 + 16 = 25.
void second_add_player(const char* name, const char* team, const char* skin, const char* score, const char* ping,
                    const char* time)
{
    const char* fields[] = {name, team, skin, score, ping, time};
    uint8_t flags = 0;
    size_t size = 1;
    for (int bit = 0; bit < 6; ++bit)
        if (fields[bit] != nullptr) {
            flags = uint8_t(flags | (1u << bit));
            size += stringSize(fields[bit]);
        }
    // The size of flags and fields is summed beforehand, so a player who does not fit is left out
    // without a stray flag byte.
    if (!fits(size))
        return;
    appendByte(flags);
    for (const char* field : fields)
        if (field != nullptr)
            appendString(field);
}

// Mixes eight request bytes with the table into one 32-bit value. It depends on the table that
// second_start builds, and the pointer must lead to eight readable bytes.
uint32_t second_verify_answer(const uint8_t request[8])
{
    uint32_t a = c_verifyStartA, b = c_verifyStartB, running = 0;
    for (int round = 0; round < 8; ++round) {
        // Both operands are below 256, so the index stays inside the table. The running value
        // chains the rounds: changing one request byte also changes the rows picked later.
        const uint8_t* entry = g_second.verifyTable[(running & 0xff) ^ request[round]];
        uint32_t low = 0, high = 0;
        for (int k = 0; k < 4; ++k) {
            // Assembles the entry's eight bytes into two words, lowest byte first, for the same
            // result on any byte order.
            low |= uint32_t(entry[k]) << (8 * k);
            high |= uint32_t(entry[4 + k]) << (8 * k);
        }
        a = (a ^ low) * c_verifyMultiplier + (b >> 7);
        b = (b + high) ^ (a << 9) ^ c_verifyMix;
        running = a ^ b;
    }
    return a + b;
}

} // namespace tovi::matchmaking
