/*
 * Menu files: one file per object that has a file of its own (a named
 * NameNode, PathNode, Tree and their kind), named by the object's path in
 * the node tree. Such objects appear inside other files as references by
 * path and are loaded from their own files on first use.
 *
 * "LumoFile 2.0": the magic as a static string, the string table (every
 * distinct name the body uses, in order of first use, at most 511), an
 * empty static string, then the body: the root's class name and the root's
 * fields, where every static string of the stream (object and class names)
 * is a 1-based ushort index into the table (0: empty). Pictures, fonts and
 * sounds keep their inline names. The older headerless form is the same body
 * with every static string inline; it still loads.
 *
 * A load may record every byte it reads into a cache file and a later load
 * replay them from it (System::load with a cache file name), opening no
 * menu file. The cache file begins with the names and sizes of the files it
 * recorded, in the order they were opened; a cache whose files differ from
 * those on disk, or that the load asks in another order, is not replayed
 * (one Warning) but recorded anew.
 */
#pragma once

#include <string>
#include <vector>

#include "TwLumo/Streams.h"

namespace tovi::lumo {

constexpr const char* c_lumoFileMagic = "LumoFile 2.0";
constexpr const char* c_lumoCacheMagic = "LumoCache 1.0";
// Distinct strings of one file (the table holds one more, the end marker).
constexpr int c_maxFileStrings = 511;
// The largest body one file can hold.
constexpr int c_maxFileBody = 524288;

// The writer of one file: the body goes to memory first, so that the table
// is complete and record sizes can be patched, then header, table and body
// go to the file. A file is opened only for a body that is complete, so a
// save that fails leaves the file it would have replaced as it was.
class ClassOStream : public ForwardingOStream {
public:
    explicit ClassOStream(System* system);

    // A table index as a ushort; false when the table is full or the text
    // longer than 255 bytes.
    bool staticString(System* system, const char* text, const char* label) override;
    // Writes header, table and body to the file; whether every byte was written.
    bool finish(OStream* file);

private:
    System* m_system;
    MemoryOStream m_body;
    std::vector<std::string> m_table;
};

// The reader of one file: owns its inner stream. Until readHeader succeeds
// static strings are read inline.
class ClassIStream : public ForwardingIStream {
    LUMO_CLASS(ClassIStream)
public:
    ClassIStream();
    explicit ClassIStream(IStream* inner);

    enum HeaderResult {
        HRLoaded,
        // The first string is not the magic: the file may be the older form.
        HRWrongVersion,
        // The magic, then a damaged table.
        HRDamaged,
    };
    // found receives the first static string (for the message).
    HeaderResult readHeader(System* system, char* found, int foundSize);

    bool staticString(System* system, char* buffer, int size, const char* label) override;
    int getPosition() override { return inner()->getPosition() - m_bodyStart; }
    bool setPosition(int position) override { return inner()->setPosition(position + m_bodyStart); }

private:
    int m_bodyStart = 0;
    bool m_tableRead = false;
    std::vector<std::string> m_table;
};

// Saves an object that has a file of its own (true, writing nothing, for
// anything else).
bool saveObjectFile(System* system, Object** slot);
// Loads the object at a path: from the node tree when it is there, else from
// its file (either format).
bool loadObjectFile(System* system, Object** slot, const char* path);
// The root record of a file: its class name and fields.
bool loadRootObject(System* system, Object** slot, IStream* stream, const char* path);

// The cache of one System::load.
class CacheSession {
public:
    // Opens the cache file for replay, or creates it for recording.
    CacheSession(System* system, const char* cacheFile);
    CacheSession(const CacheSession&) = delete;
    CacheSession& operator=(const CacheSession&) = delete;
    // Writes a recording out and closes the cache file.
    ~CacheSession();

    // A stream of one file of the load (null when it cannot be opened).
    IStream* open(const char* name);
    bool isReplaying() const { return m_replaying; }
    bool isRecording() const { return m_writer != nullptr; }

    struct FileRecord {
        std::string name;
        int size = 0;
        int recorded = 0;
        // Where its recording starts in the replayed bytes.
        size_t offset = 0;
        // Its recording, while recording.
        std::vector<uint8_t> bytes;
    };
    // Bytes read from the file opened as the file-th of the load.
    void record(size_t file, const void* bytes, int count);

private:
    bool readHeader(IStream* reader);
    bool matchesDisk() const;
    void stopReplay();
    void startRecording();
    bool writeRecording();

    System* m_system;
    std::string m_cacheFile;
    bool m_replaying = false;
    OStream* m_writer = nullptr;
    // The recordings, read whole from the cache file.
    std::vector<uint8_t> m_replay;
    std::vector<FileRecord> m_files;
    size_t m_nextFile = 0;
};

} // namespace tovi::lumo
