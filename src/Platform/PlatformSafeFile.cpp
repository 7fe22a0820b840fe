/*
 * Creates, replaces, opens and removes files by walking from a base folder one descriptor at a
 * time. splitName checks the relative name, openFolders opens each folder relative to the one
 * before it, and the last part is handled by a call on the folder reached, so the path is not
 * resolved again from the top. Whole-file writes go to a temporary file beside the target, which
 * is renamed or linked into place once complete. Folder objects own the folder descriptors; a file
 * descriptor handed out belongs to the caller.
 */
#include "Platform/PlatformSafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tovi::platform {

namespace {

// An open folder descriptor, closed with the object.
class Folder {
public:
    explicit Folder(int fd = -1) : m_fd(fd) {}
    ~Folder() { reset(-1); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    // The argument is evaluated before the old descriptor is closed, so reset(openChild(get(),
    // ...)) can open a child relative to the very folder it replaces.
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The parts of a relative name; false for an absolute one, a ".." part or no part.
bool splitName(const std::string& name, std::vector<std::string>& parts)
{
    parts.clear();
    if (name.empty() || name[0] == '/')
        return false;
    size_t start = 0;
    // Empty and "." parts are dropped: "a//b/./c" gives a, b and c. start may equal the size, as
    // after the slash of "a/", which yields one last empty part.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    // Callers use parts.back() and parts.size() - 1, so a name without parts, such as ".", must
    // fail here.
    return !parts.empty();
}

int openBase(const std::string& base)
{
    return ::open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A folder below the open one, never through a link (O_NOFOLLOW makes a
// link fail with ELOOP, O_DIRECTORY anything else that is not a folder).
int openChild(int parent, const std::string& part, bool create)
{
    int fd = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        // EEXIST means someone else made the name after the first open. The second open then
        // decides, and still refuses a link.
        if (::mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        fd = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}

// Opens the folder holding the last of the parts (all of them when
// wholeName): the walk from the base refuses links; missing folders are made
// when create is set.
bool openFolders(const std::string& base, const std::vector<std::string>& parts, bool wholeName, bool create,
                 Folder& folder)
{
    folder.reset(openBase(base));
    if (!folder.isOpen())
        return false;
    // For "Logs/old/a.log" this is 2, leaving "a.log" to the caller, or 3 when wholeName is set.
    // The subtraction cannot wrap because splitName refuses an empty list.
    size_t folders = wholeName ? parts.size() : parts.size() - 1;
    for (size_t i = 0; i < folders; ++i) {
        folder.reset(openChild(folder.get(), parts[i], create));
        if (!folder.isOpen())
            return false;
    }
    return true;
}

// One write may take part of the data: if 4 of 10 bytes go, the next turn writes 6 from offset 4.
// A result of 0 counts as failure, as repeating it might never end; size 0 succeeds without a
// write.
bool writeAll(int file, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(file, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The process number keeps two processes apart: "a.log" in process 123 gives "a.log.123.tmp". The
// file lies beside its target because rename and link work only within one file system.
std::string temporaryName(const std::string& leaf) { return leaf + "." + std::to_string(::getpid()) + ".tmp"; }

// Creates the temporary file exclusively and without following links; a
// stale one (left by a crash, or planted) is removed first: unlinkat removes
// a link itself, never what it points to.
int createTemporary(int folder, const std::string& temporary, unsigned mode)
{
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    // 0600 keeps other users out until fchmod sets the wanted mode. After a stale file is removed
    // there is one retry; a name taken again fails.
    int fd = ::openat(folder, temporary.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST) {
        ::unlinkat(folder, temporary.c_str(), 0);
        fd = ::openat(folder, temporary.c_str(), flags, 0600);
    }
    if (fd < 0)
        return -1;
    if (::fchmod(fd, mode_t(mode)) != 0) {
        ::close(fd);
        ::unlinkat(folder, temporary.c_str(), 0);
        return -1;
    }
    return fd;
}

// Makes the file through its temporary name, lets fill write it, and renames
// it over the name; the descriptor, or -1 with nothing left behind.
template <class Fill>
int replaceFile(const std::string& base, const std::string& name, unsigned mode, Fill fill)
{
    std::vector<std::string> parts;
    Folder folder;
    if (!splitName(name, parts) || !openFolders(base, parts, false, false, folder))
        return -1;
    const std::string& leaf = parts.back();
    const std::string temporary = temporaryName(leaf);
    int fd = createTemporary(folder.get(), temporary, mode);
    if (fd < 0)
        return -1;
    // fill must finish before the rename, so that its output is never visible half done under the
    // final name. The open descriptor stays with the file through the rename. On failure the
    // temporary name is removed and the old file is left as it was.
    if (!fill(fd) || ::renameat(folder.get(), temporary.c_str(), folder.get(), leaf.c_str()) != 0) {
        ::close(fd);
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return -1;
    }
    return fd;
}

// A descriptor opened non-blocking: kept, and blocking again, when it is a
// regular file; closed otherwise (a FIFO or device planted at the name).
FileHandle keepRegularFile(int fd)
{
    if (fd < 0)
        return c_invalidFile;
    // fstat asks about the open file, not its name, so the answer holds for the very file that is
    // returned.
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return c_invalidFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool writeFileBelow(const std::string& base, const std::string& name, const std::string& content, unsigned mode)
{
    // close can report a write error that was held back until then, so its result counts too.
    int fd = replaceFile(base, name, mode, [&](int file) { return writeAll(file, content.data(), content.size()); });
    return fd >= 0 && ::close(fd) == 0;
}

bool rewriteFileBelow(const std::string& base, const std::string& name, const std::string& content, unsigned mode,
                      unsigned resetBits)
{
    std::vector<std::string> parts;
    Folder folder;
    if (!splitName(name, parts) || !openFolders(base, parts, false, false, folder))
        return false;
    struct stat info = {};
    // The old mode is read first, as the replacement is a new file that would not carry it over.
    // With resetBits 0007 a file of mode 0640 keeps its mode, while 0644 has bit 0004 in common
    // and gets the passed one.
    if (::fstatat(folder.get(), parts.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_size > 0 && (info.st_mode & resetBits) == 0)
        mode = unsigned(info.st_mode & 0777);
    return writeFileBelow(base, name, content, mode);
}

bool writeNewFileBelow(const std::string& base, const std::string& name, const void* data, size_t size, unsigned mode)
{
    std::vector<std::string> parts;
    Folder folder;
    if (!splitName(name, parts) || !openFolders(base, parts, false, false, folder))
        return false;
    const std::string& leaf = parts.back();
    const std::string temporary = temporaryName(leaf);
    // The final name is added with linkat because a rename would overwrite. The file then has two
    // names, and removing the temporary one leaves the other; if the write or the link failed,
    // that same removal deletes the file.
    int fd = createTemporary(folder.get(), temporary, mode);
    if (fd < 0)
        return false;
    // linkat fails with EEXIST for anything at the name, a dangling link included.
    bool written = writeAll(fd, data, size) &&
                   ::linkat(folder.get(), temporary.c_str(), folder.get(), leaf.c_str(), 0) == 0;
    ::close(fd);
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return written;
}

FileHandle createFileBelow(const std::string& base, const std::string& name, unsigned mode)
{
    // There is nothing to fill in, so the file takes its name while still empty and the caller
    // gets the descriptor at position 0.
    int fd = replaceFile(base, name, mode, [](int) { return true; });
    return fd < 0 ? c_invalidFile : fd;
}

FileHandle openFileBelow(const std::string& base, const std::string& name, bool read, bool write)
{
    std::vector<std::string> parts;
    Folder folder;
    if (!splitName(name, parts) || !openFolders(base, parts, false, false, folder))
        return c_invalidFile;
    int access = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    // Non-blocking while opening: a FIFO planted at the name must not stall.
    int fd = ::openat(folder.get(), parts.back().c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return keepRegularFile(fd);
}

FileHandle openOrCreateFileBelow(const std::string& base, const std::string& name, unsigned mode)
{
    std::vector<std::string> parts;
    Folder folder;
    if (!splitName(name, parts) || !openFolders(base, parts, false, false, folder))
        return c_invalidFile;
    const int flags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    // O_EXCL tells a file made here from one already there, so fchmod touches only a new file and
    // an existing one keeps its mode. A link at the name also gives EEXIST, even a dangling one,
    // and is then refused by O_NOFOLLOW in the second open.
    int fd = ::openat(folder.get(), parts.back().c_str(), flags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        if (::fchmod(fd, mode_t(mode)) == 0)
            return fd;
        ::close(fd);
        return c_invalidFile;
    }
    if (errno != EEXIST)
        return c_invalidFile;
    // There is no O_CREAT here, so a file deleted between the two opens makes the call fail.
    fd = ::openat(folder.get(), parts.back().c_str(), flags | O_NONBLOCK);
    return keepRegularFile(fd);
}

bool appendLineBelow(const std::string& base, const std::string& name, const std::string& line, unsigned mode)
{
    int fd = openOrCreateFileBelow(base, name, mode);
    if (fd < 0)
        return false;
    struct stat info = {};
    // This stays '\n' for an empty file, so no blank line is put in front of the first one.
    char last = '\n';
    bool ok = ::fstat(fd, &info) == 0;
    const off_t end = info.st_size;
    if (ok && end > 0)
        ok = ::pread(fd, &last, 1, end - 1) == 1;
    // When the file ends in "a", appending "b" writes "\nb\n"; when it ends in "a\n", it writes
    // "b\n".
    std::string text = last == '\n' ? line : "\n" + line;
    if (text.empty() || text.back() != '\n')
        text += '\n';
    // end is the size measured above, and serves both as the write position and as the length to
    // cut back to.
    if (ok && (::lseek(fd, end, SEEK_SET) != end || !writeAll(fd, text.data(), text.size()))) {
        // ftruncate may change errno, so the error of the failed write is kept for the caller.
        const int error = errno;
        // No partial line stays for the next reader or writer.
        while (::ftruncate(fd, end) != 0 && errno == EINTR) {
        }
        errno = error;
        ok = false;
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

bool createFoldersBelow(const std::string& base, const std::string& name)
{
    // Folders made before a later part fails are left in place.
    std::vector<std::string> parts;
    Folder folder;
    return splitName(name, parts) && openFolders(base, parts, true, true, folder);
}

bool deleteFileBelow(const std::string& base, const std::string& name)
{
    std::vector<std::string> parts;
    Folder folder;
    if (!splitName(name, parts) || !openFolders(base, parts, false, false, folder))
        return false;
    return ::unlinkat(folder.get(), parts.back().c_str(), 0) == 0;
}

namespace {

// Empties the open folder (files, and sub-folders while depth lasts) and
// answers whether it is empty now. The names are read first: the folder
// does not change under the listing.
bool emptyFolder(int fd, const std::string& path, int depth, RemoveStepReport report, void* context)
{
    // closedir closes the descriptor it was given, so the listing uses a duplicate and fd stays
    // usable for the calls below.
    int listing = ::dup(fd);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    bool empty = true;
    for (const std::string& name : names) {
        struct stat info {};
        const std::string shown = path + "/" + name;
        // An entry that cannot be examined is not reported but still counts as left over; the loop
        // goes on to remove what it can.
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            empty = false;
            continue;
        }
        if (S_ISREG(info.st_mode)) {
            const bool done = ::unlinkat(fd, name.c_str(), 0) == 0;
            report(context, "file", shown, done);
            empty = empty && done;
        } else if (S_ISDIR(info.st_mode) && depth > 0) {
            // Each level passes on one less. Removing "a" with depth 1 empties "a/b" at depth 0,
            // where a sub-folder "a/b/c" is reported as "kept", so "a/b" and "a" stay as well.
            Folder child(openChild(fd, name, false));
            bool done = child.isOpen() && emptyFolder(child.get(), shown, depth - 1, report, context);
            done = done && ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0;
            report(context, "folder", shown, done);
            empty = empty && done;
        } else {
            report(context, "kept", shown, false);
            empty = false;
        }
    }
    return empty;
}

} // namespace

bool removeFolderBelow(const std::string& base, const std::string& name, int depth, RemoveStepReport report,
                       void* context)
{
    std::vector<std::string> parts;
    Folder parent;
    if (!splitName(name, parts) || !openFolders(base, parts, false, false, parent))
        return false;
    // The parent stays open because a folder is removed by its name within the parent. Failures up
    // to this point return false without a report; after it, report is called without a null
    // check.
    Folder folder(openChild(parent.get(), parts.back(), false));
    if (!folder.isOpen())
        return false;
    const bool empty = emptyFolder(folder.get(), name, depth, report, context);
    const bool done = empty && ::unlinkat(parent.get(), parts.back().c_str(), AT_REMOVEDIR) == 0;
    report(context, "folder", name, done);
    return done;
}

bool setFileModeBelow(const std::string& base, const std::string& name, unsigned mode)
{
    std::vector<std::string> parts;
    Folder folder;
    if (!splitName(name, parts) || !openFolders(base, parts, false, false, folder))
        return false;
    // A link at the name fails (EOPNOTSUPP) instead of passing the mode on.
    return ::fchmodat(folder.get(), parts.back().c_str(), mode_t(mode), AT_SYMLINK_NOFOLLOW) == 0;
}

bool addFileModeBelow(const std::string& base, const std::string& name, unsigned bits)
{
    std::vector<std::string> parts;
    Folder folder;
    if (!splitName(name, parts) || !openFolders(base, parts, false, false, folder))
        return false;
    struct stat info = {};
    if (::fstatat(folder.get(), parts.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Adding bits 0044 to 0640 gives 0644. The 07777 mask keeps set-id and sticky bits the file
    // already has, while bits itself can add nothing outside 0777.
    const mode_t mode = (info.st_mode & 07777) | mode_t(bits & 0777);
    return mode == (info.st_mode & 07777) ||
           ::fchmodat(folder.get(), parts.back().c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

bool hasNoLinkedFolder(const std::string& base, const std::string& name)
{
    std::vector<std::string> parts;
    if (!splitName(name, parts))
        return false;
    Folder folder(openBase(base));
    // For "a/b/c" this checks a and b; the last part is not looked at, as it names the file
    // itself.
    for (size_t i = 0; folder.isOpen() && i + 1 < parts.size(); ++i) {
        int fd = openChild(folder.get(), parts[i], false);
        if (fd < 0)
            return errno == ENOENT; // what is missing is made as named
        folder.reset(fd);
    }
    return folder.isOpen();
}

void splitBelowBase(const std::string& path, std::string& base, std::string& name)
{
    if (path.empty() || path[0] != '/') {
        base.clear();
        name = path;
        return;
    }
    // "/srv/a.log" gives "/srv" and "a.log". For "/a.log" the base must be "/", since an empty one
    // would mean the working folder. A path ending in '/' gives an empty name, which splitName
    // refuses.
    size_t slash = path.rfind('/');
    base = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

} // namespace tovi::platform
