// A file change manager that records registrations and lets a test report
// a change to every callback of a file; installed as io::fileChangeManager
// for its lifetime.
#pragma once

#include <string>
#include <vector>

#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileChangeManager.h"

namespace halvo::test {

// Takes the place of the global file change manager: construction saves the current
// io::fileChangeManager and installs this object, and uninstall() puts the saved one back.
// addListener and removeListener maintain one list of registrations, and report() searches that
// list for the callbacks to call. Each entry holds one reference on its callback, taken when it is
// added and given back when it is removed or when this object is destroyed.
class RecordingFileChanges : public tovi::kov2::RefCounted<tovi::kov2::IFileChangeManager> {
public:
    struct Registration {
        tovi::kov2::IFileChangeCallback* callback;
        std::string fileName;
    };

    RecordingFileChanges() : m_previous(tovi::kov2::io::fileChangeManager) { tovi::kov2::io::fileChangeManager = this; }
    void uninstall() { tovi::kov2::io::fileChangeManager = m_previous; }

    bool addListener(tovi::kov2::IFileChangeCallback* callback, const std::string& fileName, int) override
    {
        // Registering the same callback and file twice makes two entries with a reference each, so
        // references and entries stay in step.
        callback->addRef();
        registrations.push_back({callback, fileName});
        return true;
    }
    bool removeListener(tovi::kov2::IFileChangeCallback* callback) override
    {
        // The empty name matches every file, so this drops all registrations of the callback.
        return removeListener(callback, std::string());
    }
    bool removeListener(tovi::kov2::IFileChangeCallback* callback, const std::string& fileName) override
    {
        bool removed = false;
        // The index advances only when nothing was erased, because erase moves the next entry into
        // slot i. With matches at 0 and 1, both are removed while i is 0.
        for (size_t i = 0; i < registrations.size();) {
            if (registrations[i].callback == callback &&
                (fileName.empty() || tovi::kov2::equalsNoCase(registrations[i].fileName, fileName))) {
                registrations[i].callback->release();
                registrations.erase(registrations.begin() + long(i));
                removed = true;
            } else {
                ++i;
            }
        }
        return removed;
    }
    void setEnabled(bool) override {}
    bool isEnabled() override { return true; }
    void setDelayTime(float) override {}
    float getDelayTime() override { return 0.0f; }
    void update() override {}

    // Calls the callbacks registered for the file, as a change on disk would.
    void report(const std::string& fileName)
    {
        // Matches are collected first, so a callback that adds or removes registrations does not
        // invalidate the iterators of the search.
        std::vector<tovi::kov2::IFileChangeCallback*> callbacks;
        for (const Registration& r : registrations)
            if (tovi::kov2::equalsNoCase(r.fileName, fileName))
                callbacks.push_back(r.callback);
        for (auto* callback : callbacks)
            callback->onFileChanged(fileName, 0);
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const Registration& r : registrations)
            names.push_back(r.fileName);
        return names;
    }

    std::vector<Registration> registrations;

protected:
    ~RecordingFileChanges() override
    {
        for (const Registration& r : registrations)
            r.callback->release();
    }

private:
    tovi::kov2::IFileChangeManager* m_previous;
};

} // namespace halvo::test
