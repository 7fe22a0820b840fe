/*
 * Turns directory notifications into callbacks for single files. addListener files a callback
 * under its file's directory and has the base file system watch that directory; onFileChange only
 * notes the directory and the time; update() later passes one directory that has gone quiet to
 * dispatch, which compares write times to find the changed files. The methods share the
 * registration map, and m_changed tells a running dispatch that a callback has altered it. The
 * manager starts disabled, so setEnabled(true) must come before addListener, and callbacks arrive
 * only from within update().
 */
#include "Engine/IoFile/FileChangeManager.h"

#include <algorithm>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/Io/System.h"

namespace tovi::kov2 {

namespace io {
IFileChangeManager* fileChangeManager = nullptr;
}

namespace {

const char* const c_fileChangeManagerSource = "Engine\\IoFile\\FileChangeManager";

std::string lastComponent(const std::string& name)
{
    size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

// A file of the directory key: key + "/" + name, or the name alone for the
// empty key (a leading '/' would make it a path from the root).
std::string joinKey(const std::string& key, const std::string& fileName)
{
    return key.empty() ? fileName : key + "/" + fileName;
}

// The bindings below get this function instead of the pointer's value, because the pointer is
// still null during static initialisation.
IFileChangeManager* activeFileChangeManager() { return io::fileChangeManager; }

ConsoleObjectScope s_scope("FileChangeManager", c_fullAccess);
auto s_delayTime = consoleInstanceProperty(ioConsoleMethods(), "delayTime", &activeFileChangeManager,
                                           &IFileChangeManager::getDelayTime, &IFileChangeManager::setDelayTime);
auto s_enable = consoleInstanceProperty(ioConsoleMethods(), "enable", &activeFileChangeManager,
                                        &IFileChangeManager::isEnabled, &IFileChangeManager::setEnabled);

} // namespace

FileChangeManager::~FileChangeManager()
{
    // Registrations hold plain pointers, so the reference each one took in addListener has to be
    // given back by hand.
    for (auto& [key, registrations] : m_registrations)
        for (Registration& registration : registrations)
            registration.callback->release();
    m_changed = true;
    m_registrations.clear();
    m_watched.clear();
    m_pending.clear();
}

std::string FileChangeManager::directoryKey(const std::string& name)
{
    size_t separator = name.find_last_of("/\\");
    if (separator == std::string::npos)
        return std::string();
    std::string key = name.substr(0, separator);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

uint64_t FileChangeManager::lastWriteTime(const std::string& name)
{
    FileInfo info;
    // Zero stands for a file without information, so in dispatch a file that appears or vanishes
    // also counts as changed.
    if (io::fileManager == nullptr || !io::fileManager->getFileInfo(name, info))
        return 0;
    return info.lastWriteTime;
}

bool FileChangeManager::watch(const std::string& key)
{
    // A directory stays in this list after its last listener is removed, so registering there
    // again does not ask the notifier a second time.
    for (const std::string& watched : m_watched)
        if (equalsNoCase(watched, key))
            return true;
    IFileSystem* base = io::fileManager != nullptr ? io::fileManager->getBaseSystem() : nullptr;
    IFileChangeNotifier* notifier = queryInterfaceAs<IFileChangeNotifier>(base);
    if (notifier == nullptr || !notifier->addListener(static_cast<IFileChangeListener*>(this), key, 0, FCFLastWrite))
        return false;
    m_watched.push_back(key);
    return true;
}

bool FileChangeManager::addListener(IFileChangeCallback* callback, const std::string& fileName, int userValue)
{
    if (callback == nullptr) {
        DebugMessage(DTAssert, c_fileChangeManagerSource, __LINE__, "listener != 0");
        return false;
    }
    if (!m_enabled)
        return false;
    std::string key = directoryKey(fileName);
    // Watching comes before addRef, so a failure here leaves no reference behind.
    if (!watch(key))
        return false;
    callback->addRef();
    // The present write time is the baseline, so only later changes are reported. Duplicates are
    // kept: registering the same pair twice gives two entries, two references and two calls.
    m_registrations[key].push_back({callback, lastComponent(fileName), userValue, lastWriteTime(fileName)});
    m_changed = true;
    return true;
}

bool FileChangeManager::removeListener(IFileChangeCallback* callback, const std::string& fileName)
{
    if (callback == nullptr) {
        DebugMessage(DTAssert, c_fileChangeManagerSource, __LINE__, "listener != 0");
        return false;
    }
    auto it = m_registrations.find(directoryKey(fileName));
    if (it == m_registrations.end())
        return false;
    std::string file = lastComponent(fileName);
    std::vector<IFileChangeCallback*> released;
    auto& registrations = it->second;
    for (size_t i = 0; i < registrations.size();) {
        const Registration& r = registrations[i];
        if (r.callback == callback && (fileName.empty() || equalsNoCase(r.fileName, file))) {
            // The pointer is saved before the erase, which overwrites what r refers to. The index
            // then stays put, as the next entry has moved into this slot.
            released.push_back(r.callback);
            registrations.erase(registrations.begin() + static_cast<std::ptrdiff_t>(i));
            m_changed = true;
        } else {
            ++i;
        }
    }
    // Released last: a callback's destructor may come back to the manager.
    for (IFileChangeCallback* c : released)
        c->release();
    return !released.empty();
}

void FileChangeManager::onFileChange(const std::string& directory, int, uint32_t)
{
    if (m_pending.size() >= c_maxPending)
        return;
    double now = io::getTime();
    for (PendingChange& change : m_pending) {
        if (equalsNoCase(change.directory, directory)) {
            // Each new notification restarts the delay, so a file written in several bursts is
            // reported once, after the last of them.
            change.time = now;
            return;
        }
    }
    m_pending.push_back({directory, now});
}

void FileChangeManager::update()
{
    if (!m_enabled)
        return;
    double now = io::getTime();
    for (size_t i = 0; i < m_pending.size(); ++i) {
        // With a delay of 0.5, a change noted at 10.0 is still held at 10.5 and goes out at the
        // first update after that. One directory is handled per call.
        if (m_pending[i].time + m_delayTime < now) {
            // Copied and erased before dispatch, since the erase destroys the entry the name came
            // from.
            std::string directory = m_pending[i].directory;
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            dispatch(directory);
            return;
        }
    }
}

void FileChangeManager::dispatch(const std::string& directory)
{
    std::string key = directory;
    std::replace(key.begin(), key.end(), '\\', '/');
    if (!key.empty() && key.back() == '/')
        key.pop_back();
restart:
    m_changed = false;
    auto it = m_registrations.find(key);
    if (it == m_registrations.end())
        return;
    for (size_t i = 0; i < it->second.size(); ++i) {
        Registration& registration = it->second[i];
        std::string path = joinKey(key, registration.fileName);
        uint64_t time = lastWriteTime(path);
        if (time == registration.lastWriteTime)
            continue;
        // Stored before the callback runs, so the restart below finds equal times and does not
        // report this change again.
        registration.lastWriteTime = time;
        // The callback may add or remove registrations: hold it and copy
        // what it is given.
        IFileChangeCallback* callback = registration.callback;
        int userValue = registration.userValue;
        callback->addRef();
        callback->onFileChanged(path, userValue);
        callback->release();
        // The vector may have been reallocated or shortened by the callback, so the iterator,
        // index and reference can no longer be used and the scan starts over.
        if (m_changed)
            goto restart;
    }
}

} // namespace tovi::kov2
