/*
 * Maps engine names to host paths and works on the files there, through whole-file calls or
 * through a Win32FileStream that open hands out. A name passes two steps: resolveName for
 * separators and roots, then platform::resolvePath for the host. A stream has a main handle, whose
 * position serves read, write and seek, and for readable OOAsync streams a second handle for
 * overlapped transfers at explicit offsets. Overlapped reads must be ended before the stream
 * closes, and m_pending lets close wait for transfers still running. Directory watches are a
 * separate list that update polls.
 */
#include "Engine/IoFile/Win32FileSystem.h"

#include <map>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/BufferedStream.h"
#include "Engine/IoFile/FileManager.h"
#include "Platform/PlatformSafeFile.h"

namespace tovi::kov2 {

namespace {

const char* const c_win32FileSystemSource = "Engine\\IoFile\\Win32FileSystem";

// Async reads up to this size are done at once rather than overlapped.
constexpr uint32_t c_asyncReadThreshold = 500;
// The longest time finish waits for an overlapped transfer before it asks for the result: 100
// seconds.
constexpr uint32_t c_endWaitMilliseconds = 100000;

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

// "a" becomes "a\", while "a\" and "a/" stay as they are. An empty path becomes a lone "\", which
// listDirectory still treats as relative.
std::string withTrailingBackslash(std::string path)
{
    if (path.empty() || !isPathSeparator(path.back()))
        path += '\\';
    return path;
}

void fillInfo(const std::string& name, const platform::FileStat& st, FileInfo& info)
{
    info.name = name;
    info.isDirectory = st.isDirectory;
    info.size = uint32_t(st.size);
    info.creationTime = st.creationTime;
    info.lastAccessTime = st.lastAccessTime;
    info.lastWriteTime = st.lastWriteTime;
}

} // namespace

// ---- Win32FileSystem ----

Win32FileSystem::~Win32FileSystem()
{
    for (ChangeWatch& watch : m_watches)
        platform::closeChangeWatch(watch.handle);
}

// Roots are four letters followed by ":\", so the rest of the name starts at index 6. The root
// folder is put in front as it is, without adding a separator: with the temp root "D:\t\",
// "temp:/a/b.txt" becomes "D:\t\a\b.txt". A name with an unknown root keeps it and only has its
// slashes turned.
std::string Win32FileSystem::resolveName(const std::string& name) const
{
    std::string result = name;
    for (char& c : result)
        if (c == '/')
            c = '\\';
    if (result.size() >= 3 && result[1] == ':' && result[2] == '\\')
        return result; // a drive path
    if (result.size() < 6 || result[4] != ':' || result[5] != '\\')
        return result;
    std::string prefix = result.substr(0, 4);
    if (equalsNoCase(prefix, "temp"))
        return m_tempRoot + result.substr(6);
    if (equalsNoCase(prefix, "pers"))
        return m_persRoot + result.substr(6);
    if (equalsNoCase(prefix, "user"))
        return m_userRoot + result.substr(6);
    return result;
}

// For names as callers give them. Code that already holds a resolved name, such as openFile, calls
// platform::resolvePath directly.
std::string Win32FileSystem::hostPath(const std::string& name) const
{
    return platform::resolvePath(resolveName(name));
}

void Win32FileSystem::createDirectories(const std::string& path) const
{
    std::string resolved = withTrailingBackslash(resolveName(path));
    // Every separator ends one folder: "a\b\c" gets a trailing one and yields "a", "a\b" and
    // "a\b\c", parents first. Starting at 1 and skipping doubled separators avoids empty steps.
    // Results are ignored because folders that already exist are the usual case.
    for (size_t i = 1; i < resolved.size(); ++i)
        if (resolved[i] == '\\' && resolved[i - 1] != '\\')
            platform::createDirectory(platform::resolvePath(resolved.substr(0, i)));
}

INonlinearStream* Win32FileSystem::open(const std::string& name, int mode, int access, uint32_t options)
{
    Win32FileStream* stream = new Win32FileStream(this);
    if (!stream->openFile(resolveName(name), mode, access, options)) {
        stream->release();
        return nullptr;
    }
    // Only a plain read of an existing file is wrapped. OONoFollow alone does not prevent the
    // wrapping, as just the OOAsync and OOUnbuffered bits are tested.
    if (mode != OMOpenExisting || access != OARead || (options & (OOAsync | OOUnbuffered)) != 0)
        return stream;

    IBase* created = classManager->createInstance(BufferedStream::c_classId, IBufferedStream::c_iid, nullptr);
    if (created == nullptr)
        return stream; // no buffered stream class: the bare stream still works
    IBufferedStream* buffered = static_cast<IBufferedStream*>(created);
    buffered->setStream(static_cast<INonlinearStream*>(stream));
    stream->release(); // the buffered stream holds it now
    return queryInterfaceAs<INonlinearStream>(buffered);
}

bool Win32FileSystem::exists(const std::string& name)
{
    static unsigned s_profileSlot = Profiler::NoTimerId;
    ProfileScope profile("Win32FileSystem_fileExists", &s_profileSlot);
    loadStatOpen(name);
    platform::FileStat st;
    // True for directories as well as files, since the kind in st is not looked at.
    return platform::statPath(hostPath(name), st);
}

bool Win32FileSystem::deleteFile(const std::string& name) { return platform::deleteFile(hostPath(name)); }

bool Win32FileSystem::moveFile(const std::string& from, const std::string& to)
{
    return platform::moveFile(hostPath(from), hostPath(to));
}

bool Win32FileSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    return platform::copyFile(hostPath(from), hostPath(to), failIfExists);
}

