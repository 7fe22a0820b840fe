/*
 * Maps engine names onto host files and wraps the system calls that open, transfer, move, list and
 * watch them. resolvePath turns to findNameNoCase for a component that is missing as written.
 * Failing system calls store errno through fail in a per-thread variable that lastError returns.
 * The synchronous transfers share transferAll, and the asynchronous ones run the same positioned
 * calls from a queue on one thread. Change watches live in a map keyed by inotify descriptor and
 * guarded by g_watchMutex, from startChangeWatch until closeChangeWatch.
 */
#include "Platform/PlatformFile.h"

#include "Platform/PlatformDirectoryCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tovi::platform {

namespace {

// One code per thread, so a transfer that fails on the I/O thread leaves the caller's code alone.
// Success does not reset it.
thread_local int t_fileLastError = 0;

// Must run directly after the failing system call, since another call such as close may overwrite
// errno.
bool fail()
{
    t_fileLastError = errno;
    return false;
}

// lstat looks at the entry itself, so a link that points nowhere still counts as existing.
bool pathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t c_epochDifference = 116444736000000000ull;

// The sum is signed so that times before 1970 work: seconds -1 with nanoseconds 999999900 gives
// -10000000 + 9999999 = -1, one tick before the 1970 value.
uint64_t fileTime(int64_t seconds, int64_t nanoseconds)
{
    int64_t ticks = seconds * 10000000 + nanoseconds / 100;
    return uint64_t(int64_t(c_epochDifference) + ticks);
}

void fillStat(const struct statx& sx, FileStat& out)
{
    out.isDirectory = S_ISDIR(sx.stx_mode);
    out.size = sx.stx_size;
    out.lastAccessTime = fileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    out.lastWriteTime = fileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // Not every file system records a birth time; the change time stands in.
    if (sx.stx_mask & STATX_BTIME)
        out.creationTime = fileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    else
        out.creationTime = fileTime(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec);
}

bool statAt(int dirFd, const char* path, FileStat& out)
{
    struct statx sx;
    if (::statx(dirFd, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return fail();
    fillStat(sx, out);
    return true;
}

} // namespace

// Builds the result component by component, so each lookup runs in a directory whose case is
// already corrected. With data/maps on disk, Data/Maps/New.txt grows to data, then data/maps, and
// New.txt is appended as given if nothing there matches it.
std::string resolvePath(const std::string& name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || pathExists(path))
        return path;

    bool absolute = path[0] == '/';
    bool trailing = path.back() == '/';
    std::string result = absolute ? "/" : "";
    bool missing = false;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        // Saved before the separator is added, so the lookup gets "data" rather than "data/", and
        // an empty string for the first component of a relative path, which stands for the working
        // folder.
        std::string directory = result;
        if (!result.empty() && result.back() != '/')
            result += '/';
        // After the first missing component, the later ones skip both the check and the lookup.
        if (!missing && component != "." && component != ".." && !pathExists(result + component)) {
            std::string found;
            if (findNameNoCase(directory, component, found))
                component = found;
            else
                missing = true; // the rest is created as named
        }
        result += component;
    }
    if (trailing && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

bool statPath(const std::string& path, FileStat& out)
{
    if (path.empty())
        return false;
    return statAt(AT_FDCWD, path.c_str(), out);
}

// Appends to out without clearing it. Entries are examined relative to the open directory's
// descriptor, so no path has to be joined.
bool listDirectoryEntries(const std::string& directory, std::vector<DirectoryEntry>& out)
{
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr)
        return fail();
    int fd = ::dirfd(dir);
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        DirectoryEntry entry;
        entry.name = e->d_name;
        // Describes the entry itself, which is needed to recognise a link, since statAt follows
        // it.
        struct stat own;
        if (::fstatat(fd, e->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished while listing
        entry.isLink = S_ISLNK(own.st_mode);
        // A link is described by what it points to; a dangling one is left out.
        if (!statAt(fd, e->d_name, entry.stat))
            continue;
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

namespace {

// Opens a regular file only: a FIFO or device could block the caller or act
// on being opened, and a directory is not a file to read or write. The
// non-blocking open makes a FIFO fail at once instead of waiting for a peer.
int openRegular(const std::string& path, int flags, struct stat& st)
{
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail();
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        fail(); // the error before st is looked at
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set by hand after close, because no system call failed here and errno holds no cause.
        t_fileLastError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Non-blocking mode was wanted for the open alone, so it is cleared before the descriptor is
    // handed out.
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

} // namespace

// CreateNew relies on O_EXCL to fail when the name is taken; OpenExisting adds no flag, so a
// missing file is an error. With neither read nor write asked for, the file opens for reading. The
// caller owns the handle and ends it with closeFile.
FileHandle openFile(const std::string& path, FileDisposition disposition, bool read, bool write)
{
    int flags = 0;
    if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    switch (disposition) {
    case FileDisposition::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileDisposition::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case FileDisposition::OpenExisting:
        break;
    case FileDisposition::OpenAlways:
        flags |= O_CREAT;
        break;
    }
    // O_TRUNC needs write access on the host; the engine may create a file
    // that it opens for reading only.
    if ((flags & O_TRUNC) && !write)
        flags = (flags & ~O_ACCMODE) | O_RDWR;
    struct stat st;
    int fd = openRegular(path, flags, st);
    return fd < 0 ? c_invalidFile : fd;
}

void closeFile(FileHandle file)
{
    if (file != c_invalidFile)
        ::close(file);
}

namespace {

// Repeats a transfer until count bytes moved or an error; a read also stops
// at the end of the file. The bytes moved, or -1 for an error before any.
template <class Step>
int64_t transferAll(uint32_t count, bool isRead, Step step)
{
    // The system may move fewer bytes than asked, so step is called again with the count so far. A
    // read of 100 bytes that gets 60 and then 0 returns 60.
    uint64_t done = 0;
    while (done < count) {
        ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail();
            // Bytes already moved take precedence over the error, so a failure midway shows as a
            // short count, with its code in lastError.
            return done > 0 ? int64_t(done) : -1;
        }
        if (n == 0 && isRead)
            break;
        done += uint64_t(n);
    }
    return int64_t(done);
}

} // namespace

int64_t readFile(FileHandle file, void* buffer, uint32_t count)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    return transferAll(count, true, [&](uint64_t done) { return ::read(file, out + done, count - done); });
}

int64_t writeFile(FileHandle file, const void* buffer, uint32_t count)
{
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    return transferAll(count, false, [&](uint64_t done) { return ::write(file, in + done, count - done); });
}

int64_t readFileAt(FileHandle file, void* buffer, uint32_t count, uint64_t offset)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Buffer and file offset advance together: from offset 4096 with 1000 bytes done, the next
    // pread starts at 5096.
    return transferAll(count, true,
                       [&](uint64_t done) { return ::pread(file, out + done, count - done, off_t(offset + done)); });
}

int64_t writeFileAt(FileHandle file, const void* buffer, uint32_t count, uint64_t offset)
{
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    return transferAll(count, false,
                       [&](uint64_t done) { return ::pwrite(file, in + done, count - done, off_t(offset + done)); });
}

bool seekFile(FileHandle file, int64_t offset, int origin)
{
    // Any origin other than 0 and 2 counts as the current position.
    int whence = origin == 0 ? SEEK_SET : origin == 2 ? SEEK_END : SEEK_CUR;
    if (::lseek(file, off_t(offset), whence) < 0)
        return fail();
    return true;
}

bool filePosition(FileHandle file, uint64_t& position)
{
    off_t p = ::lseek(file, 0, SEEK_CUR);
    if (p < 0)
        return fail();
    position = uint64_t(p);
    return true;
}

bool fileSize(FileHandle file, uint64_t& size)
{
    struct stat st;
    if (::fstat(file, &st) != 0)
        return fail();
    size = uint64_t(st.st_size);
    return true;
}

bool deleteFile(const std::string& path)
{
    // lstat keeps a link to a directory from looking like that directory, so the link itself is
    // unlinked and its target stays.
    struct stat st;
    // Removes files only, as the engine's delete does.
    if (::lstat(path.c_str(), &st) != 0)
        return fail();
    if (S_ISDIR(st.st_mode)) {
        t_fileLastError = EISDIR;
        return false;
    }
    if (::unlink(path.c_str()) != 0)
        return fail();
    return true;
}

bool moveFile(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes can mean that the flag or the call is unsupported, so they go on to the
    // fallback. Any other code, EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return fail();
    // File systems without the no-replace flag: check, then rename.
    if (pathExists(to)) {
        t_fileLastError = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
        return fail();
    return true;
}

bool copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    struct stat st;
    // The source is opened first, so a missing source neither creates nor empties the target.
    int in = openRegular(from, O_RDONLY, st);
    if (in < 0)
        return false;
    struct stat target;
    int out = openRegular(to, O_WRONLY | O_CREAT | (failIfExists ? O_EXCL : O_TRUNC), target);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<uint8_t> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        int64_t n = readFile(in, buffer.data(), uint32_t(buffer.size()));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // writeFile already repeats short writes, so a different count means that an error stopped
        // it.
        if (writeFile(out, buffer.data(), uint32_t(n)) != n) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // close can report a write error that was held back until now, so its result decides whether
    // the copy succeeded.
    if (::close(out) != 0)
        ok = fail();
    // The times are set after the last write, which would otherwise move the modification time
    // again. st was filled before the copy read anything, so the access time is the earlier one.
    // Failing to set them does not fail the copy.
    if (ok) {
        // A copy keeps the source's times, as the engine expects of a copy.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    }
    return ok;
}

bool createDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) != 0)
        return fail();
    return true;
}

