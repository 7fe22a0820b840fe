/*
 * Keeps recent log lines in a bounded queue; adding and reading share one mutex, so a request
 * copies and empties it in one step.
 */
#include "TWMainNewRend/LogService.h"

#include <utility>

#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

void LogService::addLine(std::string line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lines.size() >= c_maxLines)
        m_lines.pop_front();
    m_lines.push_back(std::move(line));
}

bool LogService::runWithReply(const std::vector<std::string>&, std::vector<std::string>& replies)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    replies.insert(replies.end(), m_lines.begin(), m_lines.end());
    m_lines.clear();
    return true;
}

LogService& logService()
{
    // Never deleted, so a thread logging during program exit still finds it.
    static LogService* service = new LogService();
    return *service;
}

} // namespace tovi::tw
