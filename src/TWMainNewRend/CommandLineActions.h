/*
 * CommandLineActions: what the application does with the options of its
 * command line, one after the other in the order the line gives them. Each
 * option has one handler in a table: most set a launch option, the mod or
 * the server settings file; a tool option or a patch check does its job and
 * finishes the run, with the process's exit code:
 *
 *     CommandLineActions::OptionResult result = setup.commandLine().processCommandLine("+dedicated 1");
 *     if (result.finished)
 *         return result.exitCode;
 */
#pragma once

#include <string>

namespace tovi::tw {

class Setup;

class CommandLineActions {
public:
    struct OptionResult {
        bool finished = false;
        int exitCode = 0;
    };

    explicit CommandLineActions(Setup& app) : m_app(app) {}

    // Parses the command line and acts on its options in order; then,
    // unless "+restart 1" was given, resets the start requests.
    OptionResult processCommandLine(const std::string& commandLine);
    // The action of one option (CommandLineOption).
    OptionResult actOnOption(int id, const std::string& value);
    // Whether the working folder holds the start script of the mod the
    // command line chooses; an Error when it does not.
    bool findGameFolder(const std::string& commandLine) const;

    // The value of a +game or +config option may name a file or folder:
    // a Warning and false when it could leave its folder.
    static bool isSafeNameOption(const char* option, const std::string& value);
    // Why such a value is refused; null when it is not.
    static const char* nameOptionProblem(const std::string& value);

private:
    Setup& m_app;
};

} // namespace tovi::tw
