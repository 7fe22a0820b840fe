/*
 * A game application that only holds an event log, for the tests that read
 * what the server logs while it plays, and the reading of that log: the
 * events' names in order, a score event with its score type.
 *
 *     EventLogger log(false);
 *     log.open(dir.path() + "/ev.xml");
 *     EventLogApplication app(log);          // installed until it goes
 *     ... play ...
 *     log.close();
 *     loggedEvents(dir.readFile("ev.xml"))   // {"spawnEvent", "scoreEvent Kill", ...}
 */
#pragma once

#include <string>
#include <vector>

#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWGame/ServerSettings.h"

namespace halvo::test {

class EventLogApplication final : public tovi::tw::IGameApplication {
public:
    explicit EventLogApplication(tovi::tw::EventLogger& log) : m_log(log), m_previous(tovi::tw::getGameApplication())
    {
        tovi::tw::setGameApplication(this);
    }
    ~EventLogApplication() { tovi::tw::setGameApplication(m_previous); }
    EventLogApplication(const EventLogApplication&) = delete;
    EventLogApplication& operator=(const EventLogApplication&) = delete;

    bool isDedicatedServer() const override { return true; }
    std::string getReadPath(const std::string& name) override { return name; }
    std::string getWritePath(const std::string& name) override { return name; }
    const std::vector<tovi::tw::LevelRecord>& getMapList() const override { return m_maps; }
    const tovi::tw::LevelRecord& getCurrentLevel() const override { return m_level; }
    const std::string& getCurrentModName() const override { return m_level.mod; }
    int getGamePlayMode() const override { return 2; }
    const tovi::tw::ServerSettings& getServerSettings() const override { return m_settings; }
    int getServerContentCheck() const override { return 0; }
    void loadAdminSettings() override {}
    void onRemoteAdminEnabled(const std::string&) override {}
    void onRemoteAdminDisabled() override {}
    void applyBloodSetting() override {}
    void limitNameTagDistance(float, float) override {}
    tovi::tw::EventLogger* getEventLogger() const override { return &m_log; }

private:
    tovi::tw::EventLogger& m_log;
    tovi::tw::IGameApplication* m_previous;
    std::vector<tovi::tw::LevelRecord> m_maps;
    tovi::tw::LevelRecord m_level{"Demo", 2, "Halvo"};
    tovi::tw::ServerSettings m_settings;
};

// The names of the events in the log text in order, a score event's with its score type.
inline std::vector<std::string> loggedEvents(const std::string& text)
{
    std::vector<std::string> events;
    size_t at = 0;
    while ((at = text.find("<tw:event name=\"", at)) != std::string::npos) {
        at += 16;
        std::string name = text.substr(at, text.find('"', at) - at);
        size_t end = text.find("</tw:event>", at);
        size_t type = text.find("name=\"score_type\">", at);
        if (type != std::string::npos && type < end)
            name += " " + text.substr(type + 18, text.find('<', type) - type - 18);
        events.push_back(name);
    }
    return events;
}

} // namespace halvo::test
