/*
 * Installation: where the program's settings files live and what it knows of
 * its installation: a settings file is read from the per-user copy when one
 * exists, else from the mod's settings path, and written to the settings
 * path when it can be written, else to the per-user copy; the profile
 * folders and the top-level settings files are made from the defaults; the
 * installation language, the blood setting and the online patch check. The
 * application object owns one:
 *
 *     Installation& installation = setup.installation();
 *     installation.setUpProfiles();
 *     runScript(installation.getReadPath("Settings/Profile.con"));
 */
#pragma once

#include <string>

namespace tovi::tw {

class Setup;

class Installation {
public:
    explicit Installation(Setup& app) : m_app(app) {}

    std::string getReadPath(const std::string& name);
    std::string getWritePath(const std::string& name);
    bool isSettingsFolderReadOnly();
    std::string getWritableSettingsFolder();
    // The settings and profile folders, the built-in profiles "Default" and
    // "Custom" and the five top-level settings files, in the per-user folder
    // when the installation cannot be written.
    void setUpProfiles();
    // A profile's option and control files from the default files; machine
    // class 1 low, 2 medium, 3 high picks the video, sound and general
    // options (others copy none). Failed copies are skipped.
    void copyDefaultOptionFiles(const std::string& source, const std::string& profile, int machineClass);
    // The settings files, the restart's too, become the owner's to write.
    void makeSettingsFilesWritable();

    int getLanguageId();
    std::string getLanguage();
    bool setTextLanguage();
    // The blood setting's script lines, after a server starts.
    void applyBloodSetting();

    // Asks the online version service; checkForPatch reports an offered
    // patch's location and sets the quit flag.
    void checkForPatch();
    void checkForAvailablePatch();
    // Answers of the online version check (patchOffered, location).
    static void onPatchAvailableResult(bool patchOffered, const std::string& location);
    void onPatchDownloadResult(bool patchOffered, const std::string& location);

private:
    Setup& m_app;
};

} // namespace tovi::tw
