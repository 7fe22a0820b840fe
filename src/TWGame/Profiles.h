/*
 * Player profiles: named folders "Settings/Profiles/<profile>/" of settings
 * scripts (general options, sound, video, single-player settings, control
 * maps). One is current; the top-level files "Settings/Profile.con",
 * "Controls.con", "Sound.con", "Video.con" and "GeneralOptions.con" redirect
 * the start-up scripts to it. "Default" is a template that is never listed
 * and never stays current; "Custom" is the fallback and is never deleted.
 *
 *     Profiles profiles(host);            // host: paths, texts, restart, option reloads
 *     profiles.initProfile();              // the rows of the profile screen
 *     profiles.useProfile("Test Two");     // new (a copy of the current one) or existing; then current
 *     profiles.getProfileName();           // "Test_Two": the folder form every writer uses
 *
 * Names are folder forms: blanks become underscores. Typed names are user
 * input: a name that could leave the profiles folder or break a script line
 * ("/", "\\", ".", quotes, control characters, over 64 characters, ...) is
 * refused, and one named by a script is taken as a missing profile.
 */
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovi::tw {

// What the profiles need of the application and of the option pages.
class IProfileHost {
public:
    // A settings file's path for reading (the per-user copy when it exists) and writing.
    virtual std::string getReadPath(const std::string& name) = 0;
    virtual std::string getWritePath(const std::string& name) = 0;
    // The settings path when it is writable, else its per-user mirror (ends in '/').
    virtual std::string getSettingsRoot() = 0;
    // The lexicon text of a key (the key itself when none has it).
    virtual std::string localize(const std::string& key) = 0;
    // Restarts the program with the current mod.
    virtual void restartProgram() = 0;
    // The general options' player name.
    virtual std::string getPlayerName() { return std::string(); }
    virtual void setPlayerName(const std::string&) {}
    // The option pages load the current profile's files (after a switch).
    virtual void reloadProfileOptions() {}
    // The general options page writes its file (the player name kept over a switch).
    virtual void saveGeneralOptions() {}

protected:
    ~IProfileHost() = default;
};

struct ProfileRow {
    std::string playerName;
    std::string shownName; // the display name, or the lexicon's "Custom"
    std::string folder;
};

class Profiles {
public:
    static constexpr const char* c_custom = "Custom";
    static constexpr const char* c_default = "Default";
    static constexpr size_t c_maxNameLength = 64;

    explicit Profiles(IProfileHost& host) : m_host(host) {}

    // The current profile (folder form); "Custom" at first.
    const std::string& getProfileName() const { return m_current; }
    // The name shown and edited on the profile screen.
    const std::string& getNameField() const { return m_nameField; }
    void setProfileName(const std::string& text) { m_nameField = text; }

    // Makes a profile current by name; a missing (or unsafe) one becomes
    // "Custom", whose files are then written, and the program restarts,
    // at most once per process: a second miss logs an Error and stays.
    void setProfile(const std::string& name);
    // Writes the redirection files for the name field's profile and has the
    // pages reload from it; "Default" never stays current.
    void applyProfile();
    // Lists the profile folders into rows(); the current one takes the focus.
    void initProfile();
    // The typed name becomes current: a new profile is first made as a copy
    // of the current one (with the current player name); another existing
    // one keeps its own player name. False (ShowProfileError 1) for a
    // refused name.
    bool useProfile(const std::string& typedName);
    // The focused row becomes current.
    void selectProfile();
    // Deletes the focused row's profile; "Custom" only shows the error
    // (false, with the error text's key in lastError()).
    bool deleteProfile();
    // The player name stored in a profile's "GeneralOptions.con"; empty when
    // the file cannot be read.
    std::string readPlayerName(const std::string& profile);

    const std::vector<ProfileRow>& rows() const { return m_rows; }
    int getFocus() const { return m_focus; }
    void setFocus(int row) { m_focus = row; }
    const std::string& lastError() const { return m_lastError; }

    int m_showProfileError = 0;
    bool m_showProfile = false;
    int m_showMainProfile = 1;

private:
    bool copyProfile(const std::string& from, const std::string& to);
    void writeRedirectionFiles();
    std::string internalName(const std::string& name);

    IProfileHost& m_host;
    std::string m_current = c_custom;
    std::string m_nameField;
    std::vector<ProfileRow> m_rows;
    int m_focus = 0;
    bool m_restartAsked = false;
    bool m_applying = false;
    std::string m_lastError;
};

// Blanks to underscores, and back.
std::string profileFolderName(const std::string& shown);
// "Settings/Profiles/<profile>/<file>": a file of a profile, below the settings root.
std::string profileFilePath(const std::string& profile, const std::string& file);
std::string profileDisplayName(const std::string& folder);
// Whether a typed or scripted profile name may name a folder below
// "Settings/Profiles": not empty, at most 64 characters, no control
// character and none of / \ . * ? " : < > | ' ; !
bool isSafeProfileName(const std::string& name);
// The rest of the first line that is longer than and starts with
// "PlayerName=" or "game.setPlayerName ", cleaned as every player name
// (empty becomes the fallback); lines end at carriage returns and line feeds.
std::string playerNameFromOptions(const std::string& text, const std::string& fallback);
// The redirection files' texts: "Settings/Profile.con" (no final line
// feed), "Settings/Controls.con" and the one-file ones ("Sound.con" ...).
std::string profileScriptText(const std::string& profile);
std::string controlsRedirectionText(const std::string& profile);
std::string redirectionText(const std::string& profile, const std::string& file);

} // namespace tovi::tw
