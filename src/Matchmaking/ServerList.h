/*
 * ServerList: the client side of the online listing service. It fetches the
 * list of game servers from the master (TCP 28900, ListingSettings.h), or
 * finds servers on the local network by sending "\status\" to the LAN
 * target on a range of ports, then queries each server over UDP for its
 * values, measuring the ping on the way. Every answer reaches the owner
 * through one callback. Nothing blocks: an operation returns at once and
 * poll() advances it, so the owner polls once a frame:
 *
 *     ServerList list("tidehalvo", "tidehalvo", key, 10, &onList, this);
 *     list.scanLan(true, 22000, 22010, 1);
 *     while (list.state() != ServerList::SLIdle) list.poll();   // one step a frame
 *
 * Result codes: 0 success, 1 no socket, 2 the master's name does not resolve
 * (or none is set), 3 the connection failed or was reset, 4 busy, 5 the
 * master's greeting held no challenge.
 *
 * What arrives is read with bounds: datagrams of at most 1499 bytes, a
 * 2048-byte list buffer, replies only from the queried address and port,
 * at most c_maxServers servers (c_maxLanServersPerAddress of one address
 * from a LAN search), c_maxKeyNames key names, c_maxValues values a server
 * and c_maxFields fields of a text list.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Matchmaking/ListingCipher.h"
#include "Platform/PlatformSocket.h"

namespace tovi::matchmaking {

struct KitArray;
struct KitHashTable;

// Query types (and list types 0 to 5); 6 and 7 are the text lists.
enum ListType : int {
    LTBasic = 0,
    LTInfo = 1,
    LTRules = 2,
    LTPlayers = 3,
    LTInfoRules = 4,
    LTStatus = 5,
    LTGroups = 6,
    LTInfo2 = 7,
};

// Sort types of ServerList::sort.
enum SortType : int {
    STInteger = 0,
    STFloat = 1,
    STText = 2,
    STTextNoCase = 3,
};

class ListedServer {
public:
    static constexpr uint16_t c_noPing = 9999;

    ListedServer(uint32_t address, uint16_t port, int queryType, KitHashTable* keyNames);
    ~ListedServer();
    ListedServer(const ListedServer&) = delete;
    ListedServer& operator=(const ListedServer&) = delete;

    // "hostaddr" gives the dotted address; else the value or the default.
    std::string value(const std::string& key, const std::string& defaultValue) const;
    // "ping" gives the ping; else the value's leading decimal number, or the default.
    int intValue(const std::string& key, int defaultValue) const;
    double floatValue(const std::string& key, double defaultValue) const;
    // value of "<key>_<player>" (at most 31 characters).
    std::string playerValue(int player, const std::string& key, const std::string& defaultValue) const;
    bool hasValues() const;
    int valueCount() const;

    uint32_t address() const { return m_address; } // host order
    std::string addressText() const;
    uint16_t port() const { return m_port; }
    uint16_t ping() const { return m_ping; }
    void setPing(uint16_t ping) { m_ping = ping; }
    int queryType() const { return m_queryType; }
    void setQueryType(int type) { m_queryType = type; }

    // Stores the value under the shared copy of the key; false when a limit
    // (key names, values a server) refuses a new key.
    bool setValue(const char* key, const char* value);
    // The pairs of "\key\value..." after the first character; "queryid" and
    // "final" are skipped.
    void parseReply(const char* text, size_t length);

private:
    const char* sharedKey(const char* key, bool add) const;
    const char* find(const std::string& key) const;

    uint32_t m_address;
    uint16_t m_port;
    uint16_t m_ping = c_noPing;
    int m_queryType;
    KitHashTable* m_values;
    KitHashTable* m_keyNames; // the list's, shared by all its servers
};

class ServerList {
public:
    enum State : int {
        SLIdle = 0,
        SLReceivingList = 1,
        SLCollectingLan = 2,
        SLQuerying = 3,
    };
    enum Message : int {
        SLStateChanged = 1,
        SLServerUpdated = 2,
    };
    enum Result : int {
        SLOk = 0,
        SLNoSocket = 1,
        SLNotResolved = 2,
        SLConnectionFailed = 3,
        SLBusy = 4,
        SLNoChallenge = 5,
    };
    // (list, message, instance, server, progress): StateChanged after each
    // change of state (server null, progress 0); ServerUpdated with the
    // server whose reply or list entry arrived.
    using Callback = void (*)(ServerList* list, int message, void* instance, ListedServer* server, int progress);

    static constexpr size_t c_maxNameLength = 31;
    static constexpr int c_maxQuerySlots = 64;
    static constexpr size_t c_maxDatagram = 1499;
    static constexpr size_t c_listBufferSize = 2048;
    static constexpr uint32_t c_queryTimeout = 3000;
    static constexpr uint32_t c_lanWait = 3000;
    static constexpr int c_maxServers = 20000;
    // Servers one address may answer a LAN search with (each from its own port).
    static constexpr int c_maxLanServersPerAddress = 8;
    static constexpr int c_maxKeyNames = 4096;
    static constexpr int c_maxValues = 1024;
    static constexpr int c_maxFields = 20;
    // How long the master may take to accept and to greet.
    static constexpr int c_connectTimeout = 5000;

    ServerList(const std::string& listedGameName, const std::string& ownGameName, const std::string& secretKey,
               int maxConcurrentQueries, Callback callback, void* instance);
    ~ServerList();
    ServerList(const ServerList&) = delete;
    ServerList& operator=(const ServerList&) = delete;

    // The master list; an empty filter asks for every server.
    int requestList(bool async, const std::string& filter, int listType);
    int scanLan(bool async, int firstPort, int lastPort, int portStep);
    int queryOne(const std::string& address, int port, bool async, int queryType);
    int poll();
    // Ends the running operation on a later poll; the LAN search at once.
    int halt();
    // Ends a master list transfer now: what a halt that cannot wait for the
    // master does. The next poll finds the list idle.
    void closeTransfer();
    int clear();
    int state() const { return m_state; }
    int count() const;
    ListedServer* serverAt(int index) const;
    void sort(bool ascending, const std::string& key, int sortType);
    // A server with these values (query type info), not queried; null when
    // the address is not dotted or the list is full.
    ListedServer* addWithValues(const std::string& address, int port, int ping, const std::string& values);

    int maxConcurrentQueries() const { return m_maxConcurrentQueries; }
    int keyNameCount() const;
    static const char* queryText(int queryType);

private:
    struct Slot {
        platform::SocketHandle socket = platform::c_invalidSocket;
        ListedServer* server = nullptr;
        uint32_t startTick = 0;
        platform::SocketAddress target;
    };

    void setState(int state);
    void report(ListedServer* server, int progress);
    void waitUntilIdle();
    int openSlots();
    void closeSlots();
    void closeSocket();
    int findServer(uint32_t address, uint16_t port, int last) const;
    // A LAN answer from a port not yet listed, of an address below its share.
    bool isNewLanAnswer(const platform::SocketAddress& from) const;
    ListedServer* insertServer(uint32_t address, uint16_t port, int queryType, int index);
    void freeSlotOf(const ListedServer* server);

    int connectToMaster(platform::SocketHandle& socket);
    int greetMaster(platform::SocketHandle socket);

    void pollMasterList();
    bool parseListData();
    bool parseRecords(size_t& at);
    // One step of a text list; false while its text is incomplete.
    bool parseTextStep(size_t& at, bool& malformed);
    void endTransfer(bool lost);

    void pollLan();
    void pollQueries();
    void readReplies();

    std::string m_listedGameName;
    std::string m_ownGameName;
    std::string m_secretKey;
    int m_maxConcurrentQueries;
    Callback m_callback;
    void* m_instance;

    int m_state = SLIdle;
    KitArray* m_servers = nullptr;
    KitHashTable* m_keyNames = nullptr;
    Slot m_slots[c_maxQuerySlots];
    int m_nextToQuery = 0;
    bool m_abort = false;
    std::string m_sortKey;
    bool m_sortAscending = true;
    int m_sortType = STText;
    platform::SocketHandle m_socket = platform::c_invalidSocket;
    uint32_t m_lanStartTick = 0;
    int m_listType = LTStatus;
    int m_priorCount = 0;

    // Master list data not yet parsed; decoded once the decoder has started.
    uint8_t m_buffer[c_listBufferSize] = {};
    size_t m_bufferFill = 0;
    ListDecoder m_decoder;
    // Text lists: the fields and the parse state (0 count, 1 names, 2 servers).
    std::string m_fields[c_maxFields];
    int m_fieldCount = 0;
    int m_fieldsRead = 0;
    int m_textState = 0;

    friend int compareForSort(const void* a, const void* b, void* context);
};

} // namespace tovi::matchmaking
