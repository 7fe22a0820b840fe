/*
 * Pairs the keys servers send with a record category and a display name, and answers lookups from
 * key to name. The KeyMap constructor folds the table of keyMapTable into a map once, leaving the
 * category out, and convertKey searches that map. A key listed under two categories therefore has
 * one name in the map, and code that needs the category has to walk the table instead.
 */
#include "Matchmaking/KeyMap.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;
using kov2::DTDebug;

namespace {
constexpr const char* c_keyMapSource = "Matchmaking\\KeyMap";
}

// convertKey returns a reference to this string for unknown keys, so it must last as long as its
// callers. The extern declaration in KeyMap.h gives the constant external linkage; without it a
// const here would be private to this file.
const std::string c_invalidKey = "invalid_key";

const std::vector<KeyMapRow>& keyMapTable()
{
    // Row order decides the names of repeated keys: "version" is "version" under info and
    // "Version" under rules, so convertKey("version") gives "Version". Moving the rules rows above
    // the info rows would change that. The table is built on the first call, which lets other
    // static objects use it early.
    static const std::vector<KeyMapRow> s_rows = {
        {"info", "maxplayers", "maxplayers"},
        {"info", "numplayers", "numplayers"},
        {"info", "hostname", "hostname"},
        {"info", "mapname", "mapname"},
        {"info", "gametype", "gametype"},
        {"info", "ping", "ping"},
        {"info", "hostip", "hostip"},
        {"info", "hostport", "hostport"},
        {"info", "password", "password"},
        {"info", "dedicated", "dedicated"},
        {"info", "status", "status"},
        {"info", "version", "version"},
        {"info", "gameId", "gameId"},
        {"info", "mapId", "mapId"},
        {"info", "averageFPS", "averageFPS"},
        {"info", "tickets1", "tickets1"},
        {"info", "tickets2", "tickets2"},
        {"info", "roundTime", "roundTime"},
        {"info", "reservedslots", "reservedslots"},
        {"info", "Content check", "content_check"},
        {"info", "Official stats", "official_stats"},
        {"info", "Unpure mods", "unpure_mods"},
        {"info", "Active mods", "active_mods"},
        {"players", "playername", "playername"},
        {"players", "kills", "kills"},
        {"players", "ping", "ping"},
        {"players", "deaths", "deaths"},
        {"players", "score", "score"},
        {"rules", "Version", "version"},
        {"rules", "AI skill", "bot_skill"},
        {"rules", "AI CPU", "cpu_given_to_ai"},
        {"rules", "CPU", "cpu"},
        {"rules", "Number of rounds", "number_of_rounds"},
        {"rules", "Spawn wave time", "spawn_wave_time"},
        {"rules", "Spawn delay", "spawn_delay"},
        {"rules", "Soldier FF", "soldier_friendly_fire"},
        {"rules", "Vehicle FF", "vehicle_friendly_fire"},
        {"rules", "Game start delay", "game_start_delay"},
        {"rules", "Ticket ratio", "ticket_ratio"},
        {"rules", "Allow nose cam", "allow_nose_cam"},
        {"rules", "Allied team ratio", "allied_team_ratio"},
        {"rules", "Axis team ratio", "axis_team_ratio"},
        {"rules", "Bandwidth choke", "bandwidth_choke_limit"},
        {"rules", "Free camera", "free_camera"},
        {"rules", "Auto balance teams", "auto_balance_teams"},
        {"rules", "Name tag distance", "name_tag_distance"},
        {"rules", "Name tag scope d.", "name_tag_distance_scope"},
        {"rules", "Kickback", "kickback"},
        {"rules", "Kickback on splash", "kickback_on_splash"},
        {"rules", "Soldier splash FF", "soldier_friendly_fire_on_splash"},
        {"rules", "Vehicle splash FF", "vehicle_friendly_fire_on_splash"},
        {"rules", "Game ID", "game_id"},
        {"rules", "TK mode", "tk_mode"},
        {"rules", "Hit indicator", "hit_indicator"},
        {"rules", "Time limit", "time_limit"},
        {"rules", "Score limit", "score_limit"},
        {"rules", "Password", "password"},
        {"rules", "Active mods", "active_mods"},
        {"rules", "Content check", "content_check"},
        {"rules", "Dedicated", "dedicated"},
        {"rules", "Official stats", "official_stats"},
        {"rules", "Unpure mods", "unpure_mods"},
    };
    return s_rows;
}

// The 62 rows leave 54 entries, since eight keys, such as "ping" and "password", occur twice.
KeyMap::KeyMap()
{
    // A later row wins over an earlier one with the same key.
    for (const KeyMapRow& row : keyMapTable())
        m_names[row.serviceKey] = row.displayName;
}

KeyMap& KeyMap::instance()
{
    // Made on first use, once even when threads race for it. Afterwards the map is just read, so
    // the references convertKey gives out stay valid.
    static KeyMap s_map;
    return s_map;
}

const std::string& KeyMap::convertKey(const std::string& serviceKey) const
{
    // find leaves the map unchanged; operator[] would add each unknown key with an empty name and
    // is not available in a const method.
    auto found = m_names.find(serviceKey);
    if (found == m_names.end()) {
        DebugMessage(DTDebug, c_keyMapSource, __LINE__) << "KeyMap::convertKey(\"" << serviceKey << "\") -> (invalid)";
        return c_invalidKey;
    }
    DebugMessage(DTDebug, c_keyMapSource, __LINE__)
        << "KeyMap::convertKey(\"" << serviceKey << "\") -> " << found->second;
    return found->second;
}

} // namespace tovi::matchmaking
