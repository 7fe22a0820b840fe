/*
 * Runs the game's menus on a Kov2System: it registers the values, texts and actions that menu
 * files refer to by name, loads those files and decides which screen is on view. The constructor
 * builds the parts in a fixed order, start() reads levels and profile, and loadMenus() loads the
 * files and requests the first screen. In a frame, updateFrontEnd() stores the frame time, sets
 * the volume and feeds typed characters, while paint() carries out a requested screen change and
 * then updates and draws the System. Numbers and flags are registered by member address, texts are
 * written through kept data objects.
 */
#include "TWMenu/TWMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <thread>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/GameMenu/Kov2System.h"
#include "Engine/Rend/ITextureManager.h"
#include "TWMenu/HudIcons.h"
#include "TWMenu/ControlsMenu.h"
#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/LobbyChatLists.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuComponents.h"
// Options, profiles and controls.
#include "TWMenu/OptionsHost.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/ProfileMenu.h"
#include "TWMenu/Scoreboard.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/MapVote.h"
#include "TWMenu/SingleplayerMenu.h"
#include "TWMenu/SpawnInterface.h"
// In-game panels.
#include "TWMenu/BriefingMenu.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TwLumo/BasicNodes.h"
#include "TwLumo/Data.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/Node.h"
#include "TwLumo/PathNode.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/RuntimeObject.h"
#include "TwLumo/TwLocale.h"
#include "TwLumo/TwEdit.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace twMenuLocal {

// Source name given to DebugMessage together with the line number.
constexpr const char* c_menuSource = "TWMenu\\TWMenu";

// One row for each menu screen: the node that "Path" is pointed at, the menu file that holds it,
// and the tag under which its pictures are loaded and later released.
struct Screen {
    const char* target;
    const char* file; // null: the screen has no file of its own
    int group;
};
// Indexed by the screen number, so the rows must stay in the order of the MS values. The in-game
// screen and the map share group 2, which lets the map use in-game pictures without a load of its
// own.
constexpr Screen c_screens[MSCount] = {
    {"TidewarMenu", "Tidewar", 1},
    {"InGame", "InGame", 2},
    {"Map", nullptr, 2},
    {"LoadMenu", "LoadMenu", 4},
};

// The position in this table plus one is the factor's code, so inserting or reordering a name
// changes the codes of those after it.
constexpr const char* c_blendFactors[] = {"ZERO",          "ONE",       "SRC_COLOR",           "ONE_MINUS_SRC_COLOR",
                                          "DST_COLOR",     "ONE_MINUS_DST_COLOR", "SRC_ALPHA", "ONE_MINUS_SRC_ALPHA",
                                          "DST_ALPHA",     "ONE_MINUS_DST_ALPHA", "SRC_ALPHA_SATURATE"};

constexpr const char* c_serverInfoIcons[] = {"Menu/serverInfo/serverInfo_virev2.tga",
                                             "Menu/serverInfo/serverInfo_redaz1.tga",
                                             "Menu/serverInfo/unknown_game.tga"};

// Starting value of the countdown in updateFrontEnd, which already releases the pointer once less
// than 1.0 is left, so the usual wait is shorter than this number.
constexpr float c_pointerDelay = 2.0f;
constexpr float c_introTime = 2.0f;
constexpr int c_backspace = 8;
constexpr int c_tab = 9;
// Button numbers for the raw characters 8 and 9 when typedKeyButton has no button of its own for
// them.
constexpr int c_backspaceButton = 15;
constexpr int c_tabButton = 16;

