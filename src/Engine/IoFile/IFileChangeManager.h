/*
 * File change notification for reloading while the program runs. A client
 * registers a callback for a file; the manager asks the base file system to
 * watch the file's directory, and once a change has been reported and the
 * directory has stayed quiet for the delay time, it compares the last-write
 * time of each registered file of that directory with the one it recorded
 * and calls the callbacks of the files that changed:
 *
 *     io::fileChangeManager->addListener(callback, "textures/tanks/m1.dds", 3);
 *     ... each frame, after io::fileManager->update():
 *     io::fileChangeManager->update();
 *
 * The manager is off until enabled (the console property
 * fileChangeManager.enable); registering while it is off fails.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"

namespace tovi::kov2 {

class IFileChangeCallback : public IBase {
public:
    static constexpr uint32_t c_iid = 0x2f6e9a3c;

    // path: directory key, "/", file name; userValue as registered.
    virtual void onFileChanged(const std::string& path, int userValue) = 0;

protected:
    ~IFileChangeCallback() = default;
};

class IFileChangeManager : public IBase {
public:
    static constexpr uint32_t c_iid = 0xb1eec3fc;

    // False while disabled or when the directory cannot be watched.
    virtual bool addListener(IFileChangeCallback* callback, const std::string& fileName, int userValue) = 0;
    // Removes the callback's registrations of names given without a directory.
    virtual bool removeListener(IFileChangeCallback* callback) = 0;
    // Removes the callback's registrations of that file.
    virtual bool removeListener(IFileChangeCallback* callback, const std::string& fileName) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    virtual void setDelayTime(float seconds) = 0;
    virtual float getDelayTime() = 0;
    // Dispatches at most one directory that has been quiet for the delay.
    virtual void update() = 0;

protected:
    ~IFileChangeManager() = default;
};

namespace io {
// The singleton "FileChangeManager".
extern IFileChangeManager* fileChangeManager;
} // namespace io

} // namespace tovi::kov2
