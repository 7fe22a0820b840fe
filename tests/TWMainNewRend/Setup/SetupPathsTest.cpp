// Settings paths with a per-user folder, the language and the blood setting.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Platform/PlatformRegistry.h"
#include "TWMainNewRend/Setup/SetupFixture.h"
#include "support/ScopedEnvironment.h"

using namespace tovi::kov2;
using halvo::test::ScopedEnvironment;

namespace {

// The disk, except that nothing below the installation's "mods/" folder
// can be opened for writing: a read-only installation.
class ReadOnlyInstallation : public RefCounted<IFileSystem> {
public:
    INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override
    {
        if (access != OARead && name.rfind("mods/", 0) == 0)
            return nullptr;
        return m_disk->open(name, mode, access, options);
    }
    bool exists(const std::string& name) override { return m_disk->exists(name); }
    bool deleteFile(const std::string& name) override { return m_disk->deleteFile(name); }
    bool moveFile(const std::string& from, const std::string& to) override { return m_disk->moveFile(from, to); }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override
    {
        return m_disk->copyFile(from, to, failIfExists);
    }
    bool readFile(const std::string& name, void* buffer, uint32_t size, uint32_t& read) override
    {
        return m_disk->readFile(name, buffer, size, read);
    }
    bool writeFile(const std::string&, const void*, uint32_t, bool) override { return false; }
    uint32_t listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list) override
    {
        return m_disk->listDirectory(directory, recursive, list);
    }
    bool getFileInfo(const std::string& name, FileInfo& info) override { return m_disk->getFileInfo(name, info); }
    bool getFullPath(std::string& name) override { return m_disk->getFullPath(name); }
    void update() override {}

private:
    RefPtr<Win32FileSystem> m_disk{new Win32FileSystem};
};

} // namespace

class SetupPathsTest : public SetupTest {
protected:
    std::string userFolder() const { return m_dir.path() + "/data/Tidewar Halvo/"; }

    ScopedEnvironment m_data{"XDG_DATA_HOME", m_dir.path() + "/data"};
    AppSetup m_setup;
};

TEST_F(SetupPathsTest, WritableInstallationWritesThereReadsPreferTheUserCopy)
{
    FileManagerScope files(new Win32FileSystem);
    const std::string userCopy = userFolder() + "/mods/Halvo/Settings/Profile.con";
    EXPECT_EQ(m_setup.getReadPath("Settings/Profile.con"), "mods/Halvo/Settings/Profile.con");
    EXPECT_EQ(m_setup.getWritePath("Settings/Profile.con"), "mods/Halvo/Settings/Profile.con");
    // Finding the path made an empty file for the caller to overwrite.
    EXPECT_EQ(m_dir.readFile("mods/Halvo/Settings/Profile.con"), "");
    m_dir.writeFile("data/Tidewar Halvo/mods/Halvo/Settings/Profile.con", "user copy");
    EXPECT_EQ(m_setup.getReadPath("Settings/Profile.con"), userCopy);
    EXPECT_EQ(m_setup.getWritePath("Settings/Profile.con"), "mods/Halvo/Settings/Profile.con");
    EXPECT_FALSE(m_setup.isSettingsFolderReadOnly());
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/mods/Halvo/Settings/TempFileName"));
    EXPECT_EQ(m_setup.getWritableSettingsFolder(), "mods/Halvo/");
}

TEST_F(SetupPathsTest, ReadOnlyInstallationUsesTheUserCopy)
{
    FileManagerScope files(new ReadOnlyInstallation);
    const std::string userCopy = userFolder() + "/mods/Halvo/Settings/Profile.con";
    m_dir.writeFile("data/Tidewar Halvo/mods/Halvo/Settings/Profile.con", "user copy");
    EXPECT_EQ(m_setup.getReadPath("Settings/Profile.con"), userCopy);
    EXPECT_EQ(m_setup.getWritePath("Settings/Profile.con"), userCopy);
    EXPECT_TRUE(m_setup.isSettingsFolderReadOnly());
    EXPECT_EQ(m_setup.getWritableSettingsFolder(), userFolder() + "/mods/Halvo//");
    {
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
    const Case cases[] = {
        {std::nullopt, 0, "English"}, {"German", 1, "German"},   {"French", 2, "French"},
        {"Korean", 7, "Korean"},      {"Klingon", 0, "English"}, {"german", 0, "English"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_dir.path() + "/data");
        if (c.language) {
            ASSERT_TRUE(tovi::platform::writeRegistryValue("LANGUAGE", *c.language));
        }
        AppSetup setup;
        EXPECT_EQ(setup.getLanguageId(), c.id) << c.language.value_or("(none)");
        ASSERT_TRUE(setup.setTextLanguage());
        EXPECT_EQ(setup.m_language, c.name);
        EXPECT_EQ(Locale::instance().getLanguage(), c.id);
    }
    Locale::instance().setLanguage(0);
}

TEST_F(SetupPathsTest, BloodFollowsTheUserAndInstallationLocales)
{
    struct Case {
        const char* lang;
        std::optional<std::string> regstr;
        std::string expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", std::nullopt, "Blood status: 0 (1031,0)"},
        {"en_US.UTF-8", std::nullopt, "Blood status: 1 (1033,0)"},
        {"en_US", "XX0407", "Blood status: 0 (1033,1031)"},
        {"en_US", "0x0409", "Blood status: 1 (1033,1033)"},
        {"ja_JP", "X", "Blood status: 0 (1041,0)"},
    };
    ScopedEnvironment all("LC_ALL", std::nullopt);
    ScopedEnvironment messages("LC_MESSAGES", std::nullopt);
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_dir.path() + "/data");
        if (c.regstr) {
            ASSERT_TRUE(tovi::platform::writeRegistryValue("REGSTR", *c.regstr));
        }
        ScopedEnvironment lang("LANG", c.lang);
        halvo::test::MessageCapture capture;
        m_setup.applyBloodSetting();
        EXPECT_TRUE(capture.contains(DTDebug, c.expected)) << c.lang;
    }
}

TEST_F(SetupPathsTest, PatchAnswers)
{
    AppSetup::onPatchAvailableResult(true, "http://example.invalid/patch.exe");
    std::string value;
    ASSERT_TRUE(tovi::platform::readRegistryValue("PatchAvailable", 10, value));
    EXPECT_EQ(value, "1");
    AppSetup::onPatchAvailableResult(false, "");
    ASSERT_TRUE(tovi::platform::readRegistryValue("PatchAvailable", 10, value));
    EXPECT_EQ(value, "0");
    // An offered download is reported and nothing is run.
    halvo::test::MessageCapture capture;
    m_setup.onPatchDownloadResult(true, "http://example.invalid/patch.exe");
    EXPECT_TRUE(m_setup.getQuit());
    ASSERT_EQ(capture.texts(DTWarning).size(), 1u);
    EXPECT_NE(capture.texts(DTWarning)[0].find("not downloaded or run"), std::string::npos);
}
