// Console commands of the object "fileManager", acting on io::fileManager.
#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/IoFile/FileManager.h"

namespace tovi::kov2 {

namespace {

// Looked up through a function because io::fileManager is still null when the commands below are
// set up.
IFileManager* target() { return io::fileManager; }

// Every name on a console line keeps to the working folder (ConsolePath.h).
bool allowed(const char* command, const std::string& path)
{
    if (isConsoleSafePath(path))
        return true;
    return refuseConsolePath(std::string("fileManager.") + command, path, "Engine\\IoFile\\FileManager", __LINE__);
}

bool fileExists(IFileManager& fm, const std::string& name) { return allowed("fileExists", name) && fm.exists(name); }

bool deleteFile(IFileManager& fm, const std::string& name) { return allowed("deleteFile", name) && fm.deleteFile(name); }

bool moveFile(IFileManager& fm, const std::string& from, const std::string& to)
{
    // Both names are checked before the move starts, so a bad target leaves the source where it
    // is.
    return allowed("moveFile", from) && allowed("moveFile", to) && fm.moveFile(from, to);
}

bool copyFile(IFileManager& fm, const std::string& from, const std::string& to)
{
    // The last argument is failIfExists: a copy from the console does not replace an existing
    // file.
    return allowed("copyFile", from) && allowed("copyFile", to) && fm.copyFile(from, to, true);
}

// The folder listed is the two joined as the file manager joins them (an
// empty directory gives the root).
bool addMergeDirectory(IFileManager& fm, const std::string& directory, const std::string& subdirectory)
{
    // "mods" and "maps" are checked as "mods/maps", and an empty directory with "maps" as "/maps".
    // Checking the halves separately would not cover what they mean together.
    std::string joined = directory;
    if (joined.empty() || (joined.back() != '/' && joined.back() != '\\'))
        joined += '/';
    joined += subdirectory;
    // The manager gets the two parts, not the joined text, since only the subdirectory goes into
    // the mount keys. The empty filter lets every entry through.
    return allowed("addMergeDirectory", joined) && fm.addMergeDirectory(directory, subdirectory, std::string());
}

bool removeMergeDirectory(IFileManager& fm, const std::string& name) { return fm.removeMergeDirectory(name); }

bool addPathOverload(IFileManager& fm, const std::string& path, const std::string& to)
{
    if (!allowed("addPathOverload", path) || !allowed("addPathOverload", to))
        return false;
    // FileManager returns false here only when its table is full, which is why the message can
    // name that reason.
    if (fm.addPathOverload(path, to))
        return true;
    showConsoleError("fileManager.addPathOverload: too many path overloads");
    return false;
}

bool removePathOverload(IFileManager& fm, const std::string& path, const std::string& to)
{
    // Needs no path check: the names are only compared with table entries and no file is touched.
    return fm.removePathOverload(path, to);
}

// Statics of one file are initialised from top to bottom, so this scope is in place before the
// commands below are created; keep it first.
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
