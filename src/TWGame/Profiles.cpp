/*
 * Keeps one profile folder current and points the settings scripts at it. Selecting, using or
 * deleting a profile puts a name in the name field and goes through applyProfile(), which resolves
 * it with setProfile(), writes the redirection files, then has the host reload and save the
 * options. setProfile() falls back to "Custom" when a folder is missing and, when called from
 * outside applyProfile(), also asks for a restart; m_applying and m_restartAsked keep these two
 * from calling each other without end. The rows and the focus are a snapshot of the folder
 * listing, taken by initProfile(), so they need a new call after folders change.
 */
#include "TWGame/Profiles.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Platform/PlatformFile.h"
#include "Platform/PlatformSafeFile.h"
#include "TWGame/GameApplication.h"
#include "TWGame/MenuOptionValues.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_profilesSource = "TWMenu\\Profile";
constexpr const char* c_profilesFolder = "Settings/Profiles/";
// Each of these redirects to the file of the same name in the profile's folder.
constexpr const char* c_oneFileRedirections[] = {"Sound.con", "Video.con", "GeneralOptions.con"};
// The controls redirection runs these four in this order.
constexpr const char* c_controlFiles[] = {"Controls/Common.con", "Controls/Infantry.con", "Controls/Land.con",
                                          "Controls/Air.con"};
// Settings files are the owner's alone, as the start-up copies are.
constexpr unsigned c_settingsFileMode = 0600;

std::string replaced(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// A plain file of that name counts as missing. The stat is read only after statPath() succeeded.
bool folderExists(const std::string& path)
{
    platform::FileStat stat;
    return platform::statPath(platform::resolvePath(path), stat) && stat.isDirectory;
}

// The regular files and the real folders of a folder; links are passed over.
void listFolder(const std::string& path, std::vector<std::string>& files, std::vector<std::string>& folders)
{
    std::vector<platform::DirectoryEntry> entries;
    // A folder that can't be listed adds nothing, so callers handle it like an empty one.
    if (!platform::listDirectoryEntries(platform::resolvePath(path), entries))
        return;
    for (const platform::DirectoryEntry& entry : entries) {
        // Following a link could bring in files from outside the profiles folder when a profile is
        // copied.
        if (entry.isLink)
            continue;
        (entry.stat.isDirectory ? folders : files).push_back(entry.name);
    }
}

// Callback for removeFolderBelow(), called for its steps; the unnamed first parameter isn't used.
void logRemoveStep(void*, const char* step, const std::string& name, bool done)
{
    DebugMessage(DTDebug, c_profilesSource, __LINE__)
        << (done ? "Deleted " : "Failed to delete ") << step << ": " << name;
}

} // namespace

std::string profileFilePath(const std::string& profile, const std::string& file)
{
    return c_profilesFolder + profile + "/" + file;
}

// Not an exact inverse of profileDisplayName(): "My_Clan X" becomes "My_Clan_X", which is shown as
// "My Clan X".
std::string profileFolderName(const std::string& shown) { return replaced(shown, ' ', '_'); }

std::string profileDisplayName(const std::string& folder) { return replaced(folder, '_', ' '); }

bool isSafeProfileName(const std::string& name)
{
    if (name.empty() || name.size() > Profiles::c_maxNameLength)
        return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
    // 0x20 test, so accented or UTF-8 names would be refused. As the dot is refused, "." and ".."
    // can't pass either. Blanks do pass.
    for (char c : name)
        if (uint8_t(c) < 0x20 || c == 0x7f || std::strchr("/\\.*?\":<>|';!", c) != nullptr)
            return false;
    return true;
}

std::string playerNameFromOptions(const std::string& text, const std::string& fallback)
{
    static const char* const prefixes[] = {"PlayerName=", "game.setPlayerName "};
    size_t start = 0;
    while (start < text.size()) {
        // A "\r\n" pair yields an empty line between its two characters, which matches no prefix
        // and does no harm.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        for (const char* prefix : prefixes) {
            const size_t length = std::strlen(prefix);
            // A prefix with nothing after it doesn't count, so the search goes on and a later line
            // can still supply the name.
            if (line.size() > length && line.compare(0, length, prefix) == 0)
                return cleanPlayerName(line.substr(length), fallback);
        }
        start = end + 1;
    }
    return cleanPlayerName(std::string(), fallback);
}

std::string profileScriptText(const std::string& profile)
{
    // The command's line ends the file without a line feed; readers take it.
    return "rem ** " + profile + " **\ngame.setProfile \"" + profile + "\"";
}

std::string controlsRedirectionText(const std::string& profile)
{
    std::string text = "rem ** " + profile + " **\n";
    for (const char* file : c_controlFiles)
        text += "run Profiles/" + profile + "/" + file + "\n";
    return text;
}

// For "Test_Two" and "Sound.con" the second line is "run Profiles/Test_Two/Sound.con". The path
// starts at "Profiles/", unlike the one from profileFilePath().
std::string redirectionText(const std::string& profile, const std::string& file)
{
    return "rem ** " + profile + " **\nrun Profiles/" + profile + "/" + file + "\n";
}

