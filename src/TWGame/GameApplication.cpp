#include "TWGame/GameApplication.h"

#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformFile.h"
#include "Platform/PlatformProcess.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_sourcePath = "TWMainNewRend\\Setup";

IGameApplication* g_application = nullptr;

// Creates the folders above a host path that are missing.
void makeParentFolders(const std::string& path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        platform::createDirectory(path.substr(0, at));
}

} // namespace

IGameApplication* getGameApplication() { return g_application; }

void setGameApplication(IGameApplication* application) { g_application = application; }

bool writeWholeFile(const std::string& path, const std::string& text, unsigned mode)
{
    const std::string host = platform::resolvePath(path);
    makeParentFolders(host);
    if (platform::replaceFileContents(host, text, mode))
        return true;
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Couldn't write " << path;
    return false;
}

} // namespace tovi::tw
