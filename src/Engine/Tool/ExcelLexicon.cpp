#include "Engine/Tool/ExcelLexicon.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2 {

namespace {

constexpr const char* c_excelLexiconSource = "Engine\\Tool\\ExcelLexicon";
constexpr size_t c_maxMultibyteText = 1023;

uint8_t lowerByte(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + ('a' - 'A')) : c; }

int32_t readInt32(const std::vector<uint8_t>& file, size_t offset)
{
    return static_cast<int32_t>(readLE32(file.data() + offset));
}

// Lookups in an empty lexicon are a caller's mistake, reported as the
// assertion the engine has always given for it.
void reportNotLoaded(int line) { DebugMessage(DTAssert, c_excelLexiconSource, line, "mLexiconMemory != 0"); }

char16_t readChar(const uint8_t* p) { return static_cast<char16_t>(readLE16(p)); }

bool keysEqual(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] != '\0'; ++i) {
        if (i >= b.size() || lowerByte(static_cast<uint8_t>(a[i])) != lowerByte(static_cast<uint8_t>(b[i])))
            return false;
    }
    return i == b.size();
}

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// UTF-8 of a 16-bit text, cut at the last whole character within the limit;
// false for an unpaired surrogate, which has no multibyte form.
bool toMultibyte(const std::u16string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xd800 && cp <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff) {
            cp = 0x10000 + ((cp - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else if (cp >= 0xd800 && cp <= 0xdfff) {
            return false;
        }
        size_t before = out.size();
        appendUtf8(out, cp);
        if (out.size() > c_maxMultibyteText) {
            out.resize(before);
            break;
        }
    }
    return true;
}

} // namespace

uint32_t ExcelLexicon::hashKey(const char* key)
{
    uint32_t sum = 0;
    for (const char* p = key; *p != '\0'; ++p)
        sum = (sum + lowerByte(static_cast<uint8_t>(*p))) & 0x3ff;
    return sum;
}

void ExcelLexicon::clear()
{
    for (auto& bucket : m_buckets)
        bucket.clear();
    m_memory.reset();
    m_memorySize = 0;
    m_languageName.clear();
}

bool ExcelLexicon::load(const std::string& fileName, const std::string& languageName)
{
    clear();
    if (io::fileManager == nullptr)
        return false;
    InterfacePtr<INonlinearStream> stream(io::fileManager->open(fileName, OMOpenExisting, OARead, 0));
    if (!stream)
        return false;
    uint32_t size = stream->getSize();
    if (size > c_maxFileSize) {
        DebugMessage(DTError, c_excelLexiconSource, __LINE__) << "Lexicon \"" << fileName << "\" is too large (" << size
                                                      << " bytes)";
        return false;
    }
    std::vector<uint8_t> file(size);
    if (size > 0 && stream->read(file.data(), size) != size) {
        DebugMessage(DTError, c_excelLexiconSource, __LINE__) << "Couldn't read lexicon \"" << fileName << "\"";
        return false;
    }
    stream.release();

    bool languageFound = false;
    bool ok = parse(file, fileName, languageName, languageFound);
    if (ok)
        m_languageName = languageName;
    else
        clear();
    return ok;
}

