/*
 * The content checksum table: the checksums a server accepts for the
 * content of a level, read from "contentCrc32.con" files whose lines are
 *
 *     game.addContentCrc32 <mod> <level> <game play mode> <checksum>
 *
 * and kept under the key "<mod>_<level>_<mode>". A file is read as text,
 * not run: lines of any other shape are skipped.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tovi::tw {

using ContentCrcTable = std::map<std::string, std::vector<uint32_t>>;

// Adds the checksum of each well-formed line of the text ("\n" ends a
// line): five blank-separated pieces, the first beginning with
// "game.addContentCrc32" in any case, the fifth a decimal number that fits
// 32 bits. The number of checksums added.
int readContentCrcText(const std::string& text, ContentCrcTable& table);

} // namespace tovi::tw
