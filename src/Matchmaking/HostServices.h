/*
 * The built-in host services. InternetHost announces the server to the
 * internet listing service ("internet": query reporter with heartbeats) or
 * answers LAN queries only ("lan": the same class, no heartbeats); SecondListingHost
 * ("second") reports to the second listing service. Both read the values they
 * report from their HostMatchmaking's local record, asking the game to
 * refill its tables just before:
 *
 *     host.addService("lan", "", 22000);   // an InternetHost
 *     host.start("lan");                   // binds 22000 or the next free port
 *
 * There is one query reporter and one second-service reporter per process,
 * so at most one of "internet" and "lan" runs at a time.
 */
#pragma once

#include <initializer_list>
#include <string>

#include "Matchmaking/IService.h"

namespace tovi::matchmaking {

class HostMatchmaking;

class InternetHost final : public IHostService {
public:
    InternetHost(const std::string& id, HostMatchmaking* owner, const std::string& bindAddress, int queryPort);
    ~InternetHost() override;

    void think() override;
    std::string getId() override { return m_id; }
    void start() override;
    void stop() override;
    void sendStateChanged() override;
    bool isRunning() override { return m_running; }

    // The reply builders of the query reporter: each call writes the next
    // page of its table(s) into the buffer; an empty text ends the part.
    virtual void buildBasicReply(char* buffer, int size);
    virtual void buildInfoReply(char* buffer, int size);
    virtual void buildPlayersReply(char* buffer, int size);
    virtual void buildRulesReply(char* buffer, int size);

private:
    // Refills the tables and pages them into the buffer (indexed:
    // "\key_index\value"); nothing while the service is stopped.
    void page(std::initializer_list<int> tables, bool indexed, char* buffer, int size);
    // False when the walk stopped at an entry that did not fit.
    bool pageTable(int table, bool indexed, std::string& out, size_t size);

    std::string m_id;
    HostMatchmaking* m_owner;
    std::string m_bindAddress;
    int m_queryPort;
    bool m_running = false;
    // Paging state shared by the four builders.
    bool m_done = false;
    bool m_resume = false;
    std::string m_resumeKey;
    std::string m_resumeIndex;
    std::string m_resumeValue;
};

class SecondListingHost final : public IHostService {
public:
    SecondListingHost(const std::string& id, HostMatchmaking* owner, const std::string& bindAddress);
    ~SecondListingHost() override;

    void think() override;
    std::string getId() override { return m_id; }
    void start() override;
    void stop() override;
    void sendStateChanged() override {}
    bool isRunning() override { return m_running; }

    virtual void refillBasic();
    virtual void refillInfo();
    // Players and teams.
    virtual void refillPlayers();
    virtual void refillRules();

private:
    static void addServerInfo();
    static void addRules();
    static void addPlayers();

    std::string m_id;
    HostMatchmaking* m_owner;
    std::string m_bindAddress;
    bool m_running = false;
};

} // namespace tovi::matchmaking
