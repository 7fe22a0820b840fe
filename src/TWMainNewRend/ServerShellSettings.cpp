// The server settings file and the ban list file.
//
// The settings file is the operator's as much as the program's: only the
// commands that save it write it. A restart carries what was typed on the
// console since the file was loaded in a file of its own under
// "Settings/Restart/", which the new process runs after the settings file;
// a save, which writes all of it into the settings file, removes it.
#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGameAdministration.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_setupServerSettingsSource = "TWMainNewRend\\Setup";
constexpr const char* c_banListFile = "Settings/banlist.con";
constexpr const char* c_restartFolder = "Settings/Restart/";
// New settings files: they hold passwords.
constexpr unsigned c_serverSettingsMode = 0600;

bool g_loadingServerSettings = false;

// What a restarted server may be given back: an address and a permanent
// or timed ban, nothing a console line could read as more.
bool isSafeBanEntry(const std::string& entry)
{
    size_t blank = entry.find(' ');
    if (blank == std::string::npos || blank == 0)
        return false;
    if (!isSafeBanAddress(entry.substr(0, blank)))
        return false;
    std::string duration = entry.substr(blank + 1);
    if (duration == "Perm")
        return true;
    if (duration.size() < 2 || duration[0] != ':')
        return false;
    for (size_t i = 1; i < duration.size(); ++i)
        if (duration[i] < '0' || duration[i] > '9')
            return false;
    return true;
}

// The lines of text that other does not hold, in their order.
std::string linesNotIn(const std::string& text, const std::string& other)
{
    std::set<std::string_view> known;
    for (size_t at = 0; at < other.size();) {
        const size_t end = std::min(other.find('\n', at), other.size());
        known.insert(std::string_view(other).substr(at, end - at));
        at = end + 1;
    }
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = std::string_view(text).substr(at, end - at);
        if (known.count(line) == 0) {
            out += line;
            out += '\n';
        }
        at = end + 1;
    }
    return out;
}

bool runExistingSettings(const std::string& path)
{
    if (io::fileManager == nullptr || !io::fileManager->exists(path))
        return false;
    std::string result;
    return io::mainConsole->run(path, {}, result);
}

} // namespace

bool ServerShell::isLoadingServerSettings() { return g_loadingServerSettings; }

bool ServerShell::loadServerSettings(ServerSettings& out)
{
    g_loadingServerSettings = true;
    DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__) << "Setup::loadServerSettings";
    m_serverSettings.reset();
    std::string result;
    io::mainConsole->run(m_app.getReadPath("Settings/" + m_serverSettingsFile), {}, result);

    ServerSettings& s = m_serverSettings;
    ServerSettings fileOnly = s;
    const bool carried =
        m_app.launchOptions().m_restart && runExistingSettings(m_app.getReadPath(restartSettingsName()));
    auto settle = [this](ServerSettings& loaded) {
        loaded.tidyLoaded(m_app.logHandler().getComputerName());
        if (m_app.launchOptions().m_contentCrcRequest || m_app.launchOptions().m_mapListForCrcRequest)
            loaded.dedicated = false;
        loaded.officialStatsReporting = false;
    };
    settle(s);
    if (carried)
        settle(fileOnly);
    else
        fileOnly = s;
    m_fileServerSettings = fileOnly;
    m_serverSettingsLoaded = true;
    // A "game.serverDedicated 1" line leaves only the record's value set.
    m_app.launchOptions().m_dedicated = false;
    g_loadingServerSettings = false;
    out = s;
    return true;
}

std::string ServerShell::restartSettingsName() const { return c_restartFolder + m_serverSettingsFile; }

void ServerShell::removeRestartSettings()
{
    // The per-user copy first, then the installed file behind it.
    for (int copies = 0; copies < 2 && io::fileManager != nullptr; ++copies) {
        const std::string path = m_app.getReadPath(restartSettingsName());
        if (!io::fileManager->exists(path) || !io::fileManager->deleteFile(path))
            break;
    }
}

void ServerShell::keepServerSettingsForRestart()
{
    removeRestartSettings();
    if (!m_serverSettingsLoaded)
        return;
    const std::string carried = linesNotIn(formatServerSettings(m_serverSettings),
                                           formatServerSettings(m_fileServerSettings));
    if (carried.empty())
        return;
    // The folder first: the write rule takes a missing one for a read-only installation.
    makeOwnFolders(m_app.mods().m_settingsPath + c_restartFolder);
    const std::string name = restartSettingsName();
    DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__) << "Server settings kept for the restart in " << name;
    writeWholeFile(m_app.getWritePath(name), carried, c_serverSettingsMode);
}

void ServerShell::saveServerSettings(ServerSettings settings)
{
    if (g_loadingServerSettings)
        return;
    DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__) << "Setup::saveServerSettings";
    DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__) << "settings.servername: " << settings.serverName;
    for (int i = 0; i < settings.welcomeLineCount; ++i)
        DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__) << "Saving welcome message: " << settings.welcomeLineCount;
    DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__)
        << "game.serverMaxAllowedConnectionType " << connectionTypeName(settings.maxAllowedConnectionType);
    const bool secret = !settings.password.empty() || !settings.reservedPassword.empty();
    if (writeSettingsFile(m_app.getWritePath("Settings/" + m_serverSettingsFile),
                          formatServerSettings(settings), c_serverSettingsMode, secret))
        removeRestartSettings(); // the file holds all of it now
    ServerSettings reloaded;
    loadServerSettings(reloaded);
}

void ServerShell::setServerDedicated(bool dedicated)
{
    m_serverSettings.dedicated = dedicated;
    m_app.launchOptions().m_dedicated = dedicated;
}

int ServerShell::getServerContentCheck() const
{
    return m_serverSettings.contentCheckFor(m_app.mods().m_currentModName);
}

bool ServerShell::saveBanList()
{
    auto* server = queryInterfaceAs<world::IGameServerAdministration>(m_app.getGame());
    std::vector<std::string> entries;
    if (server == nullptr || !server->getBanList(entries))
        return false;
    std::string text;
    for (const std::string& entry : entries) {
        if (!isSafeBanEntry(entry)) {
            DebugMessage(DTWarning, c_setupServerSettingsSource, __LINE__) << "A ban list entry that is no address with a permanent or timed ban was not saved";
            continue;
        }
        text += "admin.addAddressToBanList " + entry + "\n";
    }
    return writeSettingsFile(m_app.getWritePath(c_banListFile), text, 0600, false);
}

} // namespace tovi::tw
