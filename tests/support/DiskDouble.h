// The disk as the engine's file system sees it, with every operation passed
// on: tests derive from it and override the one operation that should fail.
#pragma once

#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/Win32FileSystem.h"

namespace halvo::test {

// Forwards to a disk file system it holds instead of inheriting from one. An override therefore
// changes only calls made through the double: if the disk's own methods call each other, they do
// not come back here.
class DiskDouble : public tovi::kov2::RefCounted<tovi::kov2::IFileSystem> {
public:
    using INonlinearStream = tovi::kov2::INonlinearStream;
    using FileInfo = tovi::kov2::FileInfo;

    // m_disk is private, so an override that fails for some names reaches the disk for the rest by
    // calling DiskDouble::open(); the other operations work the same way.
    INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override
    {
        return m_disk->open(name, mode, access, options);
    }
    bool exists(const std::string& name) override { return m_disk->exists(name); }
    bool deleteFile(const std::string& name) override { return m_disk->deleteFile(name); }
    bool moveFile(const std::string& from, const std::string& to) override { return m_disk->moveFile(from, to); }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override
    {
        return m_disk->copyFile(from, to, failIfExists);
    }
    // The disk fills read directly through the reference; an override that fails must decide
    // itself what the caller finds there.
    bool readFile(const std::string& name, void* buffer, uint32_t size, uint32_t& read) override
    {
        return m_disk->readFile(name, buffer, size, read);
    }
    bool writeFile(const std::string& name, const void* data, uint32_t size, bool overwrite) override
    {
        return m_disk->writeFile(name, data, size, overwrite);
    }
    uint32_t listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list) override
    {
        return m_disk->listDirectory(directory, recursive, list);
    }
    bool getFileInfo(const std::string& name, FileInfo& info) override { return m_disk->getFileInfo(name, info); }
    // The name is both input and result, changed in place by the disk.
    bool getFullPath(std::string& name) override { return m_disk->getFullPath(name); }
    // Does nothing and does not reach m_disk.
    void update() override {}

private:
    tovi::kov2::RefPtr<tovi::kov2::Win32FileSystem> m_disk{new tovi::kov2::Win32FileSystem};
};

} // namespace halvo::test
