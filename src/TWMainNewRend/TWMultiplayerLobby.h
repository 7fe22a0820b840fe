/*
 * TWMultiplayerLobby: the application's bridge to the matchmaking layer
 * (Matchmaking/Matchmaking.h). It makes, on first need, the host front
 * object (when the application hosts a game, so the server is reported to
 * the listing services and on the local network) and the join front object
 * (when a server browser opens), and supplies the host side with the five
 * reports that describe the running server as key and value pairs. The
 * owner polls it once a frame; a dedicated server, which has no menus,
 * drives the host half itself:
 *
 *     lobby.initHostServices(settings.serverIP);     // "internet", "lan", "second"
 *     lobby.startHostServices(false, 14567);         // a LAN game: "lan" only
 *     lobby.think();                                 // every frame
 *
 * The reports read the game, the player manager and the application's
 * settings; values lose their backslashes, which would forge keys in the
 * listing replies.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Matchmaking/LobbyChat.h"
#include "Matchmaking/ServerRowWriter.h"

namespace tovi::matchmaking {
class HostMatchmaking;
class JoinMatchmaking;
class ServerRecord;
} // namespace tovi::matchmaking

namespace tovi::tw {

class Setup;

class TWMultiplayerLobby {
public:
    static constexpr const char* c_listingGameName = "tidehalvo";
    static constexpr int c_defaultLanPort = 22000;
    static constexpr int c_defaultInternetPort = 23000;

    // owner: the menu host (none on a dedicated server); setup: where the
    // reports read the application's settings (null: the running Setup).
    explicit TWMultiplayerLobby(void* owner, Setup* setup = nullptr);
    ~TWMultiplayerLobby();
    TWMultiplayerLobby(const TWMultiplayerLobby&) = delete;
    TWMultiplayerLobby& operator=(const TWMultiplayerLobby&) = delete;

    void think();
    // Once per lobby; later calls do nothing.
    void initHostServices(const std::string& serverAddress);
    void initJoinServices();
    // What the create-game screen does once the server runs: the game port,
    // then an internet game's services ("internet", "second") or a LAN game's
    // ("lan"), the others stopped first.
    void startHostServices(bool internet, int gamePort);
    // Hosting ended: every host service stops.
    void stopHostServices();
    // Joins the game's chat channel on the chat server of the listing
    // settings; nothing without one. The nick is the player's name made
    // fit for the chat server. Once per lobby.
    void startChat(const std::string& playerName);
    const matchmaking::LobbyChat& chat() const { return m_chat; }
    // The player's line on the game's channel; false when not in it.
    bool sayInChat(const std::string& text);

    // The menu host that owns the lobby; none on a dedicated server.
    void* getOwner() const { return m_owner; }
    matchmaking::HostMatchmaking* getHostObject() const { return m_host.get(); }
    matchmaking::JoinMatchmaking* getJoinObject() const { return m_join.get(); }

    // The query ports the lobby gives its services, from the server settings.
    int lanQueryPort() const;
    int internetQueryPort() const;
    int secondQueryPort() const;

    // The five reports; context is the lobby.
    static int reportBasic(void* context, int unused);
    static int reportInfo(void* context, int unused);
    static int reportPlayers(void* context, int unused);
    static int reportTeams(void* context, int unused);
    static int reportRules(void* context, int unused);
    // The join side's server report: the row writer's rows (Matchmaking/ServerRowWriter.h).
    static void onServerUpdate(matchmaking::ServerRecord* record, int progress, bool isNew, void* context);
    static void onListFinished(int state, void* context);

    // The join screens' rows and lists, which the lobby fills; null: none.
    void setBrowser(matchmaking::ServerBrowser* browser) { m_rows.setBrowser(browser); }
    matchmaking::ServerBrowser* getBrowser() const { return m_rows.getBrowser(); }
    // The row writer's operations, as the lobby's.
    static void fillServerRow(matchmaking::ServerRow& row, const matchmaking::ServerRecord& record);
    bool addServerRow(bool lan, matchmaking::ServerRow& row, bool replace, int rowIndex);
    bool passesFilters(const matchmaking::ServerRow& row) const;
    matchmaking::RowColour getRowColor(const matchmaking::ServerRow& row) const;
    void updateServerInfo(const matchmaking::ServerRecord& record);
    static std::string formatPlayerCount(const matchmaking::ServerRow& row);
    void addWordRows(int& rowCounter, matchmaking::RowList& list, const std::string& label, const std::string& value,
                     const matchmaking::RowColour& colour);
    void recolourRow(matchmaking::ServerRow& row);

private:
    Setup* setup() const;
    // The records' value without backslashes.
    void report(int table, const std::string& key, const std::string& value);
    void reportIndexed(int table, int index, const std::string& key, const std::string& value);
    void fillBasic();
    void fillInfo();
    void fillPlayers();
    void fillTeams();
    void fillRules();
    float averageFrameRate();
    // The row writer's hooks into the application.
    void initRowWriter();

    void* m_owner;
    Setup* m_setup;
    matchmaking::ServerRowWriter m_rows;
    std::unique_ptr<matchmaking::JoinMatchmaking> m_join;
    std::unique_ptr<matchmaking::HostMatchmaking> m_host;
    matchmaking::LobbyChat m_chat;
    bool m_chatStarted = false;
    // The frame rate is read once a frame, so every page of one reply sees the same values.
    double m_frameRateFrame = -1.0;
    float m_frameRate = 0.0f;
};

// The lobby made last, null when none exists.
TWMultiplayerLobby* currentLobby();

} // namespace tovi::tw
