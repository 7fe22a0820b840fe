/*
 * Builds a list of game servers and fills in their reported values, driven by a state machine that
 * poll() advances one step at a time. A list comes from the master over a stream socket or from a
 * LAN search, and plain addresses are then queried over a set of datagram slots until every server
 * has answered or timed out. Text lists from the master carry their values with them and normally
 * skip that last stage. Servers keep their values under key names shared through one table of the
 * list, so that table has to outlive them. Each change of state and each completed server is
 * reported through the callback, on the thread that called in.
 */
#include "Matchmaking/ServerList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/IoNetwork/UDPSocket.h"
#include "Matchmaking/ListingKit.h"
#include "Matchmaking/ListingSockets.h"
#include "Matchmaking/ListingSettings.h"

namespace tovi::matchmaking {

namespace {

constexpr const char* c_final = "\\final\\";
// Length of c_final without its terminating zero; the two have to change together.
constexpr size_t c_finalLength = 7;
// One binary list entry: four address bytes, then two port bytes.
constexpr size_t c_recordSize = 6;
constexpr size_t c_textListHeader = 12;
constexpr int c_keyNameBuckets = 500;
constexpr int c_keyNameBucketCapacity = 4;
constexpr int c_serverCapacity = 64;
// The greeting buffer is one byte larger and zeroed.
constexpr size_t c_maxGreeting = 255;
constexpr uint32_t c_blockingWaitLimit = 30000;

// The table compares keys by pointer, so an entry or a probe must hold the pointer from
// sharedKey(), not a caller's own text.
struct ValueEntry {
    const char* key; // the list's shared copy
    char* value;
};

int hashValue(const void* element, int buckets) { return stringHash(static_cast<const ValueEntry*>(element)->key, buckets); }

// Keys are the shared copies: one pointer per key name.
int compareValue(const void* a, const void* b)
{
    return static_cast<const ValueEntry*>(a)->key == static_cast<const ValueEntry*>(b)->key ? 0 : 1;
}

// Frees the value alone; the key belongs to the list's key name table and other servers may use
// it.
void freeValue(void* element) { freeText(static_cast<ValueEntry*>(element)->value); }

int hashKeyName(const void* element, int buckets) { return stringHash(*static_cast<char* const*>(element), buckets); }

// The elements are char pointers, so the table passes pointers to those pointers. Names that
// differ only in case compare equal.
int compareKeyName(const void* a, const void* b)
{
    return compareTextNoCase(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

void freeServer(void* element) { delete *static_cast<ListedServer**>(element); }

KitHashTable* newKeyNames()
{
    return tableNew(sizeof(char*), c_keyNameBuckets, c_keyNameBucketCapacity, &hashKeyName, &compareKeyName,
                    &freeTextElement);
}

std::string cut(const std::string& text, size_t length) { return text.substr(0, std::min(text.size(), length)); }

// Searches by length, because a datagram has no terminating zero and may hold zero bytes in the
// middle.
bool contains(const char* data, size_t size, const char* text)
{
    const size_t length = std::strlen(text);
    return std::search(data, data + size, text, text + length) != data + size;
}

bool parseHostPort(const std::string& text, uint32_t& address, uint16_t& port)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || !kov2::io::UDPSocket::parseDottedAddress(text.substr(0, colon), address))
        return false;
    const long value = std::strtol(text.c_str() + colon + 1, nullptr, 10);
    port = uint16_t(value >= 0 && value <= 0xffff ? value : 0);
    return true;
}

// A stream socket may take only part of the text, so the loop goes on from the bytes already
// taken.
bool sendAll(SocketHandle socket, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const int sent = socketLayer->send(socket, text.data() + done, uint32_t(text.size() - done));
        if (sent > 0) {
            done += size_t(sent);
            continue;
        }
        // Nothing was taken. If the send would only have blocked, wait for room and try again; a
        // timeout, another error or a send of zero bytes ends in failure.
        std::vector<SocketHandle> readable, writable{socket};
        if (sent < 0 && socketLayer->wouldBlock() && socketLayer->waitOnSockets(readable, writable, 1000) > 0)
            continue;
        return false;
    }
    return true;
}

} // namespace

// ---- ListedServer ----

ListedServer::ListedServer(uint32_t address, uint16_t port, int queryType, KitHashTable* keyNames)
    : m_address(address), m_port(port), m_queryType(queryType), m_keyNames(keyNames)
{
    // These numbers only size the table for the reply expected; how many values a server may hold
    // is limited in setValue().
    int buckets = 8, capacity = 4;
    switch (queryType) {
    case LTBasic: buckets = 4, capacity = 2; break;
    case LTInfo: buckets = 6, capacity = 2; break;
    case LTRules:
    case LTPlayers: buckets = 8, capacity = 2; break;
    default: break;
    }
    m_values = tableNew(sizeof(ValueEntry), buckets, capacity, &hashValue, &compareValue, &freeValue);
}

