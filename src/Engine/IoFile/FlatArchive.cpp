/*
 * Serves the contents of one archive as a file system, from a map of records loaded out of the
 * file table. The handler creates the object and has it open the file; for an existing archive
 * that step also loads and checks header and table. Reads go through m_source at the offset kept
 * in a record, directly or by way of a stream. Writes append at m_endOfData and then update the
 * map. m_users counts the users of the archive file, so a requested close waits for the last one.
 * Header and table are written as part of closing, while the stream is still there.
 */
#include "Engine/IoFile/FlatArchive.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/BufferedStream.h"
#include "Engine/IoFile/FlatArchiveStreams.h"

namespace tovi::kov2 {

using io::FileRecord;

namespace {

const char* const c_flatArchiveSource = "Engine\\IoFile\\FlatArchive";

// Works on a copy because io::normalizeArchiveName changes its argument in place, while callers
// still need the name as given for messages. Lookups and stores must use the same form, or a
// stored file is not found again.
std::string normalized(const std::string& name)
{
    std::string copy(name);
    io::normalizeArchiveName(copy);
    return copy;
}

} // namespace

// ------------------------------------------------------------------- handler

IArchive* FlatArchiveHandler::openArchive(const std::string& path, IFileSystem* baseSystem, bool create)
{
    if (baseSystem == nullptr) {
        DebugMessage(DTAssert, c_flatArchiveSource, __LINE__, "baseSystem != 0");
        return nullptr;
    }
    FlatArchive* archive = new FlatArchive(this);
    if (!archive->openArchive(path, baseSystem, create)) {
        archive->release();
        return nullptr;
    }
    return archive;
}

const std::string& FlatArchiveHandler::getExtensions()
{
    static const std::string extensions = "RFA";
    return extensions;
}

// ------------------------------------------------------------------- archive

FlatArchive::FlatArchive(IArchiveHandler* handler) : m_handler(RefPtr<IArchiveHandler>::share(handler)) {}

FlatArchive::~FlatArchive()
{
    // Order matters: the table needs the stream that closeStream drops. m_changed survives the
    // close, as writeHeader does not clear it, so the test below still knows whether a listing is
    // due.
    closeStream(); // writes the table
    if (m_changed && m_baseSystem)
        writeListing();
}

bool FlatArchive::openArchive(const std::string& path, IFileSystem* baseSystem, bool create)
{
    m_archivePath = path;
    std::replace(m_archivePath.begin(), m_archivePath.end(), '\\', '/');
    m_mountPath = io::flatArchiveMountPath(m_archivePath);
    baseSystem->addRef();
    m_baseSystem.reset(baseSystem);
    m_compression = 0;
    m_created = create;
    if (!openArchiveFile())
        return false;
    // A new archive has no header or table to read yet. Its m_endOfData starts at the header's
    // size, so the first file goes behind the room kept for the header.
    if (!m_created && !load())
        return false;
    return true;
}

bool FlatArchive::openArchiveFile()
{
    INonlinearStream* stream;
    if (m_created && !m_fileOpenedOnce) {
        stream = m_baseSystem->open(m_archivePath, OMCreate, OAReadWrite, OOUnbuffered);
        m_changed = true;
    } else {
        // Reopening a created archive must not truncate what was written.
        stream = m_baseSystem->open(m_archivePath, OMOpenExisting, m_created ? OAReadWrite : OARead, OOUnbuffered);
    }
    if (stream == nullptr) {
        DebugMessage(DTDebug, c_flatArchiveSource, __LINE__) << "Couldn't open flat archive file \"" << m_archivePath << "\"";
        return false;
    }
    m_fileOpenedOnce = true;
    m_stream.reset(stream);
    m_source.setStream(stream);
    return true;
}

void FlatArchive::closeStream()
{
    // The table is written once here rather than after every file: rewriting
    // it per file made writing n files cost n tables.
    writeHeader();
    m_source.setStream(nullptr);
    m_stream.reset();
    m_closePending = false;
}

bool FlatArchive::load()
{
    uint8_t bytes[io::c_flatHeaderSize];
    if (m_source.readAt(0, bytes, io::c_flatHeaderSize) != io::c_flatHeaderSize) {
        DebugMessage(DTError, c_flatArchiveSource, __LINE__)
            << "Flat archive \"" << m_archivePath << "\" is shorter than its " << io::c_flatHeaderSize << "-byte header";
        return false;
    }
    io::FlatHeader header;
    io::decodeFlatHeader(bytes, header);
    if (header.compression > 1) {
        DebugMessage(DTError, c_flatArchiveSource, __LINE__)
            << "Unsupported compression: " << header.compression << " in \"" << m_archivePath << "\"";
        return false;
    }
    m_compression = header.compression;
    if (m_compression == 1)
        io::initLzo();

    uint64_t fileSize = m_source.size();
    io::FlatTable table;
    // The table may begin anywhere from the end of the header to the end of the file. An offset
    // outside that range is turned down first, and && then skips readFlatTable.
    bool success = header.fileTableOffset >= io::c_flatHeaderSize && header.fileTableOffset <= fileSize &&
                   io::readFlatTable(m_source, header.fileTableOffset, table);
    KOV2_ASSERT_MSG(c_flatArchiveSource, success, "Error loading file list");

    // A bad name or record costs just that entry and the others stay usable, whereas a file
    // outside the mount path further down refuses the whole archive. If a name occurs twice, the
    // later record wins.
    for (io::FlatTableEntry& entry : table.files) {
        std::string reason;
        if (!io::isSafeArchiveName(entry.name, reason) ||
            !io::checkFlatRecord(entry.record, m_compression, header.fileTableOffset, reason)) {
            DebugMessage(DTError, c_flatArchiveSource, __LINE__)
                << "Dropped \"" << printableText(entry.name) << "\" from \"" << m_archivePath << "\": " << reason;
            continue;
        }
        m_files[entry.name] = entry.record;
    }
    m_freeList = std::move(table.freeList);
    recomputeEndOfData();

    // Every file must lie under the mount path, or lookups through the mount
    // table would never find it: refuse the archive, and go on without it.
    for (const auto& [name, record] : m_files) {
        std::string directory = io::archiveDirectoryOf(name);
        if (!startsWithNoCase(directory, m_mountPath)) {
            DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "QXV: fel!";
            DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "QXV: extractFilePath(fileIter->first.c_str()) " << directory;
            DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "QXV: m_archivePath " << m_mountPath;
            DebugMessage(DTError, c_flatArchiveSource, __LINE__)
                << "Refused flat archive \"" << m_archivePath << "\": \"" << name << "\" lies outside \"" << m_mountPath
                << "\"";
            m_files.clear();
            return false;
        }
    }
    return true;
}

// Looks at every record, since the map is keyed by name and the file lying last can be any of
// them. The sum is made in 64 bits and capped at UINT32_MAX, so a record near the 4 GB limit
// cannot wrap to a small end. With files at 1000 to 1500 and 1500 to 4000 the end is 4000; without
// the second it is 1500.
void FlatArchive::recomputeEndOfData()
{
    uint64_t end = io::c_flatHeaderSize;
    for (const auto& [name, record] : m_files)
        end = std::max<uint64_t>(end, static_cast<uint64_t>(record.offset) + record.storedSize);
    m_endOfData = static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX));
}

