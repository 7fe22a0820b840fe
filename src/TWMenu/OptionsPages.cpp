/*
 * Turns option values into settings scripts and back, and applies them for the general, video and
 * sound pages. Registration ties menu items to the fields of shared value structs, so a page
 * control can change a value before an action runs. A save writes a redirecting script under
 * Settings, writes the profile's own file, then runs the redirecting script, so the page ends up
 * with what the file's commands set. Video and sound split the apply: a save raises bits in a
 * state field, and a later update() does the slow part, takes the wait text down and clears the
 * bits.
 */
#include "TWMenu/OptionsPages.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/GameMenu/Kov2System.h"
#include "TWGame/Profiles.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuSounds.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/NumberData.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace optionsPagesLocal {

constexpr const char* c_generalSource = "TWMenu\\GeneralOptions";
constexpr const char* c_videoSource = "TWMenu\\VideoOptions";
constexpr const char* c_soundSource = "TWMenu\\SoundOptions";
constexpr const char* c_generated = "rem *** Generated ***\n\n";
// Index 0 to 2 here is performance 1 to 3 on the page, and the same index selects the entry of the
// presets array. Changing the order would load a preset under another choice's number.
constexpr const char* c_presetFiles[] = {"Settings/Default/VideoLow.con", "Settings/Default/VideoMedium.con",
                                         "Settings/Default/VideoHigh.con"};

// One formatted line; every option line is short.
std::string line(const char* format, ...)
{
    // Text beyond 255 characters is cut off, so strings of free length (player name, address) are
    // joined by the callers instead of formatted here. A bool passed through the variadic call
    // becomes an int, so %d prints it as 0 or 1.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

void log(const char* source, int at, const char* text) { DebugMessage(DTDebug, source, at) << text; }

// Decides whether the page still shows an unchanged preset. A setting left out of this comparison
// could be changed by the player while the preset stays marked as chosen.
bool sameSettings(const VideoSettingValues& a, const VideoSettingValues& b)
{
    return a.detailTexture == b.detailTexture && a.lightmaps == b.lightmaps && a.shadows == b.shadows &&
           a.environmentMapping == b.environmentMapping && a.graphicsQuality == b.graphicsQuality &&
           a.viewDistance == b.viewDistance && a.effectsQuality == b.effectsQuality &&
           a.renderWhenSpawnMenu == b.renderWhenSpawnMenu;
}

std::string videoSettingLines(const VideoSettingValues& v, bool withSpawnMenu)
{
    std::string text = line("game.setDetailTexture %d\n", v.detailTexture) + line("game.setShadows %d\n", v.shadows) +
                       line("game.setEnvironmentMapping %d\n", v.environmentMapping) +
                       line("game.setGraphicsQuality %d\n", v.graphicsQuality) +
                       line("game.setLightmaps %d\n", v.lightmaps);
    if (withSpawnMenu)
        text += line("game.setRenderWhenSpawnMenu %d\n", v.renderWhenSpawnMenu);
    return text + line("game.setMenuViewdistance %d\n", v.viewDistance) +
           line("game.setEffectsQuality %d\n", v.effectsQuality);
}

} // namespace optionsPagesLocal
} // namespace

using namespace optionsPagesLocal;

// Hands the item the member's address, not its value, so the field must stay where it is while the
// menus use the item. When the allocation fails, the failure is reported and the caller gets null.
lumo::Data* registerFloatRefData(lumo::System* system, float* member, const char* name, const char* path)
{
    auto* data = new (std::nothrow) lumo::FloatRefData(member, name);
    if (data == nullptr) {
        reportRegisterFailure(name, path);
        return nullptr;
    }
    system->registerObject(data, path);
    return data;
}

std::string generalOptionsText(const GeneralOptionValues& v, const ChatOptionLines* chat)
{
    std::string text = c_generated;
    // The name and the address are joined as strings because line() would cut long ones and lose
    // the closing quote and line end.
    text += "game.setPlayerName \"" + v.playerName + "\"\n";
    text += line("game.setConnection %d\n", v.lineSpeed) + line("game.setToolTip %d\n", v.toolTip) +
            line("game.setRadioToolTip %d\n", v.radioToolTip) +
            line("game.setCrossHairColor %f %f %f\n", v.crossHairColor[0], v.crossHairColor[1], v.crossHairColor[2]) +
            line("game.setStaticMinimap %d\n", v.staticMinimap) +
            line("game.setMinimapTransparency %d\n", v.minimapTransparency) +
            line("game.setSkirmishPercentageOfBots %d\n", v.skirmishPercentageOfBots) +
            line("game.setSkirmishPercentageOfCpu %d\n", v.skirmishPercentageOfCpu) +
            line("game.setCampaignPercentageOfBots %d\n", v.campaignPercentageOfBots) +
            line("game.setCampaignPercentageOfCpu %d\n", v.campaignPercentageOfCpu);
    text += "game.setDefaultIp \"" + v.defaultIp + "\" " + std::to_string(v.defaultPort) + "\n";
    text += line("game.setRadioToolTipColor %f %f %f\n", v.radioToolTipColor[0], v.radioToolTipColor[1],
                 v.radioToolTipColor[2]);
    // Without chat values the file carries no chat commands at all, so running it gives no order
    // to change the chat settings.
    if (chat != nullptr)
        text += line("chat.setChatMessageSize %d\n", chat->chatSize) +
                line("chat.setGameInfoMessageSize %d\n", chat->gameInfoSize) +
                line("chat.setKillMessageSize %d\n", chat->killSize) +
                line("chat.setOldChatListStyle %d\n", chat->oldStyle) +
                line("chat.setOldChatListHistory %d\n", chat->oldHistory) +
                line("chat.setIgnoreRadioText %d\n", chat->ignoreRadioText) +
                line("chat.setIgnoreRadioAudio %d\n", chat->ignoreRadioAudio) +
                line("chat.setTimeUntilMessageRemoved %f\n", chat->removalTime);
    return text;
}