ListedServer::~ListedServer() { tableFree(m_values); }

// Returns the list's single copy of a key name, which makes pointer comparison valid in the value
// tables. With add set, an unknown name is copied in until c_maxKeyNames is reached; after that
// the result is null and the value cannot be stored.
const char* ListedServer::sharedKey(const char* key, bool add) const
{
    char* probe = const_cast<char*>(key);
    if (void* found = tableFind(m_keyNames, &probe))
        return *static_cast<char**>(found);
    if (!add || tableCount(m_keyNames) >= ServerList::c_maxKeyNames)
        return nullptr;
    char* copy = copyText(key);
    if (copy == nullptr)
        return nullptr;
    tableEnter(m_keyNames, &copy);
    return copy;
}

const char* ListedServer::find(const std::string& key) const
{
    // A name missing from the shared table cannot be a key of any server, so the lookup ends here
    // without adding it.
    const char* shared = m_values != nullptr ? sharedKey(key.c_str(), false) : nullptr;
    if (shared == nullptr)
        return nullptr;
    ValueEntry probe{shared, nullptr};
    auto* entry = static_cast<ValueEntry*>(tableFind(m_values, &probe));
    return entry != nullptr ? entry->value : nullptr;
}

bool ListedServer::setValue(const char* key, const char* value)
{
    if (m_values == nullptr)
        return false;
    const char* shared = sharedKey(key, false);
    ValueEntry entry{shared, nullptr};
    // A key the server already has may be set again even when the table is full; only new keys
    // count against c_maxValues.
    const bool known = shared != nullptr && tableFind(m_values, &entry) != nullptr;
    if (!known && tableCount(m_values) >= ServerList::c_maxValues)
        return false;
    // The shared name is added only after the limit check, so a refused value does not use up a
    // place in the key name table.
    if (shared == nullptr)
        shared = sharedKey(key, true);
    if (shared == nullptr)
        return false;
    entry = ValueEntry{shared, copyText(value)};
    if (entry.value == nullptr)
        return false;
    tableEnter(m_values, &entry);
    return true;
}

// Reads "\key\value" pairs. The first character is skipped as the leading backslash, so
// "\hostname\abc\numplayers\5" splits into hostname, abc, numplayers, 5. Calling it again for a
// further datagram adds to the values already held.
void ListedServer::parseReply(const char* text, size_t length)
{
    if (length <= 1)
        return;
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < length; ++i) {
        if (text[i] == '\\')
            parts.emplace_back();
        else
            parts.back() += text[i];
    }
    // Even parts are keys and odd parts their values. A key at the very end gets an empty value.
    for (size_t i = 0; i < parts.size(); i += 2) {
        const std::string& key = parts[i];
        const std::string value = i + 1 < parts.size() ? parts[i + 1] : std::string();
        // These two belong to the protocol's framing and say nothing about the server.
        if (key == "queryid" || key == "final")
            continue;
        setValue(key.c_str(), value.c_str());
    }
}

std::string ListedServer::value(const std::string& key, const std::string& defaultValue) const
{
    // The address comes from the server object, so a reply that sends its own "hostaddr" cannot
    // change what is shown.
    if (key == "hostaddr")
        return addressText();
    const char* found = find(key);
    return found != nullptr ? std::string(found) : defaultValue;
}

