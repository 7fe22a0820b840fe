/*
 * Saves and loads object files, and can gather the files of a load into one cache file. Saving
 * writes the object into a ClassOStream, which holds the body in memory and collects its strings
 * in a table; finish then puts magic, table and body into the file. Loading reuses an object
 * already found under the path; otherwise readHeader restores the table, and loadRootObject
 * creates the root from its class name and reads its fields. A CacheSession hands out streams
 * through open, replaying recorded bytes or copying what is read from disk, and writes its
 * recording when it is destroyed.
 */
#include "TwLumo/MenuFile.h"

#include <cstring>
#include <memory>

#include "TwLumo/NodeTree.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(ClassIStream, IStream, "tovi::lumo::ClassIStream")

// The writer.

ClassOStream::ClassOStream(System* system) : ForwardingOStream(nullptr), m_system(system), m_body(c_maxFileBody)
{
    // The base class is constructed before m_body exists, so it starts with a null target and gets
    // the real one here.
    setTarget(&m_body);
}

// Writes a 16-bit index in place of the text: 0 for null or empty, otherwise the table position
// plus one. The first text stored gets index 1, and writing it again gives 1 again, so a repeated
// text takes up the table once.
bool ClassOStream::staticString(System*, const char* text, const char*)
{
    uint16_t index = 0;
    if (text != nullptr && text[0] != 0) {
        // readHeader reads an entry into a buffer of c_maxStaticString characters plus terminator,
        // so a longer text could not be read back.
        if (std::strlen(text) > static_cast<size_t>(c_maxStaticString))
            return false;
        size_t i = 0;
        while (i < m_table.size() && m_table[i] != text)
            ++i;
        if (i == m_table.size()) {
            // readHeader refuses a table beyond this same limit, so the save fails here instead of
            // producing a file that cannot be loaded.
            if (static_cast<int>(m_table.size()) >= c_maxFileStrings)
                return false;
            m_table.emplace_back(text);
        }
        index = static_cast<uint16_t>(i + 1);
    }
    return ushort(&index, "Ushort");
}

// Called once the object is completely written: the table must precede the body in the file, but
// is complete only when the body is.
bool ClassOStream::finish(OStream* file)
{
    int bodySize = m_body.getPosition();
    setTarget(file);
    // The explicit OStream:: writes the text itself; an unqualified call would reach the override
    // above and write an index.
    if (!OStream::staticString(m_system, c_lumoFileMagic, "Static string"))
        return false;
    for (const std::string& entry : m_table)
        if (!OStream::staticString(m_system, entry.c_str(), "Static string"))
            return false;
    // An empty text ends the table. It cannot be mistaken for an entry, because staticString turns
    // empty texts into index 0 without storing them.
    if (!OStream::staticString(m_system, "", "Static string"))
        return false;
    bool written = file->writeBytes(m_body.data(), bodySize) == bodySize;
    file->flush();
    return written;
}

// The reader.

ClassIStream::ClassIStream() : ClassIStream(new (std::nothrow) MemoryIStream()) {}

ClassIStream::ClassIStream(IStream* inner) : ForwardingIStream(inner, true) {}

ClassIStream::HeaderResult ClassIStream::readHeader(System* system, char* found, int foundSize)
{
    // The caller logs found on a wrong version, which includes a failed first read, so it starts
    // out as a terminated text.
    found[0] = 0;
    if (!IStream::staticString(system, found, foundSize, "Static string") || std::strcmp(found, c_lumoFileMagic) != 0)
        return HRWrongVersion;
    for (;;) {
        char entry[c_maxStaticString + 1];
        if (!IStream::staticString(system, entry, sizeof(entry), "Static string"))
            return HRDamaged;
        if (entry[0] == 0)
            break;
        if (static_cast<int>(m_table.size()) >= c_maxFileStrings)
            return HRDamaged;
        m_table.emplace_back(entry);
    }
    m_bodyStart = inner()->getPosition();
    m_tableRead = true;
    return HRLoaded;
}

