// Folders packed into flat archives and archives written back as loose files.
#include <new>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/ArchiveNames.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/ToolObject/AdmFiles.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Platform/PlatformFile.h"
#include "Platform/PlatformSafeFile.h"

namespace tovi::kov2 {

namespace {

constexpr const char* c_objectTemplateAdmArchiveSource = "Engine\\ToolObject\\ObjectTemplateAdm";

// Depth first, in the order the directory lists them. Links to folders are
// not entered: one that leads back up would make the walk endless.
void collectFiles(const std::string& folder, bool recursive, std::vector<std::string>& files)
{
    std::vector<platform::DirectoryEntry> entries;
    platform::listDirectoryEntries(platform::resolvePath(folder), entries);
    for (const platform::DirectoryEntry& entry : entries) {
        std::string path = folder + "/" + entry.name;
        // A link to a file is collected like the file itself, since isLink is tested just for
        // folders. A folder whose name starts with a dot is not entered, while a file with such a
        // name is still collected.
        if (!entry.stat.isDirectory)
            files.push_back(path);
        else if (recursive && !entry.isLink && entry.name[0] != '.')
            collectFiles(path, recursive, files);
    }
}

// Grows the buffer to the size; false (logged) when memory runs out.
bool reserveBuffer(std::vector<char>& buffer, size_t size)
{
    // The buffer is not shrunk between files, so after a large one it is longer than the next
    // small one needs. Callers go by the count read, not by buffer.size().
    if (buffer.size() >= size)
        return true;
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        DebugMessage(DTError, c_objectTemplateAdmArchiveSource, __LINE__) << "QXV: unable to allocate memory!";
        return false;
    }
    return true;
}

} // namespace

// Existing folders are matched without regard to case, as the file manager does.
bool adm::writeLooseFile(const std::string& name, const char* data, size_t size)
{
    std::string host = platform::resolvePath(name);
    size_t slash = host.rfind('/');
    if (slash != std::string::npos && !platform::createFoldersBelow("", host.substr(0, slash)))
        return false;
    return platform::writeFileBelow("", host, std::string(data, size), 0644);
}

// The archive lies beside the folder and takes its name: "a/b" goes to "a/b.rfa". Entry names keep
// the folder part, so a restore writes them to the same relative places. Returns the number of
// files added; 0 stands both for nothing to pack and for an archive that did not open.
int ObjectTemplateAdm::saveFolderToArchive(const std::string& folder, bool recursive, bool compress)
{
    std::vector<std::string> files;
    collectFiles(folder, recursive, files);
    if (files.empty() || io::fileManager == nullptr)
        return 0;
    RefPtr<IArchive> archive(io::fileManager->openArchive(folder + ".rfa", true));
    if (!archive)
        return 0;
    // Compression and file times belong to the flat interface; an archive without it still
    // receives the file data.
    IFlatArchive* flat = queryInterfaceAs<IFlatArchive>(archive.get());
    if (flat != nullptr)
        flat->setCompression(compress ? 1 : 0);

    int count = 0;
    std::vector<char> buffer;
    for (const std::string& name : files) {
        FileInfo info;
        // A name already in the archive keeps its old content and is not counted.
        if (archive->exists(name) || !io::fileManager->getFileInfo(name, info))
            continue;
        if (!reserveBuffer(buffer, info.size))
            continue;
        uint32_t read = 0;
        // An empty file reads 0 bytes and is left out.
        if (!io::fileManager->readFile(name, buffer.data(), info.size, read) || read == 0)
            continue;
        if (!archive->writeFile(name, buffer.data(), read, true))
            continue;
        // The 64 bit time is passed as its low and high halves: 0x0000000500000007 becomes 7 and
        // 5.
        if (flat != nullptr)
            flat->setFileTime(name, uint32_t(info.lastWriteTime), uint32_t(info.lastWriteTime >> 32));
        ++count;
    }
    return count;
}

int ObjectTemplateAdm::restoreFolderFromArchive(const std::string& archiveName)
{
    if (io::fileManager == nullptr)
        return 0;
    RefPtr<IArchive> archive(io::fileManager->openArchive(archiveName, false));
    if (!archive)
        return 0;
    std::vector<FileInfo> entries;
    archive->listDirectory("", true, entries);
    int count = 0;
    std::vector<char> buffer;
    for (const FileInfo& entry : entries) {
        if (entry.isDirectory)
            continue;
        std::string reason;
        // Entry names become paths on disk, so this check has to come before the write. A refused
        // name may hold unprintable characters, hence printableText in the warning.
        if (!io::isSafeArchiveName(entry.name, reason)) {
            DebugMessage(DTWarning, c_objectTemplateAdmArchiveSource, __LINE__)
                << "Archive \"" << archiveName << "\": entry \"" << printableText(entry.name) << "\" not restored: " << reason;
            continue;
        }
        if (!reserveBuffer(buffer, entry.size))
            continue;
        uint32_t read = 0;
        // A short read is dropped instead of being written as a cut-off file. An empty entry can
        // pass here, 0 being equal to 0, whereas packing skips empty files.
        if (!archive->readFile(entry.name, buffer.data(), entry.size, read) || read != entry.size)
            continue;
        if (adm::writeLooseFile(entry.name, buffer.data(), read))
            ++count;
        else
            DebugMessage(DTWarning, c_objectTemplateAdmArchiveSource, __LINE__)
                << "Archive \"" << archiveName << "\": entry \"" << entry.name
                << "\" not restored: it cannot be written there without passing a link";
    }
    return count;
}

} // namespace tovi::kov2