const FileRecord* FlatArchive::find(const std::string& normalizedName) const
{
    auto it = m_files.find(normalizedName);
    return it == m_files.end() ? nullptr : &it->second;
}

// Does nothing while the archive is unchanged or its file is closed. The offset put in the header
// is also the place the table is written to, so both must come from the same m_endOfData. A failed
// write is reported in the log only.
void FlatArchive::writeHeader()
{
    if (!m_stream || !m_changed)
        return;
    io::FlatHeader header;
    header.fileTableOffset = m_endOfData;
    header.compression = m_compression;
    uint8_t bytes[io::c_flatHeaderSize];
    io::encodeFlatHeader(header, bytes);
    std::vector<uint8_t> table;
    io::encodeFlatTable(m_files, m_freeList, table);
    bool ok = m_source.writeAt(0, bytes, io::c_flatHeaderSize) == io::c_flatHeaderSize &&
              m_source.writeAt(header.fileTableOffset, table.data(), static_cast<uint32_t>(table.size())) ==
                  table.size();
    if (!ok)
        DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "Couldn't write the file table of \"" << m_archivePath << "\"";
}

void FlatArchive::writeListing()
{
    std::string path = m_archivePath;
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot starts the extension only behind the last slash: "mods/a.b/Objects" keeps its folder
    // name, and "mods/Halvo/Objects.rfa" becomes "mods/Halvo/Objects.lst".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    INonlinearStream* stream = m_baseSystem->open(path + ".lst", OMCreate, OAWrite, 0);
    if (stream == nullptr) {
        DebugMessage(DTAssert, c_flatArchiveSource, __LINE__, "stream != 0");
        return;
    }
    std::string text = io::flatArchiveListing(m_files, m_compression);
    stream->write(text.data(), static_cast<uint32_t>(text.size()));
    stream->release();
}

