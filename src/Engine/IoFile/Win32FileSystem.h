/*
 * The disk file system ("tovi.kov2.io.FileSystem.Win32"): files and
 * directories of the host through the platform layer. Names take '/' or '\'
 * and any letter case; the roots "temp:\", "pers:\" and "user:\" at the start
 * of a name are replaced by the configured root folders. Plain read-only
 * opens (mode 2, access 0, no options) come wrapped in a BufferedStream.
 * Opens, existence tests and bytes read are reported to the load statistics.
 *
 * Its second interface, IFileChangeNotifier, watches directories; update()
 * polls the watches without blocking and calls the listeners.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/IoFile/IFileSystem.h"
#include "Platform/PlatformFile.h"

namespace tovi::kov2 {

class Win32FileSystem final : public RefCounted<IFileSystem, IFileChangeNotifier> {
public:
    static constexpr uint32_t c_classId = 0xc08658fb;
    static constexpr const char* c_className = "tovi.kov2.io.FileSystem.Win32";

    Win32FileSystem() = default;
    ~Win32FileSystem() override;
    Win32FileSystem(const Win32FileSystem&) = delete;
    Win32FileSystem& operator=(const Win32FileSystem&) = delete;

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

    void setStoredDirectory(const std::string& directory) { m_storedDirectory = directory; }
    const std::string& getStoredDirectory() const { return m_storedDirectory; }
    void setTempRoot(const std::string& root) { m_tempRoot = root; }
    const std::string& getTempRoot() const { return m_tempRoot; }
    void setPersRoot(const std::string& root) { m_persRoot = root; }
    const std::string& getPersRoot() const { return m_persRoot; }

    bool addListener(IFileChangeListener* listener, const std::string& directory, int watchSubtree,
                     uint32_t filter) override;
    void removeListener(IFileChangeListener* listener) override;

    // The name with '\' separators and its root replaced.
    std::string resolveName(const std::string& name) const;
    // Creates every missing directory of the path, ignoring failures.
    void createDirectories(const std::string& path) const;

private:
    struct ChangeWatch {
        IFileChangeListener* listener;
        std::string directory;
        int watchSubtree;
        uint32_t filter;
        platform::ChangeWatchHandle handle;
    };

    std::string hostPath(const std::string& name) const;

    std::vector<ChangeWatch> m_watches;
    std::string m_storedDirectory;
    std::string m_tempRoot;
    std::string m_persRoot;
    std::string m_userRoot;
};

// A disk file opened by Win32FileSystem. With the asynchronous option a
// second handle serves transfers that run on the platform's I/O thread.
class Win32FileStream final : public RefCounted<INonlinearStream, IAsyncStream> {
public:
    explicit Win32FileStream(Win32FileSystem* fileSystem);
    ~Win32FileStream() override;
    Win32FileStream(const Win32FileStream&) = delete;
    Win32FileStream& operator=(const Win32FileStream&) = delete;

    // name is already resolved by the file system (resolveName).
    bool openFile(const std::string& name, int mode, int access, uint32_t options);

    uint32_t read(void* buffer, uint32_t count) override;
    uint32_t write(const void* buffer, uint32_t count) override;
    bool skip(uint32_t count) override;
    uint32_t getBytesLeft() override;
    IStream* clone() override;
    bool canRead() override { return m_access == 0 || m_access == 1; }
    bool canWrite() override { return m_access == 1 || m_access == 2; }

    bool seek(int origin, int32_t offset) override;
    uint32_t getPosition() override;
    uint32_t getSize() override;

    IAsyncRequest* beginRead(void* buffer, uint32_t offset, uint32_t count) override;
    uint32_t endRead(IAsyncRequest* request) override;
    IAsyncRequest* beginWrite(const void* buffer, uint32_t offset, uint32_t count) override;
    uint32_t endWrite(IAsyncRequest* request) override;

private:
    void close();
    // openFile with OONoFollow: the name resolved, then made or opened
    // without following links (PlatformSafeFile.h).
    bool openNoFollow(const std::string& name, int mode, int access);
    uint32_t finish(IAsyncRequest* request);
    IAsyncRequest* startOverlapped(std::shared_ptr<platform::AsyncOperation> op);

    int m_access = 0;
    platform::FileHandle m_file = platform::c_invalidFile;
    platform::FileHandle m_asyncFile = platform::c_invalidFile;
    bool m_asyncReadInProgress = false;
    std::string m_name;
    uint32_t m_options = 0;
    Win32FileSystem* m_fileSystem;
    // Transfers still running on the I/O thread; waited for before closing.
    std::vector<std::shared_ptr<platform::AsyncOperation>> m_pending;
};

// The request of a file stream transfer: overlapped (running on the I/O
// thread) or finished at once with its byte count.
class Win32AsyncRequest final : public RefCounted<IAsyncRequest> {
public:
    explicit Win32AsyncRequest(uint32_t byteCount) : m_byteCount(byteCount) {}
    explicit Win32AsyncRequest(std::shared_ptr<platform::AsyncOperation> op) : m_overlapped(true), m_op(std::move(op))
    {
    }

    bool isDone() override { return !m_overlapped || m_op->isDone(); }
    // False for a request that finished at once: there is nothing to wait for.
    bool wait(uint32_t milliseconds) override { return m_overlapped && m_op->wait(milliseconds); }

    bool isOverlapped() const { return m_overlapped; }
    uint32_t getByteCount() const { return m_byteCount; }
    platform::AsyncOperation* getOperation() const { return m_op.get(); }

private:
    bool m_overlapped = false;
    uint32_t m_byteCount = 0;
    std::shared_ptr<platform::AsyncOperation> m_op;
};

} // namespace tovi::kov2
