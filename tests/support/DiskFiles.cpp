/*
 * Swaps process-wide state, the io::fileManager pointer and the current directory, in constructors
 * and puts it back in destructors, so nested fixtures must end in reverse order.
 */
#include "support/DiskFiles.h"

#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"

namespace halvo::test {

using namespace tovi::kov2;

DiskFileManager::DiskFileManager() : m_previous(io::fileManager), m_manager(new FileManager)
{
    Win32FileSystem* disk = new Win32FileSystem;
    m_manager->setBaseSystem(disk);
    disk->release();
    io::fileManager = m_manager;
}

DiskFileManager::~DiskFileManager()
{
    // Restored before the release, so the global never points at a manager given up.
    io::fileManager = m_previous;
    m_manager->release();
}

WorkingFolder::WorkingFolder(const std::string& path) : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(path);
}

WorkingFolder::~WorkingFolder() { std::filesystem::current_path(m_previous); }

} // namespace halvo::test