// Reopens the file if it was closed in between, so it can be used again after closeArchiveFile.
// The count rises even when reopening fails, which keeps each call paired with one
// releaseArchiveFile.
void FlatArchive::acquireArchiveFile()
{
    if (!m_stream) {
        DebugMessage(DTDebug, c_flatArchiveSource, __LINE__) << "Archive \"" << m_archivePath << "\" was closed, reopening";
        openArchiveFile();
    }
    ++m_users;
}

void FlatArchive::releaseArchiveFile()
{
    --m_users;
    // Carries out a close that closeArchiveFile had to put off; without a pending request the file
    // stays open at zero users.
    if (m_closePending && m_users <= 0)
        closeStream();
}

void FlatArchive::closeArchiveFile()
{
    DebugMessage(DTDebug, c_flatArchiveSource, __LINE__) << "Closing archive file \"" << m_archivePath << "\"";
    if (m_users > 0)
        m_closePending = true;
    else
        closeStream();
}

// ------------------------------------------------------- file system access

INonlinearStream* FlatArchive::open(const std::string& name, int mode, int access, uint32_t)
{
    std::string key = normalized(name);
    const FileRecord* record = find(key);
    if (mode == OMCreate) {
        std::string reason;
        if (!io::isSafeArchiveName(key, reason)) {
            DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "Can't store \"" << name << "\" in an archive: " << reason;
            return nullptr;
        }
        return new FlatWriteStream(this, key);
    }
    if (mode != OMOpenExisting || record == nullptr)
        return nullptr;
    if (m_compression == 0) {
        FlatFileStream* stream = new FlatFileStream(this, *record, key);
        InterfacePtr<IBufferedStream> buffered;
        if (!buffered.createInstance(BufferedStream::c_classId)) {
            DebugMessage(DTAssert, c_flatArchiveSource, __LINE__, "bufferedStream != 0");
            stream->release();
            return nullptr;
        }
        buffered->setStream(stream);
        stream->release();
        // On success detach leaves the buffer's reference to the caller; without it buffered would
        // release the object on return. On failure buffered still owns it and cleans up.
        INonlinearStream* result = queryInterfaceAs<INonlinearStream>(buffered.get());
        if (result != nullptr)
            buffered.detach();
        return result;
    }
    if (m_compression == 1) {
        if (access == OAReadWrite) {
            DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "Not supported";
            return nullptr;
        }
        FlatBlockStream* stream = new FlatBlockStream(this, *record, key);
        if (!stream->isValid()) {
            stream->release();
            return nullptr;
        }
        return stream;
    }
    return nullptr;
}

