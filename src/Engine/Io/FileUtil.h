/*
 * File: the owner of one stream opened through io::fileManager, with raw
 * reads and writes of typed values (no length or tag), whole strings as raw
 * characters, and a line reader for text files.
 *
 *     File file("Levels/Ridgeway/Init.con", 2, 0);   // an existing file, for reading
 *     std::string line;
 *     while (file.readLine(line, '\n')) ...
 *
 * Creation and access are those of IFileSystem::open: (2, 0) opens an
 * existing file for reading, (0, 2) creates or truncates one for writing.
 */
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2 {

class File {
public:
    // Lines longer than this come back in pieces of this many characters.
    static constexpr uint32_t c_lineBufferSize = 4096;

    File() = default;
    File(const std::string& name, int creation, int access);
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Releases the current stream and opens the name; true when a stream was obtained.
    bool open(const std::string& name, int creation, int access, uint32_t flags = 0);
    // The result of the stream's release (0 when none was open).
    int close();
    bool isOpen() const { return mStream.get() != nullptr; }
    INonlinearStream* getStream() const { return mStream.get(); }

    uint32_t read(void* buffer, uint32_t count);
    uint32_t write(const void* buffer, uint32_t count);
    bool seek(int origin, int32_t offset);
    uint32_t getPosition();
    uint32_t getBytesLeft();
    uint32_t getSize();

    // Raw values; true when the whole value moved.
    bool readInt8(int8_t& value);
    bool writeInt8(int8_t value);
    bool readInt16(int16_t& value);
    bool writeInt16(int16_t value);
    bool readInt32(int32_t& value);
    bool writeInt32(int32_t value);
    bool readInt64(int64_t& value);
    bool writeInt64(int64_t value);
    bool readFloat(float& value);
    bool writeFloat(float value);
    bool readDouble(double& value);
    bool writeDouble(double value);

    // The characters only, no length prefix.
    bool writeString(const std::string& text);
    bool writeWString(const std::u16string& text);
    bool writeStringStream(const std::ostringstream& text);

    // Reads up to the delimiter (consumed, not stored) or the end. False,
    // with the string unchanged, when no character was stored: an empty line
    // reads like the end of the stream.
    bool readLine(std::string& line, char delimiter);
    bool readLine(std::u16string& line, char16_t delimiter);

private:
    bool hasStream();
    template <class T>
    bool readRaw(T& value);
    template <class T>
    bool writeRaw(const T& value);
    template <class Char>
    bool readLineOf(std::basic_string<Char>& line, Char delimiter);

    InterfacePtr<INonlinearStream> mStream;
};

} // namespace tovi::kov2
