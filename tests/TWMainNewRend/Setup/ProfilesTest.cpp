// Player profiles on the application's settings paths: listing, new
// profiles as copies, switching, the redirection files, deleting, and the
// names and files that come from outside.
#include <filesystem>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "TWMainNewRend/Installation.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "support/ScopedEnvironment.h"
#include "support/SetupFixture.h"

using halvo::test::runQuiet;
using tovi::tw::Profiles;
namespace fs = std::filesystem;

namespace {

// Runs the profile code on real files below the test's directory. Each test builds an AppSetup and
// calls install() before it touches the profiles, because the folders they work on do not exist
// until then.
class ProfilesTest : public SetupTest {
protected:
    halvo::test::ScopedEnvironment m_data{"XDG_DATA_HOME", m_dir.path() + "/data"};
    FileManagerScope m_files{new tovi::kov2::Win32FileSystem};

    // A fresh installation: the two built-in profiles from the defaults.
    void install(AppSetup& setup)
    {
        // The defaults have to be on disk before setUpProfiles() runs, since the profiles are made
        // from them. The player name here is what the tests later find in Custom's
        // GeneralOptions.con.
        m_dir.writeFile("mods/Halvo/Settings/Default/GeneralOptionsLow.con",
                        "rem *** Generated ***\n\ngame.setPlayerName \"Carol Ann\"\n");
        m_dir.writeFile("mods/Halvo/Settings/Default/Controls/Infantry.con", "rem controls\n");
        setup.installation().setUpProfiles();
    }
    // Ends in a slash, so a profile's folder name can be appended directly.
    std::string profiles() const { return m_dir.path() + "/mods/Halvo/Settings/Profiles/"; }
    std::string settings(const std::string& name) const { return m_dir.readFile("mods/Halvo/Settings/" + name); }
};

TEST_F(ProfilesTest, AFreshInstallationListsCustomAlone)
{
    AppSetup setup;
    install(setup);
    Profiles& p = setup.menuOptions().profiles;
    // Fills the rows from the folders on disk and loads the current profile's player name into the
    // menu values.
    p.initProfile();
    // An ASSERT, because the next lines index row 0 and an empty list would be read past its end.
    ASSERT_EQ(p.rows().size(), 1u);
    EXPECT_EQ(p.rows()[0].shownName, "Custom");
    EXPECT_EQ(p.rows()[0].playerName, "Carol Ann");
    EXPECT_EQ(setup.menuOptions().values.general.playerName, "Carol Ann");
}

// A new name is a copy of the current profile; its blanks become
// underscores in the folder and the redirection files name it.
TEST_F(ProfilesTest, ANewProfileIsACopyThatBecomesCurrent)
{
    AppSetup setup;
    install(setup);
    Profiles& p = setup.menuOptions().profiles;
    ASSERT_TRUE(p.useProfile("Test Two"));
    EXPECT_EQ(p.getProfileName(), "Test_Two");
    // This text started in the Default folder, went to Custom on installation and from there to
    // the new profile.
    EXPECT_EQ(m_dir.readFile("mods/Halvo/Settings/Profiles/Test_Two/Controls/Infantry.con"), "rem controls\n");
    EXPECT_EQ(m_dir.readFile("mods/Halvo/Settings/Profiles/Test_Two/GeneralOptions.con"),
              m_dir.readFile("mods/Halvo/Settings/Profiles/Custom/GeneralOptions.con"));
    EXPECT_EQ(settings("Profile.con"), "rem ** Test_Two **\ngame.setProfile \"Test_Two\"");
    // Four run lines are written, although the fixture's defaults supply only Infantry.con.
    EXPECT_EQ(settings("Controls.con"),
              "rem ** Test_Two **\nrun Profiles/Test_Two/Controls/Common.con\nrun Profiles/Test_Two/Controls/Infantry.con\n"
              "run Profiles/Test_Two/Controls/Land.con\nrun Profiles/Test_Two/Controls/Air.con\n");
    EXPECT_EQ(settings("Sound.con"), "rem ** Test_Two **\nrun Profiles/Test_Two/Sound.con\n");
    EXPECT_EQ(settings("GeneralOptions.con"), "rem ** Test_Two **\nrun Profiles/Test_Two/GeneralOptions.con\n");
    // The list shows the blank again while the folder keeps the underscore. No initProfile() is
    // called here, so useProfile() has to refresh the rows itself.
    bool listed = false;
    for (const auto& row : p.rows())
        listed = listed || (row.shownName == "Test Two" && row.folder == "Test_Two");
    EXPECT_TRUE(listed);
    EXPECT_EQ(p.m_showMainProfile, 0);

    // The file without its final line feed reads back: its line switches back.
    p.setProfile("Custom");
    // Custom was made current just before, so the name can only come back through the line in
    // Profile.con.
    runQuiet("run mods/Halvo/Settings/Profile.con");
    EXPECT_EQ(p.getProfileName(), "Test_Two");
}

TEST_F(ProfilesTest, DefaultTypedInAnyCaseLeavesCustomCurrent)
{
    AppSetup setup;
    install(setup);
    Profiles& p = setup.menuOptions().profiles;
    // The call succeeds, yet no profile called "dEfAuLt" becomes current: Custom stays, and the
    // redirection files are written for it.
    ASSERT_TRUE(p.useProfile("dEfAuLt"));
    EXPECT_EQ(p.getProfileName(), "Custom");
    EXPECT_EQ(settings("Profile.con"), "rem ** Custom **\ngame.setProfile \"Custom\"");
}

// Typed names never leave the profiles folder nor break a script line.
TEST_F(ProfilesTest, UnsafeNamesAreRefused)
{
    AppSetup setup;
    install(setup);
    Profiles& p = setup.menuOptions().profiles;
    // Empty and dot names, path separators, quotes, control characters, a semicolon, and a name
    // one character over the limit: 65 is refused here and 64 is accepted at the end.
    const std::string names[] = {"",         ".",   "..",         "../../x", "a/b", "a\\b", "say \"hi\"", "a.b",
                                 "two\nlines", "bell\a", "semi;colon", std::string(65, 'n')};
    for (const std::string& name : names) {
        // Cleared for every name, so the 1 below comes from this call and not from the one before.
        p.m_showProfileError = 0;
        EXPECT_FALSE(p.useProfile(name)) << name;
        EXPECT_EQ(p.m_showProfileError, 1) << name;
        EXPECT_EQ(p.getProfileName(), "Custom");
    }
    // "../../x" taken from Settings/Profiles would land exactly here.
    EXPECT_FALSE(fs::exists(m_dir.path() + "/mods/Halvo/x"));
    EXPECT_TRUE(p.useProfile(std::string(64, 'n')));
}

// A missing profile named by the profile script (or an unsafe one) gives
// "Custom" and one restart; a second miss stays, with an Error.
TEST_F(ProfilesTest, AMissingProfileFallsBackToCustomAndRestartsOnce)
{
    AppSetup setup;
    install(setup);
    Profiles& p = setup.menuOptions().profiles;
    // The first miss: Custom becomes current, Profile.con is rewritten to name it, and a restart
    // is requested.
    runQuiet("game.setProfile Gone");
    EXPECT_EQ(p.getProfileName(), "Custom");
    EXPECT_TRUE(setup.processRestart().isRequested());
    EXPECT_EQ(settings("Profile.con"), "rem ** Custom **\ngame.setProfile \"Custom\"");
    // Created after the first miss, so it holds only what the second one reports.
    halvo::test::MessageCapture capture;
    // Settings/Default does exist, but a name that leads out of the profiles folder counts as
    // missing all the same.
    runQuiet("game.setProfile ../Default");
    EXPECT_EQ(p.getProfileName(), "Custom");
    bool error = false;
    for (const std::string& text : capture.texts(tovi::kov2::DTError))
        error = error || text.find("Profile folder missing") != std::string::npos;
    EXPECT_TRUE(error);
}

TEST_F(ProfilesTest, DeletingCustomOnlyShowsTheError)
{
    AppSetup setup;
    install(setup);
    Profiles& p = setup.menuOptions().profiles;
    p.initProfile();
    // Custom is the single row after a fresh installation, so row 0 is Custom.
    p.setFocus(0);
    EXPECT_FALSE(p.deleteProfile());
    EXPECT_EQ(p.lastError(), "ERROR_DELETE_CUSTOM_PROFILE");
    EXPECT_TRUE(fs::exists(profiles() + "Custom/GeneralOptions.con"));
}

// Deleting takes the profile's regular files and its controls folder; a
// link inside is neither followed nor removed, so what it points to stays.
TEST_F(ProfilesTest, DeletingFollowsNoLink)
{
    AppSetup setup;
    install(setup);
    Profiles& p = setup.menuOptions().profiles;
    // "Plain" has no links and shows what a complete deletion looks like next to "Linked".
    ASSERT_TRUE(p.useProfile("Plain"));
    ASSERT_TRUE(p.useProfile("Linked"));
    m_dir.writeFile("outside/keep.con", "keep\n");
    // One link to a folder inside Controls and one to a file beside the options, since the two
    // places are cleared separately.
    fs::create_directory_symlink(m_dir.path() + "/outside", profiles() + "Linked/Controls/out");
    fs::create_symlink(m_dir.path() + "/outside/keep.con", profiles() + "Linked/keep.con");
    for (const char* name : {"Plain", "Linked"}) {
        // Rebuilt for each name, because deleting a profile shifts the rows; the focus is then
        // found by folder name rather than by a remembered index.
        p.initProfile();
        for (size_t row = 0; row < p.rows().size(); ++row)
            if (p.rows()[row].folder == name)
                p.setFocus(int(row));
        p.deleteProfile();
    }
    // The plain profile goes with its folder. "Linked" loses its regular files but keeps the
    // folder, which still holds a link.
    EXPECT_FALSE(fs::exists(profiles() + "Plain"));
    EXPECT_FALSE(fs::exists(profiles() + "Linked/GeneralOptions.con"));
    EXPECT_FALSE(fs::exists(profiles() + "Linked/Controls/Infantry.con"));
    EXPECT_TRUE(fs::is_symlink(profiles() + "Linked/keep.con"));
    EXPECT_EQ(m_dir.readFile("outside/keep.con"), "keep\n");
    EXPECT_TRUE(fs::exists(profiles() + "Custom/GeneralOptions.con"));
}

TEST_F(ProfilesTest, ThePlayerNameOfAProfile)
{
    AppSetup setup;
    install(setup);
    Profiles& p = setup.menuOptions().profiles;
    struct Case {
        const char* file; // null: no file
        const char* name;
    } cases[] = {
        {"rem *** Generated ***\n\ngame.setPlayerName \"Carol Ann\"\ngame.setPlayerName Other\n", "Carol Ann"},
        {"PlayerName=Old Style\r\n", "Old Style"},
        {"game.setToolTip 1\ngame.setPlayerName \n", "DEFAULT_PLAYER_NAME"},
        {nullptr, ""},
    };
    // The first setPlayerName line wins over a later one; the "PlayerName=" form is read without
    // its carriage return; a line with no name gives the default name; no file gives an empty
    // text.
    for (const Case& c : cases) {
        // Removes the previous row's file, so that the null row really finds none.
        fs::remove(profiles() + "Custom/GeneralOptions.con");
        if (c.file != nullptr)
            m_dir.writeFile("mods/Halvo/Settings/Profiles/Custom/GeneralOptions.con", c.file);
        EXPECT_EQ(p.readPlayerName("Custom"), c.name) << (c.file ? c.file : "(none)");
    }
    EXPECT_EQ(p.readPlayerName("../Custom"), "");
}

} // namespace