std::string currentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        fail();
        return std::string();
    }
    return std::string(buffer.data());
}

// Works on the text alone, so ".." removes the part named before it even when that part is a link.
// In the working folder /w, maps/../saves/ leaves the parts w and saves and returns /w/saves/.
std::string fullPath(const std::string& name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || path[0] != '/')
        path = currentDirectory() + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // At the root there is nothing to remove and ".." is dropped: /../a becomes /a.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    // With no parts left the path is the root. Otherwise a trailing slash in name is put back,
    // because splitting lost it.
    if (result.empty())
        result.assign(1, '/');
    else if (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        result += '/';
    return result;
}

bool resolvesBeneathWorkingFolder(const std::string& name)
{
    std::string host = resolvePath(name);
    if (host.empty() || host[0] == '/')
        return false;
    // The longest part of the path that exists; what follows is made as named.
    std::string existing;
    size_t start = 0;
    while (start < host.size()) {
        size_t end = host.find('/', start);
        if (end == std::string::npos)
            end = host.size();
        if (end > start) {
            std::string next = host.substr(0, end);
            // A dangling link passes this test and ends up in existing; realpath then fails on it
            // and the answer stays false.
            if (!pathExists(next))
                break;
            existing = std::move(next);
        }
        start = end + 1;
    }
    if (existing.empty())
        return true;
    char* real = ::realpath(existing.c_str(), nullptr);
    char* base = ::realpath(".", nullptr);
    bool beneath = false;
    if (real != nullptr && base != nullptr) {
        size_t length = std::strlen(base);
        // The character after the prefix must end a component: with base /w/game, /w/game/maps
        // passes and /w/game2 does not. A base of "/" needs its own test, since real[1] is then
        // already part of a name.
        beneath = (length == 1 && base[0] == '/') ||
                  (std::strncmp(real, base, length) == 0 && (real[length] == '/' || real[length] == 0));
    }
    // realpath allocated both strings, and free accepts the null of a failed call.
    std::free(real);
    std::free(base);
    return beneath;
}

