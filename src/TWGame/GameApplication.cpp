#include "TWGame/GameApplication.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Platform/PlatformFile.h"
#include "Platform/PlatformSafeFile.h"
#include "Platform/PlatformUser.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_gameApplicationSource = "TWMainNewRend\\Setup";

IGameApplication* g_application = nullptr;

// Creates the folders above a host path that are missing.
void makeParentFolders(const std::string& path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        platform::createDirectory(path.substr(0, at));
}

// The base is trusted as it is: a missing one (the per-user data folder) is
// made; below it no link is followed.
bool makeFoldersBelow(const std::string& base, const std::string& folders)
{
    if (!base.empty())
        makeParentFolders(base + "/");
    return platform::createFoldersBelow(base, folders);
}

} // namespace

IGameApplication* getGameApplication() { return g_application; }

void setGameApplication(IGameApplication* application) { g_application = application; }

void IGameApplication::writeAuditLine(const std::string& text)
{
    DebugMessage(DTWarning, "TWMultiPlayer\\GameServer", __LINE__) << text;
}

void splitOwnFilePath(const std::string& path, std::string& base, std::string& name)
{
    const std::string host = platform::resolvePath(path);
    const std::string user = platform::documentsFolder();
    if (!user.empty() && host.size() > user.size() + 1 && host.compare(0, user.size(), user) == 0 &&
        host[user.size()] == '/') {
        base = user;
        name = host.substr(user.size() + 1);
        return;
    }
    platform::splitBelowBase(host, base, name);
}

bool makeOwnFolders(const std::string& path)
{
    std::string base, name;
    splitOwnFilePath(path, base, name);
    return makeFoldersBelow(base, name);
}

namespace {

// Writes through the write function after making the file's folders.
template <class Write>
bool writeOwnFile(const std::string& path, Write write)
{
    std::string base, name;
    splitOwnFilePath(path, base, name);
    size_t slash = name.rfind('/');
    bool written = (slash == std::string::npos || makeFoldersBelow(base, name.substr(0, slash))) && write(base, name);
    if (!written)
        DebugMessage(DTWarning, c_gameApplicationSource, __LINE__) << "Couldn't write " << path;
    return written;
}

} // namespace

bool writeWholeFile(const std::string& path, const std::string& text, unsigned mode)
{
    return writeOwnFile(path, [&](const std::string& base, const std::string& name) {
        return platform::writeFileBelow(base, name, text, mode);
    });
}

bool writeSettingsFile(const std::string& path, const std::string& text, unsigned mode, bool holdsSecret)
{
    // Every user may read a secret in such a file: its mode was no choice
    // to keep it. The owner's group is.
    const unsigned resetBits = holdsSecret ? 0007 : 0;
    return writeOwnFile(path, [&](const std::string& base, const std::string& name) {
        return platform::rewriteFileBelow(base, name, text, mode, resetBits);
    });
}

bool readWholeFile(const std::string& path, std::string& content)
{
    FileInfo info;
    if (io::fileManager == nullptr || !io::fileManager->getFileInfo(path, info) || info.isDirectory ||
        info.size > Console::c_maxScriptFileSize)
        return false;
    content.assign(info.size, '\0');
    uint32_t read = 0;
    return info.size == 0 || (io::fileManager->readFile(path, content.data(), info.size, read) && read == info.size);
}

} // namespace tovi::tw
