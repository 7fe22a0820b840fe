/*
 * "LogService": the remote console handler through which a server manager
 * reads the program's log. Every line the log handler writes is kept (the
 * last c_maxLines of them); a request with a reply returns the kept lines
 * and forgets them. Nothing else it is asked does anything.
 *
 * Lines may arrive from any thread; the remote console serves requests on
 * the main thread.
 */
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Io/RemoteConsoleServer.h"

namespace tovi::tw {

class LogService : public kov2::RemoteConsoleHandler {
public:
    static constexpr size_t c_maxLines = 1000;

    LogService() : RemoteConsoleHandler("LogService") {}

    void addLine(std::string line);

    bool run(const std::vector<std::string>&) override { return true; }
    bool runWithReply(const std::vector<std::string>& arguments, std::vector<std::string>& replies) override;
    bool collectOutput(std::vector<std::string>&) override { return true; }
    bool update() override { return true; }

private:
    std::mutex m_mutex;
    std::deque<std::string> m_lines;
};

// The "LogService" handler of the remote console: the last log lines.
LogService& logService();

} // namespace tovi::tw