std::string videoOptionsText(const VideoOptionValues& v)
{
    // Writes the settings now on the page, not those of the chosen preset. The performance number
    // goes in here but not into the custom set, so running the custom set issues no command that
    // changes the player's choice.
    const VideoSettingValues& c = v.current;
    return std::string(c_generated) +
           line("game.setGameDisplayMode %d %d %d %d\n", v.displayWidth, v.displayHeight, v.displayBits,
                v.displayRefresh) +
           line("game.setDetailTexture %d\n", c.detailTexture) + line("game.setShadows %d\n", c.shadows) +
           line("game.setEnvironmentMapping %d\n", c.environmentMapping) +
           line("game.setGraphicsQuality %d\n", c.graphicsQuality) + line("game.setLightmaps %d\n", c.lightmaps) +
           line("game.setRenderWhenSpawnMenu %d\n", c.renderWhenSpawnMenu) +
           line("game.setMenuViewdistance %d\n", c.viewDistance) +
           line("game.setEffectsQuality %d\n", c.effectsQuality) + line("game.setPerformance %d\n", v.performance);
}

// The custom set carries the whole mode (with its refresh): the mode command
// takes four numbers and refuses a line of three.
std::string videoCustomText(const VideoOptionValues& v, bool withSpawnMenuLine)
{
    std::string text = "rem *** Video Performance Custom ***\n\n";
    text += line("game.setGameDisplayMode %d %d %d %d\n", v.displayWidth, v.displayHeight, v.displayBits,
                 v.displayRefresh);
    text += videoSettingLines(v.current, false);
    // The set written when a preset replaces the custom one carries the spawn-menu setting. The
    // one written by a save leaves it out, and running that file then issues no command for it.
    if (withSpawnMenuLine)
        text += line("game.setRenderWhenSpawnMenu %d\n", v.current.renderWhenSpawnMenu);
    return text;
}

std::string soundOptionsText(const SoundOptionValues& s)
{
    // The 3D, pitch and info commands are fixed text, so values edited by hand in the profile's
    // file are replaced by these at the next save. What the page holds starts after the generated
    // heading.
    return "rem *** 3D settings ***\nSound.setDopplerFactor 1\nSound.setRolloffFactor 1\nSound.setDistanceFactor 1\n\n"
           "rem *** Performance settings ***\nSound.setPitchChangeRate 15\n\n"
           "rem *** Sound info settings ***\nSound.showSoundInfo 0\nSound.drawSoundObjects 0\n\n" +
           std::string(c_generated) + line("game.setDisableSound %d\n", s.disableSound) +
           line("game.setChannels %d\n", s.channels) + line("game.setMasterVolume %d\n", s.masterVolume) +
           line("game.setMenuMusicVolume %d\n", s.menuMusicVolume) + line("game.setMusicOnOff %d\n", s.musicOnOff) +
           line("game.setLocalizedDialog %d\n", s.localizedDialog) + line("game.setQuality %d\n", s.quality) +
           line("game.setSoundDetail %d\n", s.soundDetail) + line("game.setHardware %d\n", s.hardware);
}

std::vector<std::string> listedDisplayModes(const std::vector<OptionsDisplayMode>& modes, bool withRefresh)
{
    std::vector<std::string> rows;
    for (const OptionsDisplayMode& m : modes) {
        // Passes 4:3 modes and those exactly four times as wide as high. For 1024x768 the second
        // test compares 3072 with 3072; 1920x1080 gives 4320 against 5760 and is dropped; 3072x768
        // passes by the first test.
        const bool shape = m.width == 4 * m.height || m.height * 4 == m.width * 3;
        if (!shape || m.width < 640 || m.height < 480)
            continue;
        const std::string row = withRefresh ? line("%dx%dx%d @ %d", m.width, m.height, m.bits, m.refresh)
                                            : line("%dx%dx%d", m.width, m.height, m.bits);
        // Without refresh rates, modes that differ in their rate alone produce the same text:
        // 800x600x32 at 60 and at 75 become one row. The first one met sets the row's place, so
        // the renderer's order is kept.
        bool known = false;
        for (const std::string& listed : rows)
            known = known || listed == row;
        if (!known)
            rows.push_back(row);
    }
    return rows;
}

OptionsDisplayMode parseDisplayModeRow(const std::string& row)
{
    OptionsDisplayMode mode;
    // The format has to match the rows listedDisplayModes writes. "1024x768x32 @ 75" reads four
    // numbers; "1024x768x32" reads three and leaves the refresh at 0. Fewer than three, or a size
    // below 1, gives 800x600x32.
    const int read = std::sscanf(row.c_str(), "%dx%dx%d @ %d", &mode.width, &mode.height, &mode.bits, &mode.refresh);
    if (read < 3 || mode.width < 1 || mode.height < 1)
        return {800, 600, 32, 0};
    if (read < 4)
        mode.refresh = 0;
    return mode;
}

const char* soundDetailName(int detail)
{
    // Level 2 and values outside 1 to 3 share the default, so a strange number in a settings file
    // still yields a usable name.
    switch (detail) {
    case 1:
        return "LOW";
    case 3:
        return "HIGH";
    default:
        return "MEDIUM";
    }
}

float effectsDetail(int quality)
{
    // Quality 0 and unknown values give 0.0, the lowest detail, rather than an error.
    switch (quality) {
    case 1:
        return 0.3f;
    case 2:
        return 0.5f;
    case 3:
        return 1.0f;
    default:
        return 0.0f;
    }
}

bool graphicsDetail(int quality, GraphicsDetail& detail)
{
    // On false the caller's detail is left untouched, and applyMode then skips the host call, so
    // the engine keeps the detail it has. Quality 2 reads index 1: geometry scale 1.5, object
    // factor 0.5, renderer detail 0.8.
    if (quality < 1 || quality > 3)
        return false;
    static constexpr GraphicsDetail c_details[] = {{1.0f, 0.3f, 0.6f}, {1.5f, 0.5f, 0.8f}, {2.0f, 1.0f, 1.0f}};
    detail = c_details[quality - 1];
    return true;
}

