// The file system the console-driven fuzz targets run over: files in
// memory, and every change or copy checked against the working folder, so
// that a run stops when a command would write outside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IFileSystem.h"
#include "FuzzTarget.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

namespace halvo::fuzz {

// A name a console command may change: relative, without a drive and
// without "..". Written here again so that the check does not trust the
// code it checks.
inline bool insideWorkingFolder(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// The file manager's base system: files in memory, and every change or copy
// checked against the working folder. The input's own script can be opened
// once, so that it cannot run itself over and over.
class JailFileSystem final : public tovi::kov2::RefCounted<tovi::kov2::IFileSystem> {
public:
    JailFileSystem() : m_files(new halvo::test::MemoryFileSystem()) {}

    void put(const std::string& name, const std::string& text) { m_files->put(name, text); }
    void putOnce(const std::string& name, const std::string& text)
    {
        m_files->put(name, text);
        m_once = halvo::test::MemoryFileSystem::key(name);
    }

    tovi::kov2::INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override
    {
        if (mode != tovi::kov2::OMOpenExisting || access != tovi::kov2::OARead)
            jail("open for writing", name);
        tovi::kov2::INonlinearStream* stream = m_files->open(name, mode, access, options);
        if (stream != nullptr && !m_once.empty() && halvo::test::MemoryFileSystem::key(name) == m_once) {
            m_files->deleteFile(m_once);
            m_once.clear();
        }
        return stream;
    }
    bool exists(const std::string& name) override { return m_files->exists(name); }
    bool deleteFile(const std::string& name) override
    {
        jail("delete", name);
        return m_files->deleteFile(name);
    }
    bool moveFile(const std::string& from, const std::string& to) override
    {
        jail("move from", from);
        jail("move to", to);
        return m_files->moveFile(from, to);
    }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override
    {
        jail("copy from", from);
        jail("copy to", to);
        return m_files->copyFile(from, to, failIfExists);
    }
    bool readFile(const std::string& name, void* buffer, uint32_t size, uint32_t& read) override
    {
        return m_files->readFile(name, buffer, size, read);
    }
    bool writeFile(const std::string& name, const void* data, uint32_t size, bool overwrite) override
    {
        jail("write", name);
        return m_files->writeFile(name, data, size, overwrite);
    }
    uint32_t listDirectory(const std::string& directory, bool recursive,
                           std::vector<tovi::kov2::FileInfo>& list) override
    {
        return m_files->listDirectory(directory, recursive, list);
    }
    bool getFileInfo(const std::string& name, tovi::kov2::FileInfo& info) override
    {
        return m_files->getFileInfo(name, info);
    }
    bool getFullPath(std::string& name) override { return m_files->getFullPath(name); }
    void update() override {}

private:
    static void jail(const char* what, const std::string& name)
    {
        require(insideWorkingFolder(name), what, name);
    }

    tovi::kov2::RefPtr<halvo::test::MemoryFileSystem> m_files;
    std::string m_once;
};

} // namespace halvo::fuzz
