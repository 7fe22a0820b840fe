/*
 * Resolves file names against the disk first and mounted archives second. open and exists try the
 * bare name and then the name under each search path, and findArchive picks the archives by the
 * directory part of the name. Archives get there through mountArchive, which needs a handler for
 * their extension to have been added before, and addMergeDirectory mounts whole folders through
 * it. Writing, moving, copying and deleting go to the base system alone, so setBaseSystem has to
 * be called before the rest is of use.
 */
#include "Engine/IoFile/FileManager.h"

#include <unordered_set>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/IoFile/ArchiveNames.h"

namespace tovi::kov2 {

namespace io {
IFileManager* fileManager = nullptr;
bool wasOpenedFromArchive = false;

// Lets a caller work with one pointer whether or not it was given a stream. An opened stream is
// owned by holder, so the result is valid only as long as holder keeps it; a given stream stays
// the caller's and holder is left alone.
IStream* givenOrOpened(IStream* given, const std::string& name, RefPtr<IStream>& holder)
{
    if (given != nullptr)
        return given;
    if (fileManager != nullptr)
        holder.reset(fileManager->open(name, OMOpenExisting, OARead, 0));
    return holder.get();
}
} // namespace io

namespace {

const char* const c_fileManagerSource = "Engine\\IoFile\\FileManager";

void slashesForward(std::string& s)
{
    for (char& c : s)
        if (c == '\\')
            c = '/';
}

// '\' turned into '/' and a '/' appended when missing.
std::string asDirectory(const std::string& path)
{
    std::string d = path;
    slashesForward(d);
    if (d.empty() || d.back() != '/')
        d += '/';
    return d;
}

// The upper-cased text after the last '.', or empty.
std::string upperExtension(const std::string& name)
{
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : toUpperCopy(name.substr(dot + 1));
}

} // namespace

FileManager::~FileManager()
{
    // Mounted archives are released too: each keeps its archive file open.
    unmountAll();
    m_handlers.clear();
    m_overloads.clear();
    m_searchPaths.clear();
}

// ---- helpers ----

void FileManager::normalizePath(std::string& path) { io::collapseSlashes(path); }

// "data\maps/town.con" gives "data/maps/". The closing '/' is relied on by findArchive, which
// removes one character without looking.
std::string FileManager::directoryKey(const std::string& name)
{
    size_t slash = name.find_last_of("/\\");
    if (slash == std::string::npos)
        return std::string();
    std::string key = name.substr(0, slash);
    slashesForward(key);
    return key + "/";
}

// Numbered archives share the key of the plain one: "maps/town.rfa" and "maps/town_002.rfa" both
// give "maps/town", while "maps/town_new.rfa" keeps its whole stem. A name such as ".rfa" has an
// empty stem and gives an empty key, which mountArchive refuses.
std::string FileManager::mountKey(const std::string& fileName)
{
    std::string key = directoryKey(fileName);
    size_t slash = fileName.find_last_of("/\\");
    std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    size_t dot = last.find_last_of('.');
    key += dot == std::string::npos ? last : last.substr(0, dot);
    slashesForward(key);
    size_t underscore = key.find_last_of('_');
    if (underscore != std::string::npos && underscore + 1 < key.size() && key[underscore + 1] >= '0' &&
        key[underscore + 1] <= '9')
        key.erase(underscore);
    return key;
}

const FileManager::ArchiveList* FileManager::findArchive(const std::string& key) const
{
    if (key.empty())
        return nullptr;
    std::string dir = key;
    normalizePath(dir);
    if (dir.empty())
        return nullptr;
    dir.pop_back(); // the key's closing '/'
    // Climbs one directory at a time: "data/maps/town/" is looked up as "data/maps/town",
    // "data/maps" and "data". The first hit ends the search, so with both "data/maps" and "data"
    // mounted only the archives of the former are asked.
    for (;;) {
        auto it = m_mounts.find(dir);
        if (it != m_mounts.end())
            return &it->second;
        size_t slash = dir.find_last_of('/');
        if (slash == std::string::npos)
            return nullptr;
        dir.erase(slash);
    }
}

// Finds just the exact key, without the climb to parent directories that findArchive makes. The
// pointer ends with the next unmountAll.
const std::vector<RefPtr<IArchive>>* FileManager::getMounted(const std::string& key) const
{
    auto it = m_mounts.find(key);
    return it == m_mounts.end() ? nullptr : &it->second;
}

// With the search path "mods", "a.txt" gives "a.txt" and then "mods/a.txt". The bare name comes
// first and so wins over the search paths.
std::vector<std::string> FileManager::candidates(const std::string& name) const
{
    std::vector<std::string> list;
    list.reserve(1 + m_searchPaths.size());
    list.push_back(name);
    for (const std::string& path : m_searchPaths)
        list.push_back(path + "/" + name);
    return list;
}

bool FileManager::requireBase() const
{
    if (m_baseSystem)
        return true;
    DebugMessage(DTAssert, c_fileManagerSource, __LINE__, "m_baseSystem != 0");
    return false;
}

// ---- lookups ----

INonlinearStream* FileManager::open(const std::string& name, int mode, int access, uint32_t options)
{
    // Disk and archives are both tried for one candidate before the next one, so an archive hit on
    // the bare name beats a disk file in a search path.
    for (const std::string& candidate : candidates(name)) {
        // Cleared for each candidate, so the flag describes this call even when nothing is found.
        io::wasOpenedFromArchive = false;
        if (candidate.empty())
            return nullptr;
        loadStatOpen(candidate);
        if (!requireBase())
            continue;
        if (INonlinearStream* stream = m_baseSystem->open(candidate, mode, access, options))
            return stream;
        // Archives are read-only sources: only an existing file is looked for there.
        if (mode != OMOpenExisting)
            continue;
        if (const ArchiveList* archives = findArchive(directoryKey(candidate))) {
            for (const RefPtr<IArchive>& archive : *archives) {
                if (INonlinearStream* stream = archive->open(candidate, OMOpenExisting, access, options)) {
                    io::wasOpenedFromArchive = true;
                    return stream;
                }
            }
        }
    }
    return nullptr;
}

bool FileManager::exists(const std::string& name)
{
    for (const std::string& candidate : candidates(name)) {
        if (candidate.empty())
            return false;
        loadStatOpen(candidate);
        loadStatExistenceTest();
        if (!requireBase())
            continue;
        if (m_baseSystem->exists(candidate))
            return true;
        if (const ArchiveList* archives = findArchive(directoryKey(candidate)))
            for (const RefPtr<IArchive>& archive : *archives)
                if (archive->exists(candidate))
                    return true;
    }
    return false;
}

// Looks up the name as given; the search paths are not applied here.
bool FileManager::getFileInfo(const std::string& name, FileInfo& info)
{
    loadStatOpen(name);
    if (requireBase() && m_baseSystem->getFileInfo(name, info))
        return true;
    if (const ArchiveList* archives = findArchive(directoryKey(name))) {
        for (const RefPtr<IArchive>& archive : *archives) {
            if (archive->getFileInfo(name, info)) {
                // The caller gets back the name it asked for, whatever name the archive filled in.
                info.name = name;
                return true;
            }
        }
    }
    return false;
}

uint32_t FileManager::listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list)
{
    // An empty directory returns before the clear, so the caller's list keeps its old contents.
    if (directory.empty())
        return 0;
    list.clear();
    std::string d = asDirectory(directory);
    loadStatExistenceTest();
    if (requireBase())
        m_baseSystem->listDirectory(d, recursive, list);

    std::string n = d;
    normalizePath(n);
    std::vector<const ArchiveList*> collected;
    for (const auto& [key, archives] : m_mounts)
        if (n.size() >= key.size() && startsWithNoCase(n, key, key.size()))
            collected.push_back(&archives); // the directory lies inside the key's
    // The closing '/' of n keeps neighbours out: "data/" takes in the key "data/maps" but not
    // "database/maps".
    for (const auto& [key, archives] : m_mounts)
        if (key.size() >= n.size() && startsWithNoCase(key, n, n.size()))
            collected.push_back(&archives); // the key lies inside the directory

    // Names already listed are skipped, so a disk file hides an archived one of the same name, and
    // an earlier archive hides a later one. The comparison is by exact spelling. It also catches
    // entries that found may still hold from the archive before.
    std::unordered_set<std::string> names;
    for (const FileInfo& info : list)
        names.insert(info.name);
    std::vector<FileInfo> found;
    for (const ArchiveList* archives : collected) {
        for (const RefPtr<IArchive>& archive : *archives) {
            archive->listDirectory(d, recursive, found);
            for (const FileInfo& info : found)
                if (names.insert(info.name).second)
                    list.push_back(info);
        }
    }
    return uint32_t(list.size());
}

