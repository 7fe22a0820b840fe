#include "Engine/Tool/ConsoleHandlers.h"

#include "Engine/Io/Console.h"

namespace tovi::kov2 {

namespace {

constexpr int c_outputHistorySize = 256;

} // namespace

void ConsoleHandler::setConnectionCount(int count)
{
    if (count > m_connectionCount) {
        m_console.setMaxHistorySize(0);
        m_console.setMaxHistorySize(c_outputHistorySize);
    }
    m_connectionCount = count;
}

// Remote lines run as typed lines would, but without echo or history.
bool ConsoleMessageHandler::run(const std::vector<std::string>& arguments)
{
    std::vector<std::string> results;
    m_console.executeLines(arguments, results, EFNone);
    return true;
}

bool ConsoleMessageHandler::runWithReply(const std::vector<std::string>& arguments, std::vector<std::string>& replies)
{
    m_console.executeLines(arguments, replies, EFNone);
    return true;
}

bool ConsoleRunHandler::runWithReply(const std::vector<std::string>& arguments, std::vector<std::string>& replies)
{
    char key = 0;
    if (!arguments.empty() && !arguments.front().empty())
        key = arguments.front().front();
    std::string inputLine;
    std::vector<std::string> newLines;
    m_console.typeCharacter(key, inputLine, newLines);
    // The extended-key prefix reports nothing; the tool still shows the line.
    if (static_cast<unsigned char>(key) == 0xE0)
        inputLine = m_console.getInputLine();
    replies.push_back(std::move(inputLine));
    for (std::string& line : newLines)
        replies.push_back(std::move(line));
    return true;
}

bool ConsoleInfoHandler::collectOutput(std::vector<std::string>& replies)
{
    replies.insert(replies.end(), m_pendingLines.begin(), m_pendingLines.end());
    return true;
}

bool ConsoleInfoHandler::update()
{
    m_pendingLines.clear();
    return true;
}

} // namespace tovi::kov2