// A wide cell as the console prints it.
std::string utf8Of(const std::u16string& text)
{
    // Joins UTF-16 surrogate pairs into one code point, then writes each code point as one to four
    // UTF-8 bytes.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Widened to 32 bits because a joined pair goes up to 0x10ffff, which a 16-bit unit cannot
        // hold.
        uint32_t c = text[i];
        // The length test comes before the look at the next unit, so a high surrogate at the very
        // end reads nothing past the text. The pair d83d de00 gives 0x10000 + (0x3d << 10) + 0x200
        // = 0x1f600, and ++i consumes the second half. A surrogate without its partner stays as it
        // is and takes the three-byte branch.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The shift binds tighter than the or. For 0xe9 the lead byte is 0xc0 | 3 = 0xc3 and
            // the next is 0x80 | 0x29 = 0xa9.
            out += char(0xc0 | c >> 6);
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20ac becomes e2 82 ac.
            out += char(0xe0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            // Four bytes carry 3, 6, 6 and 6 bits: 0x1f600 becomes f0 9f 98 80.
            out += char(0xf0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3f));
            out += char(0x80 | (c >> 6 & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

} // namespace twMenuLocal
} // namespace

using namespace twMenuLocal;

// A number outside the table, such as the negative one before a first screen is shown, gives null,
// so callers that print the result must test it.
const char* TWMenu::getScreenTarget(int screen) { return screen >= 0 && screen < MSCount ? c_screens[screen].target : nullptr; }

// Returns 0 for a number outside the table; no row uses that group.
int TWMenu::getScreenGroup(int screen) { return screen >= 0 && screen < MSCount ? c_screens[screen].group : 0; }

// Codes start at 1 so that 0 can mean an unknown name. Case is ignored: "one" is found at index 1
// and gives 2.
int TWMenu::blendFactorCode(const std::string& name)
{
    for (int i = 0; i < int(std::size(c_blendFactors)); ++i)
        if (equalsNoCase(name, c_blendFactors[i]))
            return i + 1;
    return 0;
}

// The inverse of blendFactorCode: 2 gives "ONE", while 0 and codes past the table give an empty
// string.
std::string TWMenu::blendFactorName(int code)
{
    return code >= 1 && code <= int(std::size(c_blendFactors)) ? c_blendFactors[code - 1] : "";
}

// Three ranges choose the label. From 1000 up the text is fixed and does not show the number; 150
// gives "Beta v50" and 35 gives "Alpha v25". Exactly 100 still counts as alpha and gives "Alpha
// v90", because the beta test is strictly greater.
std::string TWMenu::makeBuildText(int version)
{
    char text[64];
    if (version >= 1000)
        std::snprintf(text, sizeof(text), "Halvo Community Debug v%d.%d", 1, 6);
    else if (version > 100)
        std::snprintf(text, sizeof(text), "Beta v%d", version - 100);
    else
        std::snprintf(text, sizeof(text), "Alpha v%d", version - 10);
    return text;
}

// Builds the standard System at the virtual screen size and hands it to the other constructor,
// which does the real set-up.
TWMenu::TWMenu(IMenuApplication& application)
    : TWMenu(application, std::make_unique<menu::Kov2System>(c_virtualWidth, c_virtualHeight))
{
}

// Takes ownership of the System passed in, which lets a caller supply one made elsewhere. Failures
// on the way are logged and construction goes on, so an existing TWMenu does not prove that every
// name was registered.
TWMenu::TWMenu(IMenuApplication& application, std::unique_ptr<menu::Kov2System> system)
    : m_app(application), m_system(std::move(system))
{
    // Made before registerHostActions, which binds the sound actions straight to this object.
    m_sounds = std::make_unique<MenuSounds>(m_soundOptions, *this);
    m_buildText = makeBuildText(c_programVersion);
    // Must be complete before registerHostData, which publishes this text as "Version".
    m_versionText = m_app.getBuildStamp() + " " + m_buildText;

    // The System, then the host's own names, then the holders: every data
    // object and action exists before the first menu file shows.
    m_startSteps.push_back("System");
    if (!m_system->init())
        DebugMessage(DTError, c_menuSource, __LINE__) << "TwMenu init fails";
    // m_startSteps gains a name as each stage is reached, so its order records the order of
    // construction.
    m_startSteps.push_back("Host");
    if (!registerHostData() || !registerHostActions())
        DebugMessage(DTError, c_menuSource, __LINE__) << "TwMenu init fails";
    m_inGameComponents = std::make_unique<InGameComponents>(&m_app);
    // The holder gets its System and host first; registering its data and actions comes after
    // that.
    m_inGameComponents->attach(m_system.get(), this);
    m_inGameComponents->registerData();
    m_inGameComponents->registerActions();
    m_inGameComponents->linkSpawnScreens(m_hudHooks);   // spawn screen, debriefing and map
    // HUD: the score's and the game-play messages' sounds go through the menus' sets.
    {
        // Sends the flag set to the CTF sounds and the other sets to the game-play sounds. The
        // function holds this and reads m_sounds when it is called, so the components that keep it
        // must go before m_sounds does.
        auto play = [this](int set, int n) {
            if (set == MSSFlag)
                m_sounds->playCTFSoundDebug(n);
            else
                m_sounds->playGamePlaySoundDebug(n);
        };
        m_inGameComponents->score().setSoundPlayer(play);
        m_inGameComponents->gamePlay().setSoundPlayer(play);
    }
    m_startSteps.push_back("InGameComponents");
    // The in-game side writes the camera timer through this function, so text and number change
    // together in setCameraTimerText.
    m_inGameComponents->setCameraTimerWriter([this](const std::u16string& text, int seconds) {
        setCameraTimerText(text, seconds);
    });
    // Built after the in-game components because it is given a plain pointer to them.
    m_menuComponents = std::make_unique<MenuComponents>(m_inGameComponents.get());
    m_menuComponents->attach(m_system.get(), this);
    m_menuComponents->registerData();
    m_menuComponents->registerActions();
    m_startSteps.push_back("MenuComponents");
    // Runs once both holders have registered their data and actions.
    m_menuComponents->linkComponents();
    // The tool tips' key lines name the keys the controls bind.
    m_inGameComponents->toolTip().setKeyNames([this](int entry) {
        // Looked up at each call, not kept, so the key names follow the current bindings. No
        // controls menu, or an entry outside 0 .. c_slotCount - 1, yields an empty name.
        Controls* controls = m_menuComponents ? m_menuComponents->controls() : nullptr;
        return controls != nullptr && entry >= 0 && entry < ControlBindings::c_slotCount ? controls->shownName(entry)
                                                                                      : std::string();
    });
    m_startSteps.push_back("linkComponents");
    // The menus' texts: the base lexicon under the mod's, in the program's language.
    lumo::registerGameLocale(m_system.get(), m_app.getModPath(), m_app.getLanguage());
}

TWMenu::~TWMenu()
{
    // Nothing is announced for a server whose menus are gone.
    if (m_menuComponents && m_menuComponents->createGameMenu() != nullptr)
        m_menuComponents->createGameMenu()->stopHost();
    // Both component holders go before m_sounds and the System, because they were given functions
    // and pointers that lead to these.
    m_inGameComponents.reset();
    m_menuComponents.reset();
    m_levels.reset();
    // Has to happen while m_system is alive, since taking the cursor off the pointer goes through
    // it.
    detachPointer();
    m_sounds.reset();
    // Shut down explicitly before release, after the components, the cursor and the sounds are
    // gone.
    m_system->shutdown();
    m_system.reset();
}

lumo::System* TWMenu::getSystem() const { return m_system.get(); }

LoadMenu* TWMenu::loadMenu() const { return m_menuComponents ? m_menuComponents->loadMenu() : nullptr; }

// Does nothing when there are no menu components or no general options page; the load below keeps
// the same rule.
void TWMenu::saveGeneralSettings()
{
    if (m_menuComponents && m_menuComponents->generalOptions() != nullptr)
        m_menuComponents->generalOptions()->saveSettings();
}

void TWMenu::loadGeneralSettings()
{
    if (m_menuComponents && m_menuComponents->generalOptions() != nullptr)
        m_menuComponents->generalOptions()->loadGeneralOptions();
}

// Publishes the host's values under the names that the menu files use. Numbers and flags are given
// by member address, so this object must stay where it is while the System lives. Texts have no
// member: the data object returned is kept where the host writes to it later, and the other texts
// are reached by path.
bool TWMenu::registerHostData()
{
    lumo::System* s = m_system.get();
    // Stops at the first object that cannot be made.
    auto i = [s](int* member, const char* name, const char* path) { return registerIntData(s, member, name, path); };
    auto b = [s](bool* member, const char* name, const char* path) { return registerBoolData(s, member, name, path); };
    auto t = [s](const char* name, const char* path) { return registerStringData(s, "", name, path); };
    auto w = [s](const char* name, const char* path) { return registerWideStringData(s, u"", name, path); };
    // Each registration sits in one chain of "or" tests, so a failure returns false at once and
    // the names after it stay unregistered.
    if (!i(&m_inhibitMenuBehavior, "InhibitMenuBehavior", nullptr) || !i(&m_initEffect, "InitEffect", nullptr) ||
        !b(&m_isMainMenu, "IsMainMenu", nullptr) || !i(&m_navigate, "Navigate", nullptr) ||
        !registerStringData(s, m_versionText, "Version", nullptr) || !i(&m_guiIndex, "GUIIndex", nullptr) ||
        !registerFloatData(s, 0.0f, "IconLookRotation", nullptr) || !b(&m_axisFlagIcon, "AxisFlagIcon", nullptr) ||
        !b(&m_alliedFlagIcon, "AlliedFlagIcon", nullptr) || !t("AlliedCtfFlag", nullptr) ||
        !t("AxisCtfFlag", nullptr) || !b(&m_showTicket, "ShowTicket", nullptr))
        return false;
    for (const char* name : {"AxisTicketFlag", "AxisTicketFlagLoad", "AxisTicket", "AlliedTicketFlag",
                             "AlliedTicketFlagLoad", "AlliedTicket"})
        if (!t(name, nullptr))
            return false;
    // The assignment inside the test both keeps the data object for setTimerText and checks it for
    // null.
    if (!i(&m_timer, "Timer", nullptr) || !(m_timerText = w("TimerText", nullptr)) ||
        !i(&m_startingGame, "StartingGame", nullptr) || !b(&m_isSplashscreen, "IsSplashscreen", "Splashscreen") ||
        !b(&m_showBackground, "ShowBackground", "FocusEffect/Init"))
        return false;
    // The confirmation boxes' edit fields (the profile, player and server names the boxes ask for).
    for (const char* name : {"ConfirmEditPlayerName", "ConfirmEditProfileName", "ConfirmEditJoinServerIp",
                             "ConfirmEditJoinServerPort", "PlayerNameEditData", "ServerNameEditData", "PasswordEditData",
                             "EditDataInt"}) {
        // The nothrow form gives null when memory runs out, which is reported by name and ends the
        // registration like the other failures.
        auto* edit = new (std::nothrow) lumo::TwEditData(name);
        if (edit == nullptr) {
            reportRegisterFailure(name, "ConfirmEdit");
            return false;
        }
        // Registered under "ConfirmEdit"; releaseEditFocus finds the fields again by
        // "ConfirmEdit/" plus the same names, so both lists must be changed together.
        s->registerObject(edit, "ConfirmEdit");
    }
    if (!i(&m_showConfirmText, "ShowConfirmText", "Options") ||
        !i(&m_showErrorText, "ShowErrorText", "InfoErrorMessage") ||
        !(m_errorText = w("ErrorText", "InfoErrorMessage")) ||
        !i(&m_showInfoText, "ShowInfoText", "InfoErrorMessage") ||
        !(m_infoText = w("InfoText", "InfoErrorMessage")) ||
        !i(&m_showBigErrorText, "ShowBigErrorText", "InfoErrorMessage") ||
        !(m_bigErrorText = t("BigErrorText", "InfoErrorMessage")) ||
        !(m_bigErrorTitle = w("BigErrorTitle", "InfoErrorMessage")) ||
        !i(&m_isInMultiplayerMenu, "IsInMultiplayerMenu", "Join") ||
        !i(&m_showDisconnect, "ShowDisconnect", "Join/Disconnect") || !m_lobbyChat.registerData(s) ||
        !b(&m_showIngameChat, "ShowIngameChat", "Chat") || !b(&m_chatBoxSayAll, "ChatBoxSayAll", "Chat") ||
        !b(&m_chatBoxSayTeam, "ChatBoxSayTeam", "Chat") || !t("ChatBox", "Chat"))
        return false;
    // Names in the order of m_chatDivider. The loop is bounded by that array's size, so it must
    // not grow past these six names.
    const char* dividers[] = {"TopRowHeight", "MiddleRowHeight", "BottomRowHeight", "TopRowY", "MiddleRowY", "BottomRowY"};
    for (size_t k = 0; k < m_chatDivider.size(); ++k)
        if (!i(&m_chatDivider[k], dividers[k], "Chat/Divider"))
            return false;
    // The same stop-at-first-failure rule, written as "and": the result is true only when the last
    // name was registered too.
    return b(&m_showTime, "ShowTime", "Time") && (m_timeData = t("Time", "Time")) && i(&m_outsideTime, "OutsideTime", "Outside") &&
           (m_outsideText = w("OutsideText", "Outside")) &&
           b(&m_showDesertionScreen, "ShowDesertionScreen", "Outside") && i(&m_hitFromDir, "HitFromDir", "HitFromDir") &&
           registerFloatData(s, 0.0f, "HitFromDirAlpha", "HitFromDir") && t("AlliedTeamFlag", "ChangeTeam") &&
           t("AxisTeamFlag", "ChangeTeam") && b(&m_showChaseCamera, "ShowChaseCamera", "ChaseCamera") &&
           (m_chaseNameData = w("ChaseCameraPlayerName", "ChaseCamera")) &&
           (m_chaseToggleData = w("ChaseCameraToggle", "ChaseCamera")) &&
           i(&m_cameraFade, "CameraFade", "Camera") && i(&m_cameraTimer, "CameraTimer", "Camera") &&
           (m_cameraTimerText = w("CameraTimerText", "Camera")) &&
           registerFloatData(s, 0.0f, "HitIndicationTime", "CrossHair") &&
           b(&m_showStatusMessage, "ShowStatusMessage", "StatusMessage") && w("StatusMessage", "StatusMessage") &&
           b(&m_showPauseMessage, "ShowPauseMessage", "Pause") && w("PauseStatusMessage", "Pause") &&
           b(&m_showDisconnectMessage, "ShowDisconnectMessage", "DisconnectMessage") &&
           w("DisconnectMessage", "DisconnectMessage") &&
           b(&m_showServerMessage, "ShowServerMessage", "ServerMessage") && t("ServerMessage", "ServerMessage") &&
           b(&m_showKillMessage, "ShowKillMessage", "KillMessage") && w("KillMessage", "KillMessage");
}

// Binds the action names that menu files call to methods. Results of the single registrations are
// not looked at, and the return value is true in each case.
bool TWMenu::registerHostActions()
{
    lumo::System* s = m_system.get();
    // Sound actions are bound to the MenuSounds object itself and not to the host, so it must
    // exist by now and outlive the calls.
    MenuSounds* sounds = m_sounds.get();
    registerAction(s, this, &TWMenu::exitAction, "Exit", "Exit");
    registerAction(s, this, &TWMenu::exitWhenError, "ExitWhenError", "Error");
    registerAction(s, this, &TWMenu::disconnect, "Disconnect", "Join/Disconnect");
    registerAction(s, this, &TWMenu::doNothing, "StartChat", "Join");
    registerAction(s, this, &TWMenu::postShowEventAction, "PostShowEvent", nullptr);
    // The lobby chat's sending and scrolling come with its lists; the HUD's
    // chat and the server message's time-out belong to the HUD's components.
    m_lobbyChat.registerActions(s, m_app);
    // Pairs each action name with the method it plays; a new menu sound needs just a row here, and
    // the loop registers it under "Sound".
    const std::pair<const char*, bool (MenuSounds::*)()> soundActions[] = {
        {"PlayMenuOk", &MenuSounds::playMenuOk},
        {"PlayMenuCancel", &MenuSounds::playMenuCancel},
        {"PlayMenuCheck", &MenuSounds::playMenuCheck},
        {"PlayMenuHighLight", &MenuSounds::playMenuHighLight},
        {"PlayMenuInvalid", &MenuSounds::playMenuInvalid},
        {"PlayMenuUnCheck", &MenuSounds::playMenuUnCheck},
        {"PlayMenuStartGame", &MenuSounds::playMenuStartGame},
        {"PlayLoadMenuOk", &MenuSounds::playLoadMenuOk},
        {"PlayLoadMenuCancel", &MenuSounds::playLoadMenuCancel},
        {"PlayLoadMenuHighLight", &MenuSounds::playLoadMenuHighLight},
        {"PlayLoadMenuStartGame", &MenuSounds::playLoadMenuStartGame},
    };
    for (const auto& [name, member] : soundActions)
        registerAction(s, sounds, member, name, "Sound");
    registerAction(s, this, &TWMenu::playIntro, "PlayIntro", nullptr);
    registerAction(s, this, &TWMenu::rentAServer, "RentAServer", nullptr);
    registerAction(s, this, &TWMenu::splashscreenUrl, "SplashscreenURL", "Splashscreen");
    return true;
}

void TWMenu::start()
{
    // The flag is set before the work, so a second call does nothing and the profile's options are
    // not loaded over later changes.
    if (!m_started) {
        m_started = true;
        // Until this point m_levels is null, and the level lookups further down answer with an
        // empty text or do nothing.
        m_levels = std::make_unique<LevelManager>();
        m_levels->parseDirectory("Levels/");
        // Options, profiles and controls: the current profile's options, once.
        if (m_menuComponents && m_menuComponents->profile() != nullptr)
            m_menuComponents->profile()->loadProfile();
        // Some languages' texts need their own spacing in the host screen's lists.
        if (m_menuComponents && m_menuComponents->createGameMenu() != nullptr)
            m_menuComponents->createGameMenu()->setListLanguageValue(getLanguageLayoutValue(m_app.getLanguage()));
    }
}

// Loads the three menu files and asks for the first screen. Bit 1 of flags picks it: 7 requests
// the main menu, 4 the load menu.
void TWMenu::loadMenus(int flags)
{
    const bool full = (flags & 1) != 0;
    // The tag is set before each load so that the pictures fetched from here on belong to that
    // screen's group, which switchScreen releases by number.
    m_system->setPictureTag(getScreenGroup(MSMainMenu));
    m_system->load(c_screens[MSMainMenu].file, nullptr);
    for (const char* icon : c_serverInfoIcons)
        m_system->getPicture(icon);
    m_system->setPictureTag(getScreenGroup(MSInGame));
    m_system->load(c_screens[MSInGame].file, nullptr);
    // Without a texture manager the HUD icons are skipped with a warning; the menu files are
    // loaded all the same.
    if (rend::textureManager == nullptr)
        DebugMessage(DTWarning, c_menuSource, __LINE__) << "PreCache failed! TextureManager not available!";
    else
        for (const char* icon : c_hudIcons)
            m_system->getPicture(icon);
    m_system->setPictureTag(getScreenGroup(MSLoadMenu));
    m_system->load(c_screens[MSLoadMenu].file, nullptr);
    // One bit for each file, tested by switchScreen: 1 main menu, 2 in-game, 4 load menu. A file
    // whose bit is clear in flags is loaded when its screen is entered.
    m_loadedFiles = flags;
    // Only a request: the current screen changes at the next paint.
    m_requestedScreen = full ? MSMainMenu : MSLoadMenu;
    DebugMessage(DTDebug, c_menuSource, __LINE__) << (full ? "Using menu MCmenu" : "Using menu MCLoad");
}

// Passes on the frame time that updateFrontEnd last stored, so the components see the length of
// that frame.
void TWMenu::update()
{
    m_lobbyChat.update(m_app);
    if (m_menuComponents)
        m_menuComponents->update(m_frameTime);
}

// Decides from the current screen, not the requested one, whether a cursor should be on view.
// paint() asks this in each frame and attaches or detaches accordingly.
bool TWMenu::wantsPointer() const
{
    switch (m_currentScreen) {
    case MSMainMenu:
        // While the intro countdown runs the cursor stays hidden, unless playIntro has already
        // been called.
        return m_introTimer <= 0.0f || m_introShown;
    case MSInGame:
    case MSMap:
        // Spawn screen and debriefing: the pointer picks kits and spawn
        // points; in-game panels: the briefing's button, and a map vote
        // panel or a scoreboard with the cursor (their lists and buttons
        // are clicked; without it the clicks never landed).
        return m_inGameComponents != nullptr &&
               (m_inGameComponents->spawnInterface().isShown() || m_inGameComponents->debriefing().isShown() ||
                m_inGameComponents->debriefing().waitsForChoice() ||
                m_inGameComponents->briefing().isShown() ||
                (m_inGameComponents->mapVote().active && m_inGameComponents->mapVote().isActive()) ||
                (m_inGameComponents->scoreboard().isShown() && m_inGameComponents->scoreboard().isActive()));
    case MSLoadMenu:
        // The debriefing behind the load menu, while the in-game menu leaves
        // the input to the menus; the load component decides the rest once it exists.
        return m_inGameComponents != nullptr && m_inGameComponents->debriefing().isShown() && isMenuInputFree();
    default:
        return false;
    }
}

// Creates the cursor picture and gives it to the System's pointer. A non-null m_cursor means the
// pointer is in use; handleMouse, pointerPixel and paint all test it.
void TWMenu::attachPointer()
{
    lumo::Pointer* pointer = *m_system->getPointer();
    // Calling this in each frame is harmless: with a cursor in place, or no pointer to put it on,
    // it returns at once.
    if (m_cursor != nullptr || pointer == nullptr)
        return;
    auto* cursor = new lumo::PictureNode;
    lumo::Object* adopted = nullptr;
    // On failure m_cursor stays null, so the next paint tries again.
    if (!lumo::adoptObject(m_system.get(), &adopted, cursor))
        return;
    cursor->picture = m_system->getPicture(c_pointerPicture);
    pointer->setCursor(m_system.get(), cursor);
    m_cursor = cursor;
    // The new cursor starts at the stored position, which is kept while no cursor is shown, so the
    // pointer comes back where it was left.
    m_system->pointerMove(m_pointer[0], m_pointer[1]);
}

void TWMenu::detachPointer()
{
    if (m_cursor == nullptr)
        return;
    if (lumo::Pointer* pointer = *m_system->getPointer())
        pointer->setCursor(m_system.get(), nullptr);
    // Cleared even when the System has no pointer, so mouse movement stops having an effect either
    // way.
    m_cursor = nullptr;
}

// Frees pictures, loads the target's file if needed and points "Path" at the new screen. The
// caller has checked that the requested screen is inside the table.
void TWMenu::switchScreen()
{
    const int from = m_currentScreen;
    const int to = m_requestedScreen;
    // The game and the map give up the main menu's and load menu's pictures. The load menu gives
    // up only the main menu's, leaving group 2 in place, and going to the main menu releases
    // nothing.
    if (to == MSInGame || to == MSMap) {
        m_system->releasePicturesWithTag(1);
        m_system->releasePicturesWithTag(4);
    } else if (to == MSLoadMenu) {
        m_system->releasePicturesWithTag(1);
    }
    if (const char* file = c_screens[to].file) {
        // The load menu's number is 3 because the map stands before it, but the map has no file,
        // so the load menu takes bit 2: 1 << 2 = 4, matching the flags of loadMenus.
        const int bit = 1 << (to == MSLoadMenu ? 2 : to);
        if ((m_loadedFiles & bit) == 0) {
            m_system->setPictureTag(getScreenGroup(to));
            m_system->load(file, nullptr);
            m_loadedFiles |= bit;
        }
    }
    DebugMessage(DTDebug, c_menuSource, __LINE__) << "Switching from: " << from << " to: " << to;
    // Set before the path is tried, so a target that is not found is reported once; otherwise
    // paint would repeat the switch and the error in each frame.
    m_currentScreen = to;
    if (!path("Path", c_screens[to].target))
        DebugMessage(DTError, c_menuSource, __LINE__) << "TWMenu::paint() path not found";
    DebugMessage(DTDebug, c_menuSource, __LINE__) << "Changing to menu: " << c_screens[to].target;
}

// The order of steps matters: cursor, screen change, named interface screen, panels, then the
// System's update and draw. Since the cursor is decided first, from the old screen, a change of
// screen shows its effect on the cursor one paint later.
void TWMenu::paint()
{
    m_toolTipKeyWait = std::max(0.0f, m_toolTipKeyWait - m_frameTime);
    if (wantsPointer())
        attachPointer();
    else
        detachPointer();
    m_firstPaint = false;
    // A request outside the table is ignored and the current screen stays.
    if (m_requestedScreen != m_currentScreen && m_requestedScreen >= 0 && m_requestedScreen < MSCount)
        switchScreen();
    // After the switch, because the named screen can only replace the main menu once that is
    // current.
    showInterfaceScreen();
    // No screen has been entered yet, so there is nothing to update or draw.
    if (m_currentScreen < 0)
        return;
    // Held at exactly 0.0, which postShowEvent relies on when it compares with zero.
    if (m_introTimer > 0.0f)
        m_introTimer = std::max(0.0f, m_introTimer - m_frameTime);
    // A display mode that must be reset or restored is, before the menus draw at its size.
    if (m_menuComponents && m_menuComponents->videoOptions() != nullptr)
        m_menuComponents->videoOptions()->checkDisplayMode();
    // In-game panels: the open scoreboard and map vote are filled before the System draws them.
    if (m_requestedMenuState == 1 && m_inGameComponents)
        m_inGameComponents->paintPanels();
    // Pictures that the System fetches while updating or drawing then count towards the screen on
    // view and are released with it.
    m_system->setPictureTag(getScreenGroup(m_currentScreen));
    // Hands over the input gathered by setGameInput.
    m_system->setGameInput(m_ticks.take(), 0);
    m_system->update(m_frameTime);
    // A menu's own move of the pointer (a key stepping to the next button)
    // is where the mouse goes on from.
    if (m_cursor != nullptr) {
        m_pointer[0] = m_system->getPointerPosition()[0];
        m_pointer[1] = m_system->getPointerPosition()[1];
    }
    m_system->draw();
}

// Makes the path node named by the first argument show the node named by the second. Both lookups
// give null for a missing object or one of another type, and then nothing is changed and false is
// returned.
bool TWMenu::path(const std::string& from, const std::string& to)
{
    auto* pathNode = lumo::lumoCast<lumo::PathNode>(m_system->findObject(from.c_str()));
    auto* target = lumo::lumoCast<lumo::Node>(m_system->findObject(to.c_str()));
    if (pathNode == nullptr || target == nullptr) {
        DebugMessage(DTError, c_menuSource, __LINE__) << "TWMenu::path not found";
        return false;
    }
    pathNode->setPath(target, 0.0f, 0.0f, 0.0f, 0.0f, false);
    return true;
}

// Adds the mouse movement to the stored position, but only while a cursor is shown, so movement
// during play does not shift it.
void TWMenu::handleMouse(const io::GameInput& input)
{
    if (m_currentScreen < 0 || m_cursor == nullptr)
        return;
    const float halfWidth = c_virtualWidth / 2;
    const float halfHeight = c_virtualHeight / 2;
    // Positions are measured from the middle of the virtual screen, so each axis runs from minus
    // half to plus half of its size.
    m_pointer[0] = std::clamp(m_pointer[0] + c_pointerSpeed * input.getInput(io::GIMouseLookX), -halfWidth, halfWidth);
    m_pointer[1] = std::clamp(m_pointer[1] + c_pointerSpeed * input.getInput(io::GIMouseLookY), -halfHeight, halfHeight);
    m_system->pointerMove(m_pointer[0], m_pointer[1]);
}

// Turns the stored position into a pixel of a window of the given size. With no cursor or an empty
// window both coordinates are 0 and the result is false.
bool TWMenu::pointerPixel(int32_t width, int32_t height, int32_t& x, int32_t& y) const
{
    x = y = 0;
    if (m_cursor == nullptr || width <= 0 || height <= 0)
        return false;
    // Moves the centred range to 0 .. 1: the middle gives 0.5, which is pixel 960 at a width of
    // 1920. The right edge gives 1.0 and so 1920, which the clamp below brings back to 1919.
    const float left = m_pointer[0] / c_virtualWidth + 0.5f;
    const float top = m_pointer[1] / c_virtualHeight + 0.5f;
    x = std::clamp(int32_t(std::lround(left * float(width))), 0, width - 1);
    y = std::clamp(int32_t(std::lround(top * float(height))), 0, height - 1);
    return true;
}

void TWMenu::setGameInput(const io::GameInput& input) { m_ticks.add(input); }

// Starts the intro countdown, unless it is already running or the intro has been shown. Repeated
// events therefore do not restart a running countdown.
void TWMenu::postShowEvent()
{
    DebugMessage(DTDebug, c_menuSource, __LINE__) << "postShowEvent";
    if (m_introTimer == 0.0f && !m_introShown)
        m_introTimer = c_introTime;
}

bool TWMenu::postShowEventAction()
{
    postShowEvent();
    return true;
}

// True on each third call: the counter goes 1, 2, then 3, where it returns to 0.
bool TWMenu::nextCycle()
{
    if (++m_cycle < 3)
        return false;
    m_cycle = 0;
    return true;
}

// One line of state for diagnosis, such as "screen 0 target TidewarMenu group 1 pointer 0 0". A
// missing target is written as "none" because a null must not reach %s.
std::string TWMenu::stateLine() const
{
    const char* target = getScreenTarget(m_currentScreen);
    return formatString("screen %d target %s group %d pointer %g %g", m_currentScreen, target ? target : "none",
                        getScreenGroup(m_currentScreen), double(m_pointer[0]), double(m_pointer[1]));
}

void TWMenu::goToInterface(int id)
{
    DebugMessage(DTDebug, c_menuSource, __LINE__) << "goToInterface: " << id;
    // Only the interfaces of the table touch the host: another id (a typed
    // number, a damaged restart line) leaves the pointer and the start
    // interface as they were.
    const int known[] = {0, 1, 3, 6, 7, 8};
    if (std::find(std::begin(known), std::end(known), id) == std::end(known)) {
        DebugMessage(DTWarning, c_menuSource, __LINE__) << "goToInterface: no interface " << id;
        return;
    }
    // Reached only by a known id. The ids without a screen of their own (3, 6, 7 and 8) still set
    // the pointer state, the start interface and the delay.
    m_pointerState = 2;
    m_startInterface = id;
    // The other screens' entry operations come with their components.
    if (id == 0 && m_menuComponents && m_menuComponents->singlePlayer() != nullptr)
        m_menuComponents->singlePlayer()->initSkirmish();
    if (id == 1 && m_menuComponents && m_menuComponents->singlePlayer() != nullptr)
        m_menuComponents->singlePlayer()->initCampaign();
    // Only the name is remembered here; showInterfaceScreen uses it at a paint when the main menu
    // is current.
    if (const char* screen = getInterfaceScreen(id))
        m_interfaceScreen = screen;
    // Starts the countdown that ends with m_pointerReleased in updateFrontEnd.
    m_pointerDelay = c_pointerDelay;
}

const char* TWMenu::getInterfaceScreen(int id)
{
    // Null means that the interface has no screen to put in place of the main menu.
    return id == 0 ? "SkirmishMenu" : id == 1 ? "CampaignMenu" : nullptr;
}

// The front end opens on its main menu first: the interface's screen
// replaces it there. A file without that screen keeps the main menu.
void TWMenu::showInterfaceScreen()
{
    if (m_interfaceScreen.empty() || m_currentScreen != MSMainMenu)
        return;
    // The name is taken out and the member emptied before the lookup, so a screen that the menus
    // lack gives one warning and is not tried again at the next paint. The explicit clear is
    // needed because a moved-from string has no promised content.
    const std::string screen = std::move(m_interfaceScreen);
    m_interfaceScreen.clear();
    if (lumo::lumoCast<lumo::Node>(m_system->findObject(screen.c_str())) == nullptr) {
        DebugMessage(DTWarning, c_menuSource, __LINE__) << "goToInterface: the menus have no screen " << screen;
        return;
    }
    path("Path", screen);
}

// Leaves the current game in one of two ways: skirmish, hosted and campaign games restart the
// program with a goToInterface command, other states are ended in place. The result is true either
// way.
bool TWMenu::disconnect()
{
    switch (m_startingGame) {
    case SGSkirmish:
    case SGHosted:
        // The value of m_startingGame itself serves as the interface id, so these two values must
        // remain ids that goToInterface knows.
        m_app.restart(formatString("+goToInterface %d", m_startingGame), "");
        return true;
    case SGCampaign:
    case SGCampaign2:
        // Both campaign kinds return to interface 1, the campaign screen, so the id is fixed here.
        m_app.restart("+goToInterface 1", "");
        return true;
    default:
        break;
    }
    // From here on the program keeps running: the sound group is silenced and the state cleared
    // before the game is disconnected.
    m_app.setGroupVolume("Default", 0.0f);
    m_showDisconnect = 0;
    m_startingGame = SGNone;
    // The player left: the client's report of it shows no message (join area).
    if (LoadMenu* load = loadMenu())
        load->messages.stopFlag = true;
    if (m_app.disconnectGame())
        DebugMessage(DTDebug, c_menuSource, __LINE__) << "Disconnect";
    return true;
}

// Stops the music and starts the intro film. It counts as shown from the first call, even when
// there is no render setup and no film can play, so the main menu's pointer is not held back.
bool TWMenu::playIntro()
{
    DebugMessage(DTDebug, c_menuSource, __LINE__) << "Playing intro film";
    m_sounds->stopAllMusic();
    // Holds only until the next updateFrontEnd, which sets the flag again from the number of films
    // in play.
    m_filmPlaying = true;
    m_introShown = true;
    if (!m_app.hasRenderSetup())
        return true;
    // An empty path means that no particular film is named, and the default one is played.
    const std::string film = m_app.getIntroMoviePath();
    if (film.empty()) {
        DebugMessage(DTDebug, c_menuSource, __LINE__) << "JJJJJJ1 " << film;
        m_app.playFilm("Movies/intro.bik", 0.0f);
    } else {
        DebugMessage(DTDebug, c_menuSource, __LINE__) << "JJJJJJ2 " << film;
        m_app.playFilm(film, 0.0f);
    }
    return true;
}

// The sound page's record (the options host's) is what the menus play by;
// a volume the profile's file holds outside 0..100 is heard at its bound.
void TWMenu::takeSoundOptions()
{
    // Without a host or a record the options taken last stay in force.
    IOptionsHost* host = m_app.optionsHost();
    const SoundOptionValues* values = host != nullptr ? host->soundValues() : nullptr;
    if (values == nullptr)
        return;
    m_soundOptions.m_disableSound = values->disableSound;
    // A stored 140 is used as 100 and a stored -5 as 0. For the music volume -1 is kept apart,
    // while other negative values become 0.
    m_soundOptions.m_masterVolume = std::clamp(values->masterVolume, 0, 100);
    // -1: no music volume set yet, and no music.
    m_soundOptions.m_musicVolume = values->menuMusicVolume == -1 ? -1 : std::clamp(values->menuMusicVolume, 0, 100);
    m_soundOptions.m_musicOnOff = values->musicOnOff;
    m_soundOptions.m_localizedDialog = values->localizedDialog;
    m_soundOptions.m_dialogLanguage = SoundOptions::getDialogLanguage(m_app.getLanguage());
}

// Takes the options first, so that both the master volume and the music below use the current
// record. A master volume of 80 reaches the engine as 0.8, and disabled sound as 0; a missing
// engine is skipped.
void TWMenu::applySoundVolumes()
{
    takeSoundOptions();
    if (sound::SoundEngine* engine = sound::getSoundEngine())
        engine->setMasterVolume(m_soundOptions.getDisableSound() ? 0.0f
                                                                 : float(m_soundOptions.getMasterVolume()) * 0.01f);
    m_sounds->updateMusicVolume();
}

// The per-frame step outside drawing. It stores the frame length that update and paint use, then
// refreshes sound, film state, typed input and the pointer countdown.
void TWMenu::updateFrontEnd(float tickLength, float tickCount)
{
    const float frameTime = tickLength * tickCount;
    m_frameTime = frameTime;
    // State 3 is kept; other states fall back to 0 in each frame and have to be requested again
    // before paint looks at them.
    if (m_requestedMenuState != 3)
        m_requestedMenuState = 0;
    takeSoundOptions();
    const float volume = m_soundOptions.getDisableSound() ? 0.0f : m_app.getSoundOptionsVolume() * 0.01f;
    if (sound::SoundEngine* engine = sound::getSoundEngine())
        engine->setMasterVolume(volume);
    m_filmPlaying = m_app.getFilmCount() > 0;
    // The value -1 lasts while a film plays and turns to 0 in the first frame without one.
    if (m_pointerState == -1 && !m_filmPlaying)
        m_pointerState = 0;
    // Repeated in each frame, so the group stays silent for as long as a joined or hosted game is
    // starting, whatever else sets its volume.
    if (m_startingGame == SGJoined || m_startingGame == SGHosted)
        m_app.setGroupVolume("Default", 0.0f);
    feedTypedCharacters();
    // Options, profiles and controls: a value off the chosen preset makes the video set custom.
    if (m_menuComponents && m_menuComponents->videoOptions() != nullptr)
        m_menuComponents->videoOptions()->checkPerformance();
    if (m_pointerDelay > 0.0f) {
        // With frames of 0.5 the countdown from 2.0 goes 1.5, 1.0, 0.5, and the fourth call finds
        // less than 1.0 and releases the pointer. A single frame of 2.5 goes to -0.5 and releases
        // it at once through the other branch.
        if (m_pointerDelay < 1.0f) {
            m_pointerDelay = 0.0f;
            m_pointerReleased = true;
        } else {
            m_pointerDelay -= frameTime;
            // A long frame (a stall, a load) can step past the last second
            // at once: the pointer is released then too, not kept for ever.
            if (m_pointerDelay <= 0.0f) {
                m_pointerDelay = 0.0f;
                m_pointerReleased = true;
            }
        }
    }
}

// Gives the button for the typed codes that stand for editing keys, and 0 for a character that
// should be entered as text.
int typedKeyButton(char character)
{
    switch (character) {
    case TKBackspace: return lumo::BTBackspace;
    case TKHome: return lumo::BTHome;
    case TKEnd: return lumo::BTEnd;
    default: return 0;
    }
}

void TWMenu::feedTypedCharacters()
{
    // Read as unsigned so that characters above 127 arrive as 128 .. 255 and not as negative
    // numbers.
    for (unsigned char c : m_app.takeTypedCharacters()) {
        const int key = typedKeyButton(static_cast<char>(c));
        if (c == c_backspace || c == c_tab || key != 0) {
            // The editing key table has the first word; the fixed numbers serve only for a raw
            // backspace or tab that it does not list.
            const int button = key != 0 ? key : c == c_backspace ? c_backspaceButton : c_tabButton;
            // Press and release are sent together, as for characters below, so no key stays held
            // between frames.
            m_system->buttonPress(button, 1, 1);
            m_system->buttonRelease(button, 1);
        } else {
            m_system->unicodePress(c, 1, 1);
            m_system->unicodeRelease(c, 1);
        }
    }
}

// The state is one of the registered Show numbers, passed by reference: setting it to the style
// shows the box in that form. The text is looked up by key in the current locale.
void TWMenu::showMessage(int& state, lumo::Data* text, int style, const std::string& key)
{
    state = style;
    setWideDataText(m_system.get(), text, Locale::instance().getWString(key));
}

void TWMenu::showBigError(const std::string& titleKey, const std::string& text)
{
    m_showBigErrorText = 1;
    // Only the title is a locale key; the text below is shown as it is given.
    setWideDataText(m_system.get(), m_bigErrorTitle, Locale::instance().getWString(titleKey));
    // The namespace is written out because the member setDataText, which takes a path, hides the
    // free function of the same name. getDataText needs the same.
    tw::setDataText(m_system.get(), m_bigErrorText, text);
}

// Sets text and number together, so the two that the menus read belong to the same moment.
void TWMenu::setTimerText(const std::u16string& text, int value)
{
    setWideDataText(m_system.get(), m_timerText, text);
    m_timer = value;
}

void TWMenu::setOutsideText(const std::u16string& text, int value)
{
    setWideDataText(m_system.get(), m_outsideText, text);
    m_outsideTime = value;
}

// Reaching 0 also closes the desertion screen; other values only change the number, and opening is
// left to openDesertionScreen.
void TWMenu::setDesertionSeconds(int seconds)
{
    m_outsideTime = seconds;
    if (seconds == 0)
        m_showDesertionScreen = false;
}

void TWMenu::openDesertionScreen()
{
    if (m_requestedMenuState == MSInGame)
        m_showDesertionScreen = true;
}

void TWMenu::setCameraTimerText(const std::u16string& text, int value)
{
    setWideDataText(m_system.get(), m_cameraTimerText, text);
    m_cameraTimer = value;
}

// Without a local player there is no game to describe, so this and the next two give an empty text
// and do not ask the application.
std::string TWMenu::getIp() const { return m_app.hasLocalPlayer() ? m_app.getServerAddress() : std::string(); }
std::string TWMenu::getLevelName() const { return m_app.hasLocalPlayer() ? m_app.getLevelName() : std::string(); }
std::string TWMenu::getServerName() const { return m_app.hasLocalPlayer() ? m_app.getServerName() : std::string(); }

// False when the path names nothing or something other than data; the text passed in is then left
// untouched.
bool TWMenu::getDataText(const std::string& path, std::string& text)
{
    auto* data = lumo::lumoCast<lumo::Data>(m_system->findObject(path.c_str()));
    if (data == nullptr)
        return false;
    text = tw::getDataText(m_system.get(), data);
    return true;
}

bool TWMenu::setDataText(const std::string& path, const std::string& text)
{
    auto* data = lumo::lumoCast<lumo::Data>(m_system->findObject(path.c_str()));
    if (data == nullptr)
        return false;
    tw::setDataText(m_system.get(), data, text);
    return true;
}

// Three answers: "not found" when no function has that path, otherwise "true" or "false" as the
// function returned.
std::string TWMenu::callAction(const std::string& path)
{
    auto* function = lumo::lumoCast<lumo::Function>(m_system->findObject(path.c_str()));
    if (function == nullptr)
        return "not found";
    return function->call(m_system.get()) ? "true" : "false";
}

// Writes a list as text, with tabs between columns and line breaks between rows: two rows of two
// cells give a, tab, b, newline, c, tab, d. An empty list gives an empty text, which keeps it
// apart from "not found".
std::string TWMenu::listRows(const std::string& path)
{
    auto* list = lumo::lumoCast<lumo::TwListBoxData>(m_system->findObject(path.c_str()));
    if (list == nullptr)
        return "not found";
    std::string rows;
    for (int row = 0; row < list->getRowCount(); ++row) {
        if (row > 0)
            rows += '\n';
        for (int column = 0; column < list->getColumnCount(); ++column) {
            if (column > 0)
                rows += '\t';
            const std::string text = list->getString(column, row);
            // A cell with no narrow text is read as wide text and converted; a cell with neither
            // leaves its place empty, so the tabs still count the columns.
            rows += !text.empty() ? text : utf8Of(list->getWideString(column, row));
        }
    }
    return rows;
}

bool TWMenu::exitAction()
{
    // The internet menu's listing queries stop with it, once it exists.
    m_app.quit();
    return true;
}

bool TWMenu::exitWhenError()
{
    m_app.quit();
    return true;
}

// Opens the page if there is an address, and leaves the program in both cases.
bool TWMenu::rentAServer()
{
    const std::string address = m_app.getRentServerAddress();
    if (!address.empty()) {
        m_app.openWebPage(address);
        // Blocks the calling thread for one second between opening the page and quitting, so the
        // menus do not draw in that time.
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return exitAction();
}

bool TWMenu::splashscreenUrl()
{
    const std::string address = m_app.getPublisherAddress();
    if (!address.empty()) {
        m_app.openWebPage(address);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return exitAction();
}

// In-game panels and host utilities.
void TWMenu::releaseEditFocus()
{
    // Ends editing in each of the fields made by registerHostData; a name that is not found is
    // passed over.
    for (const char* name : {"ConfirmEditJoinServerIp", "ConfirmEditJoinServerPort", "ConfirmEditPlayerName",
                             "ConfirmEditProfileName", "PlayerNameEditData", "ServerNameEditData", "PasswordEditData",
                             "EditDataInt"})
        if (auto* edit = lumo::lumoCast<lumo::TwEditData>(m_system->findObject((std::string("ConfirmEdit/") + name).c_str())))
            edit->endEditingAll(m_system.get());
}

// Empty before start() has made the level list, and also when no level is current.
std::string TWMenu::getCurrentMapId() const
{
    LevelManager* levels = m_levels.get();
    MenuLevelRecord* level = levels != nullptr ? levels->getCurrentLevel() : nullptr;
    return level != nullptr ? level->mapId : std::string();
}

} // namespace tovi::tw

namespace tovi::tw {

// Makes the level that the application reports the current one in the list. Names are compared
// without case and the first match wins.
void TWMenu::selectCurrentLevel()
{
    if (!m_levels)
        return;
    const std::string current = m_app.getLevelName();
    MenuLevelRecord* found = nullptr;
    for (const std::unique_ptr<MenuLevelRecord>& level : m_levels->getLevels())
        if (equalsNoCase(level->folderName, current)) {
            // A plain pointer into the list that m_levels owns; it is valid only while that record
            // stays there.
            found = level.get();
            break;
        }
    // Without a match this passes null, so an earlier choice does not stay behind for a level that
    // the list does not know.
    m_levels->setCurrentLevel(found);
}

// Finds a level by folder name or by whole path and returns its path in the list's own spelling.
// With the root "Levels/" and a folder "Foo", both "foo" and "levels/foo/" give "Levels/Foo/". No
// match, an empty key or no list gives an empty text.
std::string TWMenu::getLevelArchivePath(const std::string& key) const
{
    if (!m_levels || key.empty())
        return std::string();
    // Folder names are tried over the whole list before paths, so a match by name wins even over
    // an earlier record's path.
    const auto& levels = m_levels->getLevels();
    auto archivePath = [](const MenuLevelRecord& level) { return level.root + level.folderName + "/"; };
    for (const std::unique_ptr<MenuLevelRecord>& level : levels)
        if (equalsNoCase(level->folderName, key))
            return archivePath(*level);
    // A load may name the level by its path ("Levels/<folder>/").
    for (const std::unique_ptr<MenuLevelRecord>& level : levels) {
        DebugMessage(DTDebug, c_menuSource, __LINE__)
            << "level->getDirectory(): " << level->root << "level->getFilename(): " << level->folderName;
        if (equalsNoCase(archivePath(*level), key))
            return archivePath(*level);
    }
    return std::string();
}

bool TWMenu::loadStatistics(const std::string& profile, int id, const std::string& name)
{
    // Emptied first, so a failed load leaves blank statistics and not those of the level read
    // before.
    m_statistics = CampaignLevelStatistics();
    std::string path, text;
    // A refused profile or level name reads nothing: it could reach outside the profile's folder.
    if (!levelStatisticsPath(profile, id, name, path) || !m_app.readGameFile(path, text))
        return false;
    m_statistics = readLevelStatistics(text);
    return true;
}

// Index of the language's slot in m_languageLayout, or -1 for the languages without one. The
// comparison is exact, so "korean" is not found.
int TWMenu::layoutLanguageIndex(const std::string& language)
{
    const char* languages[] = {"Chinese", "Japanese", "Korean"};
    for (int i = 0; i < int(std::size(languages)); ++i)
        if (language == languages[i])
            return i;
    return -1;
}

// A language without a slot is ignored silently.
void TWMenu::setLanguageLayoutValue(const std::string& language, float value)
{
    const int index = layoutLanguageIndex(language);
    if (index >= 0)
        m_languageLayout[size_t(index)] = value;
}

// Gives 0.0 for a language without a slot, which start() passes on to the host screen's lists like
// a set value.
float TWMenu::getLanguageLayoutValue(const std::string& language) const
{
    const int index = layoutLanguageIndex(language);
    return index >= 0 ? m_languageLayout[size_t(index)] : 0.0f;
}

} // namespace tovi::tw