// False means the file could not be opened. Otherwise the result is true and bytesRead tells how
// much arrived: a file of 100 bytes with a buffer of 64 gives 64. The bare stream is used because
// a single read needs no buffering.
bool Win32FileSystem::readFile(const std::string& name, void* buffer, uint32_t bufferSize, uint32_t& bytesRead)
{
    bytesRead = 0;
    Win32FileStream* stream = new Win32FileStream(this);
    if (!stream->openFile(resolveName(name), OMOpenExisting, OARead, 0)) {
        stream->release();
        return false;
    }
    uint32_t size = stream->getSize();
    bytesRead = stream->read(buffer, size < bufferSize ? size : bufferSize);
    stream->release();
    return true;
}

bool Win32FileSystem::writeFile(const std::string& name, const void* data, uint32_t size, bool overwrite)
{
    std::string resolved = resolveName(name);
    size_t slash = resolved.find_last_of('\\');
    // The folders must exist before the open below, which makes just the file itself.
    if (slash != std::string::npos)
        createDirectories(resolved.substr(0, slash));
    // Without overwrite, CreateNew makes the open fail when the file is already there, so its
    // contents stay untouched.
    platform::FileHandle file = platform::openFile(
        platform::resolvePath(resolved),
        overwrite ? platform::FileDisposition::CreateAlways : platform::FileDisposition::CreateNew, false, true);
    if (file == platform::c_invalidFile)
        return false;
    int64_t written = size > 0 ? platform::writeFile(file, data, size) : 0;
    platform::closeFile(file);
    // A short write counts as failure. Testing the sign first keeps a negative error value from
    // turning into a huge unsigned number.
    return written > 0 && uint64_t(written) == size;
}