bool textureDetail(int detail, int& skipLevels, float& mipMapBias)
{
    if (detail < 1 || detail > 5)
        return false;
    // Levels 1, 2 and 3 skip 3, 2 and 1 texture levels; 4 and 5 skip none. Level 5 differs from 4
    // by the bias of -1.5 alone. Outside 1 to 5 neither output is written.
    skipLevels = detail <= 3 ? 4 - detail : 0;
    mipMapBias = detail == 5 ? -1.5f : 0.0f;
    return true;
}

// ---- the shared part ----

void OptionsPage::attach(lumo::System* system, MenuHost* menu)
{
    MenuComponent::attach(system, menu);
    // Without a menu the page keeps a null host, so later steps test for it: loads answer false
    // and applies do nothing.
    m_host = menu != nullptr ? menu->application().optionsHost() : nullptr;
}

std::string OptionsPage::writableProfile()
{
    if (m_host == nullptr)
        return Profiles::c_custom;
    Profiles& profiles = m_host->profiles();
    // Saving must not overwrite the default profile, so asking for a writable one while it is
    // active switches the player to the custom profile. The name is read again afterwards, so the
    // answer is the profile now in force. Without a host the custom name is returned and nothing
    // is switched.
    if (profiles.getProfileName() == Profiles::c_default)
        profiles.setProfile(Profiles::c_custom);
    return profiles.getProfileName();
}

std::string OptionsPage::profileFile(const std::string& file)
{
    // Forming a path is not free of effects: through writableProfile it can change the active
    // profile, even when the caller wants the path just for reading.
    return profileFilePath(writableProfile(), file);
}

void OptionsPage::confirm(int code)
{
    // While a profile screen is up no code is sent, so saves and loads made on its behalf raise no
    // message. Codes used by the pages: 3 after a save whose file ran again, 4 after a failed one,
    // 0 from saveSettings.
    if (m_host != nullptr && (m_host->profiles().m_showProfile || m_host->profiles().m_showMainProfile != 0))
        return;
    if (MenuHost* menu = m_menu)
        menu->setDataText("Options/ShowConfirmText", std::to_string(code));
}

void OptionsPage::logStep(const char* step) { log(c_generalSource, __LINE__, step); }

// Writes the script under Settings that stands for the profile's file. With profile "Custom" and
// "Sound.con" it fills Settings/Sound.con, the name the load methods run, so a save has to call
// this before it loads again.
bool OptionsPage::redirect(const std::string& profile, const std::string& file)
{
    DebugMessage(DTDebug, c_generalSource, __LINE__)
        << "Setting: Profiles/" << profile << "/" << file << " in Settings/" << file;
    return write("Settings/" + file, redirectionText(profile, file));
}

// ---- general options ----

bool GeneralOptions::registerData()
{
    GeneralOptionValues& v = values().general;
    lumo::System* s = m_system;
    const char* path = "Options/General";
    // The name item is kept because its text travels by hand: getPlayerName takes it from the item
    // into the value, setPlayerName puts it back. The number items work on the fields through
    // their addresses.
    m_playerName = registerStringData(s, v.playerName, "PlayerName", path);
    registerIntData(s, &v.lineSpeed, "LineSpeed", path);
    registerBoolData(s, &v.toolTip, "ToolTip", path);
    registerBoolData(s, &v.radioToolTip, "RadioToolTip", path);
    const char* rgb[] = {"CrossHairRed", "CrossHairGreen", "CrossHairBlue"};
    const char* radio[] = {"RadioRed", "RadioGreen", "RadioBlue"};
    for (size_t i = 0; i < 3; ++i) {
        registerFloatRefData(s, &v.crossHairColor[i], rgb[i], "Options/General/CrossHair");
        registerFloatRefData(s, &v.radioToolTipColor[i], radio[i], "Options/General/Radio/Color");
    }
    registerBoolData(s, &v.staticMinimap, "StaticMinimap", path);
    registerIntData(s, &v.minimapTransparency, "MinimapTransparency", path);
    registerIntData(s, &v.skirmishPercentageOfBots, "SkirmishPercentageOfBots", path);
    registerIntData(s, &v.skirmishPercentageOfCpu, "SkirmishPercentageOfCpu", path);
    registerIntData(s, &v.campaignPercentageOfBots, "CampaignPercentageOfBots", path);
    registerIntData(s, &v.campaignPercentageOfCpu, "CampaignPercentageOfCpu", path);
    registerIntData(s, &m_page, "Page", "Options");
    // The answer tells about the name item alone; a number item that fails to register does not
    // change it.
    return m_playerName != nullptr;
}

bool GeneralOptions::registerActions()
{
    const char* path = "Options/General";
    registerAction(m_system, this, &GeneralOptions::loadGeneralOptions, "LoadGeneralOptions", path);
    registerAction(m_system, this, &GeneralOptions::saveGeneralOptions, "SaveGeneralOptions", path);
    return registerAction(m_system, this, &GeneralOptions::defaultGeneralOptions, "DefaultGeneralOptions", path);
}

std::string GeneralOptions::getPlayerName()
{
    // More than a getter: it cleans the item's text, with the localized default name at hand, and
    // stores the result in the option value. A caller that needs the old name must copy it first.
    if (m_playerName != nullptr)
        values().general.playerName = cleanPlayerName(getDataText(m_system, m_playerName),
                                                      Locale::instance().getString("DEFAULT_PLAYER_NAME"));
    return values().general.playerName;
}

void GeneralOptions::setPlayerName(const std::string& name)
{
    // Value and item are set together from the cleaned name, so the page shows the same name that
    // is saved.
    values().general.playerName = cleanPlayerName(name, Locale::instance().getString("DEFAULT_PLAYER_NAME"));
    if (m_playerName != nullptr)
        setDataText(m_system, m_playerName, values().general.playerName);
}

