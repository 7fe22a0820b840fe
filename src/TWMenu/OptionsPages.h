/*
 * The three options pages: general, video and sound. Each page shows the
 * application's option records (the "game.set..." commands of the profile's
 * scripts fill them) as data objects under "Options/General",
 * "Options/Video" and "Options/Sound", writes them as console scripts into
 * the current profile ("Settings/Profiles/<profile>/GeneralOptions.con",
 * "Video.con", "Sound.con", each headed "rem *** Generated ***" and an empty
 * line, with the top-level redirection file pointed at it), restores them by
 * running the profile's script, and applies what takes effect at once:
 *
 *     GeneralOptions general;                 // a component of MenuComponents
 *     general.attach(system, menu); general.registerData(); general.registerActions();
 *     general.saveGeneralOptions();           // "ShowConfirmText" 3 when written, 4 when not
 *
 * Without the application's options host (tests of other parts) a page
 * keeps records of its own and writes nothing. Main thread only.
 */
#pragma once

#include <string>
#include <vector>

#include "TWMenu/MenuComponent.h"
#include "TWMenu/OptionsHost.h"

namespace tovi::lumo {
class TwListBoxData;
}

namespace tovi::tw {

class HudMessages;

// The chat settings written at the end of "GeneralOptions.con".
struct ChatOptionLines {
    int chatSize = 0, gameInfoSize = 0, killSize = 0;
    bool oldStyle = false;
    int oldHistory = 0;
    bool ignoreRadioText = false, ignoreRadioAudio = false;
    float removalTime = 0.0f;
};

// The files' texts, byte for byte.
std::string generalOptionsText(const GeneralOptionValues& values, const ChatOptionLines* chat);
std::string videoOptionsText(const VideoOptionValues& values);
std::string videoCustomText(const VideoOptionValues& values, bool withSpawnMenuLine);
std::string soundOptionsText(const SoundOptionValues& values);
// The display-mode rows a renderer's modes give: 4:3 modes and 4:1 spans
// (at least 640 x 480), each row once ("%dx%dx%d", " @ %d" with refresh rates).
std::vector<std::string> listedDisplayModes(const std::vector<OptionsDisplayMode>& modes, bool withRefresh);
// A row back into a mode; 800 x 600 x 32 at 0 where it cannot be read.
OptionsDisplayMode parseDisplayModeRow(const std::string& row);
// "LOW", "MEDIUM", "HIGH" for 1, 2, 3; "MEDIUM" otherwise.
const char* soundDetailName(int detail);
// 0.3, 0.5, 1.0 for effects quality 1, 2, 3; 0 (unchanged) otherwise.
float effectsDetail(int quality);
// The engine's detail values of graphics quality 1, 2, 3: geometry scale
// 1.0, 1.5, 2.0, object level-of-detail factor 0.3, 0.5, 1.0 and renderer
// detail 0.6, 0.8, 1.0; false (nothing to change) for any other quality.
bool graphicsDetail(int quality, GraphicsDetail& detail);
// The levels textures skip and the mip-map bias of texture detail 1..5
// (3, 2, 1, 0, 0 and 0, 0, 0, 0, -1.5); false for any other detail.
bool textureDetail(int detail, int& skipLevels, float& mipMapBias);

// The shared part of the pages: the host (or records of their own), the
// confirmation value and the current profile's paths.
class OptionsPage : public MenuComponent {
public:
    // The host's application hands the pages its option records and paths.
    void attach(lumo::System* system, MenuHost* menu) override;

protected:
    IOptionsHost* host() const { return m_host; }
    MenuOptionValues& values() { return m_host != nullptr ? m_host->optionValues() : m_ownValues; }
    // The current profile ("Default" first becomes "Custom", which is never written).
    std::string writableProfile();
    std::string profileFile(const std::string& file);
    // The host's "ShowConfirmText", unless a profile panel is open.
    void confirm(int code);
    bool run(const std::string& name) { return m_host != nullptr && m_host->runSettingsScript(name); }
    bool write(const std::string& name, const std::string& text)
    {
        return m_host != nullptr && m_host->writeSettingsFile(name, text);
    }
    // The redirection "Settings/<file>" to the profile's file.
    bool redirect(const std::string& profile, const std::string& file);
    // The Default profile's values (the redirection pointed there, then
    // loaded), saved into the current profile, whose redirection comes back.
    template <class Page>
    static bool fromDefaultProfile(Page* page, const char* step, const char* file, bool (Page::*load)(),
                                   bool (Page::*save)())
    {
        logStep(step);
        page->redirect("Default", file);
        (page->*load)();
        return (page->*save)();
    }
    static void logStep(const char* step);

private:
    IOptionsHost* m_host = nullptr;
    MenuOptionValues m_ownValues;
};

class GeneralOptions : public OptionsPage {
public:
    bool registerData() override;
    bool registerActions() override;

