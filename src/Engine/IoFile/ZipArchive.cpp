/*
 * Opens a ZIP file through a base file system, indexes its entries by lower-cased name and hands
 * them out as read-only streams. Opening reads the central directory into m_entries once; from
 * then on lookup turns a name into a pointer into that list, and open, readFile and getFileInfo
 * work from it. Each stream has its own reader and position but reads through the archive's one
 * StreamSource. It holds a reference to the archive, so that source and entry outlive it.
 */
#include "Engine/IoFile/ZipArchive.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/StreamUtil.h"
#include "Engine/IoFile/ArchiveNames.h"

namespace tovi::kov2 {

namespace {

const char* const c_zipArchiveSource = "Engine\\IoFile\\ZipArchive";

// One opened file of a ZIP archive, read from the archive file on demand.
class ZipEntryStream final : public RefCounted<INonlinearStream> {
public:
    // Only binds the reader to the entry: start has to succeed before the stream is used, and the
    // creator releases the stream when it does not.
    ZipEntryStream(ZipArchive* archive, const io::ZipEntry& entry)
        : m_archive(RefPtr<ZipArchive>::share(archive)), m_entry(entry), m_reader(archive->source(), entry)
    {
    }
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;

    bool start() { return m_reader.start(); }

    uint32_t read(void* buffer, uint32_t count) override
    {
        if (count == 0 || buffer == nullptr)
            return 0;
        return m_reader.read(static_cast<uint8_t*>(buffer), count);
    }
    uint32_t write(const void*, uint32_t) override { return 0; }
    bool skip(uint32_t count) override
    {
        // Added in 64 bits: at position 10 a count of 4294967295 would wrap to 9 in 32 bits and
        // move backwards. A skip past the end stops at the end and returns false.
        uint64_t target = static_cast<uint64_t>(m_reader.position()) + count;
        if (target > m_reader.size()) {
            m_reader.seek(m_reader.size());
            return false;
        }
        return m_reader.seek(static_cast<uint32_t>(target));
    }
    uint32_t getBytesLeft() override { return m_reader.size() - m_reader.position(); }
    IStream* clone() override
    {
        // The copy has a reader of its own, so it begins at the entry's first byte and moves
        // independently of this stream.
        ZipEntryStream* copy = new ZipEntryStream(m_archive.get(), m_entry);
        if (!copy->start()) {
            copy->release();
            return nullptr;
        }
        return copy;
    }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool seek(int origin, int32_t offset) override
    {
        uint32_t target = m_reader.position();
        // A refused origin or offset leaves the reader where it was, since its seek is then not
        // called.
        return resolveSeekPosition(origin, offset, m_reader.size(), target) && m_reader.seek(target);
    }
    uint32_t getPosition() override { return m_reader.position(); }
    uint32_t getSize() override { return m_reader.size(); }

private:
    // Declared before the reader and so destroyed after it, because the reader refers to the
    // archive's source.
    RefPtr<ZipArchive> m_archive;
    const io::ZipEntry& m_entry; // the archive's entries never change
    io::ZipEntryReader m_reader;
};

} // namespace

IArchive* ZipArchiveHandler::openArchive(const std::string& path, IFileSystem* baseSystem, bool)
{
    if (baseSystem == nullptr) {
        DebugMessage(DTAssert, c_zipArchiveSource, __LINE__, "baseSystem");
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

ZipArchive::ZipArchive(IArchiveHandler* handler) : m_handler(RefPtr<IArchiveHandler>::share(handler)) {}

// Runs before the members are destroyed, so the source lets go of the stream while m_stream still
// holds it.
ZipArchive::~ZipArchive() { m_source.setStream(nullptr); }

bool ZipArchive::openArchive(const std::string& path, IFileSystem* baseSystem)
{
    m_archivePath = path;
    m_baseSystem = RefPtr<IFileSystem>::share(baseSystem);
    INonlinearStream* stream = m_baseSystem->open(path, OMOpenExisting, OARead, 0);
    if (stream == nullptr) {
        DebugMessage(DTDebug, c_zipArchiveSource, __LINE__) << "Couldn't open zip file \"" << path << "\"";
        return false;
    }
    // The file system's open promises INonlinearStream; ask anyway, as a
    // stream of another kind cannot be searched from its end.
    m_stream.reset(queryInterfaceAs<INonlinearStream>(stream));
    if (!m_stream) {
        stream->release();
        DebugMessage(DTWarning, c_zipArchiveSource, __LINE__)
            << "The zip file \"" << path
            << "\" doesn't support the INonlinearStream interface, which zip archives require";
        return false;
    }
    m_source.setStream(m_stream.get());

    std::string error;
    io::ZipDirectoryResult result = io::readZipDirectory(m_source, m_entries, error);
    // emplace keeps a value that is already there, so of two entries whose names differ only in
    // letter case the first is the one lookup finds.
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(io::lowerArchiveName(m_entries[i].name), i);
    // Only a failed directory refuses the file; one without an end record opens as an archive with
    // no entries.
    if (result == io::ZDRFailed) {
        DebugMessage(DTError, c_zipArchiveSource, __LINE__) << "Damaged zip file \"" << path << "\": " << error;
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
    // OMOpenAlways acts like OMOpenExisting here: a missing name gives nullptr and nothing is
    // created.
    if ((mode != OMOpenExisting && mode != OMOpenAlways) || access != OARead)
        return nullptr;
    const io::ZipEntry* entry = lookup(name);
    if (entry == nullptr)
        return nullptr;
    // Damaged data show when they are read: the read then fails.
    ZipEntryStream* stream = new ZipEntryStream(this, *entry);
    if (!stream->start()) {
        stream->release();
        return nullptr;
    }
    return stream;
}

bool ZipArchive::readFile(const std::string& name, void* buffer, uint32_t bufferSize, uint32_t& bytesRead)
{
    bytesRead = 0;
    const io::ZipEntry* entry = lookup(name);
    if (entry == nullptr)
        return false;
    // A buffer smaller than the unpacked entry fails with bytesRead 0; there is no partial result.
    return io::readZipEntry(m_source, *entry, static_cast<uint8_t*>(buffer), bufferSize, bytesRead);
}

uint32_t ZipArchive::listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list)
{
    list.clear();
    std::string prefix = directory;
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    // The closing slash keeps "tex" from matching "textures/a.dds". An empty directory stays empty
    // and stands for the root.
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
            // Keeps the archive's letter case: "Textures/UI/a.dds" listed under "textures" becomes
            // "UI/a.dds". Cutting at the prefix's length relies on lower-casing not changing
            // lengths.
            info.name = entry.name.substr(prefix.size());
        } else {
            if (io::archiveDirectoryOf(lowerName) != lowerPrefix)
                continue;
            // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is kept.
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
    // The name comes back as the archive spells it. Directories have no entry in the list, so
    // asking for one returns false.
    info.name = entry->name;
    info.isDirectory = false;
    info.size = entry->uncompressedSize();
    return true;
}

} // namespace tovi::kov2
