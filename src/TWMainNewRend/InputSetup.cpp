// Input set-up, the input samples of each frame and the application's keys.
// Steps that act on the menus, the HUD, the chat line, the terrain editor or
// the player's vehicle come with those.
#include <new>

#include "AITools/IAIDebugTool.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Io/ScriptedInput.h"
#include "Engine/ToolTerrain/TerrainEditor.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "Platform/PlatformTime.h"
#include "TWMenu/ControlsMenu.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TWMainNewRend/InGamePanels.h"
#include "TWMainNewRend/InputSetup.h"
#include "TWMainNewRend/MenuPointer.h"
#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/ToolManager.h"
#include "TWMainNewRend/TypedChars.h"
#include "TWThreadedInput/ThreadedInput.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_inputSetupSource = "TWMainNewRend\\InputSetup";
constexpr int c_allDevices = 63; // mouse, keyboard and game controllers 0 to 3
constexpr int32_t c_sampleSlots = 1024;
constexpr int c_deviceRetries = 5;
constexpr uint32_t c_deviceRetryMilliseconds = 500;

struct DeviceLine {
    int bit;
    const char* text;
};
constexpr DeviceLine c_deviceLines[] = {
    {io::IDFMouse, "MouseDevice is initialized"},
    {io::IDFKeyboard, "KeyboardDevice is initialized"},
    {io::IDFGameController_0, "GameController_0_Device is initialized"},
    {io::IDFGameController_1, "GameController_1_Device is initialized"},
    {io::IDFGameController_2, "GameController_2_Device is initialized"},
    {io::IDFGameController_3, "GameController_3_Device is initialized"},
};

// Every value to 0; which inputs the record has stays.
template <class Record>
void clearValues(Record& record)
{
    for (float& value : record.values)
        value = 0.0f;
}

// The window's typed characters since the last call.
std::string takeChatCharacters()
{
    std::string typed;
    for (char c = readTypedChar(); c != 0; c = readTypedChar())
        typed += c;
    return typed;
}

} // namespace

bool InputSetup::tryInitInput()
{
    const int wanted = m_app.launchOptions().m_dedicated ? int(io::IDFKeyboard) : c_allDevices;
    DebugMessage(DTDebug, c_inputSetupSource, __LINE__) << "tryInitInput";
    if (!m_app.window().waitForWindowFocus())
        return false;
    if (io::inputDeviceManager == nullptr) {
        DebugMessage(DTError, c_inputSetupSource, __LINE__) << "No input device manager";
        return false;
    }
    const int devices = initInputDevices(wanted);
    if (devices == io::IDFNone)
        return false;
    // A script's text is typed as the window's would be.
    if (auto* scripted = dynamic_cast<io::ScriptedInputDeviceManager*>(io::inputDeviceManager))
        scripted->setTextSink(&writeTypedChar);
    DebugMessage(DTDebug, c_inputSetupSource, __LINE__) << "InitInpu okt";
    for (const DeviceLine& line : c_deviceLines)
        if ((devices & line.bit) != 0)
            DebugMessage(DTDebug, c_inputSetupSource, __LINE__) << line.text;

    m_app.inputState().m_threadedInput.reset(new (std::nothrow) ThreadedInput(float(InputState::c_sampleRate), c_sampleSlots));
    if (m_app.inputState().m_threadedInput == nullptr) {
        DebugMessage(DTError, c_inputSetupSource, __LINE__) << "Failed to create mThreadedInput";
        return false;
    }
    m_app.inputState().m_tickLength = 1.0f / m_app.inputState().m_threadedInput->getRate();
    return true;
}

int InputSetup::initInputDevices(int wanted)
{
    io::InputDeviceFlags devices = io::InputDeviceFlags(wanted);
    io::inputDeviceManager->init(devices);
    if (devices != io::IDFNone)
        return devices;
    DebugMessage(DTDebug, c_inputSetupSource, __LINE__) << "failed to init any inputDevices, try again";
    void (*sleepFor)(uint32_t) =
        m_app.inputState().m_inputRetrySleep != nullptr ? m_app.inputState().m_inputRetrySleep : &platform::sleepMilliseconds;
    for (int attempt = 0; attempt < c_deviceRetries; ++attempt) {
        sleepFor(c_deviceRetryMilliseconds);
        if (!m_app.window().waitForWindowFocus())
            return io::IDFNone;
        devices = io::InputDeviceFlags(wanted);
        io::inputDeviceManager->init(devices);
        if (devices != io::IDFNone)
            return devices;
    }
    return io::IDFNone;
}

void InputSetup::releaseInput()
{
    m_app.inputState().m_threadedInput.reset();
    if (io::inputDeviceManager != nullptr) {
        io::inputDeviceManager->release();
        io::inputDeviceManager = nullptr;
    }
}

