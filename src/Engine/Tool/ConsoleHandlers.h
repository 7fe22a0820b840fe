/*
 * The remote console handlers through which a remote tool drives a console
 * (the tool console, io::secondaryConsole) as if a user sat at it:
 *   "ConsoleMessage"  runs lines; with a reply, answers each line's output
 *   "ConsoleRun"      types one key into the line editor; answers the edit
 *                     line and the output lines added since the last key
 *   "ConsoleInfo"     pushes pending lines to every client, once each
 * Whoever owns them registers them with a RemoteConsoleServer and keeps them
 * alive while it runs; the console outlives them.
 *
 *     ConsoleRunHandler run(*io::secondaryConsole);
 *     server.registerHandler(&run);
 *
 * A new logged-in client empties the console's output buffer, so a tool
 * starts from a clean view; connections that have not logged in change nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "Engine/Io/RemoteConsoleServer.h"

namespace tovi::kov2 {

class IConsole;

// Shared by the three handlers: a console and the output reset on connect.
class ConsoleHandler : public RemoteConsoleHandler {
public:
    ConsoleHandler(const char* name, IConsole& console) : RemoteConsoleHandler(name), m_console(console) {}

    // The server counts logged-in connections: a rising count means a new
    // client, and the output buffer is emptied.
    void setConnectionCount(int count) override;

protected:
    IConsole& m_console;
};

class ConsoleMessageHandler : public ConsoleHandler {
public:
    explicit ConsoleMessageHandler(IConsole& console) : ConsoleHandler("ConsoleMessage", console) {}

    // Runs every argument as a line; the output is dropped.
    bool run(const std::vector<std::string>& arguments) override;
    // Runs every argument as a line; one reply per line with its output.
    bool runWithReply(const std::vector<std::string>& arguments, std::vector<std::string>& replies) override;
    bool collectOutput(std::vector<std::string>&) override { return true; }
    bool update() override { return true; }
};

class ConsoleRunHandler : public ConsoleHandler {
public:
    explicit ConsoleRunHandler(IConsole& console) : ConsoleHandler("ConsoleRun", console) {}

    bool run(const std::vector<std::string>&) override { return false; }
    // Types the first character of the first argument; replies with the
    // edit line, then the output lines added since the previous key.
    bool runWithReply(const std::vector<std::string>& arguments, std::vector<std::string>& replies) override;
    bool collectOutput(std::vector<std::string>&) override { return true; }
    bool update() override { return true; }
};

class ConsoleInfoHandler : public ConsoleHandler {
public:
    explicit ConsoleInfoHandler(IConsole& console) : ConsoleHandler("ConsoleInfo", console) {}

    // Queues a line for every connected client.
    void addLine(const std::string& line) { m_pendingLines.push_back(line); }

    bool run(const std::vector<std::string>&) override { return true; }
    bool runWithReply(const std::vector<std::string>&, std::vector<std::string>&) override { return true; }
    // Appends every pending line.
    bool collectOutput(std::vector<std::string>& replies) override;
    // After all connections were served: the pending lines are done.
    bool update() override;

    const std::vector<std::string>& getPendingLines() const { return m_pendingLines; }

private:
    std::vector<std::string> m_pendingLines;
};

} // namespace tovi::kov2