int lastError() { return t_fileLastError; }

// ---- asynchronous transfers ----

namespace {

// One transfer, shared by the caller and the I/O thread. m_mutex guards m_done and m_result; the
// other data is fixed at construction. The buffer is borrowed, so it and the file handle must stay
// valid until the operation is done.
class IoOperation final : public AsyncOperation {
public:
    IoOperation(FileHandle file, void* readBuffer, const void* writeBuffer, uint32_t count, uint64_t offset)
        : m_file(file), m_readBuffer(readBuffer), m_writeBuffer(writeBuffer), m_count(count), m_offset(offset)
    {
    }

    void run()
    {
        // Runs without m_mutex, so isDone and a timed wait can answer during the transfer. The
        // result is stored before m_done is set, under one lock, so whoever sees m_done also sees
        // the result.
        int64_t n = m_readBuffer != nullptr ? readFileAt(m_file, m_readBuffer, m_count, m_offset)
                                            : writeFileAt(m_file, m_writeBuffer, m_count, m_offset);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = n;
        m_done = true;
        m_doneSignal.notify_all();
    }

    bool isDone() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }

    bool wait(uint32_t milliseconds) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before sleeping, so a finished transfer returns true at once and
        // a wait of 0 is a plain poll.
        return m_doneSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_done; });
    }

    int64_t result() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_doneSignal.wait(lock, [this] { return m_done; });
        return m_result;
    }

