// The game's setters of the player's options: the lines of the profile's
// settings files (general options, sound, video, control tabs, profile,
// single-player settings, server-list filters) put each option back. They
// answer in a client only: a dedicated server has no menus, so there they
// are unknown. A text argument keeps its first word, except the player
// name, which is taken whole so that a quoted name of two words survives.
#include <algorithm>
#include <cmath>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/GameMenu/DifFont.h"
#include "Engine/World/IGame.h"
#include "Engine/World/WorldManagers.h"
#include "TWMainNewRend/ClientShell.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/TWMenu.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWSoundEngine/SoundEngine.h"

namespace tovi::tw {

namespace {
namespace gameConsoleOptionsLocal {

using namespace kov2;

// Puts each option line into memory by way of an accessor that finds the owner of the value: the
// menu options, the sound set-up or the profiles. Plain rows are stamped out by small templates
// that take a pointer to the member to write, while the hand-written ones also clean, limit or
// convert the value, or pass it on to the running client. Video rows first ask whether a preset is
// being read, since then the live state must stay as it is. The source names here only label the
// log lines.
constexpr const char* c_generalSource = "TWMenu\\GeneralOptions";
constexpr const char* c_soundSource = "TWMainNewRend\\SoundOptions";
constexpr const char* c_videoSource = "TWMenu\\VideoOptions";
constexpr const char* c_controlsSource = "TWMenu\\ControlTabs";
constexpr const char* c_singlePlayerSource = "TWMenu\\SingleplayerMenu";
// Display sizes a mode line may name; anything else leaves the mode as it was.
constexpr int c_maxDisplaySize = 16384;

ConsoleMethodList& methods() { return twMainConsoleMethods(GCGGameOptions); }

// Null without a set-up and on a dedicated server, which is what makes the rows unknown there.
// Rows bound to this accessor or to options() may therefore use theSetup without testing it again.
MenuOptions* menuOptions()
{
    return theSetup != nullptr && !theSetup->isDedicatedServer() ? &theSetup->menuOptions() : nullptr;
}
// Points into the menu options object and owns nothing. It goes through menuOptions() so that both
// share the same test for a dedicated server.
MenuOptionValues* options() { return menuOptions() != nullptr ? &menuOptions()->values : nullptr; }
// Follows the sound set-up and not menuOptions(), so the sound rows exist exactly when
// getSoundSetup() gives one.
SoundSetup* sound() { return theSetup != nullptr ? theSetup->getSoundSetup() : nullptr; }

// The line number is a parameter because __LINE__ expands where it is written; used inside this
// helper it would give the same line for every caller.
template <class V>
void logValue(const char* source, int line, const char* label, const V& value)
{
    DebugMessage(DTDebug, source, line) << label << value;
}

ConsoleObjectScope s_scope("Game", c_fullAccess);

// ---- general options ----
template <class V, V GeneralOptionValues::*Value>
auto generalValue(const char* name, const char* label)
{
    // The type of the lambda's value parameter is V, so the same template yields rows that take a
    // bool or an int. The label is captured as a bare pointer and must outlive the row, which
    // string literals do.
    return consoleInstanceCommand(methods(), name, &options, [label](MenuOptionValues& o, V value) {
        // Every row made by this template logs the same line number, so the label is what tells
        // them apart.
        logValue(c_generalSource, __LINE__, label, value);
        o.general.*Value = value;
    });
}
using General = GeneralOptionValues;

auto s_setPlayerName = consoleInstanceCommand(methods(), "setPlayerName", &options,
                                              [](MenuOptionValues& o, const std::string& name) {
                                                  // The name isn't cut with firstWord() as other texts
                                                  // are, or a quoted "Red Baron" would shrink to
                                                  // "Red". The localised default is looked up on each
                                                  // call, so it follows the language in use at that
                                                  // moment.
                                                  o.general.playerName = cleanPlayerName(
                                                      name, Locale::instance().getString("DEFAULT_PLAYER_NAME"));
                                              });
// 1 to 4: the bandwidth classes from a 56k modem to a LAN; a pure client takes it at once.
auto s_setConnection = consoleInstanceCommand(methods(), "setConnection", &options, [](MenuOptionValues& o, int speed) {
    logValue(c_generalSource, __LINE__, "setConnection: ", speed);
    // Stored before any test, so a speed outside 1 to 4 is still kept as the option and just isn't
    // passed to the session.
    o.general.lineSpeed = speed;
    world::IGame* game = world::getCurrentGame();
    auto* client = dynamic_cast<GameClient*>(game);
    // Without a game the cast gives null and the test ends there, before the game is queried. A
    // game that also offers the server interface is left out even if it is a client too.
    if (client == nullptr || queryInterfaceAs<world::IGameServer>(game) != nullptr || speed < 1 || speed > 4)
        return;
    // Relies on the connection types being consecutive from CTModem56Kbps: speed 1 adds 0, speed 3
    // adds 2 and speed 4 adds 3. Reordering that enumeration would change what saved profiles
    // mean.
    client->session().setConnectionType(CTModem56Kbps + (speed - 1));
});
auto s_setToolTip = generalValue<bool, &General::toolTip>("setToolTip", "setToolTip: ");
auto s_setRadioToolTip = generalValue<bool, &General::radioToolTip>("setRadioToolTip", "setRadioToolTip: ");
auto s_setCrossHairColor = consoleInstanceCommand(
    methods(), "setCrossHairColor", &options, [](MenuOptionValues& o, float red, float green, float blue) {
        // The log shows the arguments cut toward zero, so 127.9 appears as 127, while the stored
        // colour is what crossHairComponent() makes of the untouched argument.
        DebugMessage(DTDebug, c_generalSource, __LINE__)
            << "setCrossHairColor: " << std::trunc(red) << " " << std::trunc(green) << " " << std::trunc(blue);
        o.general.crossHairColor = {float(crossHairComponent(red)), float(crossHairComponent(green)),
                                    float(crossHairComponent(blue))};
    });
auto s_setStaticMinimap = generalValue<bool, &General::staticMinimap>("setStaticMinimap", "setStaticMinimap: ");
auto s_setMinimapTransparency =
    generalValue<int, &General::minimapTransparency>("setMinimapTransparency", "setmMinimapTransparency: ");
// While a game runs the colour is saved at once (the file's own run saves nothing).
auto s_setRadioToolTipColor = consoleInstanceCommand(methods(), "setRadioToolTipColor", &options,
                                                     [](MenuOptionValues& o, float red, float green, float blue) {
                                                         // Must come before the save, which would otherwise
                                                         // write the old colour.
                                                         o.general.radioToolTipColor = {red, green, blue};
                                                         // With no game running the colour stays in memory
                                                         // only, so reading the settings at that time doesn't
                                                         // write them back.
                                                         if (world::getCurrentGame() != nullptr)
                                                             saveGeneralSettings(theSetup->clientShell().getMenuHost());
                                                     });

auto s_setSkirmishPercentageOfBots = generalValue<int, &General::skirmishPercentageOfBots>(
    "setSkirmishPercentageOfBots", "setSkirmishPercentageOfBots: ");
auto s_setSkirmishPercentageOfCpu =
    generalValue<int, &General::skirmishPercentageOfCpu>("setSkirmishPercentageOfCpu", "setSkirmishPercentageOfCpu: ");
auto s_setCampaignPercentageOfBots = generalValue<int, &General::campaignPercentageOfBots>(
    "setCampaignPercentageOfBots", "setCampaignPercentageOfBots: ");
auto s_setCampaignPercentageOfCpu =
    generalValue<int, &General::campaignPercentageOfCpu>("setCampaignPercentageOfCpu", "setCampaignPercentageOfCpu: ");
auto s_setDefaultIp = consoleInstanceCommand(methods(), "setDefaultIp", &options,
                                             [](MenuOptionValues& o, const std::string& address, int port) {
                                                 // Only the address is cut to its first word; the
                                                 // port is a separate argument, not a part of that
                                                 // text.
                                                 o.general.defaultIp = firstWord(address);
                                                 o.general.defaultPort = port;
                                             });

// ---- sound options (the voice count, quality, detail and hardware are the sound set-up's) ----
template <class V, V SoundOptionValues::*Value>
auto soundValue(const char* name, const char* label)
{
    // Works like generalValue() but writes to the options held by the sound set-up, so these
    // values aren't found among the MenuOptionValues.
    return consoleInstanceCommand(methods(), name, &sound, [label](SoundSetup& s, V value) {
        logValue(c_soundSource, __LINE__, label, value);
        s.m_options.*Value = value;
    });
}
using Sound = SoundOptionValues;
auto s_setDisableSound = soundValue<bool, &Sound::disableSound>("setDisableSound", "setDisableSound: ");
auto s_setLocalizedDialog = soundValue<bool, &Sound::localizedDialog>("setLocalizedDialog", "setLocalizedDialog: ");
// Heard at once: the sound engine's master volume and the films' volume.
auto s_setMasterVolume = consoleInstanceCommand(methods(), "setMasterVolume", &sound, [](SoundSetup& s, int percent) {
    logValue(c_soundSource, __LINE__, "setMasterVolume: ", percent);
    // The option keeps the number as given, and only the audible volume is limited. With 150 the
    // option holds 150, the engine gets 1.0 and the films get 100; with -20 they get 0.0 and 0.
    s.m_options.masterVolume = percent;
    const int heard = std::clamp(percent, 0, 100);
    // The two receivers use different scales: the engine takes 0 to 1, the client shell 0 to 100.
    // For 40 that is 0.4 and 40.
    s.soundEngine().setMasterVolume(float(heard) / 100.0f);
    theSetup->clientShell().m_soundOptionsVolume = float(heard);
});
auto s_setMenuMusicVolume = soundValue<int, &Sound::menuMusicVolume>("setMenuMusicVolume", "setMenuMusicVolume: ");
auto s_setMusicOnOff = consoleInstanceCommand(methods(), "setMusicOnOff", &sound, [](SoundSetup& s, int on) {
    logValue(c_soundSource, __LINE__, "setMusicOnOff: ", on);
    // The argument is an int and any non-zero value counts as on, so 2 works like 1.
    s.m_options.musicOnOff = on != 0;
    // Raised whatever the argument is: after "setMusicOnOff 0" the music is off, yet menu music
    // counts as allowed.
    s.m_options.menuMusicAllowed = true;
});

// ---- video options: while a preset file runs, the preset's record takes the values ----
auto s_setDetailTexture =
    consoleInstanceCommand(methods(), "setDetailTexture", &options, [](MenuOptionValues& o, int detail) {
        // target() picks the record to write, so the same command serves both the player's own
        // settings and a preset file.
        o.video.target().detailTexture = detail;
        // The value in effect changes only outside a preset; otherwise merely reading the preset
        // files would alter the detail in use.
        if (!o.video.isReadingPreset())
            o.video.detailTextureInEffect = detail;
    });
auto s_setShadows = consoleInstanceCommand(methods(), "setShadows", &options, [](MenuOptionValues& o, bool on) {
    o.video.target().shadows = on;
    if (!o.video.isReadingPreset())
        theSetup->clientShell().m_shadows = on;
});
// Follows the same two steps as the shadows, but the live part is a call on the set-up and not a
// plain flag.
auto s_setEnvironmentMapping =
    consoleInstanceCommand(methods(), "setEnvironmentMapping", &options, [](MenuOptionValues& o, bool on) {
        o.video.target().environmentMapping = on;
        if (!o.video.isReadingPreset())
            theSetup->setEnvironmentMaps(on);
    });
// Only the record is written; unlike the shadows, nothing is passed on to the running client here.
auto s_setGraphicsQuality = consoleInstanceCommand(methods(), "setGraphicsQuality", &options,
                                                   [](MenuOptionValues& o, int q) { o.video.target().graphicsQuality = q; });
auto s_setMenuViewdistance =
    consoleInstanceCommand(methods(), "setMenuViewdistance", &options, [](MenuOptionValues& o, int distance) {
        // A preset keeps the distance as its file has it. The player's own value is capped from
        // above at c_maxViewDistance, so larger numbers become that maximum and smaller ones pass
        // unchanged.
        if (o.video.isReadingPreset())
            o.video.target().viewDistance = distance;
        else
            o.video.current.viewDistance = std::min(distance, VideoOptionValues::c_maxViewDistance);
    });
auto s_setLightmaps = consoleInstanceCommand(methods(), "setLightmaps", &options,
                                             [](MenuOptionValues& o, bool on) { o.video.target().lightmaps = on; });
auto s_setEffectsQuality = consoleInstanceCommand(methods(), "setEffectsQuality", &options,
                                                  [](MenuOptionValues& o, int q) { o.video.target().effectsQuality = q; });
auto s_setRenderWhenSpawnMenu =
    consoleInstanceCommand(methods(), "setRenderWhenSpawnMenu", &options,
                           [](MenuOptionValues& o, bool on) { o.video.target().renderWhenSpawnMenu = on; });
// Written to the video options directly and not through target(), so this value isn't part of a
// preset's record.
auto s_setPerformance = consoleInstanceCommand(methods(), "setPerformance", &options,
                                               [](MenuOptionValues& o, int value) { o.video.performance = value; });
auto s_setGameDisplayMode = consoleInstanceCommand(
    methods(), "setGameDisplayMode", &options, [](MenuOptionValues& o, int width, int height, int bits, int refresh) {
        // Tested before anything is written, so a refused size also leaves the old bits and
        // refresh rate alone. Both ends are allowed: 1 and 16384 pass, 0 and 16385 are refused.
        if (width < 1 || width > c_maxDisplaySize || height < 1 || height > c_maxDisplaySize) {
            DebugMessage(DTWarning, c_videoSource, __LINE__)
                << "setGameDisplayMode: no display is " << width << " x " << height << "; the mode stays";
            return;
        }
        o.video.displayWidth = width;
        o.video.displayHeight = height;
        o.video.displayBits = bits;
        // The rate is converted with the shell's flag as it stands now, so changing
        // m_allowAllRefreshRates later doesn't alter a rate already stored.
        o.video.displayRefresh = storedRefreshRate(refresh, theSetup->clientShell().m_allowAllRefreshRates);
    });
// The menus' fonts are laid out again at once with a new ratio.
auto s_fontRatio = consoleInstanceProperty(
    methods(), "fontRatio", &options,
    [](MenuOptionValues& o) { return menu::fontSizeFactorAt(menu::difFontSizeFactors(), o.video.displayWidth); },
    [](MenuOptionValues& o, float ratio) {
        // The ratio belongs to the display width stored at this moment. A settings file must
        // therefore run setGameDisplayMode before fontRatio, or the ratio lands on the previous
        // width. When the setter reports false, there is nothing to lay out again.
        if (!menu::setFontSizeFactorAt(menu::difFontSizeFactors(), o.video.displayWidth, ratio))
            return;
        // The menus or their video page may not exist yet. The new factor is kept even then, and
        // only the immediate new layout is left out.
        MenuComponents* menus = theSetup != nullptr ? theSetup->clientShell().getMenuComponents() : nullptr;
        if (menus != nullptr && menus->videoOptions() != nullptr)
            menus->videoOptions()->updateFontResolutions();
    });

// ---- control tabs ----
template <ControlTabValues ControlOptionValues::*Tab>
auto mouseSensitivity(const char* name, const char* label, bool logsMenuValue)
{
    // The label and the flag are captured by value, because both parameters are gone by the time
    // the command runs.
    return consoleInstanceCommand(methods(), name, &options, [label, logsMenuValue](MenuOptionValues& o, float value) {
        logValue(c_controlsSource, __LINE__, label, value);
        // The setter has to stay on the left of &&. With the flag first, the common tab, which
        // passes false, would never store its sensitivity. The second log line appears only if the
        // setter returned true.
        if ((o.controls.*Tab).setMouseSensitivity(value) && logsMenuValue)
            logValue(c_controlsSource, __LINE__, "m_mouseSensitivity: ", value);
    });
}
template <ControlTabValues ControlOptionValues::*Tab, class V, V ControlTabValues::*Value>
auto tabValue(const char* name)
{
    // Two member pointers choose the target, first the tab and then the value in it, so one
    // template covers the bool and float settings of each tab. These rows log nothing.
    return consoleInstanceCommand(methods(), name, &options,
                                  [](MenuOptionValues& o, V value) { (o.controls.*Tab).*Value = value; });
}
using Controls = ControlOptionValues;
using Tab = ControlTabValues;
auto s_setCommonMouseSensitivity =
    mouseSensitivity<&Controls::common>("setCommonMouseSensitivity", "setCommonMouseSensitivity: ", false);
// The label is the text of the log line and needn't match the command name, as here.
auto s_setInfMouseSensitivity =
    mouseSensitivity<&Controls::infantry>("setInfMouseSensitivity", "m_mouseSensitivitySaved: ", true);
auto s_setInfMouseInvert = tabValue<&Controls::infantry, bool, &Tab::mouseInvert>("setInfMouseInvert");
auto s_setLandSeaMouseSensitivity =
    mouseSensitivity<&Controls::landSea>("setLandSeaMouseSensitivity", "setLandSeaMouseSensitivity: ", true);
auto s_setLandSeaMouseInvert = tabValue<&Controls::landSea, bool, &Tab::mouseInvert>("setLandSeaMouseInvert");
auto s_setLandSeaKeyboardSensitivity =
    tabValue<&Controls::landSea, float, &Tab::keyboardSensitivity>("setLandSeaKeyboardSensitivity");
auto s_setAirMouseSensitivity =
    mouseSensitivity<&Controls::air>("setAirMouseSensitivity", "setAirMouseSensitivity: ", true);
auto s_setAirKeyboardSensitivity =
    tabValue<&Controls::air, float, &Tab::keyboardSensitivity>("setAirKeyboardSensitivity");
auto s_setAirMouseInvert = tabValue<&Controls::air, bool, &Tab::mouseInvert>("setAirMouseInvert");

// ---- profile ----
auto s_setProfile = consoleInstanceCommand(methods(), "setProfile", &menuOptions, [](MenuOptions& m, const std::string& name) {
    // Bound to menuOptions() because the profiles sit beside the values, not inside them. Only the
    // first word is used, so "Red Baron" selects the profile "Red".
    m.profiles.setProfile(firstWord(name));
});

// ---- single-player settings (the game's own setCampaignDifficulty comes first while the application exists) ----
template <int SinglePlayerValues::*Value>
auto singlePlayer(const char* name)
{
    // Serves int members only, which is why the saved map, a text, has a row of its own below.
    return consoleInstanceCommand(methods(), name, &options,
                                  [](MenuOptionValues& o, int value) { o.singlePlayer.*Value = value; });
}
using Single = SinglePlayerValues;
auto s_setSkirmishAiSkill = singlePlayer<&Single::skirmishAiSkill>("setSkirmishAiSkill");
auto s_setSkirmishBotRatio = singlePlayer<&Single::skirmishBotRatio>("setSkirmishBotRatio");
auto s_setSkirmishNrOfLives = singlePlayer<&Single::skirmishNrOfLives>("setSkirmishNrOfLives");
auto s_setSavedSkirmishMap =
    consoleInstanceCommand(methods(), "setSavedSkirmishMap", &options, [](MenuOptionValues& o, const std::string& map) {
        o.singlePlayer.savedSkirmishMap = firstWord(map);
    });
// Does what singlePlayer() would do and also logs the value, so it is written out by hand.
auto s_setSkirmishTeam = consoleInstanceCommand(methods(), "setSkirmishTeam", &options, [](MenuOptionValues& o, int team) {
    logValue(c_singlePlayerSource, __LINE__, "setSkirmishTeam: ", team);
    o.singlePlayer.skirmishTeam = team;
});
auto s_setSkirmishDifficulty = singlePlayer<&Single::skirmishDifficulty>("setSkirmishDifficulty");
auto s_setCampaignAiSkill = singlePlayer<&Single::campaignAiSkill>("setCampaignAiSkill");
auto s_setCampaignBotRatio = singlePlayer<&Single::campaignBotRatio>("setCampaignBotRatio");
auto s_setCampaignNrOfLives = singlePlayer<&Single::campaignNrOfLives>("setCampaignNrOfLives");
auto s_setCampaignDifficulty = singlePlayer<&Single::campaignDifficulty>("setCampaignDifficulty");

// ---- server-list filters ----
template <std::string FilterValues::*Value>
auto filterText(const char* name)
{
    // Even the player and ping filters are kept as text, and none is turned into a number here.
    // Each keeps its first word, so a filter of "my server" becomes "my".
    return consoleInstanceCommand(methods(), name, &options, [](MenuOptionValues& o, const std::string& text) {
        o.filter.*Value = firstWord(text);
    });
}
template <bool FilterValues::*Value>
auto filterFlag(const char* name)
{
    return consoleInstanceCommand(methods(), name, &options,
                                  [](MenuOptionValues& o, bool on) { o.filter.*Value = on; });
}
auto s_setServerFilter = filterText<&FilterValues::serverFilter>("setServerFilter");
auto s_setPlayersFilter = filterText<&FilterValues::playersFilter>("setPlayersFilter");
auto s_setPingFilter = filterText<&FilterValues::pingFilter>("setPingFilter");
auto s_setGameTypeFilter = filterText<&FilterValues::gameTypeFilter>("setGameTypeFilter");
auto s_setMapFilter = filterText<&FilterValues::mapFilter>("setMapFilter");
auto s_setNonPasswordOnlyFilter = filterFlag<&FilterValues::nonPasswordOnly>("setNonPasswordOnlyFilter");
auto s_setDedicatedOnlyFilter = filterFlag<&FilterValues::dedicatedOnly>("setDedicatedOnlyFilter");
// The key isn't assigned to a member here; the filter values make the choice themselves in
// selectCustomGame().
auto s_setCustomGameFilter = consoleInstanceCommand(
    methods(), "setCustomGameFilter", &options,
    [](MenuOptionValues& o, const std::string& key) { o.filter.selectCustomGame(firstWord(key)); });

} // namespace gameConsoleOptionsLocal
} // namespace

} // namespace tovi::tw