// Turns the lexicon's text or any letter case of the two built-in names into the constants, so
// "custom" becomes "Custom" and the exact comparisons in setProfile() hold. Other names come back
// unchanged.
std::string Profiles::internalName(const std::string& name)
{
    for (const char* builtIn : {c_custom, c_default})
        if (equalsNoCase(name, m_host.localize(builtIn)) || equalsNoCase(name, builtIn))
            return builtIn;
    return name;
}

void Profiles::setProfile(const std::string& name)
{
    std::string folder = profileFolderName(name);
    const bool safe = isSafeProfileName(folder);
    const std::string path = m_host.getReadPath(c_profilesFolder + folder);
    DebugMessage(DTDebug, c_profilesSource, __LINE__) << "profilepath: " << (safe ? path : std::string("(refused)"));
    // The order matters: an unsafe name is never looked up on disk, although its path was put
    // together above.
    const bool missing = !safe || !folderExists(path);
    if (missing)
        folder = c_custom;
    m_current = folder;
    // Built-in names are shown in the lexicon's words; internalName() turns them back when
    // applyProfile() reads the field.
    m_nameField = folder == c_custom || folder == c_default ? m_host.localize(folder) : profileDisplayName(folder);
    // Inside applyProfile() the fallback is enough, since the caller goes on to write the files
    // for m_current. Going further would call applyProfile() again from within itself.
    if (!missing || m_applying)
        return;
    // A restart that comes back to the same miss would loop: once per process,
    // and never when "Custom" itself is what is missing.
    if (m_restartAsked || name == c_custom) {
        DebugMessage(DTError, c_profilesSource, __LINE__) << "Profile folder missing; staying with " << m_current;
        return;
    }
    // Set before the steps below, so a further miss in this process takes the error branch above.
    m_restartAsked = true;
    // The name field now holds "Custom", so this writes redirections to it before the restart;
    // otherwise the restarted program would read the old ones and miss again.
    applyProfile();
    m_host.restartProgram();
}

// Works from m_current, so setProfile() has to run first.
void Profiles::writeRedirectionFiles()
{
    writeWholeFile(m_host.getWritePath("Settings/Profile.con"), profileScriptText(m_current), c_settingsFileMode);
    writeWholeFile(m_host.getWritePath("Settings/Controls.con"), controlsRedirectionText(m_current),
                   c_settingsFileMode);
    for (const char* file : c_oneFileRedirections)
        writeWholeFile(m_host.getWritePath(std::string("Settings/") + file), redirectionText(m_current, file),
                       c_settingsFileMode);
}

void Profiles::applyProfile()
{
    // The earlier value is put back at the end, so a nested call wouldn't clear the flag for the
    // outer one.
    const bool wasApplying = m_applying;
    m_applying = true;
    // Taken before the switch, because the reload below may replace it with the name in the
    // profile's own file.
    const std::string playerName = m_host.getPlayerName();
    setProfile(internalName(m_nameField));
    // "Default" may exist as a folder and so pass setProfile(); this second call moves on to
    // "Custom", so that the template isn't written to.
    if (equalsNoCase(m_current, c_default))
        setProfile(c_custom);
    m_host.setPlayerName(playerName);
    writeRedirectionFiles();
    m_host.reloadProfileOptions();
    // Set again after the reload and before the save, so the file saved for the new profile holds
    // the carried name.
    m_host.setPlayerName(playerName);
    m_host.saveGeneralOptions();
    m_applying = wasApplying;
}

// An unsafe name gives an empty result, as an unreadable file does. A file that is read but holds
// no name gives the lexicon's default name instead.
std::string Profiles::readPlayerName(const std::string& profile)
{
    std::string text;
    if (!isSafeProfileName(profile) ||
        !readWholeFile(m_host.getReadPath(c_profilesFolder + profile + "/GeneralOptions.con"), text))
        return std::string();
    return playerNameFromOptions(text, m_host.localize("DEFAULT_PLAYER_NAME"));
}

void Profiles::initProfile()
{
    m_rows.clear();
    std::vector<std::string> files, folders;
    listFolder(m_host.getSettingsRoot() + c_profilesFolder, files, folders);
    for (const std::string& folder : folders) {
        if (equalsNoCase(folder, c_default))
            continue;
        ProfileRow row;
        row.folder = folder;
        row.playerName = readPlayerName(folder);
        row.shownName = equalsNoCase(folder, c_custom) ? m_host.localize(c_custom) : profileDisplayName(folder);
        // The row isn't added yet, so the present size is its index: with two rows listed, the
        // focus becomes 2. If no folder matches, the focus and the player name stay as they were.
        if (folder == m_current) {
            m_focus = int(m_rows.size());
            m_host.setPlayerName(row.playerName);
        }
        m_rows.push_back(std::move(row));
    }
}