// Counterpart of the writer's staticString. Until readHeader has finished the table it reads plain
// text; after that it reads an index, where 1 means m_table[0]. A text that does not fit the
// buffer with its terminator fails instead of being cut short.
bool ClassIStream::staticString(System* system, char* buffer, int size, const char* label)
{
    if (!m_tableRead)
        return IStream::staticString(system, buffer, size, label);
    uint16_t index;
    if (!ushort(&index, "Ushort"))
        return false;
    if (index == 0) {
        buffer[0] = 0;
        return true;
    }
    // An index past the table is a damaged file.
    if (index > m_table.size() || static_cast<int>(m_table[index - 1].size()) + 1 > size)
        return false;
    std::memcpy(buffer, m_table[index - 1].c_str(), m_table[index - 1].size() + 1);
    return true;
}

bool saveObjectFile(System* system, Object** slot)
{
    Object* object = *slot;
    // Having nothing to save counts as success, so callers see false only for a real failure.
    if (object == nullptr || !object->hasOwnFile() || object->getName() == nullptr)
        return true;
    char path[c_maxPathLength + 1];
    if (!system->getObjectPath(object, path, sizeof(path)) || !isPlainPath(path)) {
        system->log("Lumo: Error: Creating ostream \"%s\"\r\n", object->getName());
        return false;
    }
    // The object is written to memory in full before the output file is opened, so a failing write
    // leaves the file on disk untouched.
    ClassOStream writer(system);
    // The class name comes first because loadRootObject needs it to create the object before it
    // can read any fields.
    if (!writer.staticString(system, object->getClassDescriptor()->getFullName(), "Class name") ||
        !object->write(system, &writer)) {
        system->log("Lumo: Error: Writing to stream \"%s\"\r\n", path);
        return false;
    }
    OStream* file = system->openOutputFile(path);
    if (file == nullptr) {
        system->log("Lumo: Error: Creating ostream \"%s\"\r\n", path);
        return false;
    }
    bool saved = writer.finish(file);
    system->closeOutputFile(file);
    if (!saved)
        system->log("Lumo: Error: Writing to stream \"%s\"\r\n", path);
    return saved;
}

// Serves both file formats, which differ only in the stream passed in. False does not imply an
// empty slot: when reading the fields fails, the partly read object stays in it.
bool loadRootObject(System* system, Object** slot, IStream* stream, const char* path)
{
    char className[64];
    if (!stream->top->staticString(system, className, sizeof(className), "Class name")) {
        system->log("Lumo: Error: Reading from istream \"%s\"\r\n", path);
        return false;
    }
    ClassDescriptor* cls = ClassDescriptor::findClass(className);
    if (cls == nullptr) {
        system->log("Lumo: Error: Class '%s' not found\r\n", className);
        return false;
    }
    // The name comes from the file and may belong to any known class, so this test has to precede
    // the static_cast to Object below.
    if (!cls->isKindOf(Object::classDescriptor())) {
        system->log("Lumo: Error: Loading class '%s' need to be inherited from object\r\n", path);
        return false;
    }
    system->log("Lumo: Loading: %s\r\n", path);
    RuntimeObject* instance = nullptr;
    if (!createInstance(&instance, cls))
        return false;
    Object* object = static_cast<Object*>(instance);
    // Registered before its fields are read, so that a field referring back to this path can find
    // this object instead of loading the file again.
    system->registerObjectAt(object, path);
    *slot = object;
    if (!object->read(system, stream->top)) {
        system->log("Lumo: Error: Reading from istream \"%s(%s)\"\r\n", className, path);
        return false;
    }
    return true;
}

namespace {

// Marks a path as being loaded while it lives: a file whose root cannot be
// registered (and so is not found by path) and that refers to itself would
// otherwise load itself again and again.
class FileLoad {
public:
    FileLoad(System* system, const char* path) : m_system(system), m_path(path), m_fresh(system->beginFileLoad(path)) {}
    FileLoad(const FileLoad&) = delete;
    FileLoad& operator=(const FileLoad&) = delete;
    ~FileLoad()
    {
        // A nested load of the same path is not fresh and must not end the mark, which still
        // belongs to the outer load.
        if (m_fresh)
            m_system->endFileLoad(m_path);
    }
    bool fresh() const { return m_fresh; }

private:
    System* m_system;
    // Just the pointer is kept, so the path text has to outlive this object.
    const char* m_path;
    bool m_fresh;
};

} // namespace

