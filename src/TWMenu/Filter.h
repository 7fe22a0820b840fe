/*
 * Filter: the internet join screen's filter fields (path "Filter"). The
 * player types texts for server name, players, ping, game type and map,
 * ticks six option boxes and picks a custom game; "ApplyFilter" turns them
 * into the master's query and the rows' local test (the browser's
 * ServerFilter holds both), "ClearFilter" empties them. The fields live in
 * the current profile's "Filter.con", which is read line by line: only the
 * filter setters below are taken from it, nothing else of the console runs.
 *
 *     Filter filter(&info, &internet);
 *     ... attach, registerData, registerActions ...
 *     filter.setPlayersFilter("5");
 *     filter.applyFilter();          // the internet list asks the master again
 *     filter.saveFilter();           // "Filter.con" of the profile
 *
 * The same setters are the console's "game.setServerFilter <text>" and
 * the others. Main thread only.
 */
#pragma once

#include <string>

#include "TWMenu/MenuComponent.h"

namespace tovi::lumo {
class TwListBoxData;
class TwEditData;
} // namespace tovi::lumo

namespace tovi::matchmaking {
class ServerFilter;
}

namespace tovi::tw {

class InternetMenu;
class ServerInfo;

class Filter : public MenuComponent {
public:
    // The console command that sets the custom game filter, and those of the
    // options (ServerFilter::Option order; "" outside).
    static constexpr const char* c_customGameCommand = "setCustomGameFilter";
    static const char* optionCommand(int option);

    Filter(ServerInfo* info, InternetMenu* internet);

    bool registerData() override;
    bool registerActions() override;

    bool applyFilter();
    bool clearFilter();
    bool selectCustomGameFilter();
    // The five texts from their data objects into the filter.
    void collectTexts();
    // One of the five fields has the keyboard focus.
    bool isEditing() const;
    void releaseFocus();
    void fillCustomGameList();
    // "Filter.con" of the current profile; a missing file keeps the values.
    void loadFilter();
    void saveFilter();
    // Takes the filter lines of a saved script; other lines are skipped
    // with one warning. The number of lines taken.
    int loadText(const std::string& text);

    void setServerFilter(const std::string& text);
    void setPlayersFilter(const std::string& text);
    void setPingFilter(const std::string& text);
    void setGameTypeFilter(const std::string& text);
    void setMapFilter(const std::string& text);
    void setOption(int option, bool on);
    // Selects the custom game row whose key is the key and shows its name.
    void setCustomGameFilter(const std::string& key);

    matchmaking::ServerFilter& filter();
    lumo::TwListBoxData* customGames() const { return m_customGames; }

private:
    static constexpr int c_textCount = 5;
    void setText(int field, const std::string& text);
    bool scrollUp();
    bool scrollDown();

    ServerInfo* m_info;
    InternetMenu* m_internet;
    lumo::Data* m_texts[c_textCount] = {};
    lumo::TwEditData* m_edits[c_textCount] = {};
    lumo::Data* m_customGameName = nullptr;
    lumo::TwListBoxData* m_customGames = nullptr;
};

} // namespace tovi::tw