    bool loadGeneralOptions();
    bool saveGeneralOptions();
    bool defaultGeneralOptions();
    // The save of any writer of this file, guarded against re-entry; clears "ShowConfirmText".
    void saveSettings();
    // The edit field's text becomes the player name (cleaned) and is returned.
    std::string getPlayerName();
    void setPlayerName(const std::string& name);
    // The HUD's message area, whose chat settings the file holds too; none by default.
    void setHudMessages(HudMessages* messages) { m_hudMessages = messages; }

private:
    lumo::Data* m_playerName = nullptr;
    HudMessages* m_hudMessages = nullptr;
    // A save runs, or the file does (whose chat lines would save it again).
    bool m_saving = false;
    // The page of the options screen the menu files show ("Options/Page").
    int m_page = 0;
};

class VideoOptions : public OptionsPage {
public:
    bool registerData() override;
    bool registerActions() override;
    void update();

    bool loadVideoOptions();
    bool saveVideoOptions();
    bool resetVideoOptions() { return run("Settings/Video.con"); }
    bool defaultVideoOptions();
    bool changeVideoPerformance();
    bool applyVideoOptions();
    // At the start: applied, and the texture detail and light maps made
    // pending, so that the next update gives them to the engine.
    void applyAndMark();
    bool loadAndApply();
    // Every front-end frame: the presets are read once; a value that
    // leaves the chosen preset makes the set custom (Performance 0).
    void checkPerformance();
    const std::vector<std::string>& rows() const { return m_rows; }
    // Every menu font snaps to the chosen width (with its size factor) and
    // the menus' texts are laid out again.
    void updateFontResolutions();
    bool& lightmapsInEffect() { return m_lightmapsInEffect; }

    // The frame's gamma (1 leaves the picture as drawn), stored and handed
    // to the renderer; a factor that is not a number above 0 is refused and
    // the one in effect stays. The page's own changes of it take effect at
    // the next update.
    void setGammaFactor(float factor);
    float getGammaFactor() const { return m_gammaFactor; }
    // The mode to apply becomes 800 x 600 x 32 at refresh 0, a mode every
    // window takes, and is applied.
    void resetDisplayMode();
    // The profile's values are read again and its chosen mode is applied.
    void restoreChosenMode();
    // Every menu frame: a chosen mode the renderer refused gives way to the
    // reset one; a window that the window system moved out of its mode
    // (full screen left or taken, another size) gets the chosen one back.
    void checkDisplayMode();
    const OptionsDisplayMode& modeToApply() const { return m_modeToApply; }
    // The page's full-screen choice, taken by the next apply.
    bool& fullScreen() { return m_fullScreen; }

private:
    // The values and the mode to apply reach the engine, the window and the menus.
    bool applyMode();
    // The window and the renderer take the mode unless they have it; false
    // when the renderer has no such mode.
    bool switchDisplayMode(const OptionsDisplayMode& wanted);
    bool selectDisplayMode();
    bool scrollUp();
    bool scrollDown();
    std::string selectedRow() const;
    void listDisplayModes();

    lumo::TwListBoxData* m_list = nullptr;
    std::vector<std::string> m_rows;
    bool m_presetsLoaded = false;
    bool m_customWritten = false;
    bool m_lightmapsInEffect = true;
    int m_pending = 0;
    OptionsDisplayMode m_modeToApply{800, 600, 32, 0};
    // The page's gamma and the one the renderer has.
    float m_gammaFactor = 1.0f;
    float m_gammaInEffect = 1.0f;
    bool m_fullScreen = false;
    // Set by a mode the renderer refused; cleared while a reset applies.
    bool m_modeRefused = false;
    bool m_resetting = false;
    // The window as the last apply or check left it.
    bool m_applied = false;
    bool m_seenFullScreen = false;
    int m_seenWidth = 0;
    int m_seenHeight = 0;
};

class SoundOptions : public OptionsPage {
public:
    enum State { SApplied = 1, SPending = 2, SQuality = 4, SDetail = 8, SVoices = 16, SNeverApplied = 32 };

    bool registerData() override;
    bool registerActions() override;
    void update();

    bool loadSoundOptions();
    bool saveSoundOptions();
    // The profile's values again, unsaved changes dropped (the redirection file run).
    bool resetSoundOptions();
    bool defaultSoundOptions();
    // The engine takes the values; the menus then take their volumes and music again.
    void applySoundOptions();
    int state() const { return m_state; }
    bool restartPending() const { return m_restartPending; }
    // The folder of the localised voices for the installation's language:
    // "Japanese" and "German" have their own, any other "UsEnglish".
    static const char* getDialogLanguage(const std::string& installationLanguage);
    SoundOptionValues& sound() { return host() != nullptr && host()->soundValues() != nullptr ? *host()->soundValues() : m_own; }

    int m_hardwareChannel = 0;
    bool m_hardwareSupport = false;

private:
    void refreshHardware();

    SoundOptionValues m_own;
    int m_state = SNeverApplied;
    bool m_restartPending = false;
};

// A float member of a record shown as float data.
lumo::Data* registerFloatRefData(lumo::System* system, float* member, const char* name, const char* path);

} // namespace tovi::tw
