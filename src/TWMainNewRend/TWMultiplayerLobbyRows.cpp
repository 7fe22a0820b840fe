// The lobby's join half: the rows of the join screens' lists are the row
// writer's (Matchmaking/ServerRowWriter.h); the lobby tells it what the
// application can play.
#include "Matchmaking/ServerRowWriter.h"
#include "TWMainNewRend/ProcessInfo.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMultiplayerLobby.h"

namespace tovi::tw {

using matchmaking::RowColour;
using matchmaking::RowList;
using matchmaking::ServerRecord;
using matchmaking::ServerRow;

// Both callbacks set here capture this. The row writer is a member of the lobby and the lobby
// cannot be copied, so the captured pointer stays right for as long as the writer lives.
void TWMultiplayerLobby::initRowWriter()
{
    // Taken once, when this runs, unlike the two lookups below, which are made afresh at each
    // call.
    m_rows.application.versionText = getVersionText();
    // The running Setup may come later than the lobby: asked at each row.
    m_rows.application.canPlay = [this](const std::string& gameId, const std::string& mapId) {
        Setup* s = setup();
        // Without a Setup every mod counts as playable; the null test comes first, so mods() is
        // not reached then.
        return s == nullptr || s->mods().isModAvailable(gameId, mapId);
    };
    m_rows.application.modIcon = [this](const std::string& gameId) {
        Setup* s = setup();
        return s == nullptr ? std::string() : s->mods().getServerInfoIcon(gameId);
    };
}

// A plain static function, so the lobby comes back as context. The cast is unchecked: the pointer
// registered with this callback must be the TWMultiplayerLobby itself.
void TWMultiplayerLobby::onServerUpdate(ServerRecord* record, int progress, bool isNew, void* context)
{
    static_cast<TWMultiplayerLobby*>(context)->m_rows.onServerUpdate(record, progress, isNew);
}

// Ignores both arguments, as the rows were already written record by record in onServerUpdate.
void TWMultiplayerLobby::onListFinished(int, void*) {}

// Static, so a row can be filled with no lobby at hand.
void TWMultiplayerLobby::fillServerRow(ServerRow& row, const ServerRecord& record)
{
    matchmaking::ServerRowWriter::fillServerRow(row, record);
}

bool TWMultiplayerLobby::addServerRow(bool lan, ServerRow& row, bool replace, int rowIndex)
{
    return m_rows.addServerRow(lan, row, replace, rowIndex);
}

bool TWMultiplayerLobby::passesFilters(const ServerRow& row) const { return m_rows.passesFilters(row); }

RowColour TWMultiplayerLobby::getRowColor(const ServerRow& row) const { return m_rows.getRowColor(row); }

void TWMultiplayerLobby::updateServerInfo(const ServerRecord& record) { m_rows.updateServerInfo(record); }

std::string TWMultiplayerLobby::formatPlayerCount(const ServerRow& row)
{
    return matchmaking::ServerRowWriter::formatPlayerCount(row);
}

void TWMultiplayerLobby::addWordRows(int& rowCounter, RowList& list, const std::string& label, const std::string& value,
                                     const RowColour& colour)
{
    m_rows.addWordRows(rowCounter, list, label, value, colour);
}

void TWMultiplayerLobby::recolourRow(ServerRow& row) { m_rows.recolourRow(row); }

} // namespace tovi::tw