int ListedServer::intValue(const std::string& key, int defaultValue) const
{
    // The measured ping takes precedence over any "ping" value in a reply.
    if (key == "ping")
        return m_ping;
    const char* found = find(key);
    if (found == nullptr)
        return defaultValue;
    // The default covers only a missing key: "12abc" gives 12 and "abc" gives 0. Numbers beyond
    // the int range stop at its ends instead of wrapping.
    const long long number = std::strtoll(found, nullptr, 10);
    return int(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

double ListedServer::floatValue(const std::string& key, double defaultValue) const
{
    const char* found = find(key);
    return found != nullptr ? std::strtod(found, nullptr) : defaultValue;
}

std::string ListedServer::playerValue(int player, const std::string& key, const std::string& defaultValue) const
{
    // Player values are stored under the key with the player's number, so key "player" and player
    // 3 look up "player_3". A longer name is cut to the buffer.
    char composed[ServerList::c_maxNameLength + 1];
    std::snprintf(composed, sizeof composed, "%s_%d", key.c_str(), player);
    return value(composed, defaultValue);
}

bool ListedServer::hasValues() const { return m_values != nullptr && !tableIsEmpty(m_values); }

int ListedServer::valueCount() const { return m_values != nullptr ? tableCount(m_values) : 0; }

std::string ListedServer::addressText() const { return dottedAddress(m_address); }

// ---- ServerList ----

ServerList::ServerList(const std::string& listedGameName, const std::string& ownGameName,
                       const std::string& secretKey, int maxConcurrentQueries, Callback callback, void* instance)
    : m_listedGameName(cut(listedGameName, c_maxNameLength)), m_ownGameName(cut(ownGameName, c_maxNameLength)),
      m_secretKey(cut(secretKey, c_maxNameLength)),
      m_maxConcurrentQueries(std::clamp(maxConcurrentQueries, 1, c_maxQuerySlots)), m_callback(callback),
      m_instance(instance)
{
    // The array holds pointers, so a ListedServer stays at its address while the array grows, is
    // sorted or has entries moved. The query slots rely on that. Removing an entry through
    // freeServer deletes the server.
    m_servers = arrayNew(sizeof(ListedServer*), c_serverCapacity, &freeServer);
    m_keyNames = newKeyNames();
    kitSocketStartup();
}

ServerList::~ServerList()
{
    closeSlots();
    closeSocket();
    // Values point into the key names: servers go first.
    arrayFree(m_servers);
    tableFree(m_keyNames);
    // Pairs with the startup call in the constructor, and comes after every socket has been
    // closed.
    kitSocketCleanup();
}

const char* ServerList::queryText(int queryType)
{
    switch (queryType) {
    case LTBasic: return "\\basic\\";
    case LTInfo: return "\\info\\";
    case LTRules: return "\\rules\\";
    case LTPlayers: return "\\players\\";
    case LTInfoRules: return "\\info\\\\rules\\";
    default: return "\\status\\";
    }
}

int ServerList::count() const { return arrayCount(m_servers); }

ListedServer* ServerList::serverAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return *static_cast<ListedServer**>(arrayAt(m_servers, index));
}

int ServerList::keyNameCount() const { return tableCount(m_keyNames); }

// The callback runs inside this call and sees the new state. Callers therefore finish their own
// clean-up, such as closing sockets, before they change the state.
void ServerList::setState(int state)
{
    m_state = state;
    if (m_callback != nullptr)
        m_callback(this, SLStateChanged, m_instance, nullptr, 0);
}

void ServerList::report(ListedServer* server, int progress)
{
    if (m_callback != nullptr)
        m_callback(this, SLServerUpdated, m_instance, server, progress);
}

// Polls in the calling thread until the list is idle; this is how the non-async calls block.
void ServerList::waitUntilIdle()
{
    const uint32_t start = kitTicks();
    bool halted = false;
    while (m_state != SLIdle) {
        poll();
        if (m_state == SLIdle)
            break;
        // A master that never finishes must not hold a blocking caller for ever.
        if (!halted && kitTicks() - start > c_blockingWaitLimit) {
            // halt() alone leaves a master transfer open, waiting for data. closeTransfer() moves
            // it on to querying with the abort flag set, and the next poll then ends in idle.
            halt();
            closeTransfer();
            halted = true;
        }
        kitSleep(10);
    }
}

// Looks only at the first "last" entries, which lets a caller compare with part of the list.
// Returns -1 when none matches.
int ServerList::findServer(uint32_t address, uint16_t port, int last) const
{
    for (int i = 0; i < last && i < count(); ++i) {
        const ListedServer* server = serverAt(i);
        if (server->address() == address && server->port() == port)
            return i;
    }
    return -1;
}

// Returns null when the list is full or the array cannot take the entry. The index is clamped, so
// count() or more appends. The new server belongs to the array.
ListedServer* ServerList::insertServer(uint32_t address, uint16_t port, int queryType, int index)
{
    if (count() >= c_maxServers)
        return nullptr;
    auto* server = new ListedServer(address, port, queryType, m_keyNames);
    // The array did not take the pointer, so it still has to be freed here.
    if (!arrayInsertAt(m_servers, &server, std::clamp(index, 0, count()))) {
        delete server;
        return nullptr;
    }
    return server;
}

// Opens one datagram socket per query that may run at once. Only a failure of the very first is an
// error.
int ServerList::openSlots()
{
    closeSlots();
    if (socketLayer == nullptr)
        return SLNoSocket;
    for (int i = 0; i < m_maxConcurrentQueries; ++i) {
        SocketHandle socket = socketLayer->createSocket(platform::SocketType::Datagram);
        if (socket == c_invalidSocket) {
            if (i == 0)
                return SLNoSocket;
            // Continue with the sockets that did open: if the sixth fails, i is 5 and five queries
            // run at once. The lower number also holds for later requests.
            m_maxConcurrentQueries = i;
            break;
        }
        socketLayer->setNonBlocking(socket, true);
        m_slots[i] = Slot{socket, nullptr, 0, {}};
    }
    return SLOk;
}

// Can be called at any time, also twice, since each slot is reset to an invalid socket. Servers
// still waiting in a slot are dropped from it without a report.
void ServerList::closeSlots()
{
    for (Slot& slot : m_slots) {
        if (slot.socket != c_invalidSocket && socketLayer != nullptr)
            socketLayer->closeSocket(slot.socket);
        slot = Slot{};
    }
}

void ServerList::closeSocket()
{
    if (m_socket != c_invalidSocket && socketLayer != nullptr)
        socketLayer->closeSocket(m_socket);
    m_socket = c_invalidSocket;
}

// Takes the server out of any slot still waiting for it, so that it can be queried afresh without
// occupying two slots.
void ServerList::freeSlotOf(const ListedServer* server)
{
    for (Slot& slot : m_slots)
        if (slot.server == server)
            slot.server = nullptr;
}

// Does one step of the current stage and returns; nothing moves forward unless the owner keeps
// calling it.
int ServerList::poll()
{
    switch (m_state) {
    case SLReceivingList: pollMasterList(); break;
    case SLCollectingLan: pollLan(); break;
    case SLQuerying: pollQueries(); break;
    default: break;
    }
    return SLOk;
}

int ServerList::halt()
{
    if (m_state == SLIdle)
        return SLOk;
    // For a list transfer or running queries this is only a request, which a later poll carries
    // out.
    m_abort = true;
    // The LAN search would otherwise run out its wait unpolled: a halted
    // browser stops polling, and the list would stay busy.
    if (m_state == SLCollectingLan) {
        closeSocket();
        closeSlots();
        setState(SLIdle);
    }
    return SLOk;
}

// The servers received so far stay in the list, but with the abort flag set they are not queried.
void ServerList::closeTransfer()
{
    if (m_state != SLReceivingList)
        return;
    closeSocket();
    m_bufferFill = 0;
    m_abort = true;
    setState(SLQuerying);
}

int ServerList::clear()
{
    // Query slots point at servers in the array, so they may be removed only while no query runs.
    if (m_state != SLIdle)
        return SLBusy;
    arrayRemoveAll(m_servers);
    // Only possible once the servers are gone, because their values hold pointers to these names.
    tableFree(m_keyNames);
    m_keyNames = newKeyNames();
    m_priorCount = 0;
    return SLOk;
}

// ---- the master list ----

int ServerList::connectToMaster(SocketHandle& socket)
{
    uint32_t address = 0;
    if (!resolveListingHost(readListingSettings().master, address))
        return SLNotResolved;
    if (socketLayer == nullptr)
        return SLNoSocket;
    socket = socketLayer->createSocket(platform::SocketType::Stream);
    if (socket == c_invalidSocket)
        return SLNoSocket;
    if (!socketLayer->connect(socket, SocketAddress{address, c_masterListPort}, c_connectTimeout)) {
        socketLayer->closeSocket(socket);
        // Tells requestList() that this socket is already closed, so it does not close it a second
        // time.
        socket = c_invalidSocket;
        return SLConnectionFailed;
    }
    return SLOk;
}

// The master speaks first: its greeting carries a challenge, and the reply has to contain the
// answer computed from it and the secret key. The list request may follow only after this.
int ServerList::greetMaster(SocketHandle socket)
{
    std::vector<SocketHandle> readable{socket}, writable;
    char greeting[c_maxGreeting + 1] = {};
    if (socketLayer->waitOnSockets(readable, writable, c_connectTimeout) <= 0)
        return SLConnectionFailed;
    const int got = socketLayer->receive(socket, greeting, c_maxGreeting);
    if (got <= 0)
        return SLConnectionFailed;
    const std::string text(greeting, size_t(got));
    const size_t secure = text.find("\\secure\\");
    if (secure == std::string::npos)
        return SLNoChallenge;
    // "\secure\" is 8 characters long and the challenge is the 6 after it: "\secure\ABCDEF" gives
    // "ABCDEF".
    const std::string challenge = text.substr(secure + 8, 6);
    const std::string hello = "\\gamename\\" + m_ownGameName + "\\gamever\\2\\location\\0\\validate\\" +
                              listValidationAnswer(challenge, m_secretKey) + "\\enctype\\2\\final\\\\queryid\\1.1\\";
    if (!sendAll(socket, hello))
        return SLConnectionFailed;
    return SLOk;
}

// Connects, greets and asks before any state changes, so a failure up to there leaves the object
// idle with its servers intact. Connecting and greeting block even when async is set; only
// receiving the list and querying are left to poll().
int ServerList::requestList(bool async, const std::string& filter, int listType)
{
    if (m_state != SLIdle)
        return SLBusy;
    m_listType = listType >= LTBasic && listType <= LTInfo2 ? listType : LTStatus;
    SocketHandle socket = c_invalidSocket;
    int result = connectToMaster(socket);
    if (result == SLOk)
        result = greetMaster(socket);
    if (result == SLOk) {
        const char* kind = m_listType == LTGroups ? "groups" : m_listType == LTInfo2 ? "info2" : "cmp";
        std::string request = std::string("\\list\\") + kind + "\\gamename\\" + m_listedGameName;
        // The filter becomes the "where" part unchanged, and an empty one leaves that part out.
        if (!filter.empty())
            request += "\\where\\" + filter;
        request += "\\final\\";
        if (!sendAll(socket, request))
            result = SLConnectionFailed;
    }
    if (result != SLOk) {
        if (socket != c_invalidSocket)
            socketLayer->closeSocket(socket);
        return result;
    }
    m_socket = socket;
    m_fieldCount = m_fieldsRead = m_textState = 0;
    m_nextToQuery = 0;
    m_abort = false;
    m_decoder.reset();
    m_bufferFill = 0;
    // Servers up to this index were listed before the request; parseRecords() checks new addresses
    // against them.
    m_priorCount = count();
    setState(SLReceivingList);
    // Only these list types deliver bare addresses that need querying. If no slot opens, the list
    // is still received and the error returned; pollQueries() then finds no socket and goes idle.
    if (m_listType <= LTStatus)
        result = openSlots();
    if (!async)
        waitUntilIdle();
    return result;
}

void ServerList::endTransfer(bool lost)
{
    closeSocket();
    m_bufferFill = 0;
    if (lost)
        m_abort = true;
    // A complete text list already has its values and is finished. A lost one passes through
    // SLQuerying, where the abort flag ends it at the next poll.
    setState(!lost && m_listType >= LTGroups ? SLIdle : SLQuerying);
}

// Takes one portion of the stream, decodes it in place and parses what is complete. Bytes of an
// unfinished item wait at the front of the buffer for the next call.
void ServerList::pollMasterList()
{
    const size_t room = c_listBufferSize - 1 - m_bufferFill;
    if (room == 0) {
        // Nothing in a full buffer could be parsed: the data is not a list.
        endTransfer(true);
        return;
    }
    const int got = socketLayer->receive(m_socket, m_buffer + m_bufferFill, uint32_t(room));
    if (got < 0 && socketLayer->wouldBlock())
        return;
    // The connection closed or failed before the end mark was seen, so the transfer counts as
    // lost.
    if (got <= 0) {
        endTransfer(true);
        return;
    }
    const size_t before = m_bufferFill;
    m_bufferFill += size_t(got);
    if (!m_decoder.isStarted()) {
        size_t used = 0;
        // The decoder needs its opening bytes complete. Until then they collect undecoded in the
        // buffer.
        if (!m_decoder.start(m_buffer, m_bufferFill, m_secretKey, used))
            return;
        // Drop the bytes the decoder used for its start, so that list data begins at offset 0,
        // then decode whatever arrived behind them.
        std::memmove(m_buffer, m_buffer + used, m_bufferFill - used);
        m_bufferFill -= used;
        m_decoder.apply(m_buffer, m_bufferFill);
    } else {
        // Decode the new bytes only; those before them were decoded by an earlier call and would
        // be garbled by a second pass.
        m_decoder.apply(m_buffer + before, m_bufferFill - before);
    }
    parseListData();
}

// Consumes complete items from the buffer and returns true once the transfer has ended. "at" marks
// how far the parsing has come.
bool ServerList::parseListData()
{
    size_t at = 0;
    bool ended = false;
    while (m_bufferFill - at >= c_recordSize) {
        const size_t left = m_bufferFill - at;
        const bool finalText = std::memcmp(m_buffer + at, c_final, std::min(left, c_finalLength)) == 0;
        // "\final" without its last backslash yet: wait rather than take it as a record.
        if (finalText && left < c_finalLength && !m_abort)
            break;
        if (finalText || m_abort) {
            endTransfer(false);
            ended = true;
            break;
        }
        if (m_listType <= LTStatus) {
            if (!parseRecords(at))
                break;
            continue;
        }
        bool malformed = false;
        if (!parseTextStep(at, malformed)) {
            // The abort flag makes the next pass of the loop end the transfer, if enough bytes
            // remain for one.
            if (malformed)
                m_abort = true;
            else
                break;
        }
    }
    // endTransfer() has already emptied the buffer, so only an unfinished transfer moves its rest
    // to the front. Of 20 bytes with three records, 18 are consumed and 2 are kept.
    if (!ended) {
        std::memmove(m_buffer, m_buffer + at, m_bufferFill - at);
        m_bufferFill -= at;
    }
    return ended;
}

bool ServerList::parseRecords(size_t& at)
{
    const uint8_t* record = m_buffer + at;
    const uint32_t address =
        (uint32_t(record[0]) << 24) | (uint32_t(record[1]) << 16) | (uint32_t(record[2]) << 8) | record[3];
    const uint16_t port = uint16_t((record[4] << 8) | record[5]);
    at += c_recordSize;
    // A server already in the list keeps its entry and is queried again. When the list is full the
    // record is still consumed, so parsing reaches the end mark.
    if (findServer(address, port, m_priorCount) < 0)
        insertServer(address, port, m_listType, count());
    return true;
}

// Reads one item of a text list: state 0 the number of fields, state 1 one field name, state 2 one
// whole server. False without malformed means the item is not complete yet, and "at" stays where
// it was.
bool ServerList::parseTextStep(size_t& at, bool& malformed)
{
    const char* text = reinterpret_cast<const char*>(m_buffer);
    const char* end = text + m_bufferFill;
    auto nextBackslash = [&](size_t from) -> const char* {
        const char* found = std::find(text + from, end, '\\');
        return found == end ? nullptr : found;
    };
    if (m_textState == 0) {
        if (m_bufferFill - at <= c_textListHeader)
            return false;
        const char* stop = nextBackslash(at + c_textListHeader);
        if (stop == nullptr)
            return false;
        const std::string digits(text + at + c_textListHeader, stop);
        const long fields = digits.empty() || digits.size() > 6 ? 0 : std::strtol(digits.c_str(), nullptr, 10);
        // Stops on the backslash rather than after it, since it also opens the next item.
        at = size_t(stop - text);
        // No field, or more than the list's table holds: not a list we read.
        if (fields < 1 || fields > c_maxFields) {
            malformed = true;
            return false;
        }
        m_fieldCount = int(fields);
        m_fieldsRead = 0;
        m_textState = 1;
        return true;
    }
    if (text[at] != '\\') {
        malformed = true;
        return false;
    }
    if (m_textState == 1) {
        const char* stop = nextBackslash(at + 1);
        if (stop == nullptr)
            return false;
        const std::string name = cut(std::string(text + at + 1, stop), c_maxNameLength);
        // The index stays within the table because the number of fields was checked against
        // c_maxFields in state 0.
        m_fields[m_fieldsRead++] = name;
        char* probe = const_cast<char*>(name.c_str());
        if (tableFind(m_keyNames, &probe) == nullptr && tableCount(m_keyNames) < c_maxKeyNames) {
            char* copy = copyText(name.c_str());
            if (copy != nullptr)
                tableEnter(m_keyNames, &copy);
        }
        at = size_t(stop - text);
        if (m_fieldsRead == m_fieldCount)
            m_textState = 2;
        return true;
    }
    // One server: a backslash before each value, and the next backslash after the last.
    std::vector<std::string> values;
    // A local position, so that a server cut off in the middle is read again from its first value
    // when more data arrives.
    size_t position = at;
    for (int field = 0; field < m_fieldCount; ++field) {
        if (text[position] != '\\') {
            malformed = true;
            return false;
        }
        const char* stop = nextBackslash(position + 1);
        if (stop == nullptr)
            return false;
        values.emplace_back(text + position + 1, stop);
        position = size_t(stop - text);
    }
    at = position;
    uint32_t address = 0;
    uint16_t port = 0;
    // The server cannot be created without its address, so "ip" is looked up before the other
    // fields are stored, wherever it stands. Without such a field the address and port are 0.
    for (int field = 0; field < m_fieldCount; ++field)
        if (m_fields[field] == "ip")
            parseHostPort(values[size_t(field)], address, port);
    ListedServer* server = insertServer(address, port, m_listType, count());
    if (server == nullptr)
        return true;
    for (int field = 0; field < m_fieldCount; ++field) {
        const std::string& name = m_fields[field];
        std::string value = values[size_t(field)];
        if (name == "ip")
            continue;
        if (m_listType == LTGroups && name == "other") {
            // A backslash would end the field, so pairs inside "other" are separated by the byte
            // 1. Turned back, "\x01hostname\x01abc" reads as "\hostname\abc" and goes through the
            // normal reply parser.
            std::replace(value.begin(), value.end(), '\x01', '\\');
            server->parseReply(value.data(), value.size());
            continue;
        }
        server->setValue(name.c_str(), value.c_str());
    }
    report(server, 0);
    return true;
}

// ---- the LAN search ----

int ServerList::scanLan(bool async, int firstPort, int lastPort, int portStep)
{
    if (m_state != SLIdle)
        return SLBusy;
    // The slots are for the querying that follows the search; opening them first means a failure
    // shows before anything is sent.
    if (openSlots() != SLOk)
        return SLNoSocket;
    m_socket = socketLayer->createSocket(platform::SocketType::Datagram);
    if (m_socket == c_invalidSocket) {
        closeSlots();
        return SLNoSocket;
    }
    socketLayer->setNonBlocking(m_socket, true);
    uint32_t target = 0;
    if (!resolveListingHost(readListingSettings().lanTarget, target)) {
        closeSocket();
        closeSlots();
        return SLNotResolved;
    }
    // Sockets refuse to send to the broadcast address unless this option is on.
    if (target == platform::c_broadcastAddress)
        socketLayer->setBroadcast(m_socket, true);
    const char* query = queryText(LTStatus);
    // A step of 0 or less would never reach the last port. Ports 7000 to 7010 with step 5 query
    // 7000, 7005 and 7010.
    const int step = std::max(portStep, 1);
    for (int port = std::max(firstPort, 1); port <= std::min(lastPort, 0xffff); port += step)
        socketLayer->sendTo(m_socket, query, uint32_t(std::strlen(query)), SocketAddress{target, uint16_t(port)});
    m_lanStartTick = kitTicks();
    m_nextToQuery = 0;
    m_abort = false;
    setState(SLCollectingLan);
    if (!async)
        waitUntilIdle();
    return SLOk;
}

// One host answering from many ports would fill the list: it is heard from
// a few of them.
bool ServerList::isNewLanAnswer(const SocketAddress& from) const
{
    int fromAddress = 0;
    for (int i = 0; i < count(); ++i) {
        const ListedServer* server = serverAt(i);
        if (server->address() != from.ip)
            continue;
        // Refuses a server already listed, and any further port of a host at the limit: with a
        // limit of 4, the fourth entry found for that address turns the answer away.
        if (server->port() == from.port || ++fromAddress >= c_maxLanServersPerAddress)
            return false;
    }
    return true;
}

// Takes every waiting answer, but only for its sender's address. The values are asked for again in
// the querying stage, which also measures the ping.
void ServerList::pollLan()
{
    char datagram[c_maxDatagram + 1];
    for (;;) {
        SocketAddress from;
        const int got = socketLayer->receiveFrom(m_socket, datagram, c_maxDatagram, from);
        if (got < 0)
            break;
        if (contains(datagram, size_t(got), c_final) && isNewLanAnswer(from))
            insertServer(from.ip, from.port, LTStatus, count());
    }
    // The unsigned difference stays right when the tick counter wraps around.
    if (kitTicks() - m_lanStartTick > c_lanWait) {
        closeSocket();
        setState(SLQuerying);
    }
}

// ---- querying ----

int ServerList::queryOne(const std::string& address, int port, bool async, int queryType)
{
    uint32_t ip = 0;
    if (!resolveListingHost(address, ip) || port < 1 || port > 0xffff)
        return SLNotResolved;
    const int type = queryType >= LTBasic && queryType <= LTStatus ? queryType : LTStatus;
    int index = findServer(ip, uint16_t(port), count());
    if (m_state == SLIdle) {
        const int opened = openSlots();
        if (opened != SLOk)
            return opened;
        if (index < 0) {
            insertServer(ip, uint16_t(port), type, count());
        } else {
            ListedServer* server = serverAt(index);
            server->setQueryType(type);
            server->setPing(ListedServer::c_noPing);
            // Moved to the end, so that a run starting at the last index queries this server
            // alone.
            arrayDetachAt(m_servers, index);
            arrayAppend(m_servers, &server);
        }
        m_nextToQuery = count() - 1;
        m_abort = false;
        setState(SLQuerying);
        if (!async)
            waitUntilIdle();
        return SLOk;
    }
    if (index < 0) {
        // Inserted at the first index not yet queried. While a list or LAN answers are still
        // arriving this also shifts the older servers by one, so their count grows too.
        if (insertServer(ip, uint16_t(port), type, m_nextToQuery) != nullptr &&
            (m_state == SLReceivingList || m_state == SLCollectingLan))
            ++m_priorCount;
    } else if (index < m_nextToQuery) {
        // Already queried in this run, so it goes back to the front of the waiting ones. With
        // m_nextToQuery at 5 and the server at 2, removing it shifts the others down, it goes in
        // at 4, and m_nextToQuery becomes 4.
        ListedServer* server = serverAt(index);
        server->setQueryType(type);
        server->setPing(ListedServer::c_noPing);
        freeSlotOf(server);
        arrayDetachAt(m_servers, index);
        arrayInsertAt(m_servers, &server, m_nextToQuery - 1);
        --m_nextToQuery;
    }
    return SLOk;
}

// Reads at most one datagram per waiting slot. A reply may come in several, so the slot stays
// taken until one contains the end mark.
void ServerList::readReplies()
{
    char datagram[c_maxDatagram + 1];
    for (Slot& slot : m_slots) {
        if (slot.server == nullptr || slot.socket == c_invalidSocket)
            continue;
        SocketAddress from;
        const int got = socketLayer->receiveFrom(slot.socket, datagram, c_maxDatagram, from);
        if (got < 0) {
            // A real socket error gives the query up; having nothing to read yet does not.
            if (!socketLayer->wouldBlock())
                slot.server = nullptr;
            continue;
        }
        // A slot's socket is used for one server after another, so a late answer from an earlier
        // one can still arrive here.
        if (from.ip != slot.target.ip || from.port != slot.target.port)
            continue;
        ListedServer* server = slot.server;
        // Only the first datagram sets the ping. The limit keeps a very slow answer from equalling
        // the value that means no ping.
        if (server->ping() == ListedServer::c_noPing)
            server->setPing(uint16_t(std::min<uint32_t>(kitTicks() - slot.startTick, ListedServer::c_noPing - 1)));
        server->parseReply(datagram, size_t(got));
        if (contains(datagram, size_t(got), c_final)) {
            slot.server = nullptr;
            // Progress is the share of servers already asked, in percent: 30 of 120 gives 25.
            report(server, count() > 0 ? m_nextToQuery * 100 / count() : 0);
        }
    }
}

void ServerList::pollQueries()
{
    // Replies are read before timeouts are checked, so an answer that has already arrived still
    // counts.
    readReplies();
    const uint32_t now = kitTicks();
    bool busy = false, anySlot = false;
    for (Slot& slot : m_slots) {
        // A server that ran out of time frees its slot without a report and keeps whatever values
        // it already had.
        if (slot.server != nullptr && now - slot.startTick > c_queryTimeout)
            slot.server = nullptr;
        busy = busy || slot.server != nullptr;
        anySlot = anySlot || slot.socket != c_invalidSocket;
    }
    // Stays in this state while servers wait to be asked or a slot waits for its answer. An abort,
    // or having no socket at all, ends it at once.
    if (!m_abort && anySlot && (m_nextToQuery < count() || busy)) {
        for (Slot& slot : m_slots) {
            if (slot.socket == c_invalidSocket || slot.server != nullptr || m_nextToQuery >= count())
                continue;
            ListedServer* server = serverAt(m_nextToQuery++);
            slot.server = server;
            slot.target = SocketAddress{server->address(), server->port()};
            slot.startTick = now;
            const char* query = queryText(server->queryType());
            socketLayer->sendTo(slot.socket, query, uint32_t(std::strlen(query)), slot.target);
        }
        return;
    }
    closeSlots();
    setState(SLIdle);
}

// ---- sorting and cached servers ----

int compareForSort(const void* a, const void* b, void* context)
{
    const auto& list = *static_cast<const ServerList*>(context);
    const ListedServer* first = *static_cast<ListedServer* const*>(a);
    const ListedServer* second = *static_cast<ListedServer* const*>(b);
    int result = 0;
    switch (list.m_sortType) {
    case STInteger: {
        const int x = first->intValue(list.m_sortKey, 0), y = second->intValue(list.m_sortKey, 0);
        result = x < y ? -1 : x > y ? 1 : 0;
        break;
    }
    case STFloat: {
        // NaN sorts lowest, so the order stays total.
        auto number = [](double v) { return std::isnan(v) ? -HUGE_VAL : v; };
        const double x = number(first->floatValue(list.m_sortKey, 0.0));
        const double y = number(second->floatValue(list.m_sortKey, 0.0));
        result = x < y ? -1 : x > y ? 1 : 0;
        break;
    }
    case STTextNoCase:
        result = compareTextNoCase(first->value(list.m_sortKey, "").c_str(), second->value(list.m_sortKey, "").c_str());
        break;
    default: result = first->value(list.m_sortKey, "").compare(second->value(list.m_sortKey, "")); break;
    }
    return list.m_sortAscending ? result : -result;
}

void ServerList::sort(bool ascending, const std::string& key, int sortType)
{
    // The comparison reads these three members through the context pointer, so they are set before
    // sorting starts.
    m_sortKey = key;
    m_sortAscending = ascending;
    m_sortType = sortType >= STInteger && sortType <= STTextNoCase ? sortType : STText;
    arraySort(m_servers, &compareForSort, this);
}

// Adds a server whose values are already known, without a query or a report. The address must be
// dotted, as no name is resolved here, and the values take the form of a reply with its leading
// backslash.
ListedServer* ServerList::addWithValues(const std::string& address, int port, int ping, const std::string& values)
{
    uint32_t ip = 0;
    if (!kov2::io::UDPSocket::parseDottedAddress(address, ip) || port < 0 || port > 0xffff)
        return nullptr;
    ListedServer* server = insertServer(ip, uint16_t(port), LTInfo, count());
    if (server == nullptr)
        return nullptr;
    server->setPing(uint16_t(std::clamp(ping, 0, 0xffff)));
    server->parseReply(values.data(), values.size());
    return server;
}

} // namespace tovi::matchmaking
