// Where settings files are read and written (the installation's settings
// path, else a per-user copy), the installation language, the blood
// setting and the patch check.
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/PatchCheck.h"
#include "Platform/PlatformFile.h"
#include "Platform/PlatformProcess.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/PlatformUser.h"
#include "TWMainNewRend/Installation.h"
#include "TWMainNewRend/ProcessInfo.h"
#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// Settings are looked for under the mod's settings path and under a per-user copy of that path in
// the documents folder. Whether the installation can be written is found by opening a file there,
// and the answer picks the folder that profiles, defaults and permission changes go to. The
// language comes from the registry once and is then kept in the application's mod data. The patch
// checks pass a callback to the version service, which leads back into Installation to record the
// answer or to report it and quit.
constexpr const char* c_setupPathsSource = "TWMainNewRend\\SetupPaths";
constexpr const char* c_userFolder = "/Tidewar Halvo/";
constexpr const char* c_testFileName = "Settings/TempFileName";
// Registry value sizes of the installation key.
constexpr size_t c_languageValueBytes = 40;
constexpr size_t c_localeValueBytes = 10;

// Open as an existing file for writing, else create it; closed at once. A
// link planted at the name or on its way is not followed.
bool canWrite(const std::string& path)
{
    // Without a file manager nothing counts as writable, so callers that got true may use
    // io::fileManager without testing it again.
    if (io::fileManager == nullptr)
        return false;
    INonlinearStream* stream = io::fileManager->open(path, OMOpenExisting, OAWrite, OONoFollow);
    // Creation is tried just when no existing file could be opened. A probe of an absent name
    // therefore leaves a new file behind, which the caller has to keep or delete.
    if (stream == nullptr)
        stream = io::fileManager->open(path, OMCreate, OAWrite, OONoFollow);
    if (stream == nullptr)
        return false;
    stream->release();
    return true;
}

// Parts are joined as they are, so settingsPath has to end in a separator before a file name can
// follow. With documents "/home/u/Documents" and settingsPath "mods/x/" the result is
// "/home/u/Documents/Tidewar Halvo//mods/x/".
std::string perUserSettingsPath(const std::string& documents, const std::string& settingsPath)
{
    // The doubled separator is the original layout; the file system reads it as one.
    return documents + c_userFolder + "/" + settingsPath;
}

// Locale ids for which blood effects are off.
bool allowsBlood(uint32_t localeId)
{
    for (uint32_t id : {17u, 18u, 1031u, 1036u, 1041u, 1042u, 2066u})
        if (localeId == id)
            return false;
    return true;
}


// A missing folder counts as 0 entries, which makes setUpProfiles treat a profile that does not
// exist yet as incomplete.
size_t countEntries(const std::string& folder)
{
    std::vector<FileInfo> entries;
    if (io::fileManager == nullptr || !io::fileManager->exists(folder))
        return 0;
    return io::fileManager->listDirectory(folder, false, entries);
}

// A default file copied into the profiles, for the owner alone (0600); the
// copy follows no link planted on its way.
void copyFile(const std::string& from, const std::string& to)
{
    // The size is read first and bounds the buffer. A source that is missing or larger than the
    // script limit is skipped without a message, so one absent default does not stop the rest of
    // the copying.
    FileInfo info;
    if (io::fileManager == nullptr || !io::fileManager->getFileInfo(from, info) ||
        info.size > Console::c_maxScriptFileSize)
        return;
    std::string content(info.size, '\0');
    uint32_t read = 0;
    // An empty source skips the read and is still copied as an empty file. A read that fails or
    // comes up short writes nothing, so no truncated settings file appears at the target.
    if (info.size > 0 && (!io::fileManager->readFile(from, content.data(), info.size, read) || read != info.size))
        return;
    writeWholeFile(to, content, 0600);
}

// setUpProfiles indexes this list together with its two-element incomplete array, so a further
// profile needs that array and the loops over it widened too.
constexpr const char* c_profiles[] = {"Default", "Custom"};
constexpr const char* c_topLevelFiles[] = {"Controls.con", "Profile.con", "Video.con", "Sound.con",
                                           "GeneralOptions.con"};
// A profile folder with fewer entries is written again from the defaults.
constexpr size_t c_completeProfileEntries = 10;

} // namespace

std::string getDocumentsFolder() { return platform::documentsFolder(); }

void makeFileWritable(const std::string& path) { platform::setOwnerReadWrite(path); }

// The per-user copy wins whenever it exists, whether or not the installation could be written. The
// installed path is returned without checking that the file is there.
std::string Installation::getReadPath(const std::string& name)
{
    std::string documents = getDocumentsFolder();
    if (!documents.empty() && io::fileManager != nullptr) {
        std::string userCopy = perUserSettingsPath(documents, m_app.mods().m_settingsPath) + name;
        if (io::fileManager->exists(userCopy))
            return userCopy;
    }
    return m_app.mods().m_settingsPath + name;
}

