#include "Platform/PlatformDirectoryCache.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tovi::platform {

namespace {

// Beyond this many kept listings all are dropped and the cache starts over.
constexpr size_t c_maxListings = 1024;
constexpr uint32_t c_watchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string folded(const char* name)
{
    std::string out(name);
    for (char& c : out)
        c = foldAscii(c);
    return out;
}

using NameMap = std::unordered_map<std::string, std::string>; // folded -> smallest real name

struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;
    NameMap names;
};

// Reads every entry of an open directory into names; the directory's identity
// into device and inode.
bool readListing(DIR* dir, Listing& listing)
{
    struct stat st;
    if (::fstat(::dirfd(dir), &st) != 0)
        return false;
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        auto [it, added] = listing.names.try_emplace(folded(e->d_name), e->d_name);
        if (!added && it->second.compare(e->d_name) > 0)
            it->second = e->d_name;
    }
    return true;
}

bool lookUp(const NameMap& names, const std::string& name, std::string& found)
{
    auto it = names.find(folded(name.c_str()));
    if (it == names.end())
        return false;
    found = it->second;
    return true;
}

class DirectoryCache {
public:
    bool find(const std::string& directory, const std::string& name, std::string& found)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const char* path = directory.empty() ? "." : directory.c_str();
        struct stat st;
        if (::stat(path, &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        drainEvents();
        auto it = m_listings.find(directory);
        if (it != m_listings.end() && (it->second.device != st.st_dev || it->second.inode != st.st_ino)) {
            forget(it); // the path names another directory now
            it = m_listings.end();
        }
        if (it != m_listings.end())
            return lookUp(it->second.names, name, found);

        // The watch comes first, so no change after the listing goes unseen.
        Listing listing;
        listing.watch = addWatch(path);
        DIR* dir = ::opendir(path);
        bool read = dir != nullptr && readListing(dir, listing);
        if (dir != nullptr)
            ::closedir(dir);
        bool answer = read && lookUp(listing.names, name, found);
        // Keep it only when the watch and the listing saw the same directory.
        struct stat now;
        bool keep = read && listing.watch >= 0 && ::stat(path, &now) == 0 && now.st_dev == listing.device &&
                    now.st_ino == listing.inode;
        if (!keep) {
            releaseWatch(listing.watch);
            return answer;
        }
        if (m_listings.size() >= c_maxListings)
            dropAll();
        m_watchUsers[listing.watch].push_back(directory);
        m_listings.emplace(directory, std::move(listing));
        return answer;
    }

private:
    void dropAll()
    {
        for (auto& [watch, users] : m_watchUsers)
            ::inotify_rm_watch(m_inotify, watch);
        m_watchUsers.clear();
        m_listings.clear();
    }

    int addWatch(const char* path)
    {
        if (m_inotify < 0 && !m_inotifyFailed) {
            m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            m_inotifyFailed = m_inotify < 0;
        }
        if (m_inotify < 0)
            return -1;
        return ::inotify_add_watch(m_inotify, path, c_watchMask);
    }

    // Removes the watch unless a kept listing still uses it.
    void releaseWatch(int watch)
    {
        if (watch >= 0 && m_watchUsers.find(watch) == m_watchUsers.end())
            ::inotify_rm_watch(m_inotify, watch);
    }

    void forget(std::unordered_map<std::string, Listing>::iterator it)
    {
        int watch = it->second.watch;
        std::string key = it->first;
        m_listings.erase(it);
        auto users = m_watchUsers.find(watch);
        if (users == m_watchUsers.end())
            return;
        std::erase(users->second, key);
        if (users->second.empty()) {
            m_watchUsers.erase(users);
            ::inotify_rm_watch(m_inotify, watch);
        }
    }

    // Drops every listing of a watch that reported a change.
    void invalidate(int watch, bool watchGone)
    {
        auto users = m_watchUsers.find(watch);
        if (users == m_watchUsers.end())
            return;
        for (const std::string& key : users->second)
            m_listings.erase(key);
        m_watchUsers.erase(users);
        if (!watchGone)
            ::inotify_rm_watch(m_inotify, watch);
    }

    void drainEvents()
    {
        if (m_inotify < 0)
            return;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            ssize_t n = ::read(m_inotify, buffer, sizeof(buffer));
            if (n <= 0)
                return; // EAGAIN: nothing pending
            for (ssize_t at = 0; at < n;) {
                const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW)
                    dropAll(); // events were lost: trust nothing kept
                else
                    invalidate(e->wd, (e->mask & IN_IGNORED) != 0);
            }
        }
    }

    std::mutex m_mutex;
    int m_inotify = -1;
    bool m_inotifyFailed = false;
    std::unordered_map<std::string, Listing> m_listings; // by directory as named
    // Paths of one directory share its watch (inotify gives one per inode).
    std::unordered_map<int, std::vector<std::string>> m_watchUsers;
};

// Never destroyed: path lookups may run during other objects' destruction.
DirectoryCache& cache()
{
    static DirectoryCache* instance = new DirectoryCache;
    return *instance;
}

} // namespace

bool findNameNoCase(const std::string& directory, const std::string& name, std::string& found)
{
    return cache().find(directory, name, found);
}

} // namespace tovi::platform