bool InputSetup::pollInput()
{
    m_app.inputState().m_sampleCount = 0;
    if (m_app.inputState().m_threadedInput == nullptr)
        return true;
    m_app.inputState().m_sampleCount = m_app.inputState().m_threadedInput->getNumPendingInputs();
    if (tool::TerrainEditor::isEnabled()) {
        pollTerrainEditorInput();
        return true;
    }
    // A record that cannot be read is handled with the values it already holds.
    io::GameInput gameInput;
    io::PlayerInput playerInput;
    for (int sample = 0; sample < m_app.inputState().m_sampleCount; ++sample) {
        if (!m_app.inputState().m_threadedInput->getGameInput(gameInput))
            DebugMessage(DTError, c_inputSetupSource, __LINE__) << "Failed to get gameInput";
        handleGameKeys(gameInput);
        m_app.clientShell().menuPreview().setGameInput(gameInput);
        if (TWMenu* menu = m_app.clientShell().getMenuHost(); menu != nullptr && !m_app.isConsoleShown()) {
            menu->handleMouse(gameInput);
            menu->setGameInput(gameInput);
        }
        if (!m_app.isConsoleShown() && !m_app.clientShell().isMenuShown()) {
            for (int playerId : m_app.localPlayerIds()) {
                if (!m_app.inputState().m_threadedInput->getPlayerInput(playerInput, playerId))
                    DebugMessage(DTError, c_inputSetupSource, __LINE__) << "Failed to get playerInput";
                if (playerId == m_app.localPlayerIds().front()) {
                    handleToolInput(playerInput, gameInput, playerId);
                    m_app.panels().handlePlayerKeys(playerInput);
                }
                filterPlayerInput(playerInput, playerId);
            }
        }
        m_app.inputState().m_threadedInput->nextSample();
    }
    return true;
}

// The editor's camera flies on every sample; the first local player's input
// goes to the game as well.
void InputSetup::pollTerrainEditorInput()
{
    io::GameInput gameInput;
    io::PlayerInput playerInput;
    for (int sample = 0; sample < m_app.inputState().m_sampleCount; ++sample) {
        if (!m_app.localPlayerIds().empty()) {
            const int playerId = m_app.localPlayerIds().front();
            if (!m_app.inputState().m_threadedInput->getPlayerInput(playerInput, playerId))
                DebugMessage(DTError, c_inputSetupSource, __LINE__) << "Failed to get playerInput";
            if (m_app.getGame() != nullptr)
                m_app.getGame()->addPlayerInput(playerId, playerInput);
        }
        if (!m_app.inputState().m_threadedInput->getGameInput(gameInput))
            DebugMessage(DTError, c_inputSetupSource, __LINE__) << "Failed to get gameInput";
        handleGameKeys(gameInput);
        tool::TerrainEditor::update(playerInput, gameInput, m_app.inputState().m_tickLength);
        if (world::objectManager != nullptr && world::objectManager->getCamera() != nullptr)
            world::objectManager->getCamera()->setAbsoluteMatrix(tool::TerrainEditor::getCameraMatrix());
        m_app.inputState().m_threadedInput->nextSample();
    }
}

// The editor tools take the first local player's sample before the game
// does: a tool that holds the mouse clears it. The AI's debug tools take it
// while their switches are on.
void InputSetup::handleToolInput(io::PlayerInput& playerInput, io::GameInput& gameInput, int playerId)
{
    world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerById(playerId) : nullptr;
    toolManager().handleInput(m_app.inputState().m_tickLength, playerInput, gameInput, player, viewCameraObjectOf(player));
    const bool on[] = {m_app.clientShell().m_aiPathfindingDebuggingActive, m_app.clientShell().m_aiSensingDebuggingActive};
    IAIDebugTool* const tools[] = {AI::getPathfindingDebugTool(), AI::getSensingDebugTool()};
    for (int i = 0; i < 2; ++i)
        if (on[i] && tools[i] != nullptr) {
            tools[i]->setPlayer(player);
            tools[i]->handleInput(m_app.inputState().m_tickLength, playerInput, gameInput, viewCameraObjectOf(player));
            tools[i]->update(m_app.inputState().m_tickLength);
        }
}