bool Profiles::copyProfile(const std::string& from, const std::string& to)
{
    if (!makeOwnFolders(to))
        return false;
    std::vector<std::string> files, folders;
    listFolder(from, files, folders);
    // The profile's files and those of its sub-folders (the controls); no deeper.
    for (const std::string& folder : folders) {
        DebugMessage(DTDebug, c_profilesSource, __LINE__) << "Looking for files in: " << from << "/" << folder;
        std::vector<std::string> inner, deeper;
        listFolder(from + "/" + folder, inner, deeper);
        // Stored relative to the profile, such as "Controls/Air.con", so one loop below copies
        // both levels.
        for (const std::string& file : inner)
            files.push_back(folder + "/" + file);
        makeOwnFolders(to + "/" + folder);
    }
    bool copied = true;
    for (const std::string& file : files) {
        std::string content;
        // The earlier result stands last so that a failed file doesn't stop the rest from being
        // copied; one failure still makes the total false.
        copied = readWholeFile(from + "/" + file, content) &&
                 writeWholeFile(to + "/" + file, content, c_settingsFileMode) && copied;
    }
    return copied;
}

bool Profiles::useProfile(const std::string& typedName)
{
    // Copied at once: deleteProfile() passes a row's folder by reference, and initProfile() below
    // clears the rows.
    std::string name = typedName;
    const std::string customText = m_host.localize(c_custom);
    // The lexicon's word for "Custom" is left as it is and skips the name check, so internalName()
    // can recognise it even if it holds blanks or refused characters.
    if (name != customText)
        name = profileFolderName(name);
    if (name.empty() || (name != customText && !isSafeProfileName(name))) {
        m_showProfileError = 1;
        return false;
    }
    name = internalName(name);
    m_nameField = name;
    const std::string root = m_host.getSettingsRoot() + c_profilesFolder;
    if (!folderExists(root + name)) {
        // m_current is still the old profile here, as applyProfile() runs later; that makes the
        // old one the source of the copy. A partial copy is logged and the switch goes on.
        std::string source = m_host.getReadPath(c_profilesFolder + m_current);
        if (!copyProfile(source, root + name))
            DebugMessage(DTWarning, c_profilesSource, __LINE__) << "Profile copied in part: " << root << name;
    } else if (!equalsNoCase(name, m_current)) {
        // Another existing profile keeps its own player name: the switch
        // saves the player name it carries into that profile's file.
        if (const std::string own = readPlayerName(name); !own.empty())
            m_host.setPlayerName(own);
    }
    applyProfile();
    // Runs after the switch, so the list holds a newly made folder and the focus lands on it.
    initProfile();
    m_showProfile = false;
    m_showMainProfile = 0;
    return true;
}

void Profiles::selectProfile()
{
    // A focus outside the list applies nothing; it moves to the last row, or to -1 when the list
    // is empty.
    if (m_focus < 0 || size_t(m_focus) >= m_rows.size()) {
        m_focus = int(m_rows.size()) - 1;
        return;
    }
    const ProfileRow& row = m_rows[size_t(m_focus)];
    // Must come before applyProfile(), which carries the host's present player name into the
    // chosen profile's file; without it the previous profile's name would be saved there.
    m_host.setPlayerName(row.playerName);
    m_nameField = row.shownName;
    DebugMessage(DTDebug, c_profilesSource, __LINE__)
        << "Selecting profile: " << row.shownName << " FocusIndex. " << m_focus;
    applyProfile();
}

bool Profiles::deleteProfile()
{
    m_lastError.clear();
    if (m_focus < 0 || size_t(m_focus) >= m_rows.size())
        return false;
    // A copy, because the row is erased below while its folder name is still needed.
    const ProfileRow row = m_rows[size_t(m_focus)];
    if (row.shownName == c_custom || row.shownName == m_host.localize(c_custom) || equalsNoCase(row.folder, c_custom) ||
        equalsNoCase(row.folder, c_default)) {
        m_lastError = "ERROR_DELETE_CUSTOM_PROFILE";
        return false;
    }
    // The row's folder is one entry of the listing: one name, never a path.
    if (row.folder.empty() || row.folder == "." || row.folder == ".." ||
        row.folder.find_first_of("/\\") != std::string::npos)
        return false;
    std::string base, name;
    splitOwnFilePath(m_host.getSettingsRoot() + c_profilesFolder + row.folder, base, name);
    DebugMessage(DTDebug, c_profilesSource, __LINE__) << "profilepath: " << base << "/" << name;
    const bool removed = platform::removeFolderBelow(base, name, 1, &logRemoveStep, nullptr);
    m_rows.erase(m_rows.begin() + m_focus);
    // The focus moves to the row above: 3 becomes 2, and 0 stays 0.
    m_focus = std::max(0, m_focus - 1);
    // Compared in display form because the field may hold either "Test_Two" or "Test Two". When
    // the deleted profile was the one in the field, the newly focused row takes over.
    if (profileDisplayName(row.folder) == profileDisplayName(m_nameField) && !m_rows.empty()) {
        // useProfile() changes both flags as if the user had confirmed a name, so they are kept
        // here and put back afterwards.
        const bool showProfile = m_showProfile;
        const int showMainProfile = m_showMainProfile;
        selectProfile();
        useProfile(m_rows[size_t(m_focus)].folder);
        m_showProfile = showProfile;
        m_showMainProfile = showMainProfile;
    }
    return removed;
}

} // namespace tovi::tw