// Every count and offset is checked against the file before use: a
// truncated or garbled file fails to load instead of being half read.
bool ExcelLexicon::parse(const std::vector<uint8_t>& file, const std::string& fileName,
                         const std::string& languageName, bool& languageFound)
{
    auto malformed = [&](const std::string& why) {
        DebugMessage(DTError, c_excelLexiconSource, __LINE__) << "Lexicon \"" << fileName << "\" " << why;
        return false;
    };
    auto notFound = [&]() {
        DebugMessage(DTWarning, c_excelLexiconSource, __LINE__)
            << "Language \"" << languageName << "\" not found in lexicon \"" << fileName << "\"";
    };

    const uint64_t size = file.size();
    if (size < 8)
        return malformed("is too short");
    const int32_t rows = readInt32(file, 0);
    const int32_t columns = readInt32(file, 4);
    if (rows < 1 || columns < 1 || 8 + 4 * uint64_t(columns) > size)
        return malformed(formatString("has a bad size: %d rows, %d columns", rows, columns));
    const uint64_t cellEnd = size - 4 * uint64_t(columns);
    // Each cell needs at least its terminator.
    if (uint64_t(rows) * uint64_t(columns) * 2 > cellEnd - 8)
        return malformed(formatString("is truncated: %d rows, %d columns", rows, columns));

    int languageColumn = -1;
    uint64_t position = 8;
    uint64_t count = 0;
    uint64_t blockSize = 0;
    uint32_t keyOffset = 0;

    for (int32_t r = 0; r < rows; ++r) {
        if (r == 1 && languageColumn < 0) {
            notFound();
            return false;
        }
        for (int32_t c = 0; c < columns; ++c) {
            const bool wide = r > 0 && c > 0;
            const uint64_t maxChars = wide ? c_cellBufferSize / 2 : c_cellBufferSize;
            uint64_t chars = 0;
            bool terminated = false;
            while (chars < maxChars && position + 2 * (chars + 1) <= cellEnd) {
                char16_t ch = readChar(&file[position + 2 * chars]);
                ++chars;
                if (ch == 0) {
                    terminated = true;
                    break;
                }
            }
            if (!terminated) {
                if (chars < maxChars)
                    return malformed(formatString("is truncated in row %d, column %d", r, c));
                return malformed(formatString("has a cell too long in row %d, column %d", r, c));
            }
            const uint8_t* cell = &file[position];
            position += 2 * chars;

            if (r == 0) {
                if (c == 0 || languageColumn >= 0)
                    continue;
                std::string name;
                for (uint64_t i = 0; i + 1 < chars; ++i)
                    name += static_cast<char>(cell[2 * i]);
                if (!equalsNoCase(name, languageName))
                    continue;
                languageColumn = c;
                int32_t keyBytes = readInt32(file, cellEnd);
                int32_t textBytes = readInt32(file, cellEnd + 4 * uint64_t(c));
                // Stored text takes no more room in memory than in the file.
                if (keyBytes < 0 || textBytes < 0 || uint64_t(keyBytes) + uint64_t(textBytes) > size)
                    return malformed(formatString("has bad byte counts %d %d", keyBytes, textBytes));
                blockSize = uint64_t(keyBytes) + uint64_t(textBytes);
                m_memory = std::make_unique<uint8_t[]>(blockSize > 0 ? blockSize : 1);
                m_memorySize = blockSize;
                continue;
            }
            if (c != 0 && c != languageColumn)
                continue;

            const uint64_t bytes = c == 0 ? chars : 2 * chars;
            if (count + bytes > blockSize) {
                DebugMessage(DTError, c_excelLexiconSource, __LINE__)
                    << formatString("Lexicon memory failure %d %d", int(count + bytes), int(blockSize));
                return false;
            }
            uint8_t* out = m_memory.get() + count;
            if (c == 0) {
                keyOffset = static_cast<uint32_t>(count);
                for (uint64_t i = 0; i < chars; ++i)
                    out[i] = cell[2 * i];
            } else {
                std::memcpy(out, cell, bytes);
                const char* key = reinterpret_cast<const char*>(m_memory.get() + keyOffset);
                m_buckets[hashKey(key)].push_back(Entry{keyOffset, static_cast<uint32_t>(count)});
            }
            count += bytes;
        }
    }

    if (position != cellEnd)
        return malformed("has bytes between its cells and its trailer");
    languageFound = languageColumn >= 0;
    if (!languageFound)
        notFound();
    return true;
}

std::u16string ExcelLexicon::textAt(uint32_t offset) const
{
    std::u16string text;
    for (size_t p = offset; p + 1 < m_memorySize; p += 2) {
        char16_t ch = readChar(m_memory.get() + p);
        if (ch == 0)
            break;
        text += ch;
    }
    return text;
}

bool ExcelLexicon::lookup(const std::string& key, std::u16string& text) const
{
    if (!m_memory) {
        reportNotLoaded(__LINE__);
        return false;
    }
    for (const Entry& entry : m_buckets[hashKey(key.c_str())]) {
        if (keysEqual(reinterpret_cast<const char*>(m_memory.get() + entry.key), key)) {
            text = textAt(entry.text);
            return true;
        }
    }
    return false;
}

bool ExcelLexicon::getWString(const std::string& key, std::u16string& text) { return lookup(key, text); }

bool ExcelLexicon::getString(const std::string& key, std::string& text)
{
    std::u16string wide;
    if (!lookup(key, wide))
        return false;
    return toMultibyte(wide, text);
}

bool ExcelLexicon::getCharacterSet(std::u16string& characters)
{
    characters.clear();
    if (!m_memory) {
        reportNotLoaded(__LINE__);
        return false;
    }
    std::vector<bool> seen(0x10000, false);
    for (const auto& bucket : m_buckets)
        for (const Entry& entry : bucket)
            for (char16_t ch : textAt(entry.text))
                seen[ch] = true;
    for (size_t ch = 1; ch < seen.size(); ++ch)
        if (seen[ch])
            characters += static_cast<char16_t>(ch);
    return true;
}

} // namespace tovi::kov2
