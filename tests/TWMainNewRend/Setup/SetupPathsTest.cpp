// Settings paths with a per-user folder, the language and the blood setting.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Platform/PlatformRegistry.h"
#include "TWMainNewRend/Installation.h"
#include "support/DiskDouble.h"
#include "support/ScopedEnvironment.h"
#include "support/SetupFixture.h"

using namespace tovi::kov2;
using halvo::test::ScopedEnvironment;

namespace {

// The disk, except that nothing below the installation's "mods/" folder
// can be opened for writing: a read-only installation.
class ReadOnlyInstallation : public halvo::test::DiskDouble {
public:
    // Matches only names that begin with "mods/", so the per-user copy, whose absolute path has
    // "/mods/" further in, still opens for writing. Reads of the installation go through to the
    // disk.
    INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override
    {
        if (access != OARead && name.rfind("mods/", 0) == 0)
            return nullptr;
        return DiskDouble::open(name, mode, access, options);
    }
    // Refuses for any name, the user folder included, so files a test finds there after setup came
    // by another route than this call.
    bool writeFile(const std::string&, const void*, uint32_t, bool) override { return false; }
};

} // namespace

// Puts the per-user data folder inside the temporary directory, so the tests read and write
// nothing in the real one.
class SetupPathsTest : public SetupTest {
protected:
    // Ends in a slash, and callers append "/mods/...", so the results hold "Tidewar Halvo//mods".
    // The tests compare paths as plain text, so that double slash has to appear in the expected
    // value too.
    std::string userFolder() const { return m_dir.path() + "/data/Tidewar Halvo/"; }

    // Declared before m_setup so that the variable is set before AppSetup is constructed and
    // restored only after it is destroyed.
    ScopedEnvironment m_data{"XDG_DATA_HOME", m_dir.path() + "/data"};
    AppSetup m_setup;
};

// Reading and writing choose their paths separately: a user copy wins for reading as soon as it
// exists, while writing stays in the installation as long as that can be written.
TEST_F(SetupPathsTest, WritableInstallationWritesThereReadsPreferTheUserCopy)
{
    FileManagerScope files(new Win32FileSystem);
    const std::string userCopy = userFolder() + "/mods/Halvo/Settings/Profile.con";
    // Has to come before the first getWritePath, which creates the file: here neither copy exists
    // yet and the installation's path is the answer.
    EXPECT_EQ(m_setup.getReadPath("Settings/Profile.con"), "mods/Halvo/Settings/Profile.con");
    EXPECT_EQ(m_setup.getWritePath("Settings/Profile.con"), "mods/Halvo/Settings/Profile.con");
    // Finding the path made an empty file for the caller to overwrite.
    EXPECT_EQ(m_dir.readFile("mods/Halvo/Settings/Profile.con"), "");
    m_dir.writeFile("data/Tidewar Halvo/mods/Halvo/Settings/Profile.con", "user copy");
    // The installation's file exists by now as well, though empty, so this shows preference and
    // not just a fallback.
    EXPECT_EQ(m_setup.getReadPath("Settings/Profile.con"), userCopy);
    EXPECT_EQ(m_setup.getWritePath("Settings/Profile.con"), "mods/Halvo/Settings/Profile.con");
    EXPECT_FALSE(m_setup.installation().isSettingsFolderReadOnly());
    // Finding out whether the folder can be written uses a probe file of this name, which must be
    // gone afterwards.
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/mods/Halvo/Settings/TempFileName"));
    EXPECT_EQ(m_setup.installation().getWritableSettingsFolder(), "mods/Halvo/");
}

TEST_F(SetupPathsTest, ReadOnlyInstallationUsesTheUserCopy)
{
    FileManagerScope files(new ReadOnlyInstallation);
    const std::string userCopy = userFolder() + "/mods/Halvo/Settings/Profile.con";
    m_dir.writeFile("data/Tidewar Halvo/mods/Halvo/Settings/Profile.con", "user copy");
    EXPECT_EQ(m_setup.getReadPath("Settings/Profile.con"), userCopy);
    EXPECT_EQ(m_setup.getWritePath("Settings/Profile.con"), userCopy);
    EXPECT_TRUE(m_setup.installation().isSettingsFolderReadOnly());
    // The expected text ends in two slashes because the comparison is literal; tidying the path in
    // the code means changing it here too.
    EXPECT_EQ(m_setup.installation().getWritableSettingsFolder(), userFolder() + "/mods/Halvo//");
    {
        // HOME has to go as well, since the data folder defaults to a place below it when
        // XDG_DATA_HOME is unset. With neither there is no user folder, so both paths fall back to
        // the installation, although it refuses writing and the user copy is still on disk.
        ScopedEnvironment noData("XDG_DATA_HOME", std::nullopt);
        ScopedEnvironment noHome("HOME", std::nullopt);
        EXPECT_EQ(m_setup.getReadPath("Settings/Profile.con"), "mods/Halvo/Settings/Profile.con");
        EXPECT_EQ(m_setup.getWritePath("Settings/Profile.con"), "mods/Halvo/Settings/Profile.con");
    }
}

