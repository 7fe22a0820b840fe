/*
 * Each operation here forwards to the one stream a File holds, which open obtains from
 * io::fileManager. The plain calls (read, write, seek, the position and size queries) and the line
 * reader go through hasStream, which logs an assert message when nothing is open and makes them
 * return 0 or false. The typed values and string writers test the pointer themselves and fail
 * without a message.
 */
#include "Engine/Io/FileUtil.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2 {

namespace {
const char* const c_fileUtilSource = "Engine\\Io\\FileUtil";
}

// A constructor cannot report a failed open, so callers check isOpen before relying on the stream.
File::File(const std::string& name, int creation, int access) { open(name, creation, access, 0); }

bool File::open(const std::string& name, int creation, int access, uint32_t flags)
{
    // The old stream goes first, so a failed open leaves the File empty, not on its previous
    // stream.
    mStream.release();
    if (io::fileManager == nullptr) {
        DebugMessage(DTAssert, c_fileUtilSource, __LINE__, "io::fileManager != 0");
        return false;
    }
    mStream.assign(io::fileManager->open(name, creation, access, flags));
    return mStream.get() != nullptr;
}

int File::close() { return mStream.release(); }

bool File::hasStream()
{
    if (mStream.get() != nullptr)
        return true;
    DebugMessage(DTAssert, c_fileUtilSource, __LINE__, "mStream != 0");
    return false;
}

uint32_t File::read(void* buffer, uint32_t count) { return hasStream() ? mStream->read(buffer, count) : 0; }
uint32_t File::write(const void* buffer, uint32_t count) { return hasStream() ? mStream->write(buffer, count) : 0; }
bool File::seek(int origin, int32_t offset) { return hasStream() && mStream->seek(origin, offset); }
uint32_t File::getPosition() { return hasStream() ? mStream->getPosition() : 0; }
uint32_t File::getBytesLeft() { return hasStream() ? mStream->getBytesLeft() : 0; }
uint32_t File::getSize() { return hasStream() ? mStream->getSize() : 0; }

template <class T>
bool File::readRaw(T& value)
{
    // The bytes are moved as they lie in memory, with no byte swapping. An int32_t needs a count
    // of 4; if the stream reports 2, the result is false.
    return mStream.get() != nullptr && mStream->read(&value, sizeof(value)) == sizeof(value);
}

template <class T>
bool File::writeRaw(const T& value)
{
    return mStream.get() != nullptr && mStream->write(&value, sizeof(value)) == sizeof(value);
}

bool File::readInt8(int8_t& v) { return readRaw(v); }
bool File::writeInt8(int8_t v) { return writeRaw(v); }
bool File::readInt16(int16_t& v) { return readRaw(v); }
bool File::writeInt16(int16_t v) { return writeRaw(v); }
bool File::readInt32(int32_t& v) { return readRaw(v); }
bool File::writeInt32(int32_t v) { return writeRaw(v); }
bool File::readInt64(int64_t& v) { return readRaw(v); }
bool File::writeInt64(int64_t v) { return writeRaw(v); }
bool File::readFloat(float& v) { return readRaw(v); }
bool File::writeFloat(float v) { return writeRaw(v); }
bool File::readDouble(double& v) { return readRaw(v); }
bool File::writeDouble(double v) { return writeRaw(v); }

bool File::writeString(const std::string& text)
{
    if (mStream.get() == nullptr)
        return false;
    uint32_t size = uint32_t(text.size());
    // Empty text counts as written, without calling the stream.
    return size == 0 || mStream->write(text.data(), size) == size;
}

bool File::writeWString(const std::u16string& text)
{
    if (mStream.get() == nullptr)
        return false;
    // The stream counts bytes and each char16_t takes two, so 3 characters give a size of 6.
    uint32_t size = uint32_t(text.size()) * 2;
    return size == 0 || mStream->write(text.data(), size) == size;
}

bool File::writeStringStream(const std::ostringstream& text) { return writeString(text.str()); }

template <class Char>
bool File::readLineOf(std::basic_string<Char>& line, Char delimiter)
{
    if (!hasStream())
        return false;
    Char buffer[c_lineBufferSize];
    uint32_t stored = 0;
    // A line that fills the buffer is handed back as it is; the rest of it
    // follows with the next call.
    while (stored < c_lineBufferSize) {
        Char c;
        // The order matters: c is compared only after a full read has filled it. For char16_t, a
        // lone trailing byte ends the line and is dropped. With '\n' as delimiter, a preceding
        // '\r' stays in the line.
        if (mStream->read(&c, sizeof(c)) != sizeof(c) || c == delimiter)
            break;
        buffer[stored++] = c;
    }
    if (stored == 0)
        return false;
    line.assign(buffer, stored);
    return true;
}

bool File::readLine(std::string& line, char delimiter) { return readLineOf(line, delimiter); }
bool File::readLine(std::u16string& line, char16_t delimiter) { return readLineOf(line, delimiter); }

} // namespace tovi::kov2