void InputSetup::handleGameKeys(io::GameInput& input)
{
    if (m_app.inputState().m_suppressionCounter > 0) {
        clearValues(input);
        --m_app.inputState().m_suppressionCounter;
        return;
    }
    // The controls screen takes the sample while it waits for a binding.
    if (m_app.clientShell().isMenuShown() && !m_app.isConsoleShown())
        if (TWMenu* menu = m_app.clientShell().getMenuHost(); menu != nullptr && menu->menuComponents() != nullptr)
            if (Controls* controls = menu->menuComponents()->controls();
                controls != nullptr && controls->m_bindings.m_waitForKey && controls->captureInput()) {
                clearValues(input);
                return;
            }
    TWMenu* menu = m_app.clientShell().getMenuHost();
    if (m_app.isConsoleShown()) {
        io::mainConsole->handleNavigationInput(input);
    } else if (menu != nullptr && menu->isChatBoxOpen()) {
        // The chat line takes the typed characters; the Enter that sends it
        // acts on nothing for the next 5 samples.
        // The window types only printable characters: Backspace and Enter
        // are the keys' game inputs.
        std::string typed = m_chatOpenedThisSample ? std::string() : takeChatCharacters();
        if (input.isActive(io::GIBack))
            typed += '\b';
        if (input.isActive(io::GIEnter))
            typed += '\r';
        if (m_chatOpenedThisSample)
            discardTypedChars();
        m_chatOpenedThisSample = false;
        clearValues(input);
        if (menu->typeChat(typed))
            m_app.inputState().m_suppressionCounter = 5;
        return;
    } else if (!m_app.clientShell().isMenuShown() && hasLocalPlayer() && !toolManager().isAnyToolActive() &&
               !tool::TerrainEditor::isEnabled()) {
        handleLocalPlayerKeys(input);
    }
    if (m_app.getGame() != nullptr)
        m_app.panels().showRoundEndDebriefing();
    io::mainConsole->handleScriptKeys(input);
    if (input.isActive(io::GIToggleConsole) && isConsoleToggleAllowed()) {
        m_app.setConsoleShown(!m_app.isConsoleShown());
        discardTypedChars();
    }
    if (input.isActive(io::GIQuit))
        m_app.setQuit();
}

bool InputSetup::hasLocalPlayer() const
{
    return !m_app.localPlayerIds().empty() && world::playerManager != nullptr &&
           world::playerManager->getPlayerById(m_app.localPlayerIds().front()) != nullptr;
}

void InputSetup::handleLocalPlayerKeys(const io::GameInput& input)
{
    // The chat, scoreboard, map vote and tooltip keys come with the HUD.
    if (TWMenu* menu = m_app.clientShell().getMenuHost(); menu != nullptr && menu->inGameComponents() != nullptr &&
        (input.isActive(io::GISayAll) || input.isActive(io::GISayTeam))) {
        menu->openChatBox(!input.isActive(io::GISayAll));
        m_chatOpenedThisSample = true;
        return;
    }
    m_app.panels().handleKeys(input);
    if (input.isActive(io::GIScreenShot)) {
        DebugMessage(DTDebug, c_inputSetupSource, __LINE__) << "ScreenShot";
        // The render set-up takes the picture at the end of the next drawn frame.
        if (RenderSetup* render = m_app.getRenderSetup())
            render->screenshots().m_request = true;
    }
}

bool InputSetup::isConsoleToggleAllowed() const { return m_app.launchOptions().m_dedicated && m_app.getGame() != nullptr; }

void filterPanelClicks(io::PlayerInput& input, bool pointerShown, bool& held)
{
    const bool pressed = input.getInput(io::PIFire) != 0.0f || input.getInput(io::PIAltFire) != 0.0f;
    held = pressed && (pointerShown || held);
    if (pointerShown || held) {
        input.setInput(io::PIFire, 0.0f);
        input.setInput(io::PIAltFire, 0.0f);
    }
}

void InputSetup::filterPlayerInput(io::PlayerInput& input, int playerId)
{
    if (m_app.inputState().m_suppressionCounter > 0) {
        clearValues(input);
        --m_app.inputState().m_suppressionCounter;
        return;
    }
    // While the chat line is open the soldier only looks around.
    if (TWMenu* menu = m_app.clientShell().getMenuHost(); menu != nullptr && menu->isChatBoxOpen()) {
        const float lookX = input.getInput(io::PIMouseLookX), lookY = input.getInput(io::PIMouseLookY);
        clearValues(input);
        input.setInput(io::PIMouseLookX, lookX);
        input.setInput(io::PIMouseLookY, lookY);
    }
    // A panel showing the menus' pointer has the mouse: moving to its
    // buttons turns no view and clicking them fires no weapon.
    const bool pointerShown = m_app.pointer().menuPointerShown();
    if (pointerShown)
        for (int channel : {io::PIMouseLookX, io::PIMouseLookY})
            input.setInput(channel, 0.0f);
    filterPanelClicks(input, pointerShown, m_app.inputState().m_panelClickHeld);
    if (m_app.getGame() != nullptr)
        m_app.getGame()->addPlayerInput(playerId, input);
}

void InputSetup::setPlayerControlMap(const std::string& name, int playerId)
{
    if (m_app.inputState().m_threadedInput != nullptr)
        m_app.inputState().m_threadedInput->addPlayerControlMap(name, playerId);
}

void InputSetup::setSystemKeysBlocked(bool)
{
    // Only a full-screen display has system keys to keep away; there is none.
}

} // namespace tovi::tw
