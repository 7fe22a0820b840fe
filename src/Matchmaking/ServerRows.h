/*
 * The server browser's rows as plain data. ServerRow is one listed server's
 * values as the lobby and the internet lists keep them; RowList is a list of
 * rows of cells (text or picture, each with its colour), the model a list
 * box on a menu screen shows. The list files "ServerList.dat" and
 * "ServerListFavorites.dat" hold ServerRows as 334-byte records:
 *
 *     RowList list;
 *     list.appendRow({RowCell::text("> Alpha", colour), ...});
 *     int row = list.findRow(12, "127.0.0.1", 13, "14567");
 *
 *     std::vector<ServerRow> servers;
 *     if (readServerListFile(bytes, servers)) ...      // false: the size is no multiple of 334
 *
 * Server names, rules and mod names come from peers: peerText cleans them
 * (ill-formed UTF-8 shown as U+FFFD, text-reordering and hidden characters
 * dropped, control characters as blanks) and cuts them to their field
 * before they reach a row; the file reader never reads past a field.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovi::matchmaking {

using RowColour = std::array<float, 4>;
constexpr RowColour c_white = {1.0f, 1.0f, 1.0f, 1.0f};

// A peer's text as a row may show it (cleanShownText, control characters as
// blanks): at most maxLength bytes, never a split character.
std::string peerText(const std::string& text, size_t maxLength);
// The text's leading decimal number ("12/32" gives 12); 0 without one.
int leadingNumber(const std::string& text);

struct RowCell {
    std::string text;
    // A picture cell names its picture file and its size and offset.
    std::string picture;
    bool isPicture = false;
    float width = 0.0f, height = 0.0f, x = 0.0f, y = 0.0f;
    RowColour colour = c_white;

    static RowCell makeText(const std::string& text, const RowColour& colour);
    static RowCell makePicture(const std::string& picture, float width, float height, float x, float y);
};

// Rows of cells by column; a missing cell reads as an empty text. Every
// change bumps revision(), so a screen that mirrors the list knows when.
class RowList {
public:
    using Row = std::vector<RowCell>;

    int getRowCount() const { return static_cast<int>(m_rows.size()); }
    void clear();
    void appendRow(Row cells);
    // Grows the row's cells as needed; a row outside the list is ignored.
    void setCell(int column, int row, const RowCell& cell);
    void setText(int column, int row, const std::string& text, const RowColour& colour);
    void removeRow(int row);
    // "" for a cell that does not exist.
    std::string getString(int column, int row) const;
    const RowCell* cellAt(int column, int row) const;
    // The first row whose two columns hold the texts; -1 when none does.
    int findRow(int column1, const std::string& text1, int column2, const std::string& text2) const;
    int findRowInColumn(int column, const std::string& text) const;

    int getSelectedRow() const { return m_selectedRow; }
    void setSelectedRow(int row) { m_selectedRow = row; ++m_revision; }
    int getTopRow() const { return m_topRow; }
    void setTopRow(int row) { m_topRow = row < 0 ? 0 : row; ++m_revision; }
    std::string getSelectedString(int column) const { return getString(column, m_selectedRow); }
    uint64_t revision() const { return m_revision; }

private:
    std::vector<Row> m_rows;
    int m_selectedRow = 0;
    int m_topRow = 0;
    uint64_t m_revision = 0;
};

struct ServerRow {
    std::string hostName;
    std::string address;
    std::string port; // the game port
    int ping = 0;
    std::string mapName;
    std::string playerCount;
    std::string maxPlayers;
    std::string gameType;
    std::string pingText;
    std::string password;
    std::string dedicated;
    std::string contentCheck;
    std::string officialStats;
    std::string multiMod; // "1" when the server runs several mods
    std::string version;
    std::string status;
    std::string mapId;
    std::string reservedSlots;
    std::string gameId;
    std::string serviceId;
    int rowIndex = -1;
    // What the internet lists and their files keep besides.
    int queryPort = 0;
    std::string gameName;
    int listId = -1;
};

// The list files' record.
constexpr size_t c_serverRecordSize = 334;
// Empty bytes give an empty list; false (and nothing read) when the size is
// no multiple of the record size.
bool readServerListFile(const std::vector<uint8_t>& bytes, std::vector<ServerRow>& servers);
std::vector<uint8_t> writeServerListFile(const std::vector<ServerRow>& servers);
// The values a list delivery hands the internet service for a kept server:
// "\status\<status>\mapId\<map id>...\reservedslots\<slots>". Values lose
// their backslashes, which would forge keys.
std::string serverKeyText(const ServerRow& server);

} // namespace tovi::matchmaking
