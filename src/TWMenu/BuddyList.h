/*
 * BuddyList: the in-game map's list of buddies. Ids are of players in the
 * current game; names are remembered across games and stored in the
 * profile's "BuddyList.con", one "game.addPlayerToBuddyListByName" line a
 * name. Each new id and name goes to the front, so loading A, B and saving
 * writes B, A. Loading reads only those lines (any other line of the file
 * is skipped, with one Warning for the file), so a profile file cannot run
 * other commands.
 *
 *     BuddyList buddies(players, console);
 *     buddies.load(fileText);            // names kept even for absent players
 *     buddies.addPlayerToBuddyList(7);   // saves through the saver
 *
 * Main thread only.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tovi::tw {

class BuddyList {
public:
    static constexpr const char* c_command = "game.addPlayerToBuddyListByName";
    static constexpr const char* c_fileName = "BuddyList.con";

    struct Players {
        // The player's name when one has the id.
        std::function<bool(int id, std::string& name)> nameOf;
        // The id of the player of that name.
        std::function<bool(const std::string& name, int& id)> idOf;
        std::function<bool(int id)> isAi;
    };
    using Output = std::function<void(const std::string&)>;
    using Saver = std::function<void(const std::string& fileText)>;

    BuddyList(Players players, Output console);

    void setSaver(Saver saver) { m_saver = std::move(saver); }
    // Runs the file's add lines; answers how many lines were skipped.
    int load(const std::string& fileText);
    // The file's text: one line a name in list order.
    std::string fileText() const;
    void save();

    bool addPlayerToBuddyList(int id);
    bool addPlayerToBuddyListByName(const std::string& name);
    void removePlayerFromBuddyList(int id);
    void dropBuddy(int id);
    // A player left the game: his id goes, his name stays remembered (and in the file).
    void playerLeft(int id);
    std::string listBuddies();
    bool isBuddy(int id) const;
    bool hasBuddyName(const std::string& name) const;
    void addBuddyName(const std::string& name);

    const std::vector<int>& ids() const { return m_ids; }
    const std::vector<std::string>& names() const { return m_names; }

    // The name of an add line ("" and false for any other line).
    static bool parseAddLine(const std::string& line, std::string& name);

private:
    void remove(int id);

    Players m_players;
    Output m_console;
    Saver m_saver;
    std::vector<int> m_ids;
    std::vector<std::string> m_names;
    bool m_loading = false;
};

} // namespace tovi::tw
