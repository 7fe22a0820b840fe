/*
 * The values of the player's options that the settings files restore: the
 * general, sound and video options, the mouse settings of the four control
 * tabs, the single-player choices and the server-list filters. The
 * profile's console scripts set them through the "game.set..." commands;
 * the options pages show and edit the same records, and the engine reads
 * them where a value takes effect (a page binds a member, a setter writes it):
 *
 *     MenuOptionValues& options = ...;          // held by the application
 *     options.video.target().viewDistance = 80;  // the preset being read, else the current settings
 *
 * Plain records: a value is stored as given unless its setter says
 * otherwise (the few clamps are the helpers below).
 */
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tovi::tw {

// The general options page.
struct GeneralOptionValues {
    std::string playerName;
    int lineSpeed = 2;
    bool toolTip = false;
    bool radioToolTip = false;
    std::array<float, 3> crossHairColor{1.0f, 1.0f, 1.0f};
    bool staticMinimap = true;
    int minimapTransparency = 20; // percent
    std::array<float, 3> radioToolTipColor{0.7f, 0.7f, 0.7f};
    int skirmishPercentageOfBots = 100;
    int skirmishPercentageOfCpu = 20;
    int campaignPercentageOfBots = 100;
    int campaignPercentageOfCpu = 20;
    std::string defaultIp;
    int defaultPort = 14567;
};

// The sound options; the voice layer reads the voice count, quality,
// detail and hardware flag when it allocates voices.
struct SoundOptionValues {
    int channels = -1; // the voice count; -1 before any was set
    int channelsInEffect = -1;
    int quality = -1; // 0, 1, 2; -1 before any was set
    int qualityInEffect = -1;
    int soundDetail = 0; // 1, 2, 3 for low, medium, high; 0 before any was set
    int soundDetailInEffect = 0;
    bool hardware = false;
    bool disableSound = false;
    bool localizedDialog = false;
    int masterVolume = 100; // percent
    int menuMusicVolume = -1;
    bool musicOnOff = true;
    // Set once a settings file said whether music plays: the menus may play theirs from then on.
    bool menuMusicAllowed = false;
};

// One set of video settings: the current ones or a preset being read.
struct VideoSettingValues {
    int detailTexture = 1;
    bool shadows = true;
    bool environmentMapping = true;
    int graphicsQuality = 2;
    int viewDistance = 50; // percent
    bool lightmaps = true;
    int effectsQuality = 2;
    bool renderWhenSpawnMenu = true;
};

struct VideoOptionValues {
    static constexpr int c_maxViewDistance = 100;
    static constexpr int c_presetCount = 3; // low, medium, high

    VideoSettingValues current;
    std::array<VideoSettingValues, c_presetCount> presets{};
    int detailTextureInEffect = -1;
    int performance = 0;
    int displayWidth = 800;
    int displayHeight = 600;
    int displayBits = 32;
    int displayRefresh = 0;
    // The preset whose file runs now (0..2), -1 while none does.
    int readingPreset = -1;
    // The view distance the level's settings gave: the menu's percentage
    // scales it. -1 until a view distance was set.
    float levelMaxViewDistance = -1.0f;

    // Where a preset-aware setter writes.
    VideoSettingValues& target()
    {
        return readingPreset >= 0 && readingPreset < c_presetCount ? presets[size_t(readingPreset)] : current;
    }
    bool isReadingPreset() const { return readingPreset >= 0 && readingPreset < c_presetCount; }
};

// The mouse and keyboard settings of one control tab.
struct ControlTabValues {
    float mouseSensitivitySaved = 0.5f; // applied
    float mouseSensitivity = -1.0f;     // the menu's; -1 until set
    bool mouseInvert = false;
    float keyboardSensitivity = 0.5f;

    // The applied value; the menu's too while it is unset. True when the menu's changed.
    bool setMouseSensitivity(float value);
};

struct ControlOptionValues {
    ControlTabValues common{0.2f};
    ControlTabValues infantry;
    ControlTabValues landSea;
    ControlTabValues air;
};

struct SinglePlayerValues {
    int skirmishAiSkill = 2;
    int skirmishBotRatio = 2;
    int skirmishNrOfLives = 2;
    std::string savedSkirmishMap;
    int skirmishTeam = 2;
    int skirmishDifficulty = 1;
    int campaignAiSkill = 2;
    int campaignBotRatio = 2;
    int campaignNrOfLives = 1;
    int campaignDifficulty = 1;
};

// The server-list filters. The custom-game filter picks a row of the
// custom games' list by its key (the list's fourth column).
struct FilterValues {
    struct CustomGameRow {
        std::string shown; // second column
        std::string key;   // fourth column
    };
    std::string serverFilter;
    std::string playersFilter;
    std::string pingFilter;
    std::string gameTypeFilter;
    std::string mapFilter;
    bool nonPasswordOnly = false;
    bool dedicatedOnly = false;
    std::string customGameFilter;
    std::string customGameShown;
    int customGameRow = -1;
    std::vector<CustomGameRow> customGameRows;

    // Selects the first row whose key is the text; false (no change) when none is.
    bool selectCustomGame(const std::string& key);
};

struct MenuOptionValues {
    GeneralOptionValues general;
    VideoOptionValues video;
    ControlOptionValues controls;
    SinglePlayerValues singlePlayer;
    FilterValues filter;
};

// Line feeds, carriage returns, double quotes and backslashes dropped; an
// empty result becomes the fallback (the lexicon's default player name).
std::string cleanPlayerName(const std::string& name, const std::string& fallback);
// Cut toward zero, then held to 0..255; NaN gives 0.
int crossHairComponent(float value);
// The game display refresh rate stored: with all rates allowed 0 becomes
// 60, else any rate becomes 0 (the display's own); a negative rate counts as 0.
int storedRefreshRate(int refresh, bool allowAllRefreshRates);

} // namespace tovi::tw