private:
    FileHandle m_file;
    void* m_readBuffer;
    const void* m_writeBuffer;
    uint32_t m_count;
    uint64_t m_offset;
    std::mutex m_mutex;
    std::condition_variable m_doneSignal;
    bool m_done = false;
    int64_t m_result = -1;
};

// One thread carries out the queued transfers in order, started on first use.
class IoThread {
public:
    // Stopping does not discard work: loop leaves only once the queue is empty, so transfers
    // already submitted are carried out before join returns.
    ~IoThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    void submit(std::shared_ptr<IoOperation> op)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Started under the lock, so the new thread cannot look at the queue before the operation
        // is in it.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        m_queue.push_back(std::move(op));
        m_wake.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::shared_ptr<IoOperation> op;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                // The wait ends with an empty queue only when m_stop is set, so this is the loop's
                // one way out.
                if (m_queue.empty())
                    return;
                op = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Outside the lock, so submit need not wait for a transfer. The shared pointer keeps
            // the operation alive even if the caller has dropped its own.
            op->run();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<IoOperation>> m_queue;
    std::thread m_thread;
    bool m_stop = false;
};

IoThread& ioThread()
{
    static IoThread thread;
    return thread;
}

} // namespace

std::shared_ptr<AsyncOperation> startAsyncRead(FileHandle file, void* buffer, uint32_t count, uint64_t offset)
{
    auto op = std::make_shared<IoOperation>(file, buffer, nullptr, count, offset);
    ioThread().submit(op);
    return op;
}

std::shared_ptr<AsyncOperation> startAsyncWrite(FileHandle file, const void* buffer, uint32_t count,
                                                uint64_t offset)
{
    auto op = std::make_shared<IoOperation>(file, nullptr, buffer, count, offset);
    ioThread().submit(op);
    return op;
}

// ---- change notification ----

namespace {

// The directories map turns the descriptor in an event back into a path, which is needed to reach
// a new subdirectory.
struct Watch {
    bool subtree = false;
    uint32_t filter = 0;
    std::map<int, std::string> directories; // watch descriptor -> path
};

std::mutex g_watchMutex;
std::map<int, Watch> g_watches; // by inotify descriptor

uint32_t inotifyMask(uint32_t filter, bool subtree)
{
    uint32_t mask = 0;
    if (filter & (CFFileName | CFDirectoryName))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & CFAttributes)
        mask |= IN_ATTRIB;
    // Size and last write ask for the same two events; relevant tells them apart afterwards.
    if (filter & (CFSize | CFLastWrite))
        mask |= IN_MODIFY | IN_CLOSE_WRITE;
    if (subtree)
        mask |= IN_CREATE; // to follow new subdirectories
    return mask | IN_ONLYDIR;
}

