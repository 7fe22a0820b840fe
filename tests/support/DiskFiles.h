/*
 * Disk fixtures of the file tests: io::fileManager over the disk, and a
 * folder made the working folder, each for as long as the object lives.
 */
#pragma once

#include <filesystem>
#include <string>

namespace tovi::kov2 {
class FileManager;
class IFileManager;
} // namespace tovi::kov2

namespace halvo::test {

// A FileManager over a Win32FileSystem installed as io::fileManager; the one
// installed before comes back when this is destroyed. Names resolve from the
// working folder; absolute names work as they are.
class DiskFileManager {
public:
    DiskFileManager();
    ~DiskFileManager();
    DiskFileManager(const DiskFileManager&) = delete;
    DiskFileManager& operator=(const DiskFileManager&) = delete;
    tovi::kov2::FileManager* manager() const { return m_manager; }

private:
    tovi::kov2::IFileManager* m_previous;
    tovi::kov2::FileManager* m_manager;
};

// Makes the folder the working folder; the previous one comes back when this
// is destroyed.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& path);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

} // namespace halvo::test
