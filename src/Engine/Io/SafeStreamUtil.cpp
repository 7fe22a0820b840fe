#include "Engine/Io/SafeStreamUtil.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::SafeStreamUtil {

namespace {

const char* const c_safeStreamUtilSource = "Engine\\Io\\SafeStreamUtil";

bool put(IStream* stream, const void* data, uint32_t size)
{
    return stream != nullptr && stream->write(data, size) == size;
}

bool get(IStream* stream, void* data, uint32_t size)
{
    return stream != nullptr && stream->read(data, size) == size;
}

template <class T>
bool writeValue(IStream* stream, T value)
{
    return put(stream, &value, sizeof(value));
}

template <class T>
bool readValue(IStream* stream, T& value)
{
    return get(stream, &value, sizeof(value));
}

// Reads a length prefix and checks it against the limit before anything is
// allocated: the length comes from outside data.
bool readLength(IStream* stream, int32_t limit, int32_t& length)
{
    if (!get(stream, &length, sizeof(length)))
        return false;
    if (length < 0 || length >= limit) {
        DebugMessage(DTDebug, c_safeStreamUtilSource, __LINE__) << "Invalid string length in stream";
        return false;
    }
    return true;
}

} // namespace

bool safeWrite(IStream* s, bool v) { return writeValue(s, v); }
bool safeWrite(IStream* s, int8_t v) { return writeValue(s, v); }
bool safeWrite(IStream* s, uint8_t v) { return writeValue(s, v); }
bool safeWrite(IStream* s, int16_t v) { return writeValue(s, v); }
bool safeWrite(IStream* s, uint16_t v) { return writeValue(s, v); }
bool safeWrite(IStream* s, int32_t v) { return writeValue(s, v); }
bool safeWrite(IStream* s, uint32_t v) { return writeValue(s, v); }
bool safeWrite(IStream* s, float v) { return writeValue(s, v); }
bool safeWrite(IStream* s, double v) { return writeValue(s, v); }
bool safeWrite(IStream* s, int64_t v) { return writeValue(s, v); }
bool safeWrite(IStream* s, uint64_t v) { return writeValue(s, v); }

bool safeRead(IStream* s, bool& v)
{
    uint8_t byte = v ? 1 : 0;
    bool ok = readValue(s, byte);
    v = byte != 0;
    return ok;
}
bool safeRead(IStream* s, int8_t& v) { return readValue(s, v); }
bool safeRead(IStream* s, uint8_t& v) { return readValue(s, v); }
bool safeRead(IStream* s, int16_t& v) { return readValue(s, v); }
bool safeRead(IStream* s, uint16_t& v) { return readValue(s, v); }
bool safeRead(IStream* s, int32_t& v) { return readValue(s, v); }
bool safeRead(IStream* s, uint32_t& v) { return readValue(s, v); }
bool safeRead(IStream* s, float& v) { return readValue(s, v); }
bool safeRead(IStream* s, double& v) { return readValue(s, v); }
bool safeRead(IStream* s, int64_t& v) { return readValue(s, v); }
bool safeRead(IStream* s, uint64_t& v) { return readValue(s, v); }
bool safeReadInt32(IStream* s, int32_t& v) { return readValue(s, v); }

bool safeWriteString(IStream* stream, const std::string& text)
{
    if (!safeWrite(stream, int32_t(text.size())))
        return false;
    return text.empty() || put(stream, text.data(), uint32_t(text.size()));
}

bool safeReadString(IStream* stream, std::string& text)
{
    int32_t length = 0;
    if (!readLength(stream, 1000000, length))
        return false;
    if (length < 1) {
        text.clear();
        return true;
    }
    text.resize(size_t(length));
    return get(stream, text.data(), uint32_t(length));
}

bool safeWriteWString(IStream* stream, const std::u16string& text)
{
    if (!safeWrite(stream, int32_t(text.size())))
        return false;
    return text.empty() || put(stream, text.data(), uint32_t(text.size()) * 2);
}

bool safeReadWString(IStream* stream, std::u16string& text)
{
    int32_t length = 0;
    if (!readLength(stream, 500000, length))
        return false;
    if (length < 1) {
        text.clear();
        return true;
    }
    text.resize(size_t(length));
    return get(stream, text.data(), uint32_t(length) * 2);
}

bool safeWriteStringStream(IStream* stream, const std::ostringstream& text)
{
    return safeWriteString(stream, text.str());
}

bool safeWriteBytes(IStream* stream, const void* data, uint32_t size) { return put(stream, data, size); }
bool safeReadBytes(IStream* stream, void* data, uint32_t size) { return get(stream, data, size); }

} // namespace tovi::kov2::SafeStreamUtil
