// Restarting the process.
//
// A restart re-executes our own program with an argument vector, never a
// command line: the new process's option parser opens an option at every
// "+" (even inside quotes), and restart values may come from peers, so each
// value must match its option's rule before anything is torn down. The
// reconnect password goes to the new process in its environment.
#include <cctype>
#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/InputDevice.h"
#include "Platform/PlatformProcess.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TextConsole.h"
#include "TWMainNewRend/SimpleParser.h"
#include "TWMainNewRend/SoundSetup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_setupRestartSource = "TWMainNewRend\\SetupRestart";
constexpr const char* c_programName = "Halvo";
constexpr size_t c_maxModName = 31;
constexpr size_t c_reconnectPasswordLength = 4;
// Longer than any count an int holds.
constexpr size_t c_maxNumberLength = 9;

bool allOf(const std::string& value, bool (*allowed)(unsigned char))
{
    for (char c : value)
        if (!allowed(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool isModChar(unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == '-'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAddressChar(unsigned char c) { return std::isalnum(c) != 0 || c == '.' || c == ':' || c == '-'; }
// Nothing that starts an option, quotes a value, splits it or controls a terminal.
bool isPlainChar(unsigned char c) { return c > 0x20 && c != 0x7f && c != '+' && c != '"' && c != '\''; }

bool isModName(const std::string& value) { return !value.empty() && value.size() <= c_maxModName && allOf(value, isModChar); }

// Whether the value fits the option it belongs to.
bool isValidRestartValue(int option, const std::string& value)
{
    if (value.empty() || value.size() > SimpleParser::c_maxValueLength)
        return false;
    switch (option) {
    case CLGame:
        return isModName(value);
    case CLReconnectPassword:
        return value.size() == c_reconnectPasswordLength && allOf(value, isDigit);
    case CLReconnectSlots:
    case CLGoToInterface:
    case CLCampaignId:
        return value.size() <= c_maxNumberLength && allOf(value, isDigit);
    case CLJoinServer:
        return allOf(value, isAddressChar);
    default:
        return allOf(value, isPlainChar);
    }
}

int optionId(const std::string& name)
{
    for (int id = 0; id < CLOptionCount; ++id)
        if (name == commandLineOptionName(id))
            return id;
    return -1;
}

std::string joinArguments(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

std::string masked(const std::string& text)
{
    SimpleParser parser('+');
    addCommandLineOptions(parser);
    return parser.maskSecrets(text);
}

} // namespace

bool ProcessRestart::buildRestartArguments(const std::string& arguments, const std::string& modId,
                                  std::vector<std::string>& out, std::string& reconnectPassword,
                                  std::string& error) const
{
    reconnectPassword.clear();
    const std::string mod = modId.empty() ? m_app.mods().m_currentModName : modId;
    if (!m_app.launchOptions().m_dedicated && !isModName(mod)) {
        error = "mod name '" + mod + "'";
        return false;
    }
    out.clear();
    if (m_app.launchOptions().m_dedicated)
        out = {"+restart", "1", "+dedicated", "1"};
    else
        out = {"+game", mod, "+restart", "1"};
    // The new process reads the settings file this one was started with.
    if (m_app.serverShell().m_serverSettingsFile != ServerShell::c_defaultSettingsFile)
        out.insert(out.end(), {"+config", m_app.serverShell().m_serverSettingsFile});

    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < arguments.size()) {
        while (pos < arguments.size() && arguments[pos] == ' ')
            ++pos;
        const size_t begin = pos;
        while (pos < arguments.size() && arguments[pos] != ' ')
            ++pos;
        if (pos > begin)
            words.push_back(arguments.substr(begin, pos - begin));
    }
    for (size_t i = 0; i < words.size(); i += 2) {
        const std::string& name = words[i];
        const int id = name.size() > 1 && name[0] == '+' ? optionId(name.substr(1)) : -1;
        if (id < 0) {
            error = "unknown option '" + masked(name) + "'";
            return false;
        }
        if (i + 1 >= words.size() || !isValidRestartValue(id, words[i + 1])) {
            error = "bad value for " + name;
            return false;
        }
        // Every local user can read an argument vector (ps); the password
        // travels in the environment, which only this user can.
        if (id == CLReconnectPassword) {
            reconnectPassword = words[i + 1];
            continue;
        }
        out.push_back(name);
        out.push_back(words[i + 1]);
    }
    return true;
}

bool ProcessRestart::restart(const std::string& arguments, const std::string& modId)
{
    DebugMessage(DTDebug, c_setupRestartSource, __LINE__) << "*** restartHalvo " << masked(arguments);
    if (modId.empty())
        DebugMessage(DTWarning, c_setupRestartSource, __LINE__) << "modId.empty()";
    std::vector<std::string> argv;
    std::string reconnectPassword;
    std::string error;
    if (!buildRestartArguments(arguments, modId, argv, reconnectPassword, error)) {
        DebugMessage(DTError, c_setupRestartSource, __LINE__) << "Restart refused: " << error;
        return false;
    }
    if (!reconnectPassword.empty() && !platform::setEnvironmentValue(c_reconnectPasswordVariable, reconnectPassword)) {
        DebugMessage(DTError, c_setupRestartSource, __LINE__) << "Restart refused: the reconnect password cannot be handed over";
        return false;
    }

    writeProcessIdFile(true);
    // Before sound shuts down: the new process needs the capture's start.
    if (ISoundServices* sound = getSoundServices())
        sound->handOnCapture();
    m_app.serverShell().saveAdminSettings();
    // A new process follows: it takes over what was typed on the console.
    if (!m_app.launchOptions().m_exitAtRestart)
        m_app.serverShell().keepServerSettingsForRestart();
    m_app.session().deleteAllRegisteredObjects();
    m_app.serverShell().closeEventLog();
    m_app.serverShell().stopRemoteConsole();
    // No display mode to keep across the processes: nothing here changes it.
    m_app.shutdown(false);
    if (m_app.launchOptions().m_exitAtRestart) {
        m_app.textConsole().stop();
        m_app.logHandler().closeLogFiles();
        platform::exitProcess(0);
    }

    const std::string line = joinArguments(argv);
    DebugMessage(DTWarning, c_setupRestartSource, __LINE__) << "arguments: " << masked(line);
    m_app.textConsole().stop();
    m_app.logHandler().closeLogFiles();
    // The new process keeps the name this one was started with.
    std::string programName = platform::currentProgramName();
    argv.insert(argv.begin(), programName.empty() ? std::string(c_programName) : programName);
    if (!platform::reexecuteSelf(argv, error))
        DebugMessage(DTError, c_setupRestartSource, __LINE__) << "Couldn't restart the program: " << error;
    platform::exitProcess(1);
}

void ProcessRestart::request(const std::string& arguments, const std::string& mod)
{
    LaunchOptions& launch = m_app.launchOptions();
    launch.m_restartRequested = true;
    launch.m_restartArguments = arguments;
    launch.m_restartMod = mod;
}

bool ProcessRestart::isRequested() const { return m_app.launchOptions().m_restartRequested; }

void ProcessRestart::runRequested()
{
    LaunchOptions& launch = m_app.launchOptions();
    launch.m_restartRequested = false;
    const std::string arguments = std::move(launch.m_restartArguments);
    const std::string mod = std::move(launch.m_restartMod);
    launch.m_restartArguments.clear();
    launch.m_restartMod.clear();
    restart(arguments, mod);
}

void ProcessRestart::restartIntoMod(const std::string& mod, const std::string& arguments, const std::string& password)
{
    if (!isModName(mod) || compareNoCase(m_app.mods().findModName(mod).modName, mod) != 0) {
        DebugMessage(DTError, c_setupRestartSource, __LINE__) << "Restart refused: mod '" << mod << "' is not installed";
        return;
    }
    // Other users can read an argument vector; only this user the environment.
    if (!password.empty() && !platform::setEnvironmentValue(c_joinPasswordVariable, password)) {
        DebugMessage(DTError, c_setupRestartSource, __LINE__) << "Restart refused: the join password cannot be handed over";
        return;
    }
    restart(arguments, mod);
}

void ProcessRestart::takeHandedOverPassword()
{
    const std::string password = platform::takeEnvironmentValue(c_joinPasswordVariable);
    if (!password.empty() && m_app.launchOptions().m_start.joinPassword.empty())
        m_app.launchOptions().m_start.joinPassword = password;
    // Taken out of the environment, so nothing this process starts inherits it.
    const std::string reconnect = platform::takeEnvironmentValue(c_reconnectPasswordVariable);
    if (!reconnect.empty() && m_app.launchOptions().m_reconnectPassword.empty()) {
        m_app.launchOptions().m_reconnectPassword = reconnect;
        DebugMessage(DTWarning, c_setupRestartSource, __LINE__) << "** got reconnectpasswd " << SimpleParser::c_mask;
    }
}

} // namespace tovi::tw