bool loadObjectFile(System* system, Object** slot, const char* path)
{
    if (path == nullptr || system == nullptr)
        return false;
    // The old object is given up before the new one is looked for, so a failed load does not bring
    // it back. A null path or system returns earlier and leaves the slot alone.
    release(system, slot);
    if (Object* found = system->findObject(path)) {
        *slot = found;
        return true;
    }
    // A named local, so the mark lasts through the nested loads until this function returns. A
    // path already marked is handled below like a file that cannot be opened, which ends a circle
    // of files.
    FileLoad load(system, path);
    IStream* stream = isPlainPath(path) && path[0] != 0 && load.fresh() ? system->openStream(path) : nullptr;
    if (stream == nullptr) {
        system->log("Lumo: Error: Unable to open istream \"%s\"\r\n", path);
        return false;
    }
    char found[c_maxStaticString + 1];
    ClassIStream::HeaderResult header;
    {
        // The inner scope destroys the reader before the same path is opened a second time below.
        ClassIStream reader(stream);
        header = reader.readHeader(system, found, sizeof(found));
        if (header == ClassIStream::HRLoaded)
            return loadRootObject(system, slot, &reader, path);
    }
    // Damaged means that the magic matched but the table did not read, so the old format is not
    // tried.
    if (header == ClassIStream::HRDamaged) {
        system->log("Lumo: Error: Reading from istream \"%s\"\r\n", path);
        return false;
    }
    system->log("Lumo: Error: Wrong file version(%s)\r\n", found);
    system->log("Lumo: Info: Trying old format \"%s\"\r\n", path);
    // Opened afresh because the header check has already consumed the start of the first stream,
    // and the old format begins directly with the class name.
    stream = system->openStream(path);
    if (stream == nullptr) {
        system->log("Lumo: Error: Unable to open istream \"%s\"\r\n", path);
        return false;
    }
    bool loaded = loadRootObject(system, slot, stream, path);
    system->closeInputFile(stream);
    return loaded;
}

// The cache.
//
// The cache file: the magic "LumoCache 1.0" as a static string, a ulong count
// of files, then per file in the order the load opened them its name (a
// static string), its size and the number of bytes recorded of it (two
// ulongs), then the recorded bytes of each file in that order. A file's
// recording is the start of the file up to where its load stopped reading:
// what the load skipped is recorded too, so each file replays as a plain
// view of its bytes.

namespace {

// Reads a file and copies what it reads, and what it skips, into the file's
// recording.
class RecordingIStream : public ForwardingIStream {
public:
    RecordingIStream(IStream* file, CacheSession* cache, size_t record)
        : ForwardingIStream(file, true), m_cache(cache), m_record(record)
    {
    }

    int readBytes(void* buffer, int count) override
    {
        int read = inner()->readBytes(buffer, count);
        if (read > 0)
            m_cache->record(m_record, buffer, read);
        return read;
    }
    // Skipped bytes are read in steps of up to 512 so that they reach the recording: a skip of
    // 1200 reads 512, 512 and 176. The range is tested first, so a skip that is refused records
    // nothing.
    bool skip(int count) override
    {
        if (count < 0 || count > inner()->bytesLeft())
            return false;
        char bytes[512];
        while (count > 0) {
            int step = count < static_cast<int>(sizeof(bytes)) ? count : static_cast<int>(sizeof(bytes));
            if (readBytes(bytes, step) != step)
                return false;
            count -= step;
        }
        return true;
    }
    // Forward only: the recording is the file's start in order.
    bool setPosition(int position) override
    {
        int here = inner()->getPosition();
        return position >= here && skip(position - here);
    }

private:
    // Not owned. Reads append to the session's list, so the session has to outlive the stream.
    CacheSession* m_cache;
    size_t m_record;
};

// One file's recording: its bytes up to the recorded length, and its size
// beyond them (a load stopped before the file's end still sees it).
class ReplayingIStream final : public IStream {
public:
    ReplayingIStream(const uint8_t* bytes, int recorded, int size) : m_bytes(bytes), m_recorded(recorded), m_size(size) {}