bool GeneralOptions::loadGeneralOptions()
{
    std::string text;
    // The profile's own file is read here just for the old name line. When it is missing, the load
    // stops before the script runs and the values stay as they were.
    if (host() == nullptr || !host()->readSettingsFile(profileFile("GeneralOptions.con"), text))
        return false;
    // An older file names the player on a line of its own.
    for (size_t start = 0; start < text.size();) {
        // Splitting at either character handles both line ending styles: "\r\n" gives an empty row
        // in between, which fails the length test below. A last row without a line end runs to the
        // end of the text.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string row = text.substr(start, end - start);
        // "PlayerName=" has 11 characters, so at least one must follow it. "PlayerName=Ann" yields
        // "Ann", while a bare "PlayerName=" is passed over and the search goes on.
        if (row.size() > 11 && row.compare(0, 11, "PlayerName=") == 0) {
            setPlayerName(row.substr(11));
            break;
        }
        start = end + 1;
    }
    // The file's chat lines would save the file again, before its name is shown: not while it runs.
    const bool wasSaving = m_saving;
    m_saving = true;
    const bool ran = run("Settings/GeneralOptions.con");
    // Put back to the earlier value rather than to false, because this load also runs inside
    // saveSettings, which has set the flag itself and still needs it until it ends.
    m_saving = wasSaving;
    // The script's command fills the value; this call cleans it and brings the name item into
    // step.
    setPlayerName(values().general.playerName);
    return ran;
}

bool GeneralOptions::saveGeneralOptions()
{
    log(c_generalSource, __LINE__, "saveGeneralOptions");
    const std::string profile = writableProfile();
    const std::string file = profileFile("GeneralOptions.con");
    // Copied before getPlayerName runs below, since that call overwrites the value and the change
    // could no longer be seen.
    const std::string before = values().general.playerName;
    // A name changed while a game runs reaches the game's local player too.
    MenuHost* menu = m_menu;
    // getPlayerName must stand first in the condition: it also stores the typed name, and that has
    // to happen even without a menu or a running game.
    if (getPlayerName() != before && menu != nullptr && menu->getStartingGame() != SGNone &&
        menu->application().hasGame())
        menu->application().renameLocalPlayer(values().general.playerName);
    setPlayerName(values().general.playerName);
    ChatOptionLines chat;
    const ChatOptionLines* chatLines = nullptr;
    // Without the message object the chat pointer stays null and generalOptionsText leaves the
    // chat commands out.
    if (m_hudMessages != nullptr) {
        HudMessages& m = *m_hudMessages;
        chat = {m.getChatMessageSize(), m.getGameInfoMessageSize(), m.getKillMessageSize(), m.getOldChatListStyle(),
                m.getOldChatListHistory(), m.m_ignoreRadioText, m.m_ignoreRadioAudio, m.getTimeUntilMessageRemoved()};
        chatLines = &chat;
    }
    DebugMessage(DTDebug, c_generalSource, __LINE__) << "Opening: " << file;
    // The redirection comes first; when it fails, the profile's file is not touched. A failure is
    // told through code 4, while the action itself still returns true.
    if (!redirect(profile, "GeneralOptions.con") || !write(file, generalOptionsText(values().general, chatLines))) {
        confirm(4);
        return true;
    }
    confirm(loadGeneralOptions() ? 3 : 4);
    return true;
}

bool GeneralOptions::defaultGeneralOptions()
{
    return fromDefaultProfile(this, "defaultGeneralOptions", "GeneralOptions.con", &GeneralOptions::loadGeneralOptions,
                              &GeneralOptions::saveGeneralOptions);
}

void GeneralOptions::saveSettings()
{
    if (m_saving)
        return;
    // Running the saved file can call back into this method through its chat commands; the flag
    // makes that inner call return at once. The code 0 sent after the save replaces its 3 or 4, so
    // this way of saving leaves no result message standing.
    m_saving = true;
    saveGeneralOptions();
    confirm(0);
    m_saving = false;
}

// ---- video options ----

bool VideoOptions::registerData()
{
    VideoOptionValues& v = values().video;
    lumo::System* s = m_system;
    const char* path = "Options/Video";
    // The items work on the current settings, not on a preset, so changing a control leaves the
    // presets intact for checkPerformance to compare with.
    registerIntData(s, &v.current.detailTexture, "DetailTexture", path);
    registerBoolData(s, &v.current.lightmaps, "Lightmaps", path);
    registerBoolData(s, &v.current.shadows, "Shadows", path);
    registerBoolData(s, &v.current.environmentMapping, "EnvironmentMapping", path);
    registerIntData(s, &v.current.graphicsQuality, "GraphicsQuality", path);
    registerIntData(s, &v.current.viewDistance, "Viewdistance", path);
    registerIntData(s, &v.current.effectsQuality, "EffectsQuality", path);
    registerIntData(s, &v.performance, "Performance", path);
    registerBoolData(s, &v.current.renderWhenSpawnMenu, "RenderWhenSpawnMenu", path);
    // The page's own: the gamma a person steps and the full-screen choice.
    registerFloatRefData(s, &m_gammaFactor, "GammaFactor", path);
    registerBoolData(s, &m_fullScreen, "FullScreen", path);
    m_list = registerListBox(s, "DisplayModeList", path, {200}, 0);
    return m_list != nullptr;
}

