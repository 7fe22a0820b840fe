/*
 * ZIP and PK3 archives, read only. The handler opens an archive file of the
 * base file system; the archive reads the central directory once and serves
 * each file as a stream that reads (and inflates) its bytes from the archive
 * file as they are asked for, so an open costs no buffer of the file's size:
 *
 *     IArchive* zip = zipHandler->openArchive("mods/Halvo/Extra.pk3", disk, false);
 *     INonlinearStream* s = zip->open("textures/a.dds", OMOpenExisting, OARead, 0);
 *
 * Names are compared ignoring letter case, '\' or '/' separated. Entries with
 * unsafe names or sizes that do not fit the file are dropped when the
 * directory is read (ZipFormat.h).
 */
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/ArchiveStreamSource.h"
#include "Engine/IoFile/IArchive.h"
#include "Engine/IoFile/ZipFormat.h"

namespace tovi::kov2 {

class ZipArchiveHandler : public RefCounted<IArchiveHandler> {
public:
    static constexpr uint32_t c_classId = 0xffb1a6fa;
    static constexpr const char* c_className = "tovi.kov2.io.ArchiveHandler.ZIP";

    IArchive* openArchive(const std::string& path, IFileSystem* baseSystem, bool create) override;
    const std::string& getExtensions() override;
};

class ZipArchive final : public RefCounted<IArchive> {
public:
    explicit ZipArchive(IArchiveHandler* handler);
    ~ZipArchive() override;

    // The opening step of the handler (the create flag is not used).
    bool openArchive(const std::string& path, IFileSystem* baseSystem);

    INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override;
    bool exists(const std::string& name) override { return lookup(name) != nullptr; }
    bool deleteFile(const std::string&) override { return false; }
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    bool readFile(const std::string& name, void* buffer, uint32_t bufferSize, uint32_t& bytesRead) override;
    bool writeFile(const std::string&, const void*, uint32_t, bool) override { return false; }
    uint32_t listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list) override;
    bool getFileInfo(const std::string& name, FileInfo& info) override;
    bool getFullPath(std::string&) override { return false; }
    void update() override {}
    IArchiveHandler* getHandler() override { return m_handler.get(); }

    const std::vector<io::ZipEntry>& getEntries() const { return m_entries; }
    // For the entry streams, which hold a reference to the archive.
    io::StreamSource& source() { return m_source; }

private:
    const io::ZipEntry* lookup(const std::string& name) const;

    RefPtr<IArchiveHandler> m_handler;
    RefPtr<IFileSystem> m_baseSystem;
    RefPtr<INonlinearStream> m_stream;
    io::StreamSource m_source;
    std::string m_archivePath;
    std::vector<io::ZipEntry> m_entries;
    // Lower-cased name to the first entry of that name.
    std::unordered_map<std::string, size_t> m_index;
};

} // namespace tovi::kov2
