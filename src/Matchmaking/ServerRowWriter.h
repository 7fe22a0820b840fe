/*
 * ServerRowWriter: turns the servers the join services find or query into
 * rows of a ServerBrowser's lists. A new internet server becomes a row of
 * the internet list (after the filters), any other answer refreshes its row
 * (a LAN server's first answer appends it), and the selected server's
 * answer fills the panel's player and rules lists. Cells, colours and the
 * filters follow the server's info values; what the rows need of the
 * application (its version, which mods it can play, a mod's icon) comes
 * through hooks, so the writer runs on plain data:
 *
 *     ServerRowWriter rows;
 *     rows.setBrowser(&browser);
 *     rows.application.versionText = "1.0";
 *     JoinMatchmaking join(&ServerRowWriter::onServerUpdate, nullptr, &rows, ...);
 *     ... each answer of a join service: rows.onServerUpdate(record, progress, isNew)
 *
 * Texts from peers are cleaned and cut to their fields before they reach a
 * row (peerText). A LAN row is the answer of one address and port: a host
 * that answers again with another game port keeps its row, and one address
 * has at most c_maxLanRowsPerAddress rows. Without a browser nothing happens.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Matchmaking/ServerBrowser.h"
#include "Matchmaking/ServerRows.h"

namespace tovi::matchmaking {

class ServerRecord;

class ServerRowWriter {
public:
    // What the rows ask of the application; empty hooks play every mod and show no icon.
    struct Application {
        std::string versionText;
        std::function<bool(const std::string& gameId, const std::string& mapId)> canPlay;
        std::function<std::string(const std::string& gameIdOrMultiMod)> modIcon;
    };

    void setBrowser(ServerBrowser* browser) { m_browser = browser; }
    ServerBrowser* getBrowser() const { return m_browser; }

    // A join service's report; context is the writer.
    static void onServerUpdate(ServerRecord* record, int progress, bool isNew, void* context);
    void onServerUpdate(ServerRecord* record, int progress, bool isNew);

    // The record's info values, cut to their fields, into the row.
    static void fillServerRow(ServerRow& row, const ServerRecord& record);
    // Shows the row: appended (internet rows after the filters) or written
    // over the cells of rowIndex. False when the filters keep it out.
    bool addServerRow(bool lan, ServerRow& row, bool replace, int rowIndex);
    // The option boxes and the custom game of the applied filter.
    bool passesFilters(const ServerRow& row) const;
    // Light yellow for a favourite, the row colour for a joinable server, else grey.
    RowColour getRowColor(const ServerRow& row) const;
    void updateServerInfo(const ServerRecord& record);
    // "12/32", "12/32(4)" with reserved slots.
    static std::string formatPlayerCount(const ServerRow& row);
    // One row per word of value: the label on the first, the words in column 2.
    void addWordRows(int& rowCounter, RowList& list, const std::string& label, const std::string& value,
                     const RowColour& colour);
    // Writes the row's cells from column 6 on again (its colour changed).
    void recolourRow(ServerRow& row);

    static constexpr int c_maxLanRowsPerAddress = 8;

    Application application;
    // Ordinary rows and the panel's values.
    RowColour rowColour = {0.6796f, 0.7109f, 0.5195f, 1.0f};

private:
    std::vector<RowCell> rowCells(const ServerRow& row);
    void fillPlayerList(const ServerRecord& record, RowList& list);
    void fillRulesList(const ServerRecord& record, RowList& list);

    // The LAN row of the address and answering port; -1 when it has none.
    int findLanRow(const std::string& address, int answeredPort, const std::string& gamePort) const;
    int lanRowsOf(const std::string& address) const;
    void rememberLanRow(const std::string& address, int answeredPort, const std::string& gamePort);

    static constexpr size_t c_maxLanRowKeys = 256;

    ServerBrowser* m_browser = nullptr;
    // The game port each LAN row shows, by the address and port that answered.
    std::map<std::pair<std::string, int>, std::string> m_lanRowPorts;
};

} // namespace tovi::matchmaking