bool VideoOptions::registerActions()
{
    const char* path = "Options/Video";
    registerAction(m_system, this, &VideoOptions::loadVideoOptions, "LoadVideoOptions", path);
    registerAction(m_system, this, &VideoOptions::saveVideoOptions, "SaveVideoOptions", path);
    registerAction(m_system, this, &VideoOptions::resetVideoOptions, "ResetVideoOptions", path);
    registerAction(m_system, this, &VideoOptions::defaultVideoOptions, "DefaultVideoOptions", path);
    registerAction(m_system, this, &VideoOptions::changeVideoPerformance, "ChangeVideoPerformance", path);
    registerAction(m_system, this, &VideoOptions::selectDisplayMode, "SelectDisplayModeList", path);
    registerAction(m_system, this, &VideoOptions::scrollUp, "ScrollUpDisplayModeList", path);
    return registerAction(m_system, this, &VideoOptions::scrollDown, "ScrollDownDisplayModeList", path);
}

bool VideoOptions::selectDisplayMode()
{
    // Choosing a row just plays a sound. The mode is taken from the list when saveVideoOptions
    // reads the selected row.
    if (MenuHost* menu = m_menu)
        menu->sounds().playMenuHighLight();
    return true;
}

bool VideoOptions::scrollUp() { return scrollListBox(m_list, true); }

bool VideoOptions::scrollDown() { return scrollListBox(m_list, false); }

std::string VideoOptions::selectedRow() const
{
    // With no list, no selection or a selection past the last row the answer is an empty string,
    // which makes saveVideoOptions keep the mode it already has.
    if (m_list == nullptr || m_list->getSelectedRow() < 0 || m_list->getSelectedRow() >= m_list->getRowCount())
        return std::string();
    return m_list->getSelectedString(0);
}

void VideoOptions::listDisplayModes()
{
    VideoOptionValues& v = values().video;
    // The host is used without a test here, so a caller must have checked it, as loadVideoOptions
    // does.
    const bool withRefresh = host()->allowAllRefreshRates();
    m_rows = listedDisplayModes(host()->displayModes(), withRefresh);
    if (m_list == nullptr)
        return;
    m_list->clear();
    // The stored mode is written in the same form as the rows, because the match below compares
    // text. A stored 1024x768x32 at 75 finds its row in either form, as long as both sides use the
    // same one.
    const std::string chosen = withRefresh ? line("%dx%dx%d @ %d", v.displayWidth, v.displayHeight, v.displayBits,
                                                  v.displayRefresh)
                                           : line("%dx%dx%d", v.displayWidth, v.displayHeight, v.displayBits);
    for (size_t row = 0; row < m_rows.size(); ++row) {
        m_list->addString(0, m_rows[row], 1, 1, 1, 1);
        if (m_rows[row] == chosen) {
            m_list->setSelectedRowQuiet(int(row));
            DebugMessage(DTDebug, c_videoSource, __LINE__)
                << "Found displaymode: " << v.displayWidth << "x" << v.displayHeight << " FocusIndex: " << row;
        }
    }
}

bool VideoOptions::loadVideoOptions()
{
    if (host() == nullptr || !host()->hasRenderer())
        return false;
    log(c_videoSource, __LINE__, "loadVideoOptions");
    // The answer is that of Video.con; the result of the second script is not looked at. The list
    // is filled after both, since its selected row comes from the mode they may have set.
    const bool ran = run("Settings/Video.con");
    run("Settings/VideoDefault.con");
    listDisplayModes();
    return ran;
}

bool VideoOptions::saveVideoOptions()
{
    log(c_videoSource, __LINE__, "saveVideoOptions");
    VideoOptionValues& v = values().video;
    const std::string profile = writableProfile();
    const std::string file = profileFile("Video.con");
    if (!redirect(profile, "Video.con")) {
        confirm(4);
        return true;
    }
    // Bits of an earlier save are dropped and found afresh below: 2 for a changed texture detail,
    // 4 for changed light maps. Both changed gives 6, and any bit makes applyMode show the wait
    // text.
    m_pending = 0;
    const std::string row = selectedRow();
    DebugMessage(DTDebug, c_videoSource, __LINE__) << "ActiveCellData: " << row;
    if (!row.empty()) {
        const OptionsDisplayMode mode = parseDisplayModeRow(row);
        v.displayWidth = mode.width;
        v.displayHeight = mode.height;
        v.displayBits = mode.bits;
        v.displayRefresh = storedRefreshRate(mode.refresh, host() != nullptr && host()->allowAllRefreshRates());
    }
    // Compared with the detail last applied, not with the last saved one, so two saves before an
    // update() still count as a change. The comparison comes before the file is run.
    if (v.current.detailTexture != v.detailTextureInEffect)
        m_pending |= 2;
    if (v.current.lightmaps != m_lightmapsInEffect)
        m_pending |= 4;
    // Capped before writing, so the file does not carry a distance beyond the limit.
    v.current.viewDistance = std::min(v.current.viewDistance, VideoOptionValues::c_maxViewDistance);
    DebugMessage(DTDebug, c_videoSource, __LINE__) << "Opening: " << file;
    if (!write(file, videoOptionsText(v))) {
        confirm(4);
        return true;
    }
    const bool loaded = loadVideoOptions();
    if (v.performance == 1 && !write(profileFile("VideoCustom.con"), videoCustomText(v, false)))
        return true;
    confirm(loaded ? 3 : 4);
    applyVideoOptions();
    return true;
}

bool VideoOptions::defaultVideoOptions()
{
    return fromDefaultProfile(this, "defaultVideoOptions", "Video.con", &VideoOptions::loadAndApply,
                              &VideoOptions::saveVideoOptions);
}

bool VideoOptions::loadAndApply()
{
    // The answer is that of the apply; when the load fails, the values already in memory are
    // applied.
    loadVideoOptions();
    return applyVideoOptions();
}

// The menus draw at any size: the chosen mode is the one to apply.
bool VideoOptions::applyVideoOptions()
{
    const VideoOptionValues& v = values().video;
    // The mode to apply is held apart from the saved choice, so resetDisplayMode can use 800x600
    // without overwriting what the player picked.
    m_modeToApply = {v.displayWidth, v.displayHeight, v.displayBits, v.displayRefresh};
    return applyMode();
}