bool FlatArchive::exists(const std::string& name) { return find(normalized(name)) != nullptr; }

bool FlatArchive::deleteFile(const std::string& name)
{
    auto it = m_files.find(normalized(name));
    if (it == m_files.end())
        return false;
    // The record must be copied before the erase ends the iterator, and recomputeEndOfData must
    // run after it, as it looks at m_files alone. A gap between other files stays a gap, because
    // writeFile only appends.
    m_freeList.push_back(it->second);
    m_files.erase(it);
    m_changed = true;
    recomputeEndOfData(); // space freed at the end is reused by the next write
    return true;
}

// Reads from the start of the file, at most bufferSize bytes: a 10-byte buffer gets the first 10
// bytes of a raw 100-byte file and the call returns true. A result of no bytes gives false, so an
// empty file looks the same as a failed read. For an unknown name bytesRead is left as it was.
bool FlatArchive::readFile(const std::string& name, void* buffer, uint32_t bufferSize, uint32_t& bytesRead)
{
    std::string key = normalized(name);
    const FileRecord* record = find(key);
    if (record == nullptr)
        return false;
    bytesRead = 0;
    if (m_compression == 0) {
        uint32_t wanted = std::min(bufferSize, record->storedSize);
        if (wanted > 0)
            bytesRead = m_source.readAt(record->offset, buffer, wanted);
    } else if (m_compression == 1) {
        FlatBlockStream* stream = new FlatBlockStream(this, *record, key);
        if (stream->isValid())
            bytesRead = stream->read(buffer, bufferSize);
        stream->release();
    }
    return bytesRead > 0;
}

// Works out the place, prepares the bytes, checks the size limit, writes, and only then enters the
// record in m_files. A failure at any step thus leaves the map and m_endOfData as they were, and
// the next write starts from the same place.
bool FlatArchive::writeFile(const std::string& name, const void* data, uint32_t size, bool)
{
    std::string key = normalized(name);
    std::string reason;
    if (!io::isSafeArchiveName(key, reason)) {
        DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "Can't store \"" << name << "\" in an archive: " << reason;
        return false;
    }
    if (m_compression > 1) {
        DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "Unsupported compression: " << m_compression;
        return false;
    }
    uint32_t end = m_endOfData;
    uint32_t padding = 0;
    // Bytes to the next multiple of the alignment: with end 1000 and alignment 512 the remainder
    // is 488, the padding 24 and the offset 1024. The first test keeps an alignment of 0 from
    // dividing by zero.
    if (m_alignment != 0 && end % m_alignment != 0)
        padding = m_alignment - end % m_alignment;

    FileRecord record;
    std::vector<uint8_t> stored;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    record.storedSize = size;
    record.size = size;
    if (m_compression == 1) {
        if (!io::compressFlatFile(bytes, size, stored)) {
            DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "Couldn't compress \"" << name << "\"";
            return false;
        }
        bytes = stored.data();
        record.storedSize = static_cast<uint32_t>(stored.size());
    }
    // Offsets are 32-bit: an archive cannot grow past 4 GB.
    uint64_t offset = static_cast<uint64_t>(end) + padding;
    if (offset + record.storedSize > UINT32_MAX) {
        DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "Archive \"" << m_archivePath << "\" is full, can't store \""
                                                  << name << "\"";
        return false;
    }
    if (padding != 0) {
        std::vector<uint8_t> fill(padding, 0xDE);
        if (m_source.writeAt(end, fill.data(), padding) != padding) {
            DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "Couldn't write to \"" << m_archivePath << "\"";
            return false;
        }
    }
    record.offset = static_cast<uint32_t>(offset);
    if (record.storedSize > 0 && m_source.writeAt(offset, bytes, record.storedSize) != record.storedSize) {
        DebugMessage(DTError, c_flatArchiveSource, __LINE__) << "Couldn't write \"" << name << "\" to \"" << m_archivePath << "\"";
        return false;
    }
    m_files[key] = record;
    m_changed = true;
    // Every new file starts at the end, so the end only grows here.
    m_endOfData = record.offset + record.storedSize;
    return true;
}