TEST_F(SetupPathsTest, LanguageFromTheRegistryFile)
{
    struct Case {
        std::optional<std::string> language;
        int id;
        std::string name;
    };
    // Names must match exactly, case included: "German" gives 1, while "german" is as unknown as
    // "Klingon" and gives 0, English, just like no value at all.
    const Case cases[] = {
        {std::nullopt, 0, "English"}, {"German", 1, "German"},   {"French", 2, "French"},
        {"Korean", 7, "Korean"},      {"Klingon", 0, "English"}, {"german", 0, "English"},
    };
    for (const Case& c : cases) {
        // Clears what the round before stored in the per-user folder, so each case starts from
        // nothing.
        std::filesystem::remove_all(m_dir.path() + "/data");
        if (c.language) {
            ASSERT_TRUE(tovi::platform::writeRegistryValue("LANGUAGE", *c.language));
        }
        // A new AppSetup per case, so that a language found in an earlier round cannot be the
        // answer.
        AppSetup setup;
        EXPECT_EQ(setup.installation().getLanguageId(), c.id) << c.language.value_or("(none)");
        ASSERT_TRUE(setup.installation().setTextLanguage());
        EXPECT_EQ(setup.mods().m_language, c.name);
        EXPECT_EQ(Locale::instance().getLanguage(), c.id);
    }
    // Locale is one instance for the whole process and outlives this test, so it is put back to 0,
    // English.
    Locale::instance().setLanguage(0);
}

// The message shows the status, then the user's locale id and the installation's. German (1031) on
// either side turns blood off: an en_US user with "XX0407" still gets 0.
TEST_F(SetupPathsTest, BloodFollowsTheUserAndInstallationLocales)
{
    struct Case {
        const char* lang;
        std::optional<std::string> regstr;
        std::string expected;
    };
    // The installation's id is the hexadecimal number after the first two characters of REGSTR,
    // whatever these are: "XX0407" gives 0x0407 = 1031 and "0x0409" gives 1033. A value too short
    // for that, such as "X", counts as 0, like a missing one.
    const Case cases[] = {
        {"de_DE.UTF-8", std::nullopt, "Blood status: 0 (1031,0)"},
        {"en_US.UTF-8", std::nullopt, "Blood status: 1 (1033,0)"},
        {"en_US", "XX0407", "Blood status: 0 (1033,1031)"},
        {"en_US", "0x0409", "Blood status: 1 (1033,1033)"},
        {"ja_JP", "X", "Blood status: 0 (1041,0)"},
    };
    // LC_ALL and LC_MESSAGES take precedence over LANG, so a value from the environment the tests
    // run in would hide the one each case sets.
    ScopedEnvironment all("LC_ALL", std::nullopt);
    ScopedEnvironment messages("LC_MESSAGES", std::nullopt);
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_dir.path() + "/data");
        if (c.regstr) {
            ASSERT_TRUE(tovi::platform::writeRegistryValue("REGSTR", *c.regstr));
        }
        ScopedEnvironment lang("LANG", c.lang);
        // Made anew in each round, before the call, so a message from an earlier case cannot
        // satisfy the check.
        halvo::test::MessageCapture capture;
        m_setup.applyBloodSetting();
        EXPECT_TRUE(capture.contains(DTDebug, c.expected)) << c.lang;
    }
}

