/*
 * The streams of a flat archive. Each holds a reference to its archive and
 * counts as one of its users while it lives (the archive file stays open or
 * is reopened for it).
 *
 *   FlatFileStream   reads a raw file (the archive wraps it in a BufferedStream)
 *   FlatBlockStream  reads an LZO file one 32 KB block at a time
 *   FlatWriteStream  collects bytes in memory and stores them as a file of
 *                    the archive when its last reference goes
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/IoFile/MemStream.h"

namespace tovi::kov2 {

// What each stream holds of its archive: a counted reference, and one use of
// the archive file while the stream lives.
class FlatArchiveUse {
public:
    explicit FlatArchiveUse(FlatArchive* archive) : m_archive(RefPtr<FlatArchive>::share(archive))
    {
        m_archive->acquireArchiveFile();
    }
    ~FlatArchiveUse() { m_archive->releaseArchiveFile(); }
    FlatArchiveUse(const FlatArchiveUse&) = delete;
    FlatArchiveUse& operator=(const FlatArchiveUse&) = delete;

    FlatArchive* get() const { return m_archive.get(); }
    FlatArchive* operator->() const { return m_archive.get(); }

private:
    RefPtr<FlatArchive> m_archive;
};

class FlatFileStream final : public RefCounted<INonlinearStream> {
public:
    FlatFileStream(FlatArchive* archive, const io::FileRecord& file, const std::string& name);

    uint32_t read(void* buffer, uint32_t count) override;
    uint32_t write(const void* buffer, uint32_t count) override;
    bool skip(uint32_t count) override;
    uint32_t getBytesLeft() override { return m_file.storedSize - m_position; }
    IStream* clone() override;
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool seek(int origin, int32_t offset) override;
    uint32_t getPosition() override { return m_position; }
    uint32_t getSize() override { return m_file.storedSize; }

private:
    FlatArchiveUse m_archive;
    io::FileRecord m_file;
    std::string m_name;
    uint32_t m_position = 0;
};

class FlatBlockStream final : public RefCounted<INonlinearStream> {
public:
    FlatBlockStream(FlatArchive* archive, const io::FileRecord& file, const std::string& name);

    // False when the block table is damaged; such a stream is not handed out.
    bool isValid() const { return m_valid; }

    uint32_t read(void* buffer, uint32_t count) override;
    uint32_t write(const void*, uint32_t) override { return 0; }
    bool skip(uint32_t count) override;
    uint32_t getBytesLeft() override { return m_file.size - m_position; }
    IStream* clone() override;
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool seek(int origin, int32_t offset) override;
    uint32_t getPosition() override { return m_position; }
    uint32_t getSize() override { return m_file.size; }

private:
    int findBlock(uint32_t position) const;
    // Decompresses block i into out, which has room for exactly its size.
    bool loadBlock(int i, uint8_t* out);

    FlatArchiveUse m_archive;
    io::FileRecord m_file;
    std::string m_name;
    uint32_t m_position = 0;
    bool m_valid = false;
    std::vector<io::BlockRecord> m_blocks;
    std::vector<uint32_t> m_starts;
    int m_current = -1;
    std::vector<uint8_t> m_block;
    std::vector<uint8_t> m_input;
};

class FlatWriteStream final : public RefCounted<INonlinearStream, IAsyncStream> {
public:
    FlatWriteStream(FlatArchive* archive, const std::string& name);
    ~FlatWriteStream() override;
    FlatWriteStream(const FlatWriteStream&) = delete;
    FlatWriteStream& operator=(const FlatWriteStream&) = delete;

    uint32_t read(void*, uint32_t) override { return 0; }
    uint32_t write(const void* buffer, uint32_t count) override;
    bool skip(uint32_t) override { return false; }
    uint32_t getBytesLeft() override { return 0; }
    IStream* clone() override { return nullptr; }
    bool canRead() override { return false; }
    bool canWrite() override { return true; }
    bool seek(int origin, int32_t offset) override;
    uint32_t getPosition() override;
    uint32_t getSize() override;

    IAsyncRequest* beginRead(void*, uint32_t, uint32_t) override { return nullptr; }
    uint32_t endRead(IAsyncRequest*) override { return 0; }
    IAsyncRequest* beginWrite(const void*, uint32_t, uint32_t) override { return nullptr; }
    uint32_t endWrite(IAsyncRequest*) override { return 0; }

private:
    FlatArchiveUse m_archive;
    std::string m_name;
    RefPtr<MemStream> m_memory;
};

} // namespace tovi::kov2