uint32_t FlatArchive::listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list)
{
    list.clear();
    for (const auto& [name, record] : m_files) {
        // The directory is a plain text prefix, compared without case, and its length is cut from
        // the name, so it should end in a slash. For "Objects/" the name "Objects/Tanks/m1.con"
        // leaves "Tanks/m1.con"; a list without recursion shows that as the directory "Tanks".
        if (!startsWithNoCase(name, directory))
            continue;
        std::string rest = name.substr(directory.size());
        FileInfo info;
        info.size = m_compression != 0 ? record.size : record.storedSize;
        uint64_t time = (static_cast<uint64_t>(record.timeHigh) << 32) | record.timeLow;
        info.creationTime = info.lastAccessTime = info.lastWriteTime = time;
        size_t slash = rest.find('/');
        if (recursive || slash == std::string::npos) {
            info.name = rest;
        } else {
            info.name = rest.substr(0, slash);
            info.isDirectory = true;
            bool listed = std::any_of(list.begin(), list.end(), [&](const FileInfo& other) {
                return other.isDirectory && other.name == info.name;
            });
            if (listed)
                continue;
        }
        list.push_back(info);
    }
    return static_cast<uint32_t>(list.size());
}

bool FlatArchive::getFileInfo(const std::string& name, FileInfo& info)
{
    const FileRecord* record = find(normalized(name));
    if (record == nullptr)
        return false;
    info.name = name;
    info.isDirectory = false;
    info.size = m_compression != 0 ? record->size : record->storedSize;
    // Joins the two 32-bit halves: high 1 and low 2 give 4294967298. The cast must come before the
    // shift, as a 32-bit value cannot be shifted by 32.
    uint64_t time = (static_cast<uint64_t>(record->timeHigh) << 32) | record->timeLow;
    info.creationTime = time;
    info.lastWriteTime = time;
    info.lastAccessTime = 0;
    return true;
}

bool FlatArchive::getFullPath(std::string& name)
{
    name = m_archivePath;
    return true;
}

bool FlatArchive::setFileTime(const std::string& name, uint32_t low, uint32_t high)
{
    std::string key(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    auto it = m_files.find(key);
    if (it == m_files.end())
        return false;
    it->second.timeLow = low;
    it->second.timeHigh = high;
    return true;
}

void FlatArchive::setAlignment(uint32_t n)
{
    // Values from 0x80000000 up have no larger power of two in 32 bits: doubling would run to 0
    // and the loop below would never end. They are kept as given.
    if (n == 0 || n >= 0x80000000u) {
        m_alignment = n;
        return;
    }
    // The result lies strictly above n: 5 gives 8, but 8 gives 16, so a caller who wants 2048
    // passes 2047.
    uint32_t alignment = 1;
    while (alignment <= n)
        alignment <<= 1;
    m_alignment = alignment;
}

void FlatArchive::setCompression(uint32_t compression)
{
    // Only raw (0) and LZO (1) files can be written and read back.
    if (compression > 1) {
        DebugMessage(DTError, c_flatArchiveSource, __LINE__)
            << "Unsupported compression: " << compression << " for \"" << m_archivePath << "\", keeping "
            << m_compression;
        return;
    }
    // One value in the header covers the whole archive and stored files are not converted, so set
    // it before the first file goes in.
    m_compression = compression;
    if (compression == 1)
        io::initLzo();
}

uint32_t FlatArchive::getStoredSize(const std::string& name)
{
    const FileRecord* record = find(normalized(name));
    if (record == nullptr || m_compression == 0)
        return 0;
    return record->storedSize;
}

} // namespace tovi::kov2
