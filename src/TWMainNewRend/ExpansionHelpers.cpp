/*
 * Answers which expansion, if any, applies to the product flavour, the current mod, the current
 * level or a server's mod. Most answers come from looking a name up in one small table, whose
 * index leads to the official spelling and the number. Nothing is stored between calls: the state
 * is read from theSetup each time, with fallbacks while it is null.
 */
#include "TWMainNewRend/ExpansionHelpers.h"

#include "Engine/Core/StringUtil.h"
#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

using kov2::equalsNoCase;

namespace {

std::string productFlavour() { return theSetup != nullptr ? theSetup->mods().m_productFlavour : std::string("Halvo"); }
std::string currentModName() { return theSetup != nullptr ? theSetup->mods().m_currentModName : std::string(); }
std::string currentLevelMod() { return theSetup != nullptr ? theSetup->getCurrentLevelMod() : std::string(); }

// The two arrays share their index, so a new expansion needs an entry at the same place in both,
// and the loop bound in expansionIndex must grow with them.
constexpr const char* c_expansions[] = {"REdaz1", "VIrev2"};
constexpr int c_expansionIds[] = {713, 783};

// The expansion a name matches (any case); -1 for none.
int expansionIndex(const std::string& name)
{
    for (int i = 0; i < 2; ++i)
        if (equalsNoCase(name, c_expansions[i]))
            return i;
    return -1;
}

bool isExpansionName(const std::string& name) { return expansionIndex(name) >= 0; }

} // namespace

void getListingGameName(std::string& gameName)
{
    std::string flavour = productFlavour();
    if (flavour == "REdaz1")
        gameName = "tidehalvoxa";
    else if (flavour == "VIrev2")
        gameName = "tidehalvoxb";
}

void getExpansionId(int& expansionId)
{
    int index = expansionIndex(productFlavour());
    if (index >= 0)
        expansionId = c_expansionIds[index];
}

// The whole path must match, with forward slashes and the closing one: "MODS/redaz1/" gives
// "REdaz1", but "mods/REdaz1" changes nothing.
void getModNameFromPath(const std::string& path, std::string& modName)
{
    for (const char* mod : c_expansions)
        if (equalsNoCase(path, std::string("mods/") + mod + "/"))
            modName = mod;
}

void getProductModName(std::string& modName)
{
    int index = expansionIndex(productFlavour());
    if (index >= 0)
        modName = c_expansions[index];
}

// Unlike the getters above, this one writes modName in every case.
bool getLevelModForServer(std::string& modName)
{
    int index = expansionIndex(currentLevelMod());
    modName = index >= 0 ? kov2::toLowerCopy(c_expansions[index]) : std::string("halvo");
    return index >= 0;
}

bool isExpansionLevelOfCurrentMod()
{
    int index = expansionIndex(currentLevelMod());
    // The first test is needed because two unknown names both have index -1 and would otherwise
    // count as equal.
    return index >= 0 && index == expansionIndex(currentModName());
}

std::string chooseModForJoin(const std::string& serverMod, const std::string& alternativeMod)
{
    // The alternative matters only when the server names the base game, and it is returned in the
    // caller's spelling. In every other case the server's mod is the answer.
    if (equalsNoCase(serverMod, "halvo") && isExpansionName(alternativeMod))
        return alternativeMod;
    return serverMod;
}

bool isBaseServerForExpansion(const std::string& modName)
{
    return equalsNoCase(modName, "Halvo") && isExpansionName(currentModName());
}

bool mustSwitchToBaseMod(kov2::world::IGame* game, const std::string& serverMod)
{
    // A game passed in rules the switch out, whatever the server runs.
    if (game != nullptr)
        return false;
    return isBaseServerForExpansion(serverMod);
}

} // namespace tovi::tw
