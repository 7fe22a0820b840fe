// The server settings file and the ban list file.
#include <cctype>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGameAdministration.h"
#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_setupServerSettingsSource = "TWMainNewRend\\Setup";
constexpr const char* c_banListFile = "Settings/banlist.con";

// Set while the settings file runs as console commands; saveServerSettings then does nothing, so a
// command in the file cannot cause it to be rewritten and loaded again midway.
bool g_loadingServerSettings = false;

// What a restarted server may be given back: an address and a permanent
// or timed ban, nothing a console line could read as more.
bool isSafeBanEntry(const std::string& entry)
{
    // The first blank parts address from duration; an entry without one, or with nothing before
    // it, is refused.
    size_t blank = entry.find(' ');
    if (blank == std::string::npos || blank == 0)
        return false;
    if (!isSafeBanAddress(entry.substr(0, blank)))
        return false;
    // The duration is everything after that first blank, so a second blank or a line break ends up
    // in it and fails the checks below.
    std::string duration = entry.substr(blank + 1);
    if (duration == "Perm")
        return true;
    // A timed ban is a colon and at least one digit: ":60" passes, while ":" alone and "60" do
    // not.
    if (duration.size() < 2 || duration[0] != ':')
        return false;
    for (size_t i = 1; i < duration.size(); ++i)
        if (duration[i] < '0' || duration[i] > '9')
            return false;
    return true;
}

} // namespace

bool Setup::isLoadingServerSettings() { return g_loadingServerSettings; }

bool Setup::loadServerSettings(ServerSettings& out)
{
    g_loadingServerSettings = true;
    DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__) << "Setup::loadServerSettings";
    // The commands in the file fill this shared record, so it is reset before they run to keep
    // values of an earlier load out.
    m_serverShell.m_serverSettings.reset();
    std::string result;
    io::mainConsole->run(getReadPath("Settings/" + m_serverShell.m_serverSettingsFile), {}, result);

    ServerSettings& s = m_serverShell.m_serverSettings;
    s.tidyLoaded(m_computerName);
    // Runs asked only for a content checksum or its map list are never dedicated, whatever the
    // file says.
    if (m_launch.m_contentCrcRequest || m_launch.m_mapListForCrcRequest)
        s.dedicated = false;
    // A "game.serverDedicated 1" line leaves only the record's value set.
    m_launch.m_dedicated = false;
    s.officialStatsReporting = false;
    g_loadingServerSettings = false;
    out = s;
    return true;
}

void Setup::saveServerSettings(ServerSettings settings)
{
    if (g_loadingServerSettings)
        return;
    DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__) << "Setup::saveServerSettings";
    DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__) << "settings.servername: " << settings.serverName;
    for (int i = 0; i < settings.welcomeLineCount; ++i)
        DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__) << "Saving welcome message: " << settings.welcomeLineCount;
    DebugMessage(DTDebug, c_setupServerSettingsSource, __LINE__)
        << "game.serverMaxAllowedConnectionType " << connectionTypeName(settings.maxAllowedConnectionType);
    // The file is readable and writable by its owner only.
    writeWholeFile(getWritePath("Settings/" + m_serverShell.m_serverSettingsFile), formatServerSettings(settings),
                   0600);
    // Reading the file back brings the shared record in line with what was written, after the same
    // tidying as any load. It also clears the launch's dedicated flag, as every load does.
    ServerSettings reloaded;
    loadServerSettings(reloaded);
}

void Setup::setServerDedicated(bool dedicated)
{
    // The record and the launch flag are set together here, whereas a load leaves the launch flag
    // off even if the file asks for a dedicated server.
    m_serverShell.m_serverSettings.dedicated = dedicated;
    m_launch.m_dedicated = dedicated;
}

int Setup::getServerContentCheck() const
{
    return m_serverShell.m_serverSettings.contentCheckFor(m_mods.m_currentModName);
}

bool Setup::saveBanList()
{
    auto* server = queryInterfaceAs<world::IGameServerAdministration>(m_game);
    std::vector<std::string> entries;
    // Without a game that offers server administration, or when it gives no list, the file on disk
    // stays as it was.
    if (server == nullptr || !server->getBanList(entries))
        return false;
    std::string text;
    for (const std::string& entry : entries) {
        // Each entry becomes part of a console command, so one holding a line break could add a
        // command of its own. A refused entry is skipped and the rest are still saved.
        if (!isSafeBanEntry(entry)) {
            DebugMessage(DTWarning, c_setupServerSettingsSource, __LINE__) << "A ban list entry that is no address with a permanent or timed ban was not saved";
            continue;
        }
        text += "admin.addAddressToBanList " + entry + "\n";
    }
    // The whole file is replaced, so bans no longer in the list disappear from it, and an empty
    // list leaves an empty file.
    return writeWholeFile(getWritePath(c_banListFile), text, 0600);
}

} // namespace tovi::tw
