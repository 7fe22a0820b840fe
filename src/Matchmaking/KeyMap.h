/*
 * The server key map: which values the program takes from a listed server,
 * in which record table each belongs (info, players or rules) and how each
 * is shown to the player. KeyMap translates a server key to its display
 * name; JoinMatchmaking::fillRecord walks the default table itself:
 *
 *     KeyMap::instance().convertKey("bot_skill");   // "AI skill"
 *     for (const KeyMapRow& row : keyMapTable()) ...
 *
 * Every translation logs one Debug line; an unknown key (keys compare with
 * case) gives "invalid_key".
 */
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tovi::matchmaking {

struct KeyMapRow {
    const char* category; // "info", "players" or "rules"
    const char* displayName;
    const char* serviceKey;
};

// The 62 rows in their order.
const std::vector<KeyMapRow>& keyMapTable();

class KeyMap {
public:
    static KeyMap& instance();
    const std::string& convertKey(const std::string& serviceKey) const;

private:
    KeyMap();
    std::map<std::string, std::string> m_names;
};

extern const std::string c_invalidKey;

} // namespace tovi::matchmaking