// Watches first and lists second, so a subdirectory created in between is still listed or
// reported. Being both does no harm: inotify returns the same descriptor for the same directory,
// and the map entry is written again. A directory that cannot be watched is skipped with
// everything below it.
void addWatchTree(int fd, Watch& watch, const std::string& directory)
{
    int wd = ::inotify_add_watch(fd, directory.c_str(), inotifyMask(watch.filter, watch.subtree));
    if (wd < 0)
        return;
    watch.directories[wd] = directory;
    if (!watch.subtree)
        return;
    std::vector<DirectoryEntry> entries;
    listDirectoryEntries(directory, entries);
    // Links are not followed: a link to a folder above would never end.
    for (const DirectoryEntry& e : entries)
        if (e.stat.isDirectory && !e.isLink)
            addWatchTree(fd, watch, directory + "/" + e.name);
}

// Whether one event is of a kind the filter asked for.
bool relevant(uint32_t mask, uint32_t filter)
{
    bool isDir = (mask & IN_ISDIR) != 0;
    // A subtree watch receives IN_CREATE even when no name filter was given, so that it can grow;
    // such events are turned down here.
    if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
        return (filter & (isDir ? CFDirectoryName : CFFileName)) != 0;
    if (mask & IN_ATTRIB)
        return (filter & CFAttributes) != 0;
    if (mask & IN_MODIFY)
        return (filter & (CFSize | CFLastWrite)) != 0;
    // Closing after writing counts as a last write but not as a size change, so with CFSize alone
    // only IN_MODIFY reports.
    if (mask & IN_CLOSE_WRITE)
        return (filter & CFLastWrite) != 0;
    return false;
}

} // namespace

ChangeWatchHandle startChangeWatch(const std::string& directory, bool subtree, uint32_t filter)
{
    std::string dir = directory;
    // Child paths are joined with a slash, so trailing ones are cut: maps// becomes maps, while /
    // stays.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir.empty())
        dir.assign(1, '.');
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        fail();
        return c_invalidWatch;
    }
    Watch watch;
    watch.subtree = subtree;
    watch.filter = filter;
    addWatchTree(fd, watch, dir);
    // The map is empty only when the top directory itself could not be watched, and errno still
    // comes from that attempt. Subdirectories that fail do not fail the start.
    if (watch.directories.empty()) {
        fail();
        ::close(fd);
        return c_invalidWatch;
    }
    std::lock_guard<std::mutex> lock(g_watchMutex);
    g_watches[fd] = std::move(watch);
    return fd;
}

bool pollChangeWatch(ChangeWatchHandle handle)
{
    // Held for the whole poll, so closeChangeWatch cannot close the descriptor while it is being
    // read.
    std::lock_guard<std::mutex> lock(g_watchMutex);
    auto it = g_watches.find(handle);
    if (it == g_watches.end())
        return false;
    Watch& watch = it->second;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    // Reads on after a change is found, so several changes collapse into one true and the next
    // poll reports only later ones.
    for (;;) {
        ssize_t n = ::read(handle, buffer, sizeof(buffer));
        if (n <= 0)
            break; // EAGAIN: nothing more pending
        for (ssize_t at = 0; at < n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (relevant(e->mask, watch.filter))
                changed = true;
            // A new subdirectory joins the tree whatever the filter says, so that changes inside
            // it are seen later.
            if (watch.subtree && (e->mask & IN_CREATE) && (e->mask & IN_ISDIR) && e->len > 0) {
                auto dir = watch.directories.find(e->wd);
                if (dir != watch.directories.end())
                    addWatchTree(handle, watch, dir->second + "/" + e->name);
            }
            // The kernel has removed this watch, for instance because the directory was deleted,
            // so its descriptor no longer stands for a path.
            if (e->mask & IN_IGNORED)
                watch.directories.erase(e->wd);
        }
    }
    return changed;
}

void closeChangeWatch(ChangeWatchHandle handle)
{
    std::lock_guard<std::mutex> lock(g_watchMutex);
    // Handles that are not in the map, c_invalidWatch included, are ignored.
    if (g_watches.erase(handle) != 0)
        ::close(handle);
}

} // namespace tovi::platform
