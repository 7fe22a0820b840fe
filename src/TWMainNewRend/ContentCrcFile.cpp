/*
 * Turns the text of a checksum list into table entries, one line at a time. Each line is cut at
 * blanks, its shape and number are checked, and the checksum is then appended under a key joined
 * from the three middle pieces. A refused line leaves the table as it was and reading goes on with
 * the next.
 */
#include "TWMainNewRend/ContentCrcFile.h"


#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_contentCrcFileSource = "TWMainNewRend\\Setup";
constexpr const char* c_command = "game.addContentCrc32";

// The whole piece as an unsigned decimal of at most 32 bits; anything else
// (signs, letters, overflow) is no checksum.
bool readChecksum(const std::string& piece, uint32_t& value)
{
    // Ten digits are enough for 4294967295, and the limit keeps the 64-bit sum below from
    // overflowing. Leading zeros count towards it.
    if (piece.empty() || piece.size() > 10)
        return false;
    uint64_t number = 0;
    for (char c : piece) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + uint64_t(c - '0');
    }
    if (number > UINT32_MAX)
        return false;
    value = uint32_t(number);
    return true;
}

std::vector<std::string> splitAtBlanks(const std::string& line)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : line) {
        // Counting the carriage return as a blank keeps it off the checksum in files with Windows
        // line ends.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // piece.
            piece.clear();
            // Past six pieces the line is refused anyway.
            if (pieces.size() > 5)
                return pieces;
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

} // namespace

int readContentCrcText(const std::string& text, ContentCrcTable& table)
{
    int added = 0;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::vector<std::string> pieces = splitAtBlanks(text.substr(begin, end - begin));
        begin = end + 1;
        uint32_t crc = 0;
        // The count is tested first, which makes the accesses to pieces 0 and 4 valid.
        if (pieces.size() != 5 || compareNoCaseN(pieces[0], c_command, std::char_traits<char>::length(c_command)) != 0 ||
            !readChecksum(pieces[4], crc))
            continue;
        std::string key = pieces[1] + "_" + pieces[2] + "_" + pieces[3];
        DebugMessage(DTDebug, c_contentCrcFileSource, __LINE__) << "adding crc " << key << " -> " << crc;
        // Repeated checksums are kept and counted again. "modA", "levelB", "modeC" and 255 add 255
        // under "modA_levelB_modeC".
        table[key].push_back(crc);
        ++added;
    }
    return added;
}

} // namespace tovi::tw
