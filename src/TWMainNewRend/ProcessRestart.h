/*
 * ProcessRestart: replacing the process by a new run of the program that
 * knows it is a restart. The restart re-executes our own program with an
 * argument vector built from checked values, never a command line; the
 * passwords go to the new process in its environment. A game's request
 * waits for the end of the frame, once the game's update has returned:
 *
 *     setup.processRestart().request("+hostServer 1", "");   // the frame runs it
 *     setup.processRestart().restart("+joinServer 10.0.0.1:14567", "Halvo");
 */
#pragma once

#include <string>
#include <vector>

namespace tovi::tw {

class Setup;

class ProcessRestart {
public:
    static constexpr const char* c_joinPasswordVariable = "HALVO_JOIN_PASSWORD";
    // The reconnect password of a client that restarts to join a restarted server.
    static constexpr const char* c_reconnectPasswordVariable = "HALVO_RECONNECT_PASSWORD";

    explicit ProcessRestart(Setup& app) : m_app(app) {}

    // Replaces the process by a new run of the program (or, with
    // exitAtRestart, ends it with 0). arguments are "+option value" pairs,
    // each value checked against its option's rule; refused arguments log
    // an Error and the process goes on (false).
    bool restart(const std::string& arguments, const std::string& modId);
    // The argument vector of the new process after the program name, and
    // apart from it the "+reconnectPassword" value (empty without one), which
    // goes in the environment (c_reconnectPasswordVariable); false (with the
    // offending text in error) when a value breaks its rule.
    bool buildRestartArguments(const std::string& arguments, const std::string& modId, std::vector<std::string>& out,
                               std::string& reconnectPassword, std::string& error) const;
    // A restart the end of the frame runs.
    void request(const std::string& arguments, const std::string& mod);
    bool isRequested() const;
    void runRequested();
    // Restarts into another installed mod to join the server again; the
    // password goes to the new process through its environment, never its
    // argument vector (returns only when the restart is refused).
    void restartIntoMod(const std::string& mod, const std::string& arguments, const std::string& password);
    // The join and reconnect passwords a restart handed over; taken once, at start.
    void takeHandedOverPassword();

private:
    Setup& m_app;
};

} // namespace tovi::tw
