/*
 * The base game and its two expansions ("Halvo", "REdaz1", "VIrev2"): the
 * names the game is listed under, the mod names taken from folders, and
 * which mod a server or a joining client must run. They read the product
 * flavour, the current mod and the current level's mod of theSetup:
 *
 *     std::string game = "tidehalvo";
 *     getListingGameName(game);      // "tidehalvoxa" for flavour "REdaz1"
 *
 * "Equal" tests are case-sensitive, "matches" ignore case; outputs are left
 * unchanged where no rule applies.
 */
#pragma once

#include <string>

namespace tovi::kov2::world {
class IGame;
}

namespace tovi::tw {

// Equal flavour "REdaz1" or "VIrev2" gives that expansion's listing name.
void getListingGameName(std::string& gameName);
// Flavour matching "redaz1" gives 713, "virev2" 783.
void getExpansionId(int& expansionId);
// A path matching "mods/REdaz1/" or "mods/VIrev2/" gives that mod's name.
void getModNameFromPath(const std::string& path, std::string& modName);
void getProductModName(std::string& modName);
// The current level's expansion mod in lower case and true, else "halvo" and false.
bool getLevelModForServer(std::string& modName);
bool isExpansionLevelOfCurrentMod();
std::string chooseModForJoin(const std::string& serverMod, const std::string& alternativeMod);
bool isBaseServerForExpansion(const std::string& modName);
bool mustSwitchToBaseMod(kov2::world::IGame* game, const std::string& serverMod);

} // namespace tovi::tw
