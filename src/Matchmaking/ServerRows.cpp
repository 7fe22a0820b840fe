/*
 * Keeps rows of cells for list boxes, packs server entries into fixed-size records and back, and
 * joins an entry's values into one key text. RowList edits that take effect raise a revision
 * counter, and its lookups go through one bounds-checked accessor, so a bad index reads as empty
 * text. Reading and writing records walk the same field table, which holds both directions to one
 * layout. Text read from a record is cleaned and cut before it lands in a ServerRow, while the
 * writer only cuts by size.
 */
#include "Matchmaking/ServerRows.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <cstring>

namespace tovi::matchmaking {

std::string peerText(const std::string& text, size_t maxLength)
{
    // The cut comes last because cleaning can lengthen the text: U+FFFD takes three bytes in
    // UTF-8.
    return kov2::cutUtf8(kov2::cleanShownText(text, ' '), maxLength);
}

int leadingNumber(const std::string& text)
{
    int value = 0;
    for (char c : text) {
        // The limit is tested before the next digit is added, so the largest result is 1000000009,
        // which fits an int. Longer numbers lose their tail: "4294967296" gives 429496729.
        if (c < '0' || c > '9' || value > 100000000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

RowCell RowCell::makeText(const std::string& text, const RowColour& colour)
{
    RowCell cell;
    cell.text = text;
    cell.colour = colour;
    return cell;
}

RowCell RowCell::makePicture(const std::string& picture, float width, float height, float x, float y)
{
    RowCell cell;
    cell.picture = picture;
    cell.isPicture = true;
    cell.width = width;
    cell.height = height;
    cell.x = x;
    cell.y = y;
    return cell;
}

// ---- RowList ----

void RowList::clear()
{
    m_rows.clear();
    m_selectedRow = 0;
    m_topRow = 0;
    // The counter goes on rather than back to 0, so a screen holding an older revision still sees
    // a difference.
    ++m_revision;
}

void RowList::appendRow(Row cells)
{
    m_rows.push_back(std::move(cells));
    ++m_revision;
}

void RowList::setCell(int column, int row, const RowCell& cell)
{
    if (column < 0 || row < 0 || row >= getRowCount())
        return;
    Row& cells = m_rows[size_t(row)];
    // Columns skipped on the way become default cells: setting column 5 in a row of two cells
    // leaves 2 to 4 as empty white text.
    if (cells.size() <= size_t(column))
        cells.resize(size_t(column) + 1);
    cells[size_t(column)] = cell;
    ++m_revision;
}

void RowList::setText(int column, int row, const std::string& text, const RowColour& colour)
{
    setCell(column, row, RowCell::makeText(text, colour));
}

void RowList::removeRow(int row)
{
    if (row < 0 || row >= getRowCount())
        return;
    m_rows.erase(m_rows.begin() + row);
    // Only a selection past the new end moves: with row 3 of four selected, removing a row leaves
    // three and selects row 2. An emptied list goes back to 0.
    if (m_selectedRow >= getRowCount() && m_selectedRow > 0)
        m_selectedRow = getRowCount() > 0 ? getRowCount() - 1 : 0;
    ++m_revision;
}

// The pointer leads into the row's own storage, so use it before the list is changed again.
const RowCell* RowList::cellAt(int column, int row) const
{
    if (column < 0 || row < 0 || row >= getRowCount() || size_t(column) >= m_rows[size_t(row)].size())
        return nullptr;
    return &m_rows[size_t(row)][size_t(column)];
}

std::string RowList::getString(int column, int row) const
{
    const RowCell* cell = cellAt(column, row);
    return cell != nullptr ? cell->text : std::string();
}

int RowList::findRow(int column1, const std::string& text1, int column2, const std::string& text2) const
{
    // A missing cell compares as empty text, so searching for "" also matches rows too short to
    // have that column.
    for (int row = 0; row < getRowCount(); ++row)
        if (getString(column1, row) == text1 && getString(column2, row) == text2)
            return row;
    return -1;
}

int RowList::findRowInColumn(int column, const std::string& text) const
{
    for (int row = 0; row < getRowCount(); ++row)
        if (getString(column, row) == text)
            return row;
    return -1;
}

// ---- the list files ----

namespace {

struct RecordField {
    size_t offset;
    size_t size;
    // A member pointer lets one loop fill or read any text value; the query port is an int and
    // needs its own branch.
    std::string ServerRow::*text; // null for the query port
};

// Each field holds a C string of at most size - 1 characters.
constexpr RecordField c_recordFields[] = {
    {0, 128, &ServerRow::hostName},        {128, 16, &ServerRow::address},
    {144, 8, &ServerRow::port},            {152, 8, nullptr},
    {160, 64, &ServerRow::mapName},        {224, 4, &ServerRow::playerCount},
    {228, 4, &ServerRow::maxPlayers},      {232, 16, &ServerRow::gameType},
    {248, 8, &ServerRow::pingText},        {256, 2, &ServerRow::password},
    {258, 8, &ServerRow::dedicated},       {266, 2, &ServerRow::contentCheck},
    {268, 2, &ServerRow::officialStats},   {272, 2, &ServerRow::multiMod},
    {274, 16, &ServerRow::version},        {290, 2, &ServerRow::status},
    {292, 16, &ServerRow::gameName},       {308, 8, &ServerRow::mapId},
    {316, 16, &ServerRow::gameId},         {332, 2, &ServerRow::reservedSlots},
};

// The field's text up to its first zero byte, never past the field.
std::string readField(const uint8_t* record, const RecordField& field)
{
    const auto* begin = reinterpret_cast<const char*>(record + field.offset);
    const auto* end = std::find(begin, begin + field.size, '\0');
    // Cleaning may have grown the text, so it is cut again to leave room for the ending zero. A
    // 2-byte field therefore yields one byte at most, even when both bytes are filled.
    return peerText(std::string(begin, end), field.size - 1);
}

void writeField(uint8_t* record, const RecordField& field, const std::string& text)
{
    // No terminator is written here: the record must already be zeroed. In an 8-byte field at most
    // 7 bytes are copied and the last stays 0.
    std::memcpy(record + field.offset, text.data(), std::min(text.size(), field.size - 1));
}

int queryPortOf(const std::string& text)
{
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        port = port * 10 + (c - '0');
        // Testing after each digit keeps the value below 655360, so it cannot overflow. "65536"
        // gives 0, while "14567x" gives 14567.
        if (port > 65535)
            return 0;
    }
    return port;
}

std::string withoutBackslashes(std::string value)
{
    value.erase(std::remove(value.begin(), value.end(), '\\'), value.end());
    return value;
}

} // namespace

bool readServerListFile(const std::vector<uint8_t>& bytes, std::vector<ServerRow>& servers)
{
    // Cleared before the size check, so a refused file also leaves the caller's list empty.
    servers.clear();
    if (bytes.size() % c_serverRecordSize != 0)
        return false;
    for (size_t at = 0; at < bytes.size(); at += c_serverRecordSize) {
        // Values without a record field keep their defaults: ping stays 0 even when pingText is
        // filled, and rowIndex and listId stay -1.
        ServerRow server;
        for (const RecordField& field : c_recordFields) {
            const std::string text = readField(bytes.data() + at, field);
            if (field.text != nullptr)
                server.*field.text = text;
            else
                server.queryPort = queryPortOf(text);
        }
        servers.push_back(std::move(server));
    }
    return true;
}

std::vector<uint8_t> writeServerListFile(const std::vector<ServerRow>& servers)
{
    // The zero fill supplies the fields' terminators and the bytes no field covers, such as 270
    // and 271.
    std::vector<uint8_t> bytes(servers.size() * c_serverRecordSize, 0);
    for (size_t i = 0; i < servers.size(); ++i) {
        uint8_t* record = bytes.data() + i * c_serverRecordSize;
        for (const RecordField& field : c_recordFields)
            writeField(record, field,
                       field.text != nullptr ? servers[i].*field.text : std::to_string(servers[i].queryPort));
    }
    return bytes;
}

std::string serverKeyText(const ServerRow& server)
{
    // The array's order is the order of the output. Only a multiMod of exactly "1" gives
    // active_mods a lone comma; other values leave it empty.
    const std::pair<const char*, std::string> pairs[] = {
        {"status", server.status},
        {"mapId", server.mapId},
        {"gameName", server.gameName},
        {"version", server.version},
        {"active_mods", server.multiMod == "1" ? "," : ""},
        {"official_stats", server.officialStats},
        {"content_check", server.contentCheck},
        {"dedicated", server.dedicated},
        {"password", server.password},
        {"maxplayers", server.maxPlayers},
        {"numplayers", server.playerCount},
        {"gametype", server.gameType},
        {"mapname", server.mapName},
        {"hostport", server.port},
        {"hostname", server.hostName},
        {"ping", server.pingText},
        {"gameId", server.gameId},
        {"reservedslots", server.reservedSlots},
    };
    std::string text;
    for (const auto& [key, value] : pairs)
        text += std::string("\\") + key + "\\" + withoutBackslashes(value);
    return text;
}

} // namespace tovi::matchmaking
