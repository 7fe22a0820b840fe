#include "Engine/IoFile/ZipArchive.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/ArchiveNames.h"
#include "Engine/IoFile/MemStream.h"

namespace tovi::kov2 {

namespace {
const char* const c_source = "Engine\\IoFile\\ZipArchive";
}

IArchive* ZipArchiveHandler::openArchive(const std::string& path, IFileSystem* baseSystem, bool)
{
    if (baseSystem == nullptr) {
        DebugMessage(DTAssert, c_source, __LINE__, "baseSystem");
        return nullptr;
    }
    ZipArchive* archive = new ZipArchive(this);
    if (!archive->openArchive(path, baseSystem)) {
        archive->release();
        return nullptr;
    }
    return archive;
}

const std::string& ZipArchiveHandler::getExtensions()
{
    static const std::string extensions = "ZIP PK3";
    return extensions;
}

ZipArchive::ZipArchive(IArchiveHandler* handler) : m_handler(handler) { m_handler->addRef(); }

ZipArchive::~ZipArchive()
{
    m_source.setStream(nullptr);
    if (m_stream != nullptr)
        m_stream->release();
    if (m_baseSystem != nullptr)
        m_baseSystem->release();
    m_handler->release();
}

bool ZipArchive::openArchive(const std::string& path, IFileSystem* baseSystem)
{
    m_archivePath = path;
    m_baseSystem = baseSystem;
    m_baseSystem->addRef();
    INonlinearStream* stream = m_baseSystem->open(path, OMOpenExisting, OARead, 0);
    if (stream == nullptr) {
        DebugMessage(DTDebug, c_source, __LINE__) << "Couldn't open zip file \"" << path << "\"";
        return false;
    }
    // The file system's open promises INonlinearStream; ask anyway, as a
    // stream of another kind cannot be searched from its end.
    m_stream = queryInterfaceAs<INonlinearStream>(stream);
    if (m_stream == nullptr) {
        stream->release();
        DebugMessage(DTWarning, c_source, __LINE__)
            << "The zip file \"" << path
            << "\" doesn't support the INonlinearStream interface, which zip archives require";
        return false;
    }
    m_source.setStream(m_stream);

    std::string error;
    io::ZipDirectoryResult result = io::readZipDirectory(m_source, m_entries, error);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(io::lowerArchiveName(m_entries[i].name), i);
    if (result == io::ZDRFailed) {
        DebugMessage(DTError, c_source, __LINE__) << "Damaged zip file \"" << path << "\": " << error;
        return false;
    }
    return true;
}

const io::ZipEntry* ZipArchive::lookup(const std::string& name) const
{
    std::string key = name;
    std::replace(key.begin(), key.end(), '\\', '/');
    auto it = m_index.find(io::lowerArchiveName(key));
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

INonlinearStream* ZipArchive::open(const std::string& name, int mode, int access, uint32_t)
{
    if ((mode != OMOpenExisting && mode != OMOpenAlways) || access != OARead)
        return nullptr;
    const io::ZipEntry* entry = lookup(name);
    // Only stored and deflated entries can be read: make no buffer for others.
    if (entry == nullptr || (entry->method() != 0 && entry->method() != 8))
        return nullptr;
    InterfacePtr<IMemStream> memory;
    if (!memory.createInstance(MemStream::c_classId)) {
        DebugMessage(DTAssert, c_source, __LINE__, "memStream != 0");
        return nullptr;
    }
    uint32_t size = entry->uncompressedSize();
    memory->setSize(size);
    if (size > 0 && memory->getBuffer() == nullptr)
        return nullptr; // the allocation failed
    uint32_t got = 0;
    if (!readFile(name, memory->getBuffer(), size, got) || got != size)
        return nullptr;
    memory->seek(SOBegin, 0);
    return memory.detach();
}

bool ZipArchive::readFile(const std::string& name, void* buffer, uint32_t bufferSize, uint32_t& bytesRead)
{
    bytesRead = 0;
    const io::ZipEntry* entry = lookup(name);
    if (entry == nullptr)
        return false;
    return io::readZipEntry(m_source, *entry, static_cast<uint8_t*>(buffer), bufferSize, bytesRead);
}

uint32_t ZipArchive::listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list)
{
    list.clear();
    std::string prefix = directory;
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    std::string lowerPrefix = io::lowerArchiveName(prefix);
    for (const io::ZipEntry& entry : m_entries) {
        std::string lowerName = io::lowerArchiveName(entry.name);
        FileInfo info;
        info.size = entry.uncompressedSize();
        if (recursive) {
            if (lowerName.compare(0, lowerPrefix.size(), lowerPrefix) != 0)
                continue;
            info.name = entry.name.substr(prefix.size());
        } else {
            if (io::archiveDirectoryOf(lowerName) != lowerPrefix)
                continue;
            info.name = entry.name.substr(entry.name.rfind('/') + 1);
        }
        list.push_back(info);
    }
    return static_cast<uint32_t>(list.size());
}

bool ZipArchive::getFileInfo(const std::string& name, FileInfo& info)
{
    const io::ZipEntry* entry = lookup(name);
    if (entry == nullptr)
        return false;
    info.name = entry->name;
    info.isDirectory = false;
    info.size = entry->uncompressedSize();
    return true;
}

} // namespace tovi::kov2