// Collects one level into a sorted map, recursing for sub-directories, then appends the map to
// list. Names are relative to the directory asked for: a folder "a" holding "b.txt" gives "a" and
// "a\b.txt".
uint32_t Win32FileSystem::listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list)
{
    std::string resolved = withTrailingBackslash(resolveName(directory));
    // Relative names are listed below the working folder; on this host an
    // absolute path starts with a separator where a drive letter would be.
    bool absolute = resolved.size() >= 2 && resolved[0] == '\\';
    // An empty directory arrives here as "\", too short to count as absolute, and so lists the
    // working folder.
    if (!absolute)
        resolved = platform::currentDirectory() + "\\" + resolved;

    std::vector<platform::DirectoryEntry> entries;
    platform::listDirectoryEntries(platform::resolvePath(resolved), entries);

    // Names that differ only in case collapse into the first one found.
    std::map<std::string, FileInfo, PathLessNoCase> found;
    // Sub-directories are listed below the argument joined with a separator,
    // also when the argument has none at its end.
    std::string base = directory;
    if (!base.empty() && !isPathSeparator(base.back()))
        base += '\\';
    for (const platform::DirectoryEntry& entry : entries) {
        // Leaves out "." and "..", which would make the recursion endless, and with them all other
        // names that start with a dot.
        if (entry.name.empty() || entry.name[0] == '.')
            continue;
        FileInfo info;
        fillInfo(entry.name, entry.stat, info);
        // emplace does not replace an existing key, which is what keeps the first of two names
        // differing in case.
        found.emplace(info.name, info);
        // Links to folders are listed but not entered: a link to a folder
        // above would make the walk endless.
        if (entry.stat.isDirectory && recursive && !entry.isLink) {
            std::vector<FileInfo> inner;
            // Passes the unresolved base, because the inner call resolves its argument itself. The
            // fresh vector keeps the inner names apart until they get their prefix.
            listDirectory(base + entry.name + "\\", true, inner);
            for (FileInfo& sub : inner) {
                // The prefix has to be added before the emplace, since the full relative name is
                // the key.
                sub.name = entry.name + "\\" + sub.name;
                found.emplace(sub.name, sub);
            }
        }
    }
    for (auto& [key, info] : found)
        list.push_back(std::move(info));
    // Counts the whole list, including entries the caller had in it before the call.
    return uint32_t(list.size());
}

bool Win32FileSystem::getFileInfo(const std::string& name, FileInfo& info)
{
    std::string path = hostPath(name);
    platform::FileStat st;
    if (!platform::statPath(path, st)) {
        // A failed call clears info, so nothing from an earlier use remains.
        info = FileInfo();
        return false;
    }
    // Trailing separators would leave an empty last part: "/x/dir/" is cut to "/x/dir" and gives
    // the name "dir". A lone "/" is not cut down to nothing.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.find_last_of('/');
    fillInfo(slash == std::string::npos ? path : path.substr(slash + 1), st, info);
    return true;
}

bool Win32FileSystem::getFullPath(std::string& name)
{
    std::string full = platform::fullPath(name);
    // On failure name keeps its old value.
    if (full.empty())
        return false;
    name = full;
    return true;
}

void Win32FileSystem::update()
{
    // By index: a listener may add or remove listeners from its callback.
    for (size_t i = 0; i < m_watches.size(); ++i) {
        if (!platform::pollChangeWatch(m_watches[i].handle))
            continue;
        // The copy holds the listener while it runs.
        const ChangeWatch watch = m_watches[i];
        // The listener gets back the values it registered with, the directory in its original
        // spelling. It learns that something changed there, not which file.
        watch.listener->onFileChange(watch.directory, watch.watchSubtree, watch.filter);
    }
}

bool Win32FileSystem::addListener(IFileChangeListener* listener, const std::string& directory, int watchSubtree,
                                  uint32_t filter)
{
    if (listener == nullptr) {
        DebugMessage(DTAssert, c_win32FileSystemSource, __LINE__, "listener != 0");
        return false;
    }
    std::string resolved = resolveName(directory);
    // An empty directory means the working folder, where relative names live.
    std::string host = resolved.empty() ? std::string(".") : platform::resolvePath(withTrailingBackslash(resolved));
    // Only the low five filter bits reach the platform. The entry stores the filter unmasked, and
    // that value goes to the callback.
    platform::ChangeWatchHandle handle = platform::startChangeWatch(host, watchSubtree != 0, filter & 0x1f);
    if (handle == platform::c_invalidWatch)
        return false;
    // Nothing checks for an earlier entry: adding the same listener twice makes two watches, each
    // with its own handle and its own callbacks.
    m_watches.push_back(
        ChangeWatch{RefPtr<IFileChangeListener>::share(listener), directory, watchSubtree, filter, handle});
    return true;
}