// The test is made on the very file asked for, so a single write-protected file is sent to the
// per-user path even if its neighbours are writable. The per-user folders are not made here.
std::string Installation::getWritePath(const std::string& name)
{
    std::string installed = m_app.mods().m_settingsPath + name;
    if (canWrite(installed))
        return installed;
    std::string documents = getDocumentsFolder();
    // With no documents folder there is no other place to offer, and the caller's own write meets
    // the failure.
    if (documents.empty())
        return installed;
    return perUserSettingsPath(documents, m_app.mods().m_settingsPath) + name;
}

// Tests the folder rather than one settings file: it makes a file under a throwaway name and
// removes it again. The Settings folder must exist for the test to succeed.
bool Installation::isSettingsFolderReadOnly()
{
    std::string test = m_app.mods().m_settingsPath + c_testFileName;
    if (!canWrite(test))
        return true;
    io::fileManager->deleteFile(test);
    return false;
}

std::string Installation::getWritableSettingsFolder()
{
    if (!isSettingsFolderReadOnly())
        return m_app.mods().m_settingsPath;
    return getDocumentsFolder() + c_userFolder + "/" + m_app.mods().m_settingsPath + "/";
}

// Defaults are always read from the installation, while the copies go to writeBase, which moves to
// the per-user path if the installation is read-only and a documents folder is known.
void Installation::setUpProfiles()
{
    const std::string readBase = m_app.mods().m_settingsPath;
    std::string writeBase = m_app.mods().m_settingsPath;
    // Created only where writing is possible: a read-only installation stays untouched.
    if (isSettingsFolderReadOnly()) {
        std::string documents = getDocumentsFolder();
        if (!documents.empty())
            writeBase = perUserSettingsPath(documents, m_app.mods().m_settingsPath);
    }
    const std::string profiles = writeBase + "Settings/Profiles/";
    if (!makeOwnFolders(writeBase + "Settings/Profiles")) {
        DebugMessage(DTWarning, c_setupPathsSource, __LINE__)
            << "Profiles not set up: " << profiles << " cannot be made without passing a link";
        return;
    }

    bool incomplete[2] = {};
    // This has to be counted before any folder is made below, since a new Controls folder would
    // itself add to a profile's entries.
    for (int i = 0; i < 2; ++i)
        incomplete[i] = countEntries(profiles + c_profiles[i]) < c_completeProfileEntries;
    if (incomplete[0] || incomplete[1]) {
        // The folders of both profiles come before the files that go into them; a complete profile
        // gets no files copied.
        for (const char* profile : c_profiles)
            makeOwnFolders(profiles + profile + "/Controls");
        // Render set-up reports the machine class once it exists; low until then.
        const int machineClass = 1;
        for (int i = 0; i < 2; ++i)
            if (incomplete[i])
                copyDefaultOptionFiles(readBase + "Settings/Default/", profiles + c_profiles[i] + "/", machineClass);
    }

    bool missing = false;
    for (const char* file : c_topLevelFiles)
        if (io::fileManager == nullptr || !io::fileManager->exists(readBase + "Settings/" + file))
            missing = true;
    if (missing) {
        for (const char* file : c_topLevelFiles)
            copyFile(readBase + "Settings/Default/" + file, writeBase + "Settings/" + file);
    }
}

// Both arguments must end in a separator. The control files and the single-player settings do not
// depend on the machine class; the video, sound and general options do.
void Installation::copyDefaultOptionFiles(const std::string& source, const std::string& profile, int machineClass)
{
    static const char* const controls[] = {"Controls/Air.con", "Controls/Land.con", "Controls/Common.con",
                                           "Controls/Infantry.con"};
    for (const char* file : controls)
        copyFile(source + file, profile + file);
    static const char* const classes[] = {"Low", "Medium", "High"};
    // Classes run from 1 to 3 and are shifted to index the names: class 1 gives "Low.con", so
    // VideoLow.con becomes both Video.con and VideoCustom.con. Any other class leaves these four
    // files out.
    if (machineClass >= 1 && machineClass <= 3) {
        const std::string suffix = std::string(classes[machineClass - 1]) + ".con";
        copyFile(source + "Video" + suffix, profile + "Video.con");
        copyFile(source + "Video" + suffix, profile + "VideoCustom.con");
        copyFile(source + "Sound" + suffix, profile + "Sound.con");
        copyFile(source + "GeneralOptions" + suffix, profile + "GeneralOptions.con");
    }
    copyFile(source + "SinglePlayerSettings.con", profile + "SinglePlayerSettings.con");
}

void Installation::makeSettingsFilesWritable()
{
    // Listing does not descend here, as directories are skipped below, so the Restart folder is
    // named on its own.
    for (const char* folder : {"Settings/", "Settings/Restart/"}) {
        const std::string path = getWritableSettingsFolder() + folder;
        std::vector<platform::DirectoryEntry> entries;
        if (!platform::listDirectoryEntries(platform::resolvePath(path), entries))
            continue;
        for (const platform::DirectoryEntry& entry : entries)
            if (!entry.stat.isDirectory && !entry.isLink)
                makeFileWritable(path + entry.name);
    }
}