// ---- plain operations, straight to the disk ----

bool FileManager::deleteFile(const std::string& name) { return requireBase() && m_baseSystem->deleteFile(name); }

bool FileManager::moveFile(const std::string& from, const std::string& to)
{
    return requireBase() && m_baseSystem->moveFile(from, to);
}

bool FileManager::copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    return requireBase() && m_baseSystem->copyFile(from, to, failIfExists);
}

bool FileManager::readFile(const std::string& name, void* buffer, uint32_t bufferSize, uint32_t& bytesRead)
{
    if (!requireBase()) {
        // Set so that the caller does not read an unset count after the failure.
        bytesRead = 0;
        return false;
    }
    return m_baseSystem->readFile(name, buffer, bufferSize, bytesRead);
}

bool FileManager::writeFile(const std::string& name, const void* data, uint32_t size, bool overwrite)
{
    return requireBase() && m_baseSystem->writeFile(name, data, size, overwrite);
}

bool FileManager::getFullPath(std::string& name) { return requireBase() && m_baseSystem->getFullPath(name); }

void FileManager::update()
{
    if (m_baseSystem)
        m_baseSystem->update();
}

// The new reference is taken before the old one is dropped, so passing the system already held
// does not destroy it. Null leaves the manager without a base system.
void FileManager::setBaseSystem(IFileSystem* baseSystem)
{
    if (baseSystem != nullptr)
        baseSystem->addRef();
    m_baseSystem.reset(baseSystem);
}