// Removes the first watch of the listener and stops, so a listener added for two directories needs
// two calls. An unknown listener changes nothing.
void Win32FileSystem::removeListener(IFileChangeListener* listener)
{
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        if (it->listener.get() != listener)
            continue;
        platform::closeChangeWatch(it->handle);
        // Released after the watch is gone, in case the listener calls back.
        RefPtr<IFileChangeListener> held = std::move(it->listener);
        m_watches.erase(it);
        // The erase has invalidated the iterator, so the loop must not go on.
        return;
    }
}

// ---- Win32FileStream ----

Win32FileStream::Win32FileStream(Win32FileSystem* fileSystem) : m_fileSystem(RefPtr<Win32FileSystem>::share(fileSystem))
{
}

Win32FileStream::~Win32FileStream() { close(); }

// Also runs when nothing is open: openFile calls it first, and the destructor calls it after a
// failed open. Setting both handles to invalid makes a second call harmless and makes later reads
// and writes return 0.
void Win32FileStream::close()
{
    // The flag is set just for overlapped reads. Overlapped writes still running are waited for
    // below without an assertion.
    if (m_asyncReadInProgress) {
        DebugMessage(DTAssert, c_win32FileSystemSource, __LINE__, "m_asyncLoadingInProgress == false")
            << "Cannot close before calling endRead: " << m_name;
        m_asyncReadInProgress = false;
    }
    // Transfers still running use the handles and the caller's buffers.
    for (auto& op : m_pending)
        op->result();
    m_pending.clear();
    platform::closeFile(m_asyncFile);
    platform::closeFile(m_file);
    m_asyncFile = platform::c_invalidFile;
    m_file = platform::c_invalidFile;
}

// Reuses the stream object: whatever was open is closed first. The open is counted in the
// statistics before the arguments are checked, so failed attempts count too. m_name, m_access and
// m_options are kept for clone and for the access tests in the transfer methods.
bool Win32FileStream::openFile(const std::string& name, int mode, int access, uint32_t options)
{
    close();
    static unsigned s_profileSlot = Profiler::NoTimerId;
    ProfileScope profile("Win32FileSystem_open", &s_profileSlot);
    loadStatFileOpened();
    loadStatOpen(name);
    m_name = name;
    m_access = access;
    m_options = options;
    // Keeps mode inside the four-entry table below, which it indexes.
    if (mode < 0 || mode > 3 || access < 0 || access > 2)
        return false;
    // Branches off before the folder creation and the second open below. Such a stream has no
    // async handle and does its offset transfers at once, even with OOAsync.
    if ((options & OONoFollow) != 0)
        return openNoFollow(name, mode, access);
    if (mode == OMCreate || mode == OMCreateNew) {
        size_t slash = name.find_last_of('\\');
        if (slash != std::string::npos)
            m_fileSystem->createDirectories(name.substr(0, slash));
    }
    // The order must follow the mode values: mode 2, OMOpenExisting, picks the third entry.
    static const platform::FileDisposition dispositions[] = {
        platform::FileDisposition::CreateAlways, platform::FileDisposition::CreateNew,
        platform::FileDisposition::OpenExisting, platform::FileDisposition::OpenAlways};
    // Three access values give two flags: OARead sets read, OAWrite sets write, and the remaining
    // one sets both.
    bool read = access != OAWrite;
    bool write = access != OARead;
    std::string host = platform::resolvePath(name);
    m_file = platform::openFile(host, dispositions[mode], read, write);
    if (m_file == platform::c_invalidFile)
        return false;
    if ((options & OOAsync) != 0 && access != OAWrite) {
        // The first open has already applied the mode, so this one takes the file as it is.
        // Repeating CreateAlways would empty it again, and CreateNew would fail on the file just
        // made.
        m_asyncFile = platform::openFile(host, platform::FileDisposition::OpenExisting, read, write);
        if (m_asyncFile == platform::c_invalidFile) {
            DebugMessage(DTDebug, c_win32FileSystemSource, __LINE__)
                << "Error opening async file \"" << name << "\", error: " << platform::lastError();
            // Gives up the main handle too, so a failed open leaves the stream with none.
            close();
            return false;
        }
    }
    return true;
}