// The value 9 means not looked up yet. The first call replaces it with an id from the table, so
// later calls do not read the registry again.
int Installation::getLanguageId()
{
    if (m_app.mods().m_languageId != 9)
        return m_app.mods().m_languageId;
    std::string text;
    if (!platform::readRegistryValue("LANGUAGE", c_languageValueBytes, text))
        text = "English";
    struct Entry {
        const char* name;
        int id;
    };
    static const Entry entries[] = {{"English", 0}, {"French", 2},   {"Italian", 3}, {"German", 1},
                                    {"Spanish", 4}, {"Japanese", 6}, {"Korean", 7},  {"Chinese", 8}};
    // The match is exact and case-sensitive. "French" gives 2, while "french" or an unlisted name
    // keeps 0, the same id as English.
    m_app.mods().m_languageId = 0;
    for (const Entry& entry : entries)
        if (text == entry.name)
            m_app.mods().m_languageId = entry.id;
    return m_app.mods().m_languageId;
}

std::string Installation::getLanguage() { return languageName(getLanguageId()); }

bool Installation::setTextLanguage()
{
    Locale::instance().setLanguage(getLanguageId());
    m_app.mods().m_language = getLanguage();
    return true;
}

void Installation::applyBloodSetting()
{
    uint32_t userLocale = platform::userLocaleId();
    uint32_t installLocale = 0;
    std::string text;
    if (platform::readRegistryValue("REGSTR", c_localeValueBytes, text)) {
        // The value's first two characters stand where "0x" goes.
        text = "0x" + (text.size() > 2 ? text.substr(2) : std::string());
        installLocale = uint32_t(std::strtoul(text.c_str(), nullptr, 16));
    }
    // Either locale being in the list is enough to make the status 0.
    int status = allowsBlood(userLocale) && allowsBlood(installLocale) ? 1 : 0;
    DebugMessage(DTDebug, c_setupPathsSource, __LINE__)
        << "Blood status: " << status << " (" << userLocale << "," << installLocale << ")";
    std::string result;
    io::mainConsole->execute("ObjectTemplate.active Em_blood02\n", result, EFNone);
    io::mainConsole->execute("ObjectTemplate.showInFirstPerson 1\n", result, EFNone);
}

namespace {

constexpr int c_versionProductId = 10075;
constexpr int c_versionDistributionId = 690;

// The last argument goes unused because the result handler is called without an object; the
// download answer below needs it to reach the application.
void answerPatchAvailable(int newVersion, int, const char*, int, const char* address, void*)
{
    Installation::onPatchAvailableResult(newVersion != 0, address);
}

void answerPatchDownload(int newVersion, int, const char*, int, const char* address, void* installation)
{
    static_cast<Installation*>(installation)->onPatchDownloadResult(newVersion != 0, address);
}

// Asks the version service and waits for its answer; without a service set,
// or when the question cannot be asked, only the warning says so.
void checkVersionService(matchmaking::PatchCheck::VersionCallback answer, Installation* installation)
{
    // The order matters: with no service configured, the first test ends the chain before a socket
    // layer is created. An existing socket layer is reused.
    const bool asked = !matchmaking::readListingSettings().versionService.empty() &&
                       (socketLayer != nullptr || io::createSocketLayer()) &&
                       matchmaking::checkVersion(c_versionProductId, getFullVersionText().c_str(),
                                                 c_versionDistributionId, answer, 1, installation) != 0;
    if (!asked)
        DebugMessage(DTWarning, c_setupPathsSource, __LINE__) << "QXV: Error while checking for new patch!";
}

// Outside text goes into the log as one line of printable characters.
std::string printable(const std::string& text)
{
    std::string shown = text;
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative where char
    // is signed and being replaced. A line break turns into a question mark, so "a\nb" is logged
    // as "a?b".
    for (char& c : shown)
        if (uint8_t(c) < 0x20 || c == 0x7f)
            c = '?';
    return shown;
}

} // namespace

void Installation::checkForPatch() { checkVersionService(&answerPatchDownload, this); }

void Installation::checkForAvailablePatch() { checkVersionService(&answerPatchAvailable, this); }

void Installation::onPatchAvailableResult(bool patchOffered, const std::string&)
{
    // Both outcomes are written, so a "1" from an earlier check is cleared once no patch is
    // offered.
    if (!platform::writeRegistryValue("PatchAvailable", patchOffered ? "1" : "0"))
        DebugMessage(DTWarning, c_setupPathsSource, __LINE__) << "Couldn't record whether a patch is available";
}

// A patch location comes from outside: it is reported, never opened or run.
void Installation::onPatchDownloadResult(bool patchOffered, const std::string& location)
{
    if (!patchOffered)
        return;
    DebugMessage(DTWarning, c_setupPathsSource, __LINE__)
        << "A patch is offered at \"" << printable(location) << "\"; install it by hand, it is not downloaded or run";
    // The application quits just when a patch is offered; without one the method has already
    // returned.
    m_app.setQuit();
}

} // namespace tovi::tw
