/*
 * The checked form of the typed stream values (same encodings as
 * StreamUtil): each call returns true only when every byte moved, and reports
 * nothing but implausible string lengths. Readers of outside data (archive
 * tables) use these.
 */
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "Engine/IoFile/IStream.h"

namespace tovi::kov2::SafeStreamUtil {

bool safeWrite(IStream* stream, bool value);
bool safeWrite(IStream* stream, int8_t value);
bool safeWrite(IStream* stream, uint8_t value);
bool safeWrite(IStream* stream, int16_t value);
bool safeWrite(IStream* stream, uint16_t value);
bool safeWrite(IStream* stream, int32_t value);
bool safeWrite(IStream* stream, uint32_t value);
bool safeWrite(IStream* stream, float value);
bool safeWrite(IStream* stream, double value);
bool safeWrite(IStream* stream, int64_t value);
bool safeWrite(IStream* stream, uint64_t value);

bool safeRead(IStream* stream, bool& value);
bool safeRead(IStream* stream, int8_t& value);
bool safeRead(IStream* stream, uint8_t& value);
bool safeRead(IStream* stream, int16_t& value);
bool safeRead(IStream* stream, uint16_t& value);
bool safeRead(IStream* stream, int32_t& value);
bool safeRead(IStream* stream, uint32_t& value);
bool safeRead(IStream* stream, float& value);
bool safeRead(IStream* stream, double& value);
bool safeRead(IStream* stream, int64_t& value);
bool safeRead(IStream* stream, uint64_t& value);
bool safeReadInt32(IStream* stream, int32_t& value);

bool safeWriteString(IStream* stream, const std::string& text);
bool safeReadString(IStream* stream, std::string& text);
bool safeWriteWString(IStream* stream, const std::u16string& text);
bool safeReadWString(IStream* stream, std::u16string& text);
bool safeWriteStringStream(IStream* stream, const std::ostringstream& text);
bool safeWriteBytes(IStream* stream, const void* data, uint32_t size);
bool safeReadBytes(IStream* stream, void* data, uint32_t size);

} // namespace tovi::kov2::SafeStreamUtil