    int bytesLeft() override { return m_size - m_position; }
    bool skip(int count) override
    {
        if (count < 0 || count > m_size - m_position)
            return false;
        m_position += count;
        return true;
    }
    // Delivers recorded bytes only, although bytesLeft counts to the file's end. With size 1000,
    // 400 recorded and position 390, bytesLeft is 610 but a read of 50 returns 10.
    int readBytes(void* buffer, int count) override
    {
        // Negative once a skip has gone past the recording: at position 500 with 400 recorded it
        // is -100, which the test for count <= 0 turns into an empty read.
        int left = m_recorded - m_position;
        if (count > left)
            count = left;
        if (count <= 0)
            return 0;
        std::memcpy(buffer, m_bytes + m_position, count);
        m_position += count;
        return count;
    }
    int getPosition() override { return m_position; }
    bool setPosition(int position) override
    {
        if (position < 0 || position > m_size)
            return false;
        m_position = position;
        return true;
    }

private:
    const uint8_t* m_bytes;
    int m_recorded;
    int m_size;
    int m_position = 0;
};

} // namespace

// Settles the mode for the session: replay when the cache file is readable and fits the disk,
// otherwise a new recording.
CacheSession::CacheSession(System* system, const char* cacheFile) : m_system(system), m_cacheFile(cacheFile)
{
    IStream* reader = isPlainPath(cacheFile) ? system->openInputFile(cacheFile) : nullptr;
    if (reader == nullptr) {
        startRecording();
        return;
    }
    system->log("Lumo: Using cache file '%s' for loading\r\n", cacheFile);
    // The order matters, as matchesDisk goes through the list that readHeader fills.
    m_replaying = readHeader(reader) && matchesDisk();
    // Closed before startRecording, which opens the same path for writing.
    system->closeInputFile(reader);
    if (!m_replaying) {
        system->log("Lumo: Warning: Cache file '%s' does not match the menu files, reading them instead\r\n",
                    cacheFile);
        stopReplay();
        startRecording();
    }
}

// The recording is written here because the recorded lengths stand ahead of the bytes in the file
// and are final only when the load is over. Streams from open must have finished reading by then.
CacheSession::~CacheSession()
{
    stopReplay();
    if (m_writer != nullptr) {
        if (!writeRecording())
            m_system->log("Lumo: Error: Writing to stream \"%s\"\r\n", m_cacheFile.c_str());
        m_system->closeOutputFile(m_writer);
    }
}

void CacheSession::startRecording()
{
    // A rejected cache may have left entries in the list, even from a header that was read
    // halfway; they must not mix with the new recording.
    m_files.clear();
    m_nextFile = 0;
    if (isPlainPath(m_cacheFile.c_str()))
        m_writer = m_system->openOutputFile(m_cacheFile.c_str());
    // Without a writer the session still works: open then returns the plain file streams and
    // records nothing.
    if (m_writer != nullptr)
        m_system->log("Lumo: Creating cache file '%s'\r\n", m_cacheFile.c_str());
    else
        m_system->log("Lumo: Cannot create cache file '%s', using standard reading\r\n", m_cacheFile.c_str());
}

void CacheSession::stopReplay()
{
    m_replaying = false;
    m_replay.clear();
}