// ---- path overloads ----

bool FileManager::addPathOverload(const std::string& path, const std::string& target)
{
    std::string key = asDirectory(path);
    // asDirectory turns an empty path into "/", so "" and "/" both end up as the empty key.
    if (key == "/")
        key.clear();
    std::string value = target;
    slashesForward(value);
    // Counts key and target together: path "old" becomes "old/", which with target "new" makes 7
    // bytes. A total of exactly the limit is still accepted, as is the 1024th entry.
    size_t bytes = m_overloadBytes + key.size() + value.size();
    if (m_overloads.size() >= c_maxPathOverloads || bytes > c_maxPathOverloadBytes) {
        DebugMessage(DTWarning, c_fileManagerSource, __LINE__)
            << "Path overload of \"" << printableText(path.substr(0, 200)) << "\" not added: the table holds "
            << m_overloads.size() << " overloads of " << m_overloadBytes << " bytes, at most " << c_maxPathOverloads
            << " of " << c_maxPathOverloadBytes;
        return false;
    }
    m_overloads.emplace(key, value);
    m_overloadBytes = bytes;
    return true;
}

bool FileManager::removePathOverload(const std::string& path, const std::string& target)
{
    // Path and target are brought to the same form as in addPathOverload, or the stored pair would
    // not be found. One matching pair is removed per call, so a pair added twice needs two
    // removals.
    std::string key = asDirectory(path);
    if (key == "/")
        key.clear();
    std::string value = target;
    slashesForward(value);
    for (auto it = m_overloads.begin(); it != m_overloads.end(); ++it) {
        if (equalsNoCase(it->first, key) && equalsNoCase(it->second, value)) {
            // Must precede the erase, which invalidates the iterator. These are the sizes that
            // were added, so the count cannot fall below zero.
            m_overloadBytes -= it->first.size() + it->second.size();
            m_overloads.erase(it);
            return true;
        }
    }
    return false;
}

// ---- archive handlers and mounting ----

void FileManager::rebuildExtensionList()
{
    m_extensionList.clear();
    for (const RefPtr<IArchiveHandler>& handler : m_handlers)
        m_extensionList += handler->getExtensions() + " ";
    toUpper(m_extensionList);
}

