// The text forms of the game's enumerations and the order of the game
// module's console groups.
#include <gtest/gtest.h>

#include <set>

#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "TWGame/GameEnums.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "support/TestSupport.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::MessageCapture;

// Mode names are matched exactly, and text that matches none reads as GPM_CQ. Connection types are
// as strict about case but fall back to CTNumTypes, so there a failed read can be told from a real
// type.
TEST(GameEnums, ReadAndWrite)
{
    EXPECT_EQ(readGamePlayMode("GPM_CTF"), GPM_CTF);
    // Only the first word counts: leading blanks are skipped and whatever follows the word is
    // ignored.
    EXPECT_EQ(readGamePlayMode("  GPM_OBJECTIVEMODE tail"), GPM_OBJECTIVEMODE);
    EXPECT_EQ(readGamePlayMode("gpm_ctf"), GPM_CQ);
    EXPECT_EQ(readGamePlayMode(""), GPM_CQ);
    // Numbers without a mode of their own, such as 0 and 7, are written as GPM_CQ, so reading the
    // text back gives GPM_CQ and not the number.
    EXPECT_EQ(gamePlayModeName(0), "GPM_CQ");
    EXPECT_EQ(gamePlayModeName(7), "GPM_CQ");
    EXPECT_EQ(gamePlayModeName(GPM_TDM), "GPM_TDM");
    // The value just past the last type, one beyond it and a negative one share the same text.
    for (int type : {6, 7, -1})
        EXPECT_EQ(connectionTypeName(type), "CTNumTypes") << type;
    EXPECT_EQ(connectionTypeName(CTModem56Kbps), "CTModem56Kbps");
    EXPECT_EQ(readConnectionType("CTNumTypes"), CTNumTypes);
    EXPECT_EQ(readConnectionType("ctlant1"), CTNumTypes);
    EXPECT_EQ(readConnectionType("CTLanT1"), CTLanT1);
}

TEST(GameEnums, KitNamesAndTheUnknownKitWarning)
{
    MessageCapture capture;
    // A kit can be written in three ways: with its KT prefix, without it, or as its number, which
    // is 2 for KTAT.
    for (const char* name : {"KTAT", "AT", "2"})
        EXPECT_EQ(readKitType(name), KTAT) << name;
    EXPECT_EQ(readKitType("Medic"), KTMedic);
    // Checked before the bad names are read, since the capture keeps collecting and could not tell
    // the two groups apart later.
    EXPECT_TRUE(capture.texts(DTWarning).empty());
    // Wrong case and a number outside the kits both give KTUnknown, with one warning that quotes
    // the text as it was given.
    for (const char* name : {"at", "medic", "6"})
        EXPECT_EQ(readKitType(name), KTUnknown) << name;
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Error: at is an unknown kittype.", "Error: medic is an unknown kittype.",
                                        "Error: 6 is an unknown kittype."}));
}

// Groups keep their declared object and access whichever file declares them.
TEST(GameConsoleGroups, ObjectsAndAccessOfTheGroups)
{
    // The access is that of a group's ordinary commands. Credential commands are held to full
    // access whatever stands here, which matters for the Admin group, whose other commands are
    // open to end users.
    struct Expected {
        GameConsoleGroup group;
        const char* object;
        int access;
    };
    const Expected expected[] = {
        {GCGToolHandler, "ToolHandler", c_fullAccess}, {GCGGameAppearance, "Game", c_fullAccess},
        {GCGGameServerSettings, "Game", c_fullAccess}, {GCGGameLevel, "Game", c_fullAccess},
        {GCGGameRounds, "Game", c_fullAccess},         {GCGAdmin, "Admin", c_endUserAccess},
        {GCGConsoleFull, "Console", c_fullAccess},     {GCGMenu, "Menu", c_fullAccess},
        {GCGVars, "Vars", c_fullAccess},
    };
    // The commands that set or clear credentials: full access, secret arguments.
    const std::set<std::string> credentials = {"enableRemoteConsole", "disableRemoteConsole", "enableRemoteAdmin",
                                               "disableRemoteAdmin", "serverPassword", "serverReservedPassword"};
    // Counts the credential commands met on the way. Without it, a renamed command would match no
    // name in the set and be checked as an ordinary one; the comparison after the loop requires
    // all six to turn up.
    size_t credentialsSeen = 0;
    for (const Expected& e : expected) {
        const auto& methods = twMainConsoleMethods(e.group).methods();
        // An empty group would pass the inner loop without a single check.
        ASSERT_FALSE(methods.empty()) << e.object;
        for (ConsoleMethod* method : methods) {
            const bool credential = credentials.count(method->getName()) != 0;
            credentialsSeen += credential;
            // The object name is compared without regard to case, while the command names in the
            // set must match exactly.
            EXPECT_EQ(compareNoCase(method->getObjectName(), e.object), 0) << method->getName();
            EXPECT_EQ(method->getAccess(), credential ? c_fullAccess : e.access) << method->getName();
            // Holds in both directions: a credential command must be marked secret, and an
            // ordinary one must not be.
            EXPECT_EQ(method->hasSecretArguments(), credential) << method->getName();
        }
    }
    EXPECT_EQ(credentialsSeen, credentials.size());
    const auto& settings = twMainConsoleMethods(GCGGameServerSettings).methods();
    // The exact size together with the first and last names pins the extent of this group, so
    // adding a command to it means changing this number too.
    ASSERT_EQ(settings.size(), 52u);
    EXPECT_STREQ(settings.front()->getName(), "createBillboards");
    EXPECT_STREQ(settings.back()->getName(), "objectiveAttackerTicketsMod");
}