// The answer about an available patch is stored as "1" or "0", and a later answer replaces the
// earlier one.
TEST_F(SetupPathsTest, PatchAnswers)
{
    tovi::tw::Installation::onPatchAvailableResult(true, "http://example.invalid/patch.exe");
    std::string value;
    ASSERT_TRUE(tovi::platform::readRegistryValue("PatchAvailable", 10, value));
    EXPECT_EQ(value, "1");
    tovi::tw::Installation::onPatchAvailableResult(false, "");
    ASSERT_TRUE(tovi::platform::readRegistryValue("PatchAvailable", 10, value));
    EXPECT_EQ(value, "0");
    // An offered download is reported and nothing is run.
    halvo::test::MessageCapture capture;
    m_setup.installation().onPatchDownloadResult(true, "http://example.invalid/patch.exe");
    // The answer to the download also asks the application to quit, even though nothing was
    // fetched.
    EXPECT_TRUE(m_setup.getQuit());
    ASSERT_EQ(capture.texts(DTWarning).size(), 1u);
    EXPECT_NE(capture.texts(DTWarning)[0].find("not downloaded or run"), std::string::npos);
    // The address comes from outside: it cannot start a log line of its own.
    m_setup.installation().onPatchDownloadResult(true, "http://x/\nError: forged");
    ASSERT_EQ(capture.texts(DTWarning).size(), 2u);
    // The line break became a question mark and the address stands in quotes, so the whole of it
    // stays within one message.
    EXPECT_NE(capture.texts(DTWarning)[1].find("\"http://x/?Error: forged\""), std::string::npos);
}

