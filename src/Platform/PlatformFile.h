/*
 * Files and directories on the host. Names given to resolvePath may use '\'
 * or '/' and any letter case: each component is matched exactly when it
 * exists, else against the directory's entries without regard to case;
 * components that do not exist keep the case given, so new files are
 * created as named. Every other call takes a resolved path.
 *
 * Times are Windows file times (100 ns intervals since 1601-01-01 UTC), as
 * the engine's file records keep them. Handles are small integers;
 * c_invalidFile marks none. Asynchronous transfers run on an I/O thread of
 * this layer and are finished with AsyncOperation::wait/result. Directory
 * change watches are polled without blocking.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi::platform {

using FileHandle = int;
constexpr FileHandle c_invalidFile = -1;

// The host path for an engine name (see above).
std::string resolvePath(const std::string& name);

struct FileStat {
    bool isDirectory = false;
    uint64_t size = 0;
    uint64_t creationTime = 0;
    uint64_t lastAccessTime = 0;
    uint64_t lastWriteTime = 0;
};

bool statPath(const std::string& path, FileStat& out);

struct DirectoryEntry {
    std::string name;
    FileStat stat; // of what a link points to
    bool isLink = false;
};

// Every entry of a directory except "." and ".." and links that point
// nowhere, in the host's order.
bool listDirectoryEntries(const std::string& directory, std::vector<DirectoryEntry>& out);

enum class FileDisposition {
    CreateAlways, // create or truncate
    CreateNew,    // fail if it exists
    OpenExisting,
    OpenAlways, // open, creating if missing
};

// Regular files only: directories, FIFOs and devices are refused.
FileHandle openFile(const std::string& path, FileDisposition disposition, bool read, bool write);
void closeFile(FileHandle file);
// Bytes transferred, or -1 on failure.
int64_t readFile(FileHandle file, void* buffer, uint32_t count);
int64_t writeFile(FileHandle file, const void* buffer, uint32_t count);
// Transfers at an offset that leave the file pointer where it was.
int64_t readFileAt(FileHandle file, void* buffer, uint32_t count, uint64_t offset);
int64_t writeFileAt(FileHandle file, const void* buffer, uint32_t count, uint64_t offset);
// origin 0 begin, 1 current, 2 end; positions past the end are allowed,
// before the start are not.
bool seekFile(FileHandle file, int64_t offset, int origin);
bool filePosition(FileHandle file, uint64_t& position);
bool fileSize(FileHandle file, uint64_t& size);

bool deleteFile(const std::string& path);
// Never replaces an existing target.
bool moveFile(const std::string& from, const std::string& to);
bool copyFile(const std::string& from, const std::string& to, bool failIfExists);
bool createDirectory(const std::string& path);
std::string currentDirectory();
// The absolute form with "." and ".." folded, '/' separated; the file need
// not exist.
std::string fullPath(const std::string& name);
// Whether the engine name (resolved as resolvePath does) leads to a place
// beneath the working folder once every symbolic link on the way is
// followed. The parts that do not exist yet count as beneath; a link that
// points nowhere does not. Absolute names are never beneath.
bool resolvesBeneathWorkingFolder(const std::string& name);
// The host error code of the last failed call on this thread.
int lastError();

// A read or write running on the I/O thread.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() = 0;
    // False when the time ran out first.
    virtual bool wait(uint32_t milliseconds) = 0;
    // Waits for the end; the bytes transferred or -1.
    virtual int64_t result() = 0;
};

std::shared_ptr<AsyncOperation> startAsyncRead(FileHandle file, void* buffer, uint32_t count, uint64_t offset);
std::shared_ptr<AsyncOperation> startAsyncWrite(FileHandle file, const void* buffer, uint32_t count,
                                                uint64_t offset);

// Change-notification filter bits, as the engine gives them.
enum ChangeFilterBits : uint32_t {
    CFFileName = 0x01,
    CFDirectoryName = 0x02,
    CFAttributes = 0x04,
    CFSize = 0x08,
    CFLastWrite = 0x10,
};

using ChangeWatchHandle = int;
constexpr ChangeWatchHandle c_invalidWatch = -1;

ChangeWatchHandle startChangeWatch(const std::string& directory, bool subtree, uint32_t filter);
// Whether a change of the watched kinds happened since the last poll; never blocks.
bool pollChangeWatch(ChangeWatchHandle watch);
void closeChangeWatch(ChangeWatchHandle watch);

} // namespace tovi::platform
