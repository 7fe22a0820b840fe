/*
 * Decides which console commands a settings file may run and hands such files to the main console.
 * runSettingsFile passes isSettingsCommand along as the filter, so the console can ask it about a
 * command word. The check splits the word into object and method and looks the method up in the
 * table for that object, so adding an option means adding its name to the right table.
 */
#include "TWGame/SettingsScript.h"

#include <algorithm>
#include <iterator>

#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"

namespace tovi::tw {

namespace {

// What the option writers write into the settings files, by object.
constexpr std::string_view c_gameSettings[] = {
    // Profile, general options.
    "setProfile", "setPlayerName", "setConnection", "setToolTip", "setRadioToolTip", "setCrossHairColor",
    "setStaticMinimap", "setMinimapTransparency", "setSkirmishPercentageOfBots", "setSkirmishPercentageOfCpu",
    "setCampaignPercentageOfBots", "setCampaignPercentageOfCpu", "setDefaultIp", "setRadioToolTipColor",
    // Video.
    "setGameDisplayMode", "setDetailTexture", "setShadows", "setEnvironmentMapping", "setGraphicsQuality",
    "setLightmaps", "setRenderWhenSpawnMenu", "setMenuViewdistance", "setEffectsQuality", "setPerformance",
    // Sound.
    "setDisableSound", "setChannels", "setMasterVolume", "setMenuMusicVolume", "setMusicOnOff", "setLocalizedDialog",
    "setQuality", "setSoundDetail", "setHardware",
    // Controls.
    "setCommonMouseSensitivity", "setInfMouseSensitivity", "setInfMouseInvert", "setLandSeaKeyboardSensitivity",
    "setLandSeaMouseSensitivity", "setLandSeaMouseInvert", "setAirKeyboardSensitivity", "setAirMouseSensitivity",
    "setAirMouseInvert",
    // Single player.
    "setSkirmishAiSkill", "setSkirmishBotRatio", "setSkirmishNrOfLives", "setSkirmishTeam", "setSkirmishDifficulty",
    "setSavedSkirmishMap", "setCampaignAiSkill", "setCampaignBotRatio", "setCampaignNrOfLives",
    "setCampaignDifficulty",
};
constexpr std::string_view c_chatSettings[] = {
    "setChatMessageSize",  "setGameInfoMessageSize", "setKillMessageSize", "setOldChatListStyle",
    "setOldChatListHistory", "setIgnoreRadioText",   "setIgnoreRadioAudio", "setTimeUntilMessageRemoved",
};
constexpr std::string_view c_soundSettings[] = {
    "setDopplerFactor", "setRolloffFactor", "setDistanceFactor", "setPitchChangeRate", "showSoundInfo",
    "drawSoundObjects",
};
constexpr std::string_view c_rendererSettings[] = {"forceSwSkinning"};

// Taking the array by reference lets the tables differ in length without a separate size. The
// search is linear and ignores case.
template <size_t N>
bool listed(const std::string_view (&names)[N], std::string_view name)
{
    return std::any_of(std::begin(names), std::end(names),
                       [name](std::string_view listedName) { return kov2::equalsNoCase(listedName, name); });
}

} // namespace

bool isSettingsCommand(std::string_view word)
{
    // The first dot splits the word: "game.setShadows" gives "game" and "setShadows". A word
    // without a dot is refused.
    const size_t dot = word.find('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view object = word.substr(0, dot), method = word.substr(dot + 1);
    // This object has no table, so a method name of one character or more is enough.
    if (kov2::equalsNoCase(object, "ControlMap"))
        return !method.empty();
    // Each object has its own table, so "chat.setShadows" is refused although "game.setShadows"
    // passes.
    if (kov2::equalsNoCase(object, "game"))
        return listed(c_gameSettings, method);
    if (kov2::equalsNoCase(object, "chat"))
        return listed(c_chatSettings, method);
    if (kov2::equalsNoCase(object, "Sound"))
        return listed(c_soundSettings, method);
    // The last object checked; an object that matches none of the names ends here as false.
    return kov2::equalsNoCase(object, "Renderer") && listed(c_rendererSettings, method);
}

bool runSettingsFile(const std::string& path, std::string& result)
{
    // Without a main console nothing is run.
    if (kov2::io::mainConsole == nullptr)
        return false;
    return kov2::io::mainConsole->runSettingsScript(path, &isSettingsCommand, result);
}

} // namespace tovi::tw
