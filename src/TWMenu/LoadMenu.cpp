/*
 * Runs the loading screen through values shared with the menu system: flags and states are members
 * registered by address, while texts and the progress are written through the Data pointers kept
 * from registration. JoinMessages makes the join decisions, and its load state is copied into
 * loadState so that the screen sees the same value. A start goes through startLoading, and
 * progress then arrives in onLevelLoading. There are two ways out: Escape during a level load
 * restarts the program, while cancels and shown messages return through backToFrontEnd.
 */
#include "TWMenu/LoadMenu.h"

#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/InputDevice.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuSounds.h"
#include "TwLumo/TwEdit.h"

namespace tovi::tw {

using namespace kov2;
using namespace matchmaking;

namespace {
namespace loadMenuLocal {

constexpr const char* c_loadSource = "TWMenu\\LoadMenu";

} // namespace loadMenuLocal
} // namespace

using namespace loadMenuLocal;

// Must run before the texts or the progress can show. The ints and bools are registered by
// address, so plain assignments elsewhere in the class are enough to change them.
bool LoadMenu::registerData()
{
    registerIntData(m_system, &passwordRequest, "ShowPassword", "Password");
    m_passwordText = registerStringData(m_system, "", "NewPassword", "Password");
    // The password box's field draws stars.
    if (auto* edit = new (std::nothrow) lumo::TwEditData("PasswordEditData")) {
        // If the allocation fails, this block is skipped and the remaining data is still
        // registered. Once registered, the object belongs to the system and is not deleted here.
        edit->setHideText(true);
        m_system->registerObject(edit, "Password");
    }
    registerIntData(m_system, &failedToJoin, "ShowFailedToJoin", "Join");
    m_loadPercent = registerFloatData(m_system, 0.0f, "LoadPercent", "Load");
    registerIntData(m_system, &loadState, "LoadState", "Load");
    m_levelName = registerWideStringData(m_system, u"", "LevelName", "Load");
    m_escapeHint = registerWideStringData(m_system, u"", "EscapeToCancel", "Briefing");
    registerIntData(m_system, &transitionEffect, "TransitionEffect", "");
    m_loadPicture = registerStringData(m_system, "", "LoadPicture", "Load");
    registerBoolData(m_system, &showDefaultPicture, "ShowDefaultLoadingPicture", "Load");
    registerBoolData(m_system, &showLoadingText, "ShowLoadingText", "Loading");
    return true;
}

bool LoadMenu::registerActions()
{
    registerAction(m_system, this, &LoadMenu::joinPassword, "JoinPassword", "Password");
    registerAction(m_system, this, &LoadMenu::cancelPassword, "CancelPassword", "Password");
    registerAction(m_system, this, &LoadMenu::continueLoading, "ContinueLoading", "");
    registerAction(m_system, this, &LoadMenu::cancelLoading, "CancelLoading", "");
    registerAction(m_system, this, &LoadMenu::failedToJoinAction, "FailedToJoin", "Join");
    registerAction(m_system, this, &LoadMenu::updateVersion, "UpdateVersion", "Join");
    return true;
}

// Clears what an earlier attempt left behind: both boxes, the progress and the Escape latch. The
// messages are reset before the load state is written, so the reset cannot undo the new state.
void LoadMenu::startLoading()
{
    messages.resetForGameStart();
    m_escapeRestartAsked = false;
    loadState = messages.loadState = JoinMessages::c_loadFromMenus;
    transitionEffect = c_transitionFromMenus;
    failedToJoin = 0;
    passwordRequest = 0;
    if (m_loadPercent != nullptr && m_system != nullptr)
        m_loadPercent->setFloat(m_system, 0.0f);
}

// The folder name serves both as lexicon key for the title and as search name for the level. If no
// level is found, the load picture stays as it was and loading starts all the same.
void LoadMenu::startHostLoading(const std::string& levelFolder)
{
    Locale& locale = Locale::instance();
    setEscapeHint(locale.getWString("LOADING_PRESS_ESCAPE_TO_CANCEL"));
    setLevelName(locale.getWString("BRIEFING_LOADING") + u" " + locale.getWString(levelFolder));
    if (LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr)
        if (MenuLevelRecord* level = levels->findLevel(levelFolder)) {
            levels->setCurrentLevel(level);
            setLoadPicture(level->loadPicture);
        }
    startLoading();
    if (MenuHost* menu = m_menu) {
        // cancelByRestart reads this game kind to pick the screen Escape leads to.
        menu->setStartingGame(SGHosted);
        menu->setRequestedMenuState(MSLoadMenu);
        menu->requestScreen(MSLoadMenu);
    }
}

void LoadMenu::setLevelName(const std::u16string& text) { setWideDataText(m_system, m_levelName, text); }
void LoadMenu::setEscapeHint(const std::u16string& text) { setWideDataText(m_system, m_escapeHint, text); }
void LoadMenu::setLoadPicture(const std::string& file) { setDataText(m_system, m_loadPicture, file); }

// The progress is kept only in the registered data, so this gives 0 before registerData has run.
float LoadMenu::getLoadPercent() const
{
    return m_loadPercent != nullptr && m_system != nullptr ? m_loadPercent->getFloat(m_system) : 0.0f;
}

bool LoadMenu::escapeHeld(float dt)
{
    if (io::inputDeviceManager == nullptr)
        return false;
    // The update has to come before the key is read; otherwise the key state would date from the
    // last sampling.
    io::inputDeviceManager->update(dt);
    io::IInputDevice* keyboard = io::inputDeviceManager->getDevice(io::IDFKeyboard);
    return keyboard != nullptr && keyboard->isKeyDown(io::IDKey_Escape);
}

void LoadMenu::cancelByRestart()
{
    MenuHost* menu = m_menu;
    // onLevelLoading can see Escape held in many calls in a row; the latch lets only the first ask
    // for a restart. Without a host the latch stays open, and startLoading opens it again for the
    // next load.
    if (m_escapeRestartAsked || menu == nullptr)
        return;
    m_escapeRestartAsked = true;
    // An empty std::function throws when called, so it is tested first; unset counts as not
    // internet.
    const bool internet = m_internetJoin && m_internetJoin();
    const int screen = JoinMessages::escapeInterface(menu->getStartingGame(), internet);
    DebugMessage(DTDebug, c_loadSource, __LINE__) << "CancelLoading: to interface " << screen;
    // A screen number of 3, for example, is passed as "+goToInterface 3".
    menu->application().restart(formatString("+goToInterface %d", screen), "");
}

void LoadMenu::onLevelLoading(float loadValue, float dt)
{
    // Escape is checked before anything else, so a cancelled call neither moves the progress nor
    // sets keepLoadingScreen.
    if (escapeHeld(dt)) {
        cancelByRestart();
        return;
    }
    keepLoadingScreen = true;
    // Keeps the shown progress within 0 and 1: 1.2 is stored as 1 and -0.1 as 0.
    if (m_loadPercent != nullptr && m_system != nullptr)
        m_loadPercent->setFloat(m_system, loadValue < 0.0f ? 0.0f : loadValue > 1.0f ? 1.0f : loadValue);
}

bool LoadMenu::joinPassword()
{
    // The typed text is read, kept for the join again and wiped from the field.
    const std::string typed = getDataText(m_system, m_passwordText);
    // Wiped before the check, so a refused password does not stay in the field either.
    setDataText(m_system, m_passwordText, "");
    // Refused as the host's box refuses it; the box stays for another try.
    if (!isPrintableText(typed)) {
        if (m_menu != nullptr)
            m_menu->showErrorText("ERROR_PASSWORD");
        return false;
    }
    m_password = typed;
    passwordRequest = 0;
    // JoinMessages decides whether this try still counts. On PRCancel, cancelLoading also clears
    // the password stored just above.
    if (messages.joinPassword() == JoinMessages::PRCancel)
        return cancelLoading();
    return true;
}

// Reading takes the request: after one join the first call gives true and the next false, so the
// host joins again only once.
bool LoadMenu::takeJoinPending()
{
    const bool pending = messages.joinPending;
    messages.joinPending = false;
    return pending;
}

// The common way back for cancelLoading and show. The two flags are cleared even without a host;
// the rest needs one.
void LoadMenu::backToFrontEnd()
{
    keepLoadingScreen = false;
    showLoadingText = false;
    MenuHost* menu = m_menu;
    if (menu == nullptr)
        return;
    menu->setRequestedMenuState(MSMainMenu);
    menu->requestScreen(MSMainMenu);
    menu->setStartingGame(SGNone);
    menu->application().setMenuActive(true);
    menu->application().setGroupVolume("Default", 0.0f);
    // Stopping comes first, as the reverse order would silence the menu music just started.
    menu->sounds().stopAllMusic();
    menu->sounds().playMusic(MKMenu);
}

// Also serves cancelPassword. The password is dropped so that a later join does not start with it.
bool LoadMenu::cancelLoading()
{
    DebugMessage(DTDebug, c_loadSource, __LINE__) << "CancelLoading";
    loadState = messages.loadState = JoinMessages::c_loadCancelled;
    m_password.clear();
    passwordRequest = 0;
    backToFrontEnd();
    return true;
}

// Closes the failure box and selects the cancel transition; the load state and the password are
// left alone.
bool LoadMenu::failedToJoinAction()
{
    failedToJoin = 0;
    DebugMessage(DTDebug, c_loadSource, __LINE__) << "CancelLoadingEffect";
    transitionEffect = c_transitionCancel;
    return true;
}

bool LoadMenu::continueLoading() { return true; }

bool LoadMenu::updateVersion()
{
    if (MenuHost* menu = m_menu)
        menu->application().startVersionUpdate();
    return true;
}

void LoadMenu::show(const JoinMessage& message)
{
    MenuHost* menu = m_menu;
    // JMNone means there is nothing to tell: no box, no sound, and the player stays on the current
    // screen.
    if (menu == nullptr || message.kind == JoinMessage::JMNone)
        return;
    switch (message.kind) {
    // Only the big error takes the message's free text along; the other kinds pass just the key.
    case JoinMessage::JMBigError: menu->showBigError(message.key, message.text); break;
    case JoinMessage::JMErrorText2: menu->showErrorText2(message.key); break;
    case JoinMessage::JMInfoText3: menu->showInfoText3(message.key); break;
    default: menu->showErrorText(message.key); break;
    }
    menu->sounds().playMenuSound(9);
    backToFrontEnd();
}

void LoadMenu::cancelMultiplayer(int reason, const std::string& text)
{
    const JoinMessage message = messages.cancelMultiplayer(reason, text);
    // Copied after the call, because deciding on the message may change the state, and before show
    // leaves the loading screen.
    loadState = messages.loadState;
    show(message);
}

void LoadMenu::showDisconnectMessage(int reason, const std::string& text)
{
    const JoinMessage message = messages.showDisconnectMessage(reason, text);
    loadState = messages.loadState;
    show(message);
}

} // namespace tovi::tw