// Handles OMCreate and OMOpenExisting. For the other two modes m_file stays invalid, as close left
// it, and the result is false.
bool Win32FileStream::openNoFollow(const std::string& name, int mode, int access)
{
    std::string base, below;
    platform::splitBelowBase(platform::resolvePath(name), base, below);
    if (mode == OMCreate) {
        // The folders come first: for "a/b/c.txt" below the base, "a/b" is made and then the file.
        // A name without a slash needs none.
        size_t slash = below.rfind('/');
        if (slash != std::string::npos && !platform::createFoldersBelow(base, below.substr(0, slash)))
            return false;
        m_file = platform::createFileBelow(base, below, 0644);
    } else if (mode == OMOpenExisting) {
        m_file = platform::openFileBelow(base, below, access != OAWrite, access != OARead);
    }
    return m_file != platform::c_invalidFile;
}

uint32_t Win32FileStream::read(void* buffer, uint32_t count)
{
    if (count == 0)
        return 0;
    if (buffer == nullptr) {
        DebugMessage(DTAssert, c_win32FileSystemSource, __LINE__, "buffer != 0") << "Can't read to a NULL buffer";
        return 0;
    }
    if (m_access == OAWrite || m_file == platform::c_invalidFile)
        return 0;
    int64_t n = platform::readFile(m_file, buffer, count);
    // Errors and the end of the file both give 0, so the caller cannot tell them apart.
    if (n < 0)
        return 0;
    loadStatBytesRead(uint32_t(n));
    return uint32_t(n);
}

uint32_t Win32FileStream::write(const void* buffer, uint32_t count)
{
    if (count == 0)
        return 0;
    if (buffer == nullptr) {
        DebugMessage(DTAssert, c_win32FileSystemSource, __LINE__, "buffer != 0") << "Can't write to a NULL buffer";
        return 0;
    }
    if (m_access == OARead || m_file == platform::c_invalidFile)
        return 0;
    // May return less than count after a partial write; an error gives 0.
    int64_t n = platform::writeFile(m_file, buffer, count);
    return n < 0 ? 0 : uint32_t(n);
}

bool Win32FileStream::skip(uint32_t count)
{
    // The count is not cut to the bytes left, unlike in MemStream::skip.
    return m_file != platform::c_invalidFile && platform::seekFile(m_file, int64_t(count), SOCurrent);
}

uint32_t Win32FileStream::getBytesLeft()
{
    uint32_t size = getSize();
    uint32_t position = getPosition();
    // The position can lie past the end after a seek. With size 100 and position 120 the plain
    // difference would wrap to a huge number, so 0 is returned.
    return position < size ? size - position : 0;
}

IStream* Win32FileStream::clone()
{
    Win32FileStream* copy = new Win32FileStream(m_fileSystem.get());
    // Opens the file by name with OMOpenExisting whatever the original mode was, so cloning a
    // stream that created its file does not empty it. The copy has its own handles and does not
    // take over the position.
    copy->openFile(m_name, OMOpenExisting, m_access, m_options);
    return static_cast<INonlinearStream*>(copy);
}

bool Win32FileStream::seek(int origin, int32_t offset)
{
    // The origin goes to the platform unchanged, so the SO values and those seekFile expects must
    // agree.
    return m_file != platform::c_invalidFile && platform::seekFile(m_file, offset, origin);
}

uint32_t Win32FileStream::getPosition()
{
    uint64_t position = 0;
    // 0 also stands for a closed stream or a failed query, not just for the start of the file.
    if (m_file == platform::c_invalidFile || !platform::filePosition(m_file, position))
        return 0;
    return uint32_t(position);
}

uint32_t Win32FileStream::getSize()
{
    uint64_t size = 0;
    if (m_file == platform::c_invalidFile || !platform::fileSize(m_file, size))
        return 0;
    return uint32_t(size);
}

