/*
 * The standard file change manager ("tovi.kov2.io.FileChangeManager.Standard"),
 * behind io::fileChangeManager; IFileChangeManager.h says what it does. Its
 * second interface, IFileChangeListener, is what the base file system calls
 * from its update() when a watched directory changes.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileChangeManager.h"
#include "Engine/IoFile/IFileSystem.h"

namespace tovi::kov2 {

class FileChangeManager final : public RefCounted<IFileChangeManager, IFileChangeListener> {
public:
    static constexpr uint32_t c_classId = 0x336976ff;
    static constexpr const char* c_className = "tovi.kov2.io.FileChangeManager.Standard";
    static constexpr size_t c_maxPending = 11;

    FileChangeManager() = default;
    ~FileChangeManager() override;
    FileChangeManager(const FileChangeManager&) = delete;
    FileChangeManager& operator=(const FileChangeManager&) = delete;

    bool addListener(IFileChangeCallback* callback, const std::string& fileName, int userValue) override;
    bool removeListener(IFileChangeCallback* callback) override { return removeListener(callback, std::string()); }
    bool removeListener(IFileChangeCallback* callback, const std::string& fileName) override;
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() override { return m_enabled; }
    void setDelayTime(float seconds) override { m_delayTime = seconds; }
    float getDelayTime() override { return m_delayTime; }
    void update() override;

    void onFileChange(const std::string& directory, int watchSubtree, uint32_t filter) override;

    // The part of a name before its last separator, '/' separated, without a
    // trailing '/'; empty for a name without separator.
    static std::string directoryKey(const std::string& name);
    size_t getPendingCount() const { return m_pending.size(); }
    const std::vector<std::string>& getWatchedDirectories() const { return m_watched; }

private:
    struct Registration {
        IFileChangeCallback* callback;
        std::string fileName;
        int userValue;
        uint64_t lastWriteTime;
    };
    struct PendingChange {
        std::string directory;
        double time;
    };

    bool watch(const std::string& key);
    void dispatch(const std::string& directory);
    static uint64_t lastWriteTime(const std::string& name);

    std::map<std::string, std::vector<Registration>, PathLessNoCase> m_registrations;
    std::vector<std::string> m_watched;
    bool m_changed = false;
    std::vector<PendingChange> m_pending;
    float m_delayTime = 0.1f;
    bool m_enabled = false;
};

} // namespace tovi::kov2
