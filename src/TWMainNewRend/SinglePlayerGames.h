/*
 * SinglePlayerGames: the skirmish and campaign the menus start. A start the
 * menus ask for runs in the next frame, outside their update, as a game
 * hosted in this process without network; "+continueSkirmish 1" and
 * "+continueCampaign 1" take up the saved one after a restart:
 *
 *     app.singlePlayer().request(start);   // from the menus
 *     app.singlePlayer().runPending();     // the frame
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tovi::tw {

class Setup;
struct SinglePlayerStart;

class SinglePlayerGames {
public:
    explicit SinglePlayerGames(Setup& app) : m_app(app) {}

    // False while a game runs.
    bool request(const SinglePlayerStart& start);
    void runPending();
    void continueSkirmish();
    void continueCampaign();
    // The campaign's map list, its slot's files, the server's campaign file and map restart.
    void setCampaignMapList(const std::vector<std::string>& maps);
    void removeGameFiles(const std::string& folder);
    bool saveCampaign(const std::string& profile);
    bool restartMap();

private:
    Setup& m_app;
    // Shared, as the type is the menus'.
    std::shared_ptr<SinglePlayerStart> m_pending;
};

} // namespace tovi::tw