bool CacheSession::readHeader(IStream* reader)
{
    char text[c_maxStaticString + 1];
    uint32_t count;
    if (!reader->IStream::staticString(m_system, text, sizeof(text), "Static string") ||
        std::strcmp(text, c_lumoCacheMagic) != 0 || !reader->ulong(&count, "Ulong"))
        return false;
    // Each entry takes at least nine bytes: a count the file cannot hold is damage.
    if (count > static_cast<uint32_t>(reader->bytesLeft()) / 9)
        return false;
    // Kept in 64 bits because many lengths of up to 0x7fffffff can add up beyond 32 bits before
    // the total is checked.
    int64_t recorded = 0;
    for (uint32_t i = 0; i < count; ++i) {
        FileRecord file;
        uint32_t size;
        uint32_t bytes;
        if (!reader->IStream::staticString(m_system, text, sizeof(text), "Static string") ||
            !reader->ulong(&size, "Ulong") || !reader->ulong(&bytes, "Ulong") || size > 0x7fffffffu || bytes > size)
            return false;
        file.name = text;
        // Both conversions to int keep the value: the test above refused sizes over 0x7fffffff and
        // recorded counts above the size.
        file.size = static_cast<int>(size);
        // The running total is where this file's bytes begin: recordings of 100 and 40 bytes get
        // offsets 0 and 100, and 140 bytes must then follow the header.
        file.offset = static_cast<size_t>(recorded);
        file.recorded = static_cast<int>(bytes);
        recorded += bytes;
        m_files.push_back(file);
    }
    // The recordings must fill the rest of the file exactly, so a truncated or overlong cache is
    // refused before memory is set aside for it.
    if (recorded != reader->bytesLeft())
        return false;
    // The recordings whole: each file replays as a view of its part.
    m_replay.resize(static_cast<size_t>(recorded));
    return recorded == 0 || reader->readBytes(m_replay.data(), static_cast<int>(recorded)) == recorded;
}

// Sizes are compared, not contents. One file whose size differs turns down the whole cache, not
// just that file.
bool CacheSession::matchesDisk() const
{
    for (const FileRecord& file : m_files)
        if (m_system->getFileSize(file.name.c_str()) != file.size)
            return false;
    return true;
}

IStream* CacheSession::open(const char* name)
{
    if (m_replaying) {
        // The same files in the same order as when recorded, or no replay.
        if (m_nextFile < m_files.size() && m_files[m_nextFile].name == name) {
            const FileRecord& file = m_files[m_nextFile++];
            return new (std::nothrow) ReplayingIStream(m_replay.data() + file.offset, file.recorded, file.size);
        }
        m_system->log("Lumo: Warning: Cache file '%s' does not match the menu files, reading them instead\r\n",
                      m_cacheFile.c_str());
        // From here the load reads from disk without recording, since a writer is opened only when
        // the session starts without a replay.
        stopReplay();
    }
    IStream* file = m_system->openInputFile(name);
    if (file == nullptr || m_writer == nullptr)
        return file;
    // Right after opening, bytesLeft is the size of the whole file, the number that matchesDisk
    // later compares with the disk.
    m_files.push_back(FileRecord{name, file->bytesLeft(), 0, 0, {}});
    // Found again by index: the list grows while earlier streams still read.
    return new (std::nothrow) RecordingIStream(file, this, m_files.size() - 1);
}

void CacheSession::record(size_t file, const void* bytes, int count)
{
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    m_files[file].bytes.insert(m_files[file].bytes.end(), from, from + count);
    // Grows in step with bytes: this count goes into the header while the vector's size decides
    // how much is written, and readHeader derives the offsets from the counts.
    m_files[file].recorded += count;
}

// Makes two passes over the list, first names and lengths, then the bytes, because readHeader
// needs every length before it can place the recordings.
bool CacheSession::writeRecording()
{
    if (!m_writer->OStream::staticString(m_system, c_lumoCacheMagic, "Static string"))
        return false;
    uint32_t count = static_cast<uint32_t>(m_files.size());
    if (!m_writer->ulong(&count, "Ulong"))
        return false;
    for (FileRecord& file : m_files) {
        uint32_t size = static_cast<uint32_t>(file.size);
        uint32_t recorded = static_cast<uint32_t>(file.recorded);
        if (!m_writer->OStream::staticString(m_system, file.name.c_str(), "Static string") ||
            !m_writer->ulong(&size, "Ulong") || !m_writer->ulong(&recorded, "Ulong"))
            return false;
    }
    // A file cut short in this loop holds fewer bytes than its header announces, so readHeader
    // will refuse it.
    for (const FileRecord& file : m_files) {
        int bytes = static_cast<int>(file.bytes.size());
        if (bytes > 0 && m_writer->writeBytes(file.bytes.data(), bytes) != bytes)
            return false;
    }
    m_writer->flush();
    return true;
}

} // namespace tovi::lumo
