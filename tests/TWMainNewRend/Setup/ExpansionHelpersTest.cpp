// The base game and expansion helpers with each product flavour, mod and level.
#include <string>

#include "Engine/Core/StringUtil.h"
#include "Engine/World/IGame.h"
#include "TWMainNewRend/ExpansionHelpers.h"
#include "support/SetupFixture.h"

using namespace tovi::tw;

// The helpers are free functions that take no setup, yet they follow what is written to m_setup.
// So the fixture builds an AppSetup for each test, and the tests steer the helpers by changing its
// mods and server shell.
class ExpansionHelpersTest : public SetupTest {
protected:
    AppSetup m_setup;
};

TEST_F(ExpansionHelpersTest, ListingNamesAndIdsFollowTheFlavour)
{
    struct Case {
        const char* flavour;
        const char* gameName;
        int expansionId;
        const char* productMod;
    };
    // The listing name needs the flavour in its exact case, while the id and the mod name ignore
    // case: "redaz1" keeps "tidehalvo" but still gives 713 and the spelling "REdaz1".
    const Case cases[] = {
        {"Halvo", "tidehalvo", -1, "keep"},       {"REdaz1", "tidehalvoxa", 713, "REdaz1"},
        {"VIrev2", "tidehalvoxb", 783, "VIrev2"}, {"redaz1", "tidehalvo", 713, "REdaz1"},
        {"VIREV2", "tidehalvo", 783, "VIrev2"},   {"other", "tidehalvo", -1, "keep"},
    };
    for (const Case& c : cases) {
        m_setup.mods().m_productFlavour = c.flavour;
        std::string gameName = "tidehalvo";
        getListingGameName(gameName);
        EXPECT_EQ(gameName, c.gameName) << c.flavour;
        // Both outputs start with a marker because the helpers leave them alone for a flavour that
        // is no expansion: "other" must still give -1 and "keep".
        int id = -1;
        getExpansionId(id);
        EXPECT_EQ(id, c.expansionId) << c.flavour;
        std::string mod = "keep";
        getProductModName(mod);
        EXPECT_EQ(mod, c.productMod) << c.flavour;
    }
}

TEST_F(ExpansionHelpersTest, ModNamesFromPaths)
{
    // The path must start with the mods folder, in upper or lower case, and the mod's name must
    // end in a slash. The result takes the mod's own spelling, so "MODS/virev2/" gives "VIrev2".
    const std::pair<const char*, const char*> cases[] = {
        {"MODS/virev2/", "VIrev2"}, {"mods/REdaz1/", "REdaz1"}, {"Mods/redaz1/", "REdaz1"},
        {"MODS/virev2", "keep"},    {"mods/Halvo/", "keep"},    {"xmods/VIrev2/", "keep"},
    };
    for (const auto& [path, expected] : cases) {
        std::string mod = "keep";
        getModNameFromPath(path, mod);
        EXPECT_EQ(mod, expected) << path;
    }
}

TEST_F(ExpansionHelpersTest, LevelAndServerModDecisions)
{
    struct Case {
        const char* levelMod;
        const char* currentMod;
        const char* serverMod;
        bool levelIsExpansion;
        bool expansionLevelOfMod;
        bool baseServer;
    };
    // A base server counts only when the current mod is an expansion, so the first row is false
    // although "halvo" matches. Names compare whole and without case: "HALVO" matches, "Halvo2"
    // does not.
    const Case cases[] = {
        {"Halvo", "Halvo", "halvo", false, false, false},  {"REdaz1", "REdaz1", "Halvo", true, true, true},
        {"redaz1", "VIrev2", "HALVO", true, false, true},  {"VIREV2", "virev2", "REdaz1", true, true, false},
        {"", "REdaz1", "Halvo2", false, false, false},
    };
    for (const Case& c : cases) {
        m_setup.serverShell().m_maps.current.mod = c.levelMod;
        m_setup.mods().m_currentModName = c.currentMod;
        std::string mod = "keep";
        EXPECT_EQ(getLevelModForServer(mod), c.levelIsExpansion) << c.levelMod;
        std::string expectedMod = tovi::kov2::toLowerCopy(c.levelMod);
        // The output is written even when the answer is false: "keep" becomes "halvo". An
        // expansion comes back in lower case, "VIREV2" as "virev2".
        EXPECT_EQ(mod, c.levelIsExpansion ? expectedMod : std::string("halvo")) << c.levelMod;
        EXPECT_EQ(isExpansionLevelOfCurrentMod(), c.expansionLevelOfMod) << c.levelMod << " " << c.currentMod;
        EXPECT_EQ(isBaseServerForExpansion(c.serverMod), c.baseServer) << c.serverMod << " " << c.currentMod;
        EXPECT_EQ(mustSwitchToBaseMod(nullptr, c.serverMod), c.baseServer);
    }
    // While a game exists nothing switches.
    m_setup.mods().m_currentModName = "REdaz1";
    // Only a non-null pointer is wanted; no IGame lies behind it, so the helper may compare it
    // with null but not use it. The same mods with a null game gave true in the second row above.
    auto* someGame = reinterpret_cast<tovi::kov2::world::IGame*>(&m_setup);
    EXPECT_FALSE(mustSwitchToBaseMod(someGame, "Halvo"));
}

TEST_F(ExpansionHelpersTest, JoinChoosesTheExpansionOfABaseServer)
{
    struct Case {
        const char* server;
        const char* alternative;
        const char* expected;
    };
    // The alternative wins only if the server runs the base game and the alternative is an
    // expansion, both compared without case. The chosen text keeps its spelling: "HALVO" with
    // "virev2" gives "virev2", and "halvo" with "Halvo" stays "halvo".
    const Case cases[] = {
        {"HALVO", "virev2", "virev2"}, {"REdaz1", "VIrev2", "REdaz1"}, {"halvo", "Halvo", "halvo"},
        {"Halvo", "redaz1", "redaz1"}, {"mymod", "REdaz1", "mymod"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseModForJoin(c.server, c.alternative), c.expected) << c.server << " " << c.alternative;
}
