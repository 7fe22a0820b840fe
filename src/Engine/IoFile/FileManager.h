/*
 * The standard file manager ("tovi.kov2.io.FileManager.Standard"), the
 * implementation behind io::fileManager. See IFileManager.h for what it
 * does; this header adds the helpers its lookups are built from.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2 {

// Orders names ignoring the case of ASCII letters.
struct PathLessNoCase {
    bool operator()(const std::string& a, const std::string& b) const { return compareNoCase(a, b) < 0; }
};

class FileManager final : public RefCounted<IFileManager> {
public:
    static constexpr uint32_t c_classId = 0x9f94b3fc;
    static constexpr const char* c_className = "tovi.kov2.io.FileManager.Standard";

    // Bounds on the path overload table: scripts add to it, and each entry
    // is also searched on every lookup.
    static constexpr size_t c_maxPathOverloads = 1024;
    static constexpr size_t c_maxPathOverloadBytes = size_t(1) << 20;

    FileManager() = default;
    ~FileManager() override;
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override;
    bool exists(const std::string& name) override;
    bool deleteFile(const std::string& name) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool readFile(const std::string& name, void* buffer, uint32_t bufferSize, uint32_t& bytesRead) override;
    bool writeFile(const std::string& name, const void* data, uint32_t size, bool overwrite) override;
    uint32_t listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list) override;
    bool getFileInfo(const std::string& name, FileInfo& info) override;
    bool getFullPath(std::string& name) override;
    void update() override;

    void setBaseSystem(IFileSystem* baseSystem) override;
    IFileSystem* getBaseSystem() override { return m_baseSystem.get(); }
    void addArchiveHandler(IArchiveHandler* handler) override;
    void removeArchiveHandler(IArchiveHandler* handler) override;
    bool addPathOverload(const std::string& path, const std::string& target) override;
    bool removePathOverload(const std::string& path, const std::string& target) override;
    bool addMergeDirectory(const std::string& directory, const std::string& subdirectory,
                           const std::string& filter) override;
    bool removeMergeDirectory(const std::string& name) override;
    IArchive* openArchive(const std::string& path, bool create) override;
    bool mountArchive(const std::string& directory, const std::string& fileName) override;
    void unmountAll() override;
    void setFlag(bool flag) override { m_flag = flag; }
    void addSearchPath(const std::string& path) override { m_searchPaths.push_back(path); }
    void setSearchPaths(const std::vector<std::string>& paths) override { m_searchPaths = paths; }

    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    const std::string& getExtensionList() const { return m_extensionList; }
    bool getFlag() const { return m_flag; }
    const std::multimap<std::string, std::string, PathLessNoCase>& getPathOverloads() const { return m_overloads; }
    // The archives mounted under a key, in mount order; null when none.
    const std::vector<RefPtr<IArchive>>* getMounted(const std::string& key) const;

    // Folds doubled '/', a leading '/' and "dir/../" pairs, in place.
    static void normalizePath(std::string& path);
    // The part of a name before its last separator, '/' separated, with a
    // '/' at the end; empty for a name without separator.
    static std::string directoryKey(const std::string& name);
    // The key an archive file is mounted under: directory key and stem, cut
    // at a last '_' followed by a digit ("Texture_001.rfa" gives "Texture").
    static std::string mountKey(const std::string& fileName);

private:
    using ArchiveList = std::vector<RefPtr<IArchive>>;

    // The archives of the longest mounted directory of a directory key.
    const ArchiveList* findArchive(const std::string& key) const;
    std::vector<std::string> candidates(const std::string& name) const;
    bool requireBase() const;
    void rebuildExtensionList();

    std::map<std::string, ArchiveList, PathLessNoCase> m_mounts;
    RefPtr<IFileSystem> m_baseSystem;
    std::vector<RefPtr<IArchiveHandler>> m_handlers;
    std::multimap<std::string, std::string, PathLessNoCase> m_overloads;
    size_t m_overloadBytes = 0; // of the keys and targets
    std::string m_extensionList;
    std::vector<std::string> m_searchPaths;
    bool m_flag = false;
};

} // namespace tovi::kov2
