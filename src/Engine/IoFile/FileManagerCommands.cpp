// Console commands of the object "fileManager", acting on io::fileManager.
#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/IoFile/FileManager.h"

namespace tovi::kov2 {

// Console lines come from scripts, typed input and remote administrators:
// the commands that write or remove files keep to names below the working
// folder. Engine code calls the file manager directly with any path.
bool isConsoleSafePath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return false; // absolute
    if (path.find(':') != std::string::npos)
        return false; // a drive letter or a named root
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool refuseConsolePath(const std::string& command, const std::string& path, const char* sourcePath, int line)
{
    std::string text = command + ": refused path \"" + path +
                       "\": absolute paths, drive letters and \"..\" are not allowed here";
    if (Console* console = Console::getCurrent())
        console->print("Error: " + text);
    DebugMessage(DTWarning, sourcePath, line) << text;
    return false;
}

namespace {

IFileManager* target() { return io::fileManager; }

bool refuse(const char* command, const std::string& path)
{
    return refuseConsolePath(std::string("fileManager.") + command, path, "Engine\\IoFile\\FileManager", __LINE__);
}

bool fileExists(IFileManager& fm, const std::string& name) { return fm.exists(name); }

bool deleteFile(IFileManager& fm, const std::string& name)
{
    if (!isConsoleSafePath(name))
        return refuse("deleteFile", name);
    return fm.deleteFile(name);
}

bool moveFile(IFileManager& fm, const std::string& from, const std::string& to)
{
    if (!isConsoleSafePath(from))
        return refuse("moveFile", from);
    if (!isConsoleSafePath(to))
        return refuse("moveFile", to);
    return fm.moveFile(from, to);
}

bool copyFile(IFileManager& fm, const std::string& from, const std::string& to)
{
    if (!isConsoleSafePath(from))
        return refuse("copyFile", from);
    if (!isConsoleSafePath(to))
        return refuse("copyFile", to);
    return fm.copyFile(from, to, true);
}

bool addMergeDirectory(IFileManager& fm, const std::string& directory, const std::string& subdirectory)
{
    return fm.addMergeDirectory(directory, subdirectory, std::string());
}

bool removeMergeDirectory(IFileManager& fm, const std::string& name) { return fm.removeMergeDirectory(name); }

bool addPathOverload(IFileManager& fm, const std::string& path, const std::string& to)
{
    return fm.addPathOverload(path, to);
}

bool removePathOverload(IFileManager& fm, const std::string& path, const std::string& to)
{
    return fm.removePathOverload(path, to);
}

ConsoleObjectScope s_fileManagerScope("FileManager", c_fullAccess);
auto s_fileExists = consoleInstanceCommand(ioConsoleMethods(), "fileExists", &target, &fileExists);
auto s_deleteFile = consoleInstanceCommand(ioConsoleMethods(), "deleteFile", &target, &deleteFile);
auto s_moveFile = consoleInstanceCommand(ioConsoleMethods(), "moveFile", &target, &moveFile);
auto s_copyFile = consoleInstanceCommand(ioConsoleMethods(), "copyFile", &target, &copyFile);
auto s_addMergeDirectory = consoleInstanceCommand(ioConsoleMethods(), "addMergeDirectory", &target, &addMergeDirectory);
auto s_removeMergeDirectory =
    consoleInstanceCommand(ioConsoleMethods(), "removeMergeDirectory", &target, &removeMergeDirectory);
auto s_addPathOverload = consoleInstanceCommand(ioConsoleMethods(), "addPathOverload", &target, &addPathOverload);
auto s_removePathOverload =
    consoleInstanceCommand(ioConsoleMethods(), "removePathOverload", &target, &removePathOverload);

} // namespace

} // namespace tovi::kov2
