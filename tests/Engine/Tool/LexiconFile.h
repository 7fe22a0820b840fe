// Lexicon files as the spreadsheet exporter writes them, for the lexicon
// tests and the fuzz seeds: row 0 names the languages, column 0 holds the
// keys, and the trailer counts the bytes each column needs in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvo::test {

using LexiconTable = std::vector<std::vector<std::u16string>>;

inline void putLexiconInt32(std::string& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
}

inline std::string lexiconFile(const LexiconTable& table)
{
    std::string out;
    int32_t columns = static_cast<int32_t>(table[0].size());
    putLexiconInt32(out, static_cast<int32_t>(table.size()));
    putLexiconInt32(out, columns);
    std::vector<int32_t> trailer(static_cast<size_t>(columns), 0);
    for (size_t r = 0; r < table.size(); ++r) {
        for (size_t c = 0; c < table[r].size(); ++c) {
            for (char16_t ch : table[r][c]) {
                out += static_cast<char>(ch & 0xff);
                out += static_cast<char>(ch >> 8);
            }
            out += std::string(2, '\0');
            if (r > 0)
                trailer[c] += static_cast<int32_t>((table[r][c].size() + 1) * (c == 0 ? 1 : 2));
        }
    }
    for (int32_t count : trailer)
        putLexiconInt32(out, count);
    return out;
}

} // namespace halvo::test
