/*
 * The built-in join services. InternetJoin ("internet") lists internet
 * servers through the master; LanJoin ("lan") finds servers on the local
 * network. Each drives one ServerList, files every server it reports as a
 * ServerRecord of its JoinMatchmaking and passes progress on. The
 * JoinMatchmaking that owns them makes them through ServiceContainer:
 *
 *     join.addService("lan");
 *     join.updateServerList("lan");     // then join.think() every frame
 *
 * A InternetJoin request made while its list is busy halts the list and is
 * made again by think once the list is idle; reports in between are
 * ignored. LanJoin keeps only servers whose "gamename" is the listed game.
 */
#pragma once

#include <memory>
#include <string>

#include "Matchmaking/IService.h"

namespace tovi::matchmaking {

class JoinMatchmaking;
class ListedServer;
class ServerList;
class ServerRecord;

class JoinServiceBase : public IJoinService {
public:
    static constexpr int c_lanFirstPort = 22000;
    static constexpr int c_lanLastPort = 22010;

    JoinServiceBase(const std::string& id, JoinMatchmaking* owner);
    ~JoinServiceBase() override;

    std::string getId() override { return m_id; }
    int clear() override;
    bool isUpdating() override { return m_busy; }

    virtual void notifyServer(ServerRecord* record, int progress, bool isNew);
    virtual void notifyState(int state);

    ServerList& list() { return *m_list; }

protected:
    // Files the listed server as a record (new or numbered when it was not),
    // fills it, and says whether it was made now.
    ServerRecord* fileServer(ListedServer* server, bool& isNew);
    // addCachedServer without the profiler.
    void addCached(const std::string& address, int port, int ping, const std::string& values);
    // The list's reports: a server's reply (with its progress) or a new state.
    virtual void onServerUpdated(ListedServer* server, int progress) = 0;
    void onStateChanged();

    static int mapQueryType(int queryType);
    static int mapSortType(int sortType);

    std::string m_id;
    JoinMatchmaking* m_owner;
    bool m_busy = false;
    int m_nextRecordId = 0;
    std::unique_ptr<ServerList> m_list;

private:
    static void listCallback(ServerList* list, int message, void* instance, ListedServer* server, int progress);
    virtual bool ignoresReports() const { return false; }
};

class InternetJoin final : public JoinServiceBase {
public:
    static constexpr int c_deliverBatch = 50;
    // How long halt waits for a master that sends nothing more.
    static constexpr uint32_t c_haltWait = 2000;

    InternetJoin(const std::string& id, JoinMatchmaking* owner) : JoinServiceBase(id, owner) {}

    void think() override;
    int update() override;
    int updateFiltered(const std::string& filter, int queryType) override;
    void queryServer(const std::string& address, int port, int queryType) override;
    int halt() override;
    void addCachedServer(const std::string& address, int port, int ping, const std::string& values) override;
    int sort(bool ascending, const std::string& key, int sortType) override;
    int refresh(bool deliverAll) override;
    int deliverServers() override;

    int getPending() const { return m_pending; }

private:
    void onServerUpdated(ListedServer* server, int progress) override;
    bool ignoresReports() const override { return m_pending != 0; }
    void remember(const std::string& filter, int queryType);

    int m_pending = 0; // 1 update, 2 updateFiltered
    std::string m_pendingFilter;
    int m_pendingQueryType = 0;
    int m_delivering = 0;
    int m_deliverIndex = 0;
};

class LanJoin final : public JoinServiceBase {
public:
    LanJoin(const std::string& id, JoinMatchmaking* owner) : JoinServiceBase(id, owner) {}

    void think() override;
    int update() override;
    int updateFiltered(const std::string& filter, int queryType) override;
    void queryServer(const std::string& address, int port, int queryType) override;
    int halt() override;
    void addCachedServer(const std::string& address, int port, int ping, const std::string& values) override
    {
        addCached(address, port, ping, values);
    }
    int sort(bool ascending, const std::string& key, int sortType) override;
    int refresh(bool) override { return 0; }
    int deliverServers() override { return 0; }

private:
    void onServerUpdated(ListedServer* server, int progress) override;
};

} // namespace tovi::matchmaking