IAsyncRequest* Win32FileStream::startOverlapped(std::shared_ptr<platform::AsyncOperation> op)
{
    // Forget transfers that are over; keep the rest for close().
    std::erase_if(m_pending, [](const auto& p) { return p->isDone(); });
    // The list and the request share the operation. It therefore outlives a request released
    // early, and close can still wait for it.
    m_pending.push_back(op);
    return new Win32AsyncRequest(std::move(op));
}

// Returns null when no transfer was started or nothing was read, the end of the file included, so
// callers must test the result before endRead. An overlapped read fills the buffer later, so the
// buffer has to stay valid until then.
IAsyncRequest* Win32FileStream::beginRead(void* buffer, uint32_t offset, uint32_t count)
{
    if (count == 0)
        return nullptr;
    if (buffer == nullptr) {
        DebugMessage(DTAssert, c_win32FileSystemSource, __LINE__, "buffer != 0") << "Can't read to a NULL buffer";
        return nullptr;
    }
    if (m_access == OAWrite || m_file == platform::c_invalidFile)
        return nullptr;
    // On an async stream 500 bytes are still read at once and 501 go overlapped.
    if ((m_options & OOAsync) != 0 && count > c_asyncReadThreshold && m_asyncFile != platform::c_invalidFile) {
        m_asyncReadInProgress = true;
        // The real count is not known yet, so the requested one is reported. The immediate path
        // below reports what was read.
        loadStatBytesRead(count);
        return startOverlapped(platform::startAsyncRead(m_asyncFile, buffer, count, offset));
    }
    // At once, at the offset: the stream's own position does not move.
    int64_t n = platform::readFileAt(m_file, buffer, count, offset);
    if (n < 1)
        return nullptr;
    loadStatBytesRead(uint32_t(n));
    return new Win32AsyncRequest(uint32_t(n));
}

// Has no size threshold like beginRead: with a second handle even one byte goes overlapped. The
// data must stay unchanged until the write is over.
IAsyncRequest* Win32FileStream::beginWrite(const void* buffer, uint32_t offset, uint32_t count)
{
    if (count == 0)
        return nullptr;
    if (buffer == nullptr) {
        DebugMessage(DTAssert, c_win32FileSystemSource, __LINE__, "buffer != 0") << "Can't write to a NULL buffer";
        return nullptr;
    }
    if (m_access == OARead || m_file == platform::c_invalidFile)
        return nullptr;
    // A write-only stream has no second handle: its writes are done at once.
    if ((m_options & OOAsync) != 0 && m_asyncFile != platform::c_invalidFile)
        return startOverlapped(platform::startAsyncWrite(m_asyncFile, buffer, count, offset));
    int64_t n = platform::writeFileAt(m_file, buffer, count, offset);
    if (n < 1)
        return nullptr;
    return new Win32AsyncRequest(uint32_t(n));
}

// Shared end of reads and writes. An immediate request already carries its count; an overlapped
// one is waited for and its result fetched, with errors turned into 0. The cast requires a request
// made by this class's begin methods, and the request is not released here.
uint32_t Win32FileStream::finish(IAsyncRequest* request)
{
    auto* r = static_cast<Win32AsyncRequest*>(request);
    if (!r->isOverlapped())
        return r->getByteCount();
    if (!r->isDone())
        r->wait(c_endWaitMilliseconds);
    int64_t n = r->getOperation()->result();
    return n < 0 ? 0 : uint32_t(n);
}

uint32_t Win32FileStream::endRead(IAsyncRequest* request)
{
    if (request == nullptr) {
        DebugMessage(DTAssert, c_win32FileSystemSource, __LINE__, "result != 0");
        return 0;
    }
    // Marks the read as claimed, which lets close run without its assertion. Immediate requests
    // never set the flag, so they leave it alone.
    if (static_cast<Win32AsyncRequest*>(request)->isOverlapped())
        m_asyncReadInProgress = false;
    return finish(request);
}

uint32_t Win32FileStream::endWrite(IAsyncRequest* request)
{
    if (request == nullptr) {
        DebugMessage(DTAssert, c_win32FileSystemSource, __LINE__, "result != 0");
        return 0;
    }
    // The read flag is not touched, as ending a write says nothing about a read still open.
    return finish(request);
}

} // namespace tovi::kov2