namespace {

const char* const c_defaultFiles[] = {
    "Controls.con",           "Profile.con",        "Video.con",          "Sound.con",
    "GeneralOptions.con",     "Controls/Air.con",   "Controls/Land.con",  "Controls/Common.con",
    "Controls/Infantry.con",  "VideoLow.con",       "VideoMedium.con",    "VideoHigh.con",
    "SoundLow.con",           "SoundMedium.con",    "SoundHigh.con",      "GeneralOptionsLow.con",
    "GeneralOptionsMedium.con", "GeneralOptionsHigh.con", "SinglePlayerSettings.con"};

// Every file below the folder with its content, names relative to it.
std::map<std::string, std::string> tree(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // A missing folder gives an empty map instead of the exception the iterator would throw.
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            // The trailing slash tells a folder from a file and makes an empty folder count in
            // comparisons.
            files[name + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Follows links: asked about a link, it gives the bits of the target. The mask keeps the set-id
// and sticky bits too, so a comparison with 0600 fails on those as well.
unsigned permissions(const std::string& path)
{
    return unsigned(std::filesystem::status(path).permissions() & std::filesystem::perms::mask);
}

} // namespace

class SetupProfilesTest : public SetupPathsTest {
protected:
    SetupProfilesTest()
    {
        // Each default file holds its own name, so the content of a copy tells its source: a
        // Video.con that reads "VideoLow.con" was copied from VideoLow.con.
        for (const char* file : c_defaultFiles)
            m_dir.writeFile(std::string("mods/Halvo/Settings/Default/") + file, file);
    }
    std::string installed(const std::string& name) const { return m_dir.path() + "/mods/Halvo/Settings/" + name; }
    std::string file(const std::string& name) const { return m_dir.readFile("mods/Halvo/Settings/" + name); }
};

TEST_F(SetupProfilesTest, FreshInstallationGetsBothProfilesAndTheTopLevelFiles)
{
    FileManagerScope files(new Win32FileSystem);
    // The source becomes 0400, so a copy that took over its mode would fail the 0600 check below.
    std::filesystem::permissions(installed("Default/Controls/Air.con"), std::filesystem::perms::owner_read);
    m_setup.installation().setUpProfiles();
    for (const char* profile : {"Default", "Custom"}) {
        const std::string folder = std::string("Profiles/") + profile + "/";
        // Target on the left, source on the right. The option files come from the Low set, and
        // VideoLow.con is used twice. Comparing whole trees also catches files that should not be
        // there.
        const std::map<std::string, std::string> expected = {
            {"Controls/", ""},
            {"Controls/Air.con", "Controls/Air.con"},
            {"Controls/Land.con", "Controls/Land.con"},
            {"Controls/Common.con", "Controls/Common.con"},
            {"Controls/Infantry.con", "Controls/Infantry.con"},
            {"Video.con", "VideoLow.con"},
            {"VideoCustom.con", "VideoLow.con"},
            {"Sound.con", "SoundLow.con"},
            {"GeneralOptions.con", "GeneralOptionsLow.con"},
            {"SinglePlayerSettings.con", "SinglePlayerSettings.con"},
        };
        EXPECT_EQ(tree(installed(folder)), expected) << profile;
        for (const auto& [name, content] : expected) {
            // Folders are left out, as they need other permissions than 0600 to be entered.
            if (name.back() != '/') {
                EXPECT_EQ(permissions(installed(folder + name)), 0600u) << folder << name;
            }
        }
    }
    for (const char* top : {"Controls.con", "Profile.con", "Video.con", "Sound.con", "GeneralOptions.con"}) {
        // Unlike those in the profiles, the top-level files come from the default of the same
        // name: Video.con here holds "Video.con", not "VideoLow.con".
        EXPECT_EQ(file(top), top);
        EXPECT_EQ(permissions(installed(top)), 0600u) << top;
    }
    EXPECT_FALSE(std::filesystem::exists(installed("TempFileName")));
}

// Links planted in the game folder send nothing outside it: a linked
// profiles folder is left alone, a dangling probe file is not followed, and
// a settings file that is a link is replaced, never written or made 0600
// through.
TEST_F(SetupProfilesTest, LinksInTheSettingsFolderAreNotFollowed)
{
    namespace fs = std::filesystem;
    FileManagerScope files(new Win32FileSystem);
    const std::string outside = m_dir.path() + "/outside";
    m_dir.writeFile("outside/victim", "keep");
    // Differs from the 0600 given to settings files, so a change of mode made through a link would
    // show.
    fs::permissions(outside + "/victim", fs::perms(0644));
    fs::create_directory_symlink(outside, installed("Profiles"));
    halvo::test::MessageCapture capture;
    m_setup.installation().setUpProfiles();
    EXPECT_TRUE(capture.contains(DTWarning, "Profiles not set up: mods/Halvo/Settings/Profiles/ cannot be made "
                                            "without passing a link"));
    EXPECT_EQ(tree(outside), (std::map<std::string, std::string>{{"victim", "keep"}}));

    // Removes the link itself, not the folder it points to, so the second call can make a real
    // Profiles folder.
    fs::remove(installed("Profiles"));
    // The target does not exist, so a probe that followed the link would create "made", and the
    // tree of the outside folder would show it.
    fs::create_symlink(outside + "/made", installed("TempFileName"));
    // create_symlink throws when the name is taken, so this line also relies on the first call
    // having stopped before it wrote a top-level Video.con.
    fs::create_symlink(outside + "/victim", installed("Video.con"));
    // One missing top-level file has all five written again. That makes the call below deal with
    // the linked Video.con instead of taking it as present.
    fs::remove(installed("Sound.con"));
    m_setup.installation().setUpProfiles();
    EXPECT_EQ(tree(outside), (std::map<std::string, std::string>{{"victim", "keep"}}));
    EXPECT_EQ(permissions(outside + "/victim"), 0644u);
    EXPECT_FALSE(fs::is_symlink(installed("Video.con")));
    EXPECT_EQ(file("Video.con"), "Video.con");
    EXPECT_EQ(permissions(installed("Video.con")), 0600u);
    // symlink_status looks at the link itself; a plain exists would be false for a dangling link
    // even if it were still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(installed("TempFileName"))));
    EXPECT_EQ(file("Profiles/Default/Video.con"), "VideoLow.con");
}

TEST_F(SetupProfilesTest, OnlyIncompleteProfilesAreWrittenAgain)
{
    FileManagerScope files(new Win32FileSystem);
    // Ten is the number of entries a fresh profile has, Controls/ included. With ten the profile
    // counts as complete whatever the entries are called; with nine it is filled again.
    for (int count : {10, 9}) {
        std::filesystem::remove_all(installed("Profiles"));
        // Custom gets 12 entries in both rounds, so it must stay untouched even when Default is
        // rewritten: each profile is judged by itself.
        for (const char* profile : {"Default", "Custom"})
            for (int i = 0; i < (std::string(profile) == "Default" ? count : 12); ++i)
                m_dir.writeFile("mods/Halvo/Settings/Profiles/" + std::string(profile) + "/entry" + std::to_string(i),
                                "mine");
        m_setup.installation().setUpProfiles();
        EXPECT_EQ(std::filesystem::exists(installed("Profiles/Default/Video.con")), count == 9) << count;
        EXPECT_FALSE(std::filesystem::exists(installed("Profiles/Custom/Video.con"))) << count;
        // Filling a profile adds the standard files but does not clear the folder first.
        EXPECT_EQ(file("Profiles/Default/entry0"), "mine");
    }
}

TEST_F(SetupProfilesTest, OneMissingTopLevelFileBringsBackAllFive)
{
    FileManagerScope files(new Win32FileSystem);
    m_setup.installation().setUpProfiles();
    for (const char* top : {"Controls.con", "Profile.con", "Video.con", "Sound.con", "GeneralOptions.con"})
        m_dir.writeFile(std::string("mods/Halvo/Settings/") + top, "changed");
    // With all five files present the call changes none of them, so the user's edits survive.
    m_setup.installation().setUpProfiles();
    EXPECT_EQ(file("Profile.con"), "changed");
    std::filesystem::remove(installed("Video.con"));
    m_setup.installation().setUpProfiles();
    // Edits in the other four are lost here: the five are restored as a set, not one by one.
    for (const char* top : {"Controls.con", "Profile.con", "Video.con", "Sound.con", "GeneralOptions.con"})
        EXPECT_EQ(file(top), top);
}

TEST_F(SetupProfilesTest, MachineClassPicksTheOptionFiles)
{
    FileManagerScope files(new Win32FileSystem);
    const std::string source = "mods/Halvo/Settings/Default/";
    struct Case {
        int machineClass;
        const char* suffix; // null: no option files
    };
    // Classes 2 and 3 pick the Medium and High files. 0 and 4 have no set, so only the controls
    // and the single player settings are copied.
    for (const Case& c : {Case{2, "Medium"}, Case{3, "High"}, Case{0, nullptr}, Case{4, nullptr}}) {
        const std::string profile = "mods/Halvo/Settings/Profiles/P" + std::to_string(c.machineClass) + "/";
        // This call goes straight to the copying step without setUpProfiles, so the test makes the
        // target folders itself. Each class has its own profile, such as P2, which keeps the trees
        // apart.
        std::filesystem::create_directories(m_dir.path() + "/" + profile + "Controls");
        m_setup.installation().copyDefaultOptionFiles(source, profile, c.machineClass);
        std::map<std::string, std::string> expected = {
            {"Controls/", ""},
            {"Controls/Air.con", "Controls/Air.con"},
            {"Controls/Land.con", "Controls/Land.con"},
            {"Controls/Common.con", "Controls/Common.con"},
            {"Controls/Infantry.con", "Controls/Infantry.con"},
            {"SinglePlayerSettings.con", "SinglePlayerSettings.con"},
        };
        if (c.suffix != nullptr) {
            // For class 2 both names expect "VideoMedium.con".
            expected["Video.con"] = expected["VideoCustom.con"] = std::string("Video") + c.suffix + ".con";
            expected["Sound.con"] = std::string("Sound") + c.suffix + ".con";
            expected["GeneralOptions.con"] = std::string("GeneralOptions") + c.suffix + ".con";
        }
        EXPECT_EQ(tree(m_dir.path() + "/" + profile), expected) << c.machineClass;
    }
}

TEST_F(SetupProfilesTest, ReadOnlyInstallationGetsItsProfilesInTheUserFolder)
{
    // Taken with names and contents before the call, so both a new file and a changed one in the
    // installation would show.
    const auto before = tree(m_dir.path() + "/mods");
    FileManagerScope files(new ReadOnlyInstallation);
    m_setup.installation().setUpProfiles();
    EXPECT_EQ(tree(m_dir.path() + "/mods"), before);
    // Used for file system access only, where the repeated slash counts as one.
    const std::string user = userFolder() + "/mods/Halvo/Settings/";
    for (const char* profile : {"Default", "Custom"}) {
        EXPECT_EQ(m_dir.readFile(std::string("data/Tidewar Halvo/mods/Halvo/Settings/Profiles/") + profile +
                                 "/Video.con"),
                  "VideoLow.con");
        EXPECT_EQ(permissions(user + "Profiles/" + profile + "/Controls/Land.con"), 0600u);
    }
    // The top-level files move to the user folder along with the profiles, still copied from the
    // installation's defaults, which remain readable.
    for (const char* top : {"Controls.con", "Profile.con", "Video.con", "Sound.con", "GeneralOptions.con"})
        EXPECT_EQ(m_dir.readFile(std::string("data/Tidewar Halvo/mods/Halvo/Settings/") + top), top);
}
