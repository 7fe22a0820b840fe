/*
 * Flat archives (".rfa"): the engine's own archive of many files in one,
 * stored raw or as LZO blocks of 32 KB, with the file table at the end (the
 * byte layout is in FlatArchiveFormat.h). The handler opens or creates one
 * through a base file system; the archive is an IFileSystem over its
 * contents, so the file manager can mount it:
 *
 *     IArchive* archive = handler->openArchive("mods/Halvo//Objects.rfa", disk, false);
 *     INonlinearStream* s = archive->open("Objects/Tanks/m1.con", OMOpenExisting, OARead, 0);
 *
 * Every file of an archive must lie under the archive's mount path (its path
 * without the mod folder and extension: "Objects/"), or the archive is
 * refused. Writing (mode 0 streams, writeFile) appends the data; the header
 * and table are written when the archive file is closed (closeArchiveFile,
 * or the last release), and releasing a changed archive also writes a ".lst"
 * listing beside it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/ArchiveStreamSource.h"
#include "Engine/IoFile/FlatArchiveFormat.h"
#include "Engine/IoFile/IArchive.h"

namespace tovi::kov2 {

class IFlatArchive : public IArchive {
public:
    static constexpr uint32_t c_iid = 0xd0b8f8fb;
    using ParentInterface = IArchive;

    // Sets the file time of an existing file; written with the next header.
    virtual bool setFileTime(const std::string& name, uint32_t low, uint32_t high) = 0;
    // The alignment becomes the smallest power of two above n (0: none).
    virtual void setAlignment(uint32_t n) = 0;
    // 0 raw, 1 LZO: for files written from now on, and for reading. Other
    // values are refused with an Error; the compression stays as it was.
    virtual void setCompression(uint32_t compression) = 0;
    // The stored size of a file when compressed, else 0.
    virtual uint32_t getStoredSize(const std::string& name) = 0;
    // Closes the archive file once no stream uses it; a new stream reopens it.
    virtual void closeArchiveFile() = 0;

protected:
    ~IFlatArchive() = default;
};

class FlatArchiveHandler : public RefCounted<IArchiveHandler> {
public:
    static constexpr uint32_t c_classId = 0x4fffcdfe;
    static constexpr const char* c_className = "tovi.kov2.io.ArchiveHandler.Flat";

    IArchive* openArchive(const std::string& path, IFileSystem* baseSystem, bool create) override;
    const std::string& getExtensions() override;
};

class FlatArchive final : public RefCounted<IFlatArchive> {
public:
    explicit FlatArchive(IArchiveHandler* handler);
    ~FlatArchive() override;

    // The opening step of the handler: false when the file cannot be opened
    // or is refused.
    bool openArchive(const std::string& path, IFileSystem* baseSystem, bool create);

    INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override;
    bool exists(const std::string& name) override;
    bool deleteFile(const std::string& name) override;
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    bool readFile(const std::string& name, void* buffer, uint32_t bufferSize, uint32_t& bytesRead) override;
    bool writeFile(const std::string& name, const void* data, uint32_t size, bool overwrite) override;
    uint32_t listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list) override;
    bool getFileInfo(const std::string& name, FileInfo& info) override;
    bool getFullPath(std::string& name) override;
    void update() override {}
    IArchiveHandler* getHandler() override { return m_handler.get(); }

    bool setFileTime(const std::string& name, uint32_t low, uint32_t high) override;
    void setAlignment(uint32_t n) override;
    void setCompression(uint32_t compression) override;
    uint32_t getStoredSize(const std::string& name) override;
    void closeArchiveFile() override;

    // For the archive's streams.
    void acquireArchiveFile();
    void releaseArchiveFile();
    io::StreamSource& source() { return m_source; }
    const std::string& getArchivePath() const { return m_archivePath; }
    const std::string& getMountPath() const { return m_mountPath; }
    uint32_t getCompression() const { return m_compression; }
    uint32_t getAlignment() const { return m_alignment; }

private:
    bool openArchiveFile();
    void closeStream();
    bool load();
    // The end of the last stored file (at least the header's end): where the
    // table goes and the next file starts.
    void recomputeEndOfData();
    void writeHeader();
    void writeListing();
    const io::FileRecord* find(const std::string& normalizedName) const;

    RefPtr<IArchiveHandler> m_handler;
    RefPtr<IFileSystem> m_baseSystem;
    RefPtr<INonlinearStream> m_stream;
    io::StreamSource m_source;
    std::string m_archivePath;
    std::string m_mountPath;
    io::FlatFileMap m_files;
    std::vector<io::FileRecord> m_freeList;
    uint32_t m_alignment = 0;
    uint32_t m_endOfData = io::c_flatHeaderSize;
    bool m_changed = false;
    bool m_created = false;
    bool m_fileOpenedOnce = false;
    uint32_t m_compression = 0;
    int m_users = 0;
    bool m_closePending = false;
};

} // namespace tovi::kov2
