/*
 * A lexicon exported from a spreadsheet: one row per key, one column per
 * language. Loading keeps only the chosen language's column, packed into one
 * memory block with a 1024-bucket index keyed by a 10-bit character sum.
 *
 * File layout (little-endian):
 *   int32 rows (header row included), int32 columns (key column included),
 *   rows x columns cells, each 16-bit characters ended by 0,
 *   trailer of one int32 per column: bytes the keys need in memory (column
 *   0: one per character plus one) and bytes each column's texts need (two
 *   per character plus two).
 * Row 0 names the languages; column 0 holds the keys. Keys and header names
 * keep only the low byte of each character.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Locale.h"

namespace tovi::kov2 {

class ExcelLexicon : public RefCounted<ILexicon> {
public:
    static constexpr int c_bucketCount = 1024;
    // Cell buffer of the reader: a text cell holds at most 8,192 characters
    // and a key or header cell 16,384, each with its terminator.
    static constexpr size_t c_cellBufferSize = 16384;
    // Larger files are refused rather than read into memory whole.
    static constexpr uint32_t c_maxFileSize = 64u << 20;

    ExcelLexicon() = default;

    bool load(const std::string& fileName, const std::string& languageName) override;
    bool getString(const std::string& key, std::string& text) override;
    bool getWString(const std::string& key, std::u16string& text) override;
    bool getCharacterSet(std::u16string& characters) override;

    const std::string& getLanguageName() const { return m_languageName; }

    // Bucket of a key: the sum of its lower-cased bytes, kept to 10 bits.
    static uint32_t hashKey(const char* key);

private:
    // Offsets into the memory block; texts need not be 2-byte aligned there.
    struct Entry {
        uint32_t key;
        uint32_t text;
    };

    void clear();
    bool parse(const std::vector<uint8_t>& file, const std::string& fileName, const std::string& languageName,
               bool& languageFound);
    bool lookup(const std::string& key, std::u16string& text) const;
    std::u16string textAt(uint32_t offset) const;

    std::vector<Entry> m_buckets[c_bucketCount];
    std::unique_ptr<uint8_t[]> m_memory;
    size_t m_memorySize = 0;
    std::string m_languageName;
};

} // namespace tovi::kov2