bool VideoOptions::applyMode()
{
    if (host() == nullptr || !host()->hasRenderer())
        return false;
    log(c_videoSource, __LINE__, "applyVideoOptions");
    VideoOptionValues& v = values().video;
    // The wait text goes up before the changes are made; update() takes it down once the pending
    // work is done.
    if (m_pending != 0)
        if (MenuHost* menu = m_menu)
            menu->showInfoText2("INFO_MESSAGE_PLEASE_WAIT");
    host()->applyVideo(v.current, effectsDetail(v.current.effectsQuality));
    GraphicsDetail detail;
    if (graphicsDetail(v.current.graphicsQuality, detail))
        host()->applyGraphicsDetail(detail);
    host()->setLightmaps(v.current.lightmaps);
    // The window's state before the first apply is the one the start-up gave it.
    if (!m_applied)
        m_fullScreen = host()->isFullScreen();
    if (host()->isFullScreen() != m_fullScreen)
        m_fullScreen = host()->setFullScreen(m_fullScreen);
    // A full-screen window covers the desktop and draws at its size.
    OptionsDisplayMode wanted = m_modeToApply;
    // Stays all zero unless the window is full screen and the desktop's mode is known. With a
    // width of 0 the retry further down cannot match, so a window or an unknown desktop gets one
    // attempt.
    OptionsDisplayMode desktop;
    if (m_fullScreen && host()->desktopMode(desktop)) {
        wanted.width = desktop.width;
        wanted.height = desktop.height;
    }
    if (m_system != nullptr)
        m_system->setSize(float(wanted.width), float(wanted.height));
    DebugMessage(DTDebug, c_videoSource, __LINE__) << "Setting video mode to: " << wanted.width << " "
                                                   << wanted.height << " " << wanted.bits << " " << wanted.refresh;
    bool taken = switchDisplayMode(wanted);
    // The desktop's own depth where the chosen one is not offered at its size.
    if (!taken && m_fullScreen && wanted.width == desktop.width && wanted.bits != desktop.bits) {
        // With 16 bits chosen on a 32-bit desktop, the second attempt asks for the same size at 32
        // bits. The saved depth is not changed by this.
        wanted.bits = desktop.bits;
        taken = switchDisplayMode(wanted);
    }
    // The next menu frame falls back to the reset mode, once.
    if (!taken)
        m_modeRefused = !m_resetting;
    updateFontResolutions();
    m_applied = true;
    // Noted after the page's own changes to the window, so checkDisplayMode reacts to later
    // changes from outside and not to this apply.
    m_seenFullScreen = host()->isFullScreen();
    host()->windowSize(m_seenWidth, m_seenHeight);
    return true;
}

void VideoOptions::applyAndMark()
{
    applyVideoOptions();
    // Marked after the apply, so both bits are still set at the next update(), which then loads
    // the textures again whether or not the detail changed.
    m_pending = 2 | 4;
}

bool VideoOptions::switchDisplayMode(const OptionsDisplayMode& wanted)
{
    OptionsDisplayMode now;
    // Without a current mode there is nothing to switch, and that counts as success: a false here
    // would start the fall back to 800x600.
    if (!host()->currentDisplayMode(now))
        return true;
    const bool allRates = host()->allowAllRefreshRates();
    const bool width = now.width != wanted.width, height = now.height != wanted.height, bits = now.bits != wanted.bits;
    // Rates count just where all of them are offered. Otherwise 60 now against 75 wanted is no
    // difference, and the mode is not set again for it.
    const bool refresh = allRates && now.refresh != wanted.refresh;
    // A framed window of another size (the window system resized it) takes the mode again.
    int windowWidth = 0, windowHeight = 0;
    const bool reframe = !host()->isFullScreen() && host()->windowSize(windowWidth, windowHeight) &&
                         (windowWidth != wanted.width || windowHeight != wanted.height);
    if (!width && !height && !bits && !refresh && !reframe)
        return true;
    DebugMessage(DTDebug, c_videoSource, __LINE__)
        << "Applyvidmode if: " << width << " " << height << " " << bits << " " << refresh;
    if (!host()->switchDisplayMode(wanted)) {
        DebugMessage(DTWarning, c_videoSource, __LINE__) << "The renderer has no mode " << wanted.width << "x"
                                                         << wanted.height << "x" << wanted.bits << "; the mode stays "
                                                         << now.width << "x" << now.height;
        return false;
    }
    // Starts as the wanted mode, so the log and the stored rate still hold sensible numbers if the
    // renderer cannot report its mode. Where all rates are offered, the reported rate replaces the
    // saved one.
    OptionsDisplayMode set = wanted;
    host()->currentDisplayMode(set);
    DebugMessage(DTDebug, c_videoSource, __LINE__)
        << "Video mode set to: " << set.width << " " << set.height << " " << set.bits << " " << set.refresh;
    if (allRates)
        values().video.displayRefresh = set.refresh;
    return true;
}

void VideoOptions::updateFontResolutions()
{
    log(c_videoSource, __LINE__, "Updating font resolutions.");
    // The fonts are the mod's: every ".dif" font the menus hold follows the width.
    if (auto* system = dynamic_cast<menu::Kov2System*>(m_system)) {
        // The cast also gives null for a null system or one of another type, and the fonts are
        // then left alone.
        system->setFontResolutions(values().video.displayWidth);
        system->refreshLayout();
    }
}

void VideoOptions::update()
{
    // The menu writes the gamma straight into the field, so a difference from the value in effect
    // is the sign that the player stepped it.
    if (m_gammaFactor != m_gammaInEffect)
        setGammaFactor(m_gammaFactor);
    if (m_pending == 0)
        return;
    VideoOptionValues& v = values().video;
    int skipLevels = 0;
    float mipMapBias = 0.0f;
    // Textures are loaded again just for bit 2. Bit 4 needs no work here, since applyMode has
    // already set the light maps; it serves to show the wait text and to have it taken down.
    if ((m_pending & 2) != 0 && host() != nullptr && textureDetail(v.current.detailTexture, skipLevels, mipMapBias))
        host()->applyTextureDetail(skipLevels, mipMapBias);
    if (MenuHost* menu = m_menu)
        menu->setDataText("InfoErrorMessage/ShowInfoText", "0");
    m_pending = 0;
    // The values now in effect become the base for the next save's comparison; without this each
    // later save would find the same change again.
    v.detailTextureInEffect = v.current.detailTexture;
    m_lightmapsInEffect = v.current.lightmaps;
}

