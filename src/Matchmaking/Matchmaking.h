/*
 * The front objects through which the game reaches the online services.
 * HostMatchmaking owns the host services ("internet", "lan", "second") and the
 * local server's ServerRecord, whose tables five callbacks of the game
 * refill whenever a listing service asks about the server. JoinMatchmaking
 * owns the join services ("internet", "lan") and one ServerRecord per server
 * any of them found, and reports each server through a callback. Both keep
 * their services in creation order and forward calls by service id; the
 * game polls both with think() once a frame:
 *
 *     HostMatchmaking host(basic, info, players, teams, rules, game, "tidehalvo", "tidehalvo");
 *     host.addService("lan", "127.0.0.1", 22000);
 *     host.setGamePort(14567);
 *     host.start("lan");
 *     host.think();                                   // every frame
 *
 * A record has five tables, 0 basic, 1 info, 2 players, 3 teams, 4 rules,
 * each ordered by (index, key); plain values sit at index 0, player and
 * team values at the player's or team's number.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Matchmaking/IService.h"

namespace tovi::matchmaking {

class ListedServer;
class Matchmaking;
class HostMatchmaking;
class JoinMatchmaking;

class ServerRecord {
public:
    enum TableId : int {
        TBasic = 0,
        TInfo = 1,
        TPlayers = 2,
        TTeams = 3,
        TRules = 4,
    };
    static constexpr int c_tableCount = 5;
    using Table = std::map<std::pair<int, std::string>, std::string>;

    ServerRecord(Matchmaking* owner, const std::string& serviceId, int id, const std::string& address, int port,
                 ListedServer* listedServer);

    // "" when absent; a table number outside 0 to 4 selects table 0.
    std::string getValue(int table, int index, const std::string& key) const;
    std::string getValue(int table, const std::string& key) const { return getValue(table, 0, key); }
    // The value's leading decimal number; 0 when absent or not a number.
    int getIntValue(int table, int index, const std::string& key) const;
    int getIntValue(int table, const std::string& key) const { return getIntValue(table, 0, key); }
    void setValue(int table, const std::string& key, const std::string& value);
    void setIndexedValue(int table, int index, const std::string& key, const std::string& value);
    const Table& table(int table) const;
    void clearTable(int table);

    Matchmaking* getOwner() const { return m_owner; }
    const std::string& getServiceId() const { return m_serviceId; }
    const std::string& getAddress() const { return m_address; }
    int getPort() const { return m_port; }
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    // The join service's entry; only that service's calls use it.
    ListedServer* getListedServer() const { return m_listedServer; }
    void setListedServer(ListedServer* server) { m_listedServer = server; }

private:
    static int tableIndex(int table) { return table >= 0 && table < c_tableCount ? table : 0; }

    Matchmaking* m_owner;
    std::string m_serviceId;
    std::string m_address;
    int m_port;
    int m_id;
    ListedServer* m_listedServer;
    Table m_tables[c_tableCount];
};

// One owned service and its id.
class ServiceContainer {
public:
    ServiceContainer(const std::string& id, Matchmaking* owner) : m_id(id), m_owner(owner) {}
    // "lan" a LanJoin, "internet" an InternetJoin; any other id logs an Error and makes nothing.
    bool createJoinService(const std::string& id, JoinMatchmaking* owner);
    // "second" a SecondListingHost; "internet" and "lan" an InternetHost; else an Error and nothing.
    bool createHostService(const std::string& id, HostMatchmaking* owner, const std::string& bindAddress,
                           int queryPort);

    const std::string& getId() const { return m_id; }
    Matchmaking* getOwner() const { return m_owner; }
    IService* service() const { return m_service.get(); }
    IJoinService* joinService() const { return m_join; }
    IHostService* hostService() const { return m_host; }

private:
    std::string m_id;
    Matchmaking* m_owner;
    std::unique_ptr<IService> m_service;
    IJoinService* m_join = nullptr;
    IHostService* m_host = nullptr;
};

class Matchmaking {
public:
    Matchmaking(const std::string& listedGameName, const std::string& ownGameName);
    virtual ~Matchmaking();
    Matchmaking(const Matchmaking&) = delete;
    Matchmaking& operator=(const Matchmaking&) = delete;

    // think on every service, in the order they were added.
    void think();
    const std::string& getListedGameName() const { return m_listedGameName; }
    const std::string& getOwnGameName() const { return m_ownGameName; }
    const std::vector<std::unique_ptr<ServiceContainer>>& services() const { return m_services; }

protected:
    // The first container with the id; the first of all for an empty id.
    ServiceContainer* findContainer(const std::string& id) const;

    std::string m_listedGameName;
    std::string m_ownGameName;
    std::vector<std::unique_ptr<ServiceContainer>> m_services;
};

class HostMatchmaking : public Matchmaking {
public:
    // (user data, 0); the result is not used.
    using TableCallback = int (*)(void* userData, int unused);

    HostMatchmaking(TableCallback basic, TableCallback info, TableCallback players, TableCallback teams,
                    TableCallback rules, void* userData, const std::string& listedGameName,
                    const std::string& ownGameName);
    ~HostMatchmaking() override;

    // The expansion id is accepted for the lobby's sake; no service uses it.
    bool addService(const std::string& id, const std::string& bindAddress, int queryPort, int expansionId = -1);
    // On every service with the id; an empty id means every service.
    void start(const std::string& id);
    void stop(const std::string& id);
    void sendStateChanged();
    // Asks the game to refill one table of the local record (a missing callback is skipped).
    void refillTable(int table);

    ServerRecord& getLocalRecord() { return m_localRecord; }
    void setGamePort(int port) { m_gamePort = port; }
    int getGamePort() const { return m_gamePort; }
    IHostService* findService(const std::string& id) const;

private:
    TableCallback m_callbacks[ServerRecord::c_tableCount];
    void* m_userData;
    ServerRecord m_localRecord;
    int m_gamePort = 0;
};

class JoinMatchmaking : public Matchmaking {
public:
    // (record, progress, is new, user data). Progress is the percentage of
    // listed servers queried, or 1000000 + the list's server count when the
    // record comes from the list (sort, deliverServers).
    using ServerCallback = void (*)(ServerRecord* record, int progress, bool isNew, void* userData);
    // (state, user data): 1 the list operation ended, 2 the master list is being received, 4 servers are queried.
    using StateCallback = void (*)(int state, void* userData);
    enum State : int {
        JSListEnded = 1,
        JSReceivingList = 2,
        JSQuerying = 4,
    };
    static constexpr int c_deliveredProgress = 1000000;
    // "numplayers" a listed server may claim at most.
    static constexpr int c_maxPlayers = 256;

    JoinMatchmaking(ServerCallback serverCallback, StateCallback stateCallback, void* userData,
                    int maxConcurrentQueries, const std::string& listedGameName, const std::string& ownGameName);
    ~JoinMatchmaking() override;

    bool addService(const std::string& id);
    void updateServerList(const std::string& id);
    void updateFiltered(const std::string& id, const std::string& filter, int queryType);
    void queryServer(const std::string& id, const std::string& address, int port, int queryType);
    void halt(const std::string& id);
    bool isUpdating(const std::string& id);
    void addCachedServer(const std::string& id, const std::string& address, int port, int ping,
                         const std::string& values);
    int sort(const std::string& id, bool ascending, const std::string& key, int sortType);
    // Only "internet" refreshes; any other id gives 0.
    int refresh(const std::string& id);
    int deliverServers();
    void clearServers(const std::string& id);

    ServerRecord* findServer(const std::string& address, int port) const;
    int getServerPort(const std::string& address, const std::string& portText) const;
    ServerRecord* addServer(const std::string& serviceId, int recordId, const std::string& address, int port,
                            ListedServer* listedServer);
    void deliverRecord(const std::string& address, int port, int progress);
    void notifyServer(ServerRecord* record, int progress, bool isNew);
    void notifyState(int state);
    // Copies the listed server's values into the record along the key map.
    void fillRecord(ServerRecord* record, const ListedServer* server);

    int getMaxConcurrentQueries() const { return m_maxConcurrentQueries; }
    size_t serverCount() const { return m_servers.size(); }
    IJoinService* findService(const std::string& id) const;

private:
    std::map<std::pair<std::string, int>, std::unique_ptr<ServerRecord>> m_servers;
    int m_maxConcurrentQueries;
    void* m_userData;
    ServerCallback m_serverCallback;
    StateCallback m_stateCallback;
    ServiceContainer* m_currentService = nullptr;
};

} // namespace tovi::matchmaking
