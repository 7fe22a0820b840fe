// An in-memory IFileSystem for archive tests and the fuzz targets: files are
// byte vectors keyed by name ('\' read as '/'); a stream behaves like a disk
// file (seeking past the end is allowed, writing there grows the file).
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/IoFile/IFileSystem.h"

namespace halvo::test {

using FileBytes = std::shared_ptr<std::vector<uint8_t>>;

class MemoryFileStream final : public tovi::kov2::RefCounted<tovi::kov2::INonlinearStream> {
public:
    MemoryFileStream(FileBytes bytes, int access) : m_bytes(std::move(bytes)), m_access(access) {}

    uint32_t read(void* buffer, uint32_t count) override
    {
        if (m_access == tovi::kov2::OAWrite || m_position >= m_bytes->size())
            return 0;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, m_bytes->size() - m_position));
        std::memcpy(buffer, m_bytes->data() + m_position, n);
        m_position += n;
        return n;
    }
    uint32_t write(const void* buffer, uint32_t count) override
    {
        if (m_access == tovi::kov2::OARead || count == 0)
            return 0;
        if (m_position + count > m_bytes->size())
            m_bytes->resize(m_position + count);
        std::memcpy(m_bytes->data() + m_position, buffer, count);
        m_position += count;
        return count;
    }
    bool skip(uint32_t count) override { return seek(1, static_cast<int32_t>(count)); }
    uint32_t getBytesLeft() override
    {
        return m_position < m_bytes->size() ? static_cast<uint32_t>(m_bytes->size() - m_position) : 0;
    }
    tovi::kov2::IStream* clone() override { return new MemoryFileStream(m_bytes, m_access); }
    bool canRead() override { return m_access != tovi::kov2::OAWrite; }
    bool canWrite() override { return m_access != tovi::kov2::OARead; }
    bool seek(int origin, int32_t offset) override
    {
        int64_t base = origin == 0 ? 0 : origin == 2 ? static_cast<int64_t>(m_bytes->size()) : m_position;
        int64_t target = base + offset;
        if (target < 0)
            return false;
        m_position = static_cast<uint64_t>(target);
        return true;
    }
    uint32_t getPosition() override { return static_cast<uint32_t>(m_position); }
    uint32_t getSize() override { return static_cast<uint32_t>(m_bytes->size()); }

private:
    FileBytes m_bytes;
    int m_access;
    uint64_t m_position = 0;
};

class MemoryFileSystem final : public tovi::kov2::RefCounted<tovi::kov2::IFileSystem> {
public:
    static std::string key(std::string name)
    {
        std::replace(name.begin(), name.end(), '\\', '/');
        return name;
    }

    void put(const std::string& name, const std::string& content)
    {
        m_files[key(name)] = std::make_shared<std::vector<uint8_t>>(content.begin(), content.end());
    }
    void putBytes(const std::string& name, const uint8_t* data, size_t size)
    {
        m_files[key(name)] = std::make_shared<std::vector<uint8_t>>(data, data + size);
    }
    std::string get(const std::string& name) const
    {
        auto it = m_files.find(key(name));
        return it == m_files.end() ? std::string() : std::string(it->second->begin(), it->second->end());
    }
    bool has(const std::string& name) const { return m_files.count(key(name)) != 0; }

    // What the last open asked for.
    int lastMode = -1;
    int lastAccess = -1;
    uint32_t lastOptions = 0;
    int openCount = 0;

    tovi::kov2::INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override
    {
        lastMode = mode;
        lastAccess = access;
        lastOptions = options;
        ++openCount;
        auto it = m_files.find(key(name));
        if (mode == tovi::kov2::OMCreate || (mode == tovi::kov2::OMOpenAlways && it == m_files.end())) {
            auto bytes = std::make_shared<std::vector<uint8_t>>();
            m_files[key(name)] = bytes;
            return new MemoryFileStream(bytes, access);
        }
        if (it == m_files.end())
            return nullptr;
        return new MemoryFileStream(it->second, access);
    }
    bool exists(const std::string& name) override { return has(name); }
    bool deleteFile(const std::string& name) override { return m_files.erase(key(name)) != 0; }
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    bool readFile(const std::string&, void*, uint32_t, uint32_t&) override { return false; }
    bool writeFile(const std::string& name, const void* data, uint32_t size, bool) override
    {
        putBytes(name, static_cast<const uint8_t*>(data), size);
        return size > 0;
    }
    uint32_t listDirectory(const std::string&, bool, std::vector<tovi::kov2::FileInfo>& list) override
    {
        return static_cast<uint32_t>(list.size());
    }
    bool getFileInfo(const std::string&, tovi::kov2::FileInfo&) override { return false; }
    bool getFullPath(std::string&) override { return false; }
    void update() override {}

private:
    std::map<std::string, FileBytes> m_files;
};

} // namespace halvo::test
