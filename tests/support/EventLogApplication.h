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
#include "support/GameApplicationStub.h"

namespace halvo::test {

class EventLogApplication final : public GameApplicationStub {
public:
    explicit EventLogApplication(tovi::tw::EventLogger& log) : m_log(log) { dedicated = true; }

    tovi::tw::EventLogger* getEventLogger() const override { return &m_log; }

private:
    tovi::tw::EventLogger& m_log;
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
