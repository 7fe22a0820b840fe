/*
 * What a matchmaking service is. A join service finds servers for a player
 * who wants to join; a host service announces the local server and answers
 * queries about it. The front objects (Matchmaking.h) own the services and
 * forward calls to them by service id: "internet" (the internet listing
 * service), "lan" (the local network) and "second" (the second listing
 * service; host side only). Every service is polled with think() once a
 * frame, and all its network work happens there:
 *
 *     service->start();            // a host service announces the server
 *     service->think();            // every frame
 *
 * Query types: 0 basic, 1 info, 2 rules, 3 players, 4 info and rules,
 * 6 a list update whose values come with the master's list, any other value
 * status. Sort types: 0 integer, 1 floating point, 3 text without regard to
 * case, any other value text byte by byte.
 *
 * These classes carry a virtual destructor after their operations; they are
 * not meant to share a layout with separately built libraries.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::matchmaking {

class IService {
public:
    IService() = default;
    IService(const IService&) = default;
    IService& operator=(const IService&) = default;

    // One non-blocking step of the service's network work.
    virtual void think() = 0;
    virtual std::string getId() = 0;
    virtual ~IService() = default;
};

class IJoinService : public IService {
public:
    IJoinService() = default;
    IJoinService(const IJoinService&) = default;
    IJoinService& operator=(const IJoinService&) = default;

    // A fresh update of the whole list; servers are reported one by one.
    virtual int update() = 0;
    // A non-empty filter: a list update the master restricts; empty: every
    // listed server queried again with the query type.
    virtual int updateFiltered(const std::string& filter, int queryType) = 0;
    virtual void queryServer(const std::string& address, int port, int queryType) = 0;
    // Empties the list (refused while a list operation runs).
    virtual int clear() = 0;
    // Stops the running list operation; isUpdating is false afterwards.
    virtual int halt() = 0;
    virtual bool isUpdating() = 0;
    // A server from a saved list, filed without a query. values: "\key\value...".
    virtual void addCachedServer(const std::string& address, int port, int ping, const std::string& values) = 0;
    // 1 when the caller must call deliverServers until it gives 0.
    virtual int sort(bool ascending, const std::string& key, int sortType) = 0;
    virtual int refresh(bool deliverAll) = 0;
    // The next batch of at most 50 servers; 1 while servers remain.
    virtual int deliverServers() = 0;

    int32_t getReserved() const { return m_reserved; }

protected:
    // Copied with the object; the built-in services leave it alone.
    int32_t m_reserved = 0;
};

class IHostService : public IService {
public:
    IHostService() = default;
    IHostService(const IHostService&) = default;
    IHostService& operator=(const IHostService&) = default;

    // Nothing when running.
    virtual void start() = 0;
    // Nothing when stopped.
    virtual void stop() = 0;
    // While running, tells the listing service at once.
    virtual void sendStateChanged() = 0;
    virtual bool isRunning() = 0;
};

} // namespace tovi::matchmaking
