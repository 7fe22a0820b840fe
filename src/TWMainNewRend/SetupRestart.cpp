// Restarting the process and servicing the window during long operations.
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
#include "TWMainNewRend/Setup.h"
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
    case Setup::CLGame:
        return isModName(value);
    case Setup::CLReconnectPassword:
        return value.size() == c_reconnectPasswordLength && allOf(value, isDigit);
    case Setup::CLReconnectSlots:
    case Setup::CLGoToInterface:
    case Setup::CLCampaignId:
        return value.size() <= c_maxNumberLength && allOf(value, isDigit);
    case Setup::CLJoinServer:
        return allOf(value, isAddressChar);
    default:
        return allOf(value, isPlainChar);
    }
}

int optionId(const std::string& name)
{
    for (int id = 0; id < Setup::CLOptionCount; ++id)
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

bool Setup::buildRestartArguments(const std::string& arguments, const std::string& modId,
                                  std::vector<std::string>& out, std::string& reconnectPassword,
                                  std::string& error) const
{
    reconnectPassword.clear();
    const std::string mod = modId.empty() ? m_mods.m_currentModName : modId;
    if (!m_launch.m_dedicated && !isModName(mod)) {
        error = "mod name '" + mod + "'";
        return false;
    }
    out.clear();
    if (m_launch.m_dedicated)
        out = {"+restart", "1", "+dedicated", "1"};
    else
        out = {"+game", mod, "+restart", "1"};
    // The new process reads the settings file this one was started with.
    if (m_serverShell.m_serverSettingsFile != ServerShell::c_defaultSettingsFile)
        out.insert(out.end(), {"+config", m_serverShell.m_serverSettingsFile});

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

bool Setup::restart(const std::string& arguments, const std::string& modId)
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
    m_serverShell.saveAdminSettings();
    // A new process follows: it takes over what was typed on the console.
    if (!m_launch.m_exitAtRestart)
        serverShell().keepServerSettingsForRestart();
    m_session.deleteAllRegisteredObjects();
    serverShell().closeEventLog();
    serverShell().stopRemoteConsole();
    // No display mode to keep across the processes: nothing here changes it.
    shutdown(false);
    if (m_launch.m_exitAtRestart) {
        stopTextConsole();
        logHandler().closeLogFiles();
        platform::exitProcess(0);
    }

    const std::string line = joinArguments(argv);
    DebugMessage(DTWarning, c_setupRestartSource, __LINE__) << "arguments: " << masked(line);
    stopTextConsole();
    logHandler().closeLogFiles();
    // The new process keeps the name this one was started with.
    std::string programName = platform::currentProgramName();
    argv.insert(argv.begin(), programName.empty() ? std::string(c_programName) : programName);
    if (!platform::reexecuteSelf(argv, error))
        DebugMessage(DTError, c_setupRestartSource, __LINE__) << "Couldn't restart the program: " << error;
    platform::exitProcess(1);
}

void Setup::requestRestart(const std::string& arguments, const std::string& mod)
{
    m_launch.m_restartRequested = true;
    m_launch.m_restartArguments = arguments;
    m_launch.m_restartMod = mod;
}

void Setup::runRequestedRestart()
{
    m_launch.m_restartRequested = false;
    const std::string arguments = std::move(m_launch.m_restartArguments);
    const std::string mod = std::move(m_launch.m_restartMod);
    m_launch.m_restartArguments.clear();
    m_launch.m_restartMod.clear();
    restart(arguments, mod);
}

void Setup::restartIntoMod(const std::string& mod, const std::string& arguments, const std::string& password)
{
    if (!isModName(mod) || compareNoCase(m_mods.findModName(mod).modName, mod) != 0) {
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

void Setup::takeHandedOverPassword()
{
    const std::string password = platform::takeEnvironmentValue(c_joinPasswordVariable);
    if (!password.empty() && m_launch.m_start.joinPassword.empty())
        m_launch.m_start.joinPassword = password;
    // Taken out of the environment, so nothing this process starts inherits it.
    const std::string reconnect = platform::takeEnvironmentValue(c_reconnectPasswordVariable);
    if (!reconnect.empty() && m_launch.m_reconnectPassword.empty()) {
        m_launch.m_reconnectPassword = reconnect;
        DebugMessage(DTWarning, c_setupRestartSource, __LINE__) << "** got reconnectpasswd " << SimpleParser::c_mask;
    }
}

void Setup::serviceWindow()
{
    if (!m_window)
        return;
    pumpMessages();
    if (m_quit) {
        // A quit asked for during a load is still a normal quit.
        shutdown(true);
        stopTextConsole();
        logHandler().closeLogFiles();
        platform::exitProcess(0);
    }
    if (io::inputDeviceManager != nullptr) {
        const io::InputDeviceFlags devices = io::inputDeviceManager->getDevices();
        if (m_window->hasFocus())
            io::inputDeviceManager->acquire(devices);
        else
            io::inputDeviceManager->unacquire(devices);
    }
}

} // namespace tovi::tw