void VideoOptions::setGammaFactor(float factor)
{
    // Refuses zero, negative, infinite and not-a-number values. The field is put back to the gamma
    // in effect; otherwise update() would find a difference at every call and warn again each
    // time.
    if (!std::isfinite(factor) || factor <= 0.0f) {
        DebugMessage(DTWarning, c_videoSource, __LINE__)
            << "setGammaFactor: " << factor << " is no gamma; it stays " << m_gammaInEffect;
        m_gammaFactor = m_gammaInEffect;
        return;
    }
    m_gammaFactor = m_gammaInEffect = factor;
    if (host() != nullptr)
        host()->setGammaFactor(factor);
}

void VideoOptions::resetDisplayMode()
{
    m_modeToApply = {800, 600, 32, 0};
    // While this is set, a refused mode does not ask for another reset, so a renderer without
    // 800x600 cannot cause an endless round of resets.
    m_resetting = true;
    applyMode();
    m_resetting = false;
}

void VideoOptions::restoreChosenMode()
{
    // The settings are read again before they are applied, so the saved mode comes back and page
    // changes not yet saved can be replaced.
    loadVideoOptions();
    applyVideoOptions();
}

void VideoOptions::checkDisplayMode()
{
    // Before the first apply no window state has been noted, and comparing with it would look like
    // a change from outside.
    if (host() == nullptr || !host()->hasRenderer() || !m_applied)
        return;
    if (m_modeRefused) {
        // Cleared before the reset, because a reset that succeeds does not write the flag; left
        // set, it would bring the reset back at the next call.
        m_modeRefused = false;
        resetDisplayMode();
        return;
    }
    int width = 0, height = 0;
    const bool fullScreen = host()->isFullScreen();
    if (!host()->windowSize(width, height) ||
        (width == m_seenWidth && height == m_seenHeight && fullScreen == m_seenFullScreen))
        return;
    // Moved by the window system (its full-screen key, its own resize): the
    // page follows its full-screen state, and the chosen mode comes back.
    DebugMessage(DTDebug, c_videoSource, __LINE__)
        << "The window became " << width << "x" << height << (fullScreen ? " full screen" : "") << ": restoring the mode";
    // Taken over before the restore: applyMode compares this field with the window and would
    // otherwise switch the window back to its former state.
    m_fullScreen = fullScreen;
    restoreChosenMode();
}

void VideoOptions::checkPerformance()
{
    VideoOptionValues& v = values().video;
    // The presets are read once, at the first call with a host; without one the attempt is left
    // for a later call.
    if (!m_presetsLoaded && host() != nullptr) {
        m_presetsLoaded = true;
        for (int preset = 0; preset < VideoOptionValues::c_presetCount; ++preset) {
            // Tells the option setters which preset the running file belongs to. It has to return
            // to -1 after the loop, so that settings scripts run later are not taken for a preset.
            v.readingPreset = preset;
            run(c_presetFiles[preset]);
        }
        v.readingPreset = -1;
    }
    // Performance 2 is compared with presets[1]; one differing setting, say shadows switched off,
    // turns the choice to 0, the custom set. Checking the range first keeps the index inside the
    // array.
    if (v.performance >= 1 && v.performance <= VideoOptionValues::c_presetCount &&
        !sameSettings(v.current, v.presets[size_t(v.performance - 1)]))
        v.performance = 0;
}

bool VideoOptions::changeVideoPerformance()
{
    VideoOptionValues& v = values().video;
    // Remembered because running the custom set or copying a preset changes what the page shows,
    // not the textures in use. Put back at the end, it lets the next save see the difference and
    // raise bit 2.
    const int detailInEffect = v.detailTextureInEffect;
    if (v.performance == 0)
        run(profileFile("VideoCustom.con"));
    // The custom set is kept the first time a preset replaces it.
    if (!m_customWritten) {
        // Set before the write and whatever its result, so a failed write is not tried again at
        // the next change. The write must precede the copy below, which replaces the custom
        // settings.
        m_customWritten = true;
        write(profileFile("VideoCustom.con"), videoCustomText(v, true));
    }
    if (v.performance >= 1 && v.performance <= VideoOptionValues::c_presetCount) {
        // Performance 1 to 3 takes presets 0 to 2. The copy brings the preset's own view distance,
        // so the limit is applied again.
        v.current = v.presets[size_t(v.performance - 1)];
        v.current.viewDistance = std::min(v.current.viewDistance, VideoOptionValues::c_maxViewDistance);
    }
    v.detailTextureInEffect = detailInEffect;
    return true;
}

// ---- sound options ----

bool SoundOptions::registerData()
{
    SoundOptionValues& v = sound();
    lumo::System* s = m_system;
    const char* path = "Options/Sound";
    registerBoolData(s, &v.disableSound, "DisableSound", path);
    registerIntData(s, &v.channels, "Channel", path);
    registerIntData(s, &v.masterVolume, "MasterVolume", path);
    registerIntData(s, &v.menuMusicVolume, "MusicVolume", path);
    registerBoolData(s, &v.musicOnOff, "MusicOnOff", path);
    registerBoolData(s, &v.localizedDialog, "LocalizedDialog", path);
    registerIntData(s, &v.soundDetail, "SoundDetail", path);
    registerIntData(s, &v.quality, "Quality", path);
    registerIntData(s, &m_hardwareChannel, "HardwareChannel", path);
    registerBoolData(s, &m_hardwareSupport, "HardwareSupport", path);
    return registerBoolData(s, &v.hardware, "Hardware", path);
}