void FileManager::addArchiveHandler(IArchiveHandler* handler)
{
    if (handler == nullptr) {
        DebugMessage(DTAssert, c_fileManagerSource, __LINE__, "handler != 0");
        return;
    }
    handler->addRef();
    m_handlers.emplace_back(handler);
    rebuildExtensionList();
}

// Takes out one registration of the handler; archives already mounted stay mounted.
void FileManager::removeArchiveHandler(IArchiveHandler* handler)
{
    if (handler == nullptr) {
        DebugMessage(DTAssert, c_fileManagerSource, __LINE__, "handler != 0");
        return;
    }
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if (it->get() == handler) {
            m_handlers.erase(it);
            break;
        }
    }
    rebuildExtensionList();
}

// Handlers are asked in the order they were added, and one that returns null passes the path on to
// the next. The caller owns the returned reference.
IArchive* FileManager::openArchive(const std::string& path, bool create)
{
    std::string extension = upperExtension(path);
    for (const RefPtr<IArchiveHandler>& handler : m_handlers) {
        if (toUpperCopy(handler->getExtensions()).find(extension) == std::string::npos)
            continue;
        if (IArchive* archive = handler->openArchive(path, m_baseSystem.get(), create))
            return archive;
    }
    return nullptr;
}

// The directory only locates the archive on disk and is no part of the key: mounting "objects.rfa"
// from "mods/x" serves names below "objects/".
bool FileManager::mountArchive(const std::string& directory, const std::string& fileName)
{
    std::string d = directory.empty() ? std::string() : asDirectory(directory);
    std::string extension = upperExtension(fileName);
    // The list is searched as plain text, so the minimum length stops a short extension like "fa"
    // from matching inside "RFA".
    if (extension.size() < 3 || m_extensionList.find(extension) == std::string::npos)
        return false;
    // A name that is all extension would file under the empty key, which no
    // lookup ever asks for.
    std::string key = mountKey(fileName);
    if (key.empty())
        return false;
    IArchive* archive = openArchive(d + fileName, false);
    if (archive == nullptr)
        return false;
    // Reached only with an open archive, because operator[] would otherwise leave an empty list
    // under the key, and findArchive would stop there instead of climbing on.
    m_mounts[key].emplace_back(archive);
    return true;
}

void FileManager::unmountAll()
{
    m_mounts.clear();
}

bool FileManager::addMergeDirectory(const std::string& directory, const std::string& subdirectory,
                                    const std::string& filter)
{
    std::string d = asDirectory(directory);
    std::vector<FileInfo> entries;
    if (requireBase())
        m_baseSystem->listDirectory(d + subdirectory, true, entries);
    std::string f1, f2;
    if (!filter.empty()) {
        // The filter "Objects" lets through names starting with "objects.rfa" or "objects_00",
        // such as "Objects_001.rfa", but not "objects_1.rfa" or "objects2.rfa".
        f1 = toLowerCopy(filter + ".rfa");
        f2 = toLowerCopy(filter + "_00");
        DebugMessage(DTDebug, c_fileManagerSource, __LINE__) << "vuq: addMergeDirectory filters: " << f1 << " and " << f2;
    }
    for (const FileInfo& entry : entries) {
        if (!filter.empty()) {
            std::string m = toLowerCopy(entry.name);
            if (m.compare(0, f1.size(), f1) != 0 && m.compare(0, f2.size(), f2) != 0) {
                DebugMessage(DTDebug, c_fileManagerSource, __LINE__) << "vuq: filter skipping file " << m;
                continue;
            }
            DebugMessage(DTDebug, c_fileManagerSource, __LINE__) << "vuq: including file " << m;
        }
        // The result is ignored: the listing may hold files that are no archives, which
        // mountArchive turns down, and the rest should still be mounted.
        mountArchive(d, subdirectory + entry.name);
    }
    return true;
}

// Merge directories are not recorded (addMergeDirectory only mounts what it
// finds), so there is never one to remove.
bool FileManager::removeMergeDirectory(const std::string&) { return false; }

} // namespace tovi::kov2
