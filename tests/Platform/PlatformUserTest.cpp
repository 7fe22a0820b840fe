/*
 * Checks the per-user folder, locale number and computer name. The first two are driven by
 * environment variables set for a scope, while the computer name comes from the machine, so only
 * its form can be tested.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/PlatformUser.h"
#include "support/ScopedEnvironment.h"

using namespace tovi::platform;
using halvo::test::ScopedEnvironment;

TEST(PlatformUser, DocumentsFolderFromTheEnvironment)
{
    struct Case {
        // nullopt leaves the variable unset, which is a different case from set but empty.
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me"},
        {"/data/me/", "/home/me", "/data/me"},
        {"relative", "/home/me", "/home/me/.local/share"}, // a relative data home is ignored
        {"", "/home/me/", "/home/me/.local/share"},
        {std::nullopt, "/home/me", "/home/me/.local/share"},
        {std::nullopt, "relative", ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        ScopedEnvironment data("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(documentsFolder(), c.expected) << c.dataHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

TEST(PlatformUser, LocaleIds)
{
    // A language without its own entry for the country shares one, as de_AT does with de_DE; en_GB
    // and pt_PT have their own. Encoding and @ suffixes do not matter, and unknown names give
    // 1033.
    const std::pair<const char*, uint32_t> cases[] = {
        {"de_DE.UTF-8", 1031}, {"de_AT", 1031},  {"fr_FR@euro", 1036}, {"ja_JP.eucJP", 1041}, {"ko", 1042},
        {"en_US.UTF-8", 1033}, {"en_GB", 2057}, {"pt_BR", 1046},       {"pt_PT", 2070},       {"C", 1033},
        {"POSIX", 1033},       {"", 1033},      {"xx_YY", 1033},       {"zh_TW.Big5", 1028},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(localeIdFromName(name), id) << name;
}

TEST(PlatformUser, UserLocaleTakesTheFirstSetVariable)
{
    ScopedEnvironment all("LC_ALL", std::nullopt);
    ScopedEnvironment messages("LC_MESSAGES", "");
    ScopedEnvironment lang("LANG", "fr_FR.UTF-8");
    // The empty LC_MESSAGES counts as unset, so LANG decides.
    EXPECT_EQ(userLocaleId(), 1036u);
    {
        ScopedEnvironment messagesSet("LC_MESSAGES", "ko_KR");
        EXPECT_EQ(userLocaleId(), 1042u);
        // LC_ALL wins although LC_MESSAGES is still set.
        ScopedEnvironment allSet("LC_ALL", "de_DE");
        EXPECT_EQ(userLocaleId(), 1031u);
    }
    ScopedEnvironment none("LANG", std::nullopt);
    EXPECT_EQ(userLocaleId(), 1033u);
}

TEST(PlatformUser, ComputerNameIsSafeInAFileName)
{
    std::string name = "before";
    // Having no usable name is a valid outcome, provided the caller's string is unchanged.
    if (!computerName(name)) {
        EXPECT_EQ(name, "before");
        return;
    }
    ASSERT_FALSE(name.empty());
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"),
              std::string::npos);
}