bool SoundOptions::registerActions()
{
    const char* path = "Options/Sound";
    registerAction(m_system, this, &SoundOptions::loadSoundOptions, "LoadSoundOptions", path);
    registerAction(m_system, this, &SoundOptions::saveSoundOptions, "SaveSoundOptions", path);
    registerAction(m_system, this, &SoundOptions::resetSoundOptions, "ResetSoundOptions", path);
    return registerAction(m_system, this, &SoundOptions::defaultSoundOptions, "DefaultSoundOptions", path);
}

const char* SoundOptions::getDialogLanguage(const std::string& installationLanguage)
{
    // Gives back a literal of its own rather than the argument's text, so the pointer stays valid
    // after the argument is gone. An empty or unlisted language gives "UsEnglish".
    for (const char* own : {"Japanese", "German"})
        if (installationLanguage == own)
            return own;
    return "UsEnglish";
}

bool SoundOptions::resetSoundOptions()
{
    log(c_soundSource, __LINE__, "resetSoundOptions");
    return run("Settings/Sound.con");
}

void SoundOptions::refreshHardware()
{
    const int buffers = host() != nullptr ? host()->hardwareBuffers() : 0;
    // One buffer is held back from the count: 32 buffers give 31 channels and support, 1 gives 0
    // channels and no support, and none gives -1 and no support.
    m_hardwareChannel = buffers - 1;
    m_hardwareSupport = buffers > 1;
}

bool SoundOptions::loadSoundOptions()
{
    log(c_soundSource, __LINE__, "loadSoundOptions");
    const bool ran = run("Settings/Sound.con");
    refreshHardware();
    return ran;
}

bool SoundOptions::saveSoundOptions()
{
    log(c_soundSource, __LINE__, "saveSoundOptions");
    SoundOptionValues& v = sound();
    const std::string profile = writableProfile();
    const std::string file = profileFile("Sound.con");
    if (v.channels != v.channelsInEffect)
        m_state |= SVoices;
    if (v.quality != v.qualityInEffect)
        m_state |= SQuality;
    if (v.soundDetail != v.soundDetailInEffect)
        m_state |= SDetail;
    DebugMessage(DTDebug, c_soundSource, __LINE__) << "Opening: " << file;
    if (!redirect(profile, "Sound.con") || !write(file, soundOptionsText(v))) {
        confirm(4);
        return true;
    }
    // The file's setters set the values in effect too: what changed was taken above.
    confirm(loadSoundOptions() ? 3 : 4);
    // Before the first apply a save just records its change bits; afterwards it also asks update()
    // to apply them.
    if ((m_state & SApplied) != 0)
        m_state |= SPending;
    if ((m_state & SPending) != 0)
        if (MenuHost* menu = m_menu)
            menu->showInfoText2("INFO_MESSAGE_PLEASE_WAIT");
    return true;
}

bool SoundOptions::defaultSoundOptions()
{
    return fromDefaultProfile(this, "defaultSoundOptions", "Sound.con", &SoundOptions::loadSoundOptions,
                              &SoundOptions::saveSoundOptions);
}

void SoundOptions::applySoundOptions()
{
    log(c_soundSource, __LINE__, "applySoundOptions");
    SoundOptionValues& v = sound();
    if (host() == nullptr)
        return;
    // When sound is disabled it is silenced before the voices change, and the volume is not raised
    // again below.
    if (v.disableSound)
        host()->setMasterVolume(0.0f);
    if ((m_state & (SVoices | SNeverApplied)) != 0)
        host()->setMaxVoices(v.channels);
    // The first apply replaces its marker with SApplied and keeps the other bits, so change bits
    // from an earlier save are not lost.
    if ((m_state & SNeverApplied) != 0)
        m_state = SApplied | (m_state & ~SNeverApplied);
    // The percentage becomes a share from 0 to 1: 75 gives 0.75, and 140 from an edited file is
    // held at 1.0.
    if (!v.disableSound)
        host()->setMasterVolume(float(std::clamp(v.masterVolume, 0, 100)) * 0.01f);
    host()->setSoundDetailLevel(soundDetailName(v.soundDetail));
    refreshHardware();
    // A driver without hardware buffers plays in software whatever the flag says.
    const bool hardware = v.hardware && m_hardwareSupport;
    if (hardware)
        DebugMessage(DTDebug, c_soundSource, __LINE__) << "playInHardware: " << m_hardwareChannel;
    else
        log(c_soundSource, __LINE__, "playInSoftware");
    host()->setPlayInHardware(hardware);
    // Has to come after the earlier voice count, which it replaces: with hardware play and 32
    // buffers the voices become 31 whatever the page's channel value is.
    if (hardware)
        host()->setMaxVoices(m_hardwareChannel);
    if (MenuHost* menu = m_menu)
        menu->applySoundVolumes();
}

void SoundOptions::update()
{
    if ((m_state & SPending) == 0)
        return;
    applySoundOptions();
    MenuHost* menu = m_menu;
    if (menu != nullptr)
        menu->setDataText("InfoErrorMessage/ShowInfoText", "0");
    // Quality and detail take effect at the next start: once asked for, the
    // notice comes after every apply of the run, and once for each change.
    const auto restartNotice = [menu] {
        if (menu != nullptr)
            menu->showInfoText("CONFIRMATioN_SAVE_RESTART_GAME");
    };
    if (m_restartPending)
        restartNotice();
    // Quality and detail changed by one save give two notices at that apply; a later apply without
    // such a change gives one, from the test above.
    for (int changed : {SQuality, SDetail})
        if ((m_state & changed) != 0) {
            restartNotice();
            m_restartPending = true;
        }
    // Drops the pending and change bits together but keeps SApplied, without which the next save
    // could not ask for an apply.
    m_state = SApplied;
}

} // namespace tovi::tw
