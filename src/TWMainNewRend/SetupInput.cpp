// Input set-up, the input samples of each frame and the application's keys.
// Steps that act on the menus, the HUD, the chat line, the terrain editor or
// the player's vehicle come with those.
#include <new>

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

constexpr const char* c_setupInputSource = "TWMainNewRend\\SetupInput";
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

bool Setup::tryInitInput()
{
    const int wanted = m_launch.m_dedicated ? int(io::IDFKeyboard) : c_allDevices;
    DebugMessage(DTDebug, c_setupInputSource, __LINE__) << "tryInitInput";
    if (!waitForWindowFocus())
        return false;
    if (io::inputDeviceManager == nullptr) {
        DebugMessage(DTError, c_setupInputSource, __LINE__) << "No input device manager";
        return false;
    }
    const int devices = initInputDevices(wanted);
    if (devices == io::IDFNone)
        return false;
    // A script's text is typed as the window's would be.
    if (auto* scripted = dynamic_cast<io::ScriptedInputDeviceManager*>(io::inputDeviceManager))
        scripted->setTextSink(&writeTypedChar);
    DebugMessage(DTDebug, c_setupInputSource, __LINE__) << "InitInpu okt";
    for (const DeviceLine& line : c_deviceLines)
        if ((devices & line.bit) != 0)
            DebugMessage(DTDebug, c_setupInputSource, __LINE__) << line.text;

    m_inputState.m_threadedInput.reset(new (std::nothrow) ThreadedInput(float(c_inputSampleRate), c_sampleSlots));
    if (m_inputState.m_threadedInput == nullptr) {
        DebugMessage(DTError, c_setupInputSource, __LINE__) << "Failed to create mThreadedInput";
        return false;
    }
    m_inputState.m_tickLength = 1.0f / m_inputState.m_threadedInput->getRate();
    return true;
}

int Setup::initInputDevices(int wanted)
{
    io::InputDeviceFlags devices = io::InputDeviceFlags(wanted);
    io::inputDeviceManager->init(devices);
    if (devices != io::IDFNone)
        return devices;
    DebugMessage(DTDebug, c_setupInputSource, __LINE__) << "failed to init any inputDevices, try again";
    void (*sleepFor)(uint32_t) =
        m_inputState.m_inputRetrySleep != nullptr ? m_inputState.m_inputRetrySleep : &platform::sleepMilliseconds;
    for (int attempt = 0; attempt < c_deviceRetries; ++attempt) {
        sleepFor(c_deviceRetryMilliseconds);
        if (!waitForWindowFocus())
            return io::IDFNone;
        devices = io::InputDeviceFlags(wanted);
        io::inputDeviceManager->init(devices);
        if (devices != io::IDFNone)
            return devices;
    }
    return io::IDFNone;
}

void Setup::releaseInput()
{
    m_inputState.m_threadedInput.reset();
    if (io::inputDeviceManager != nullptr) {
        io::inputDeviceManager->release();
        io::inputDeviceManager = nullptr;
    }
}

bool Setup::pollInput()
{
    m_inputState.m_sampleCount = 0;
    if (m_inputState.m_threadedInput == nullptr)
        return true;
    m_inputState.m_sampleCount = m_inputState.m_threadedInput->getNumPendingInputs();
    if (tool::TerrainEditor::isEnabled()) {
        pollTerrainEditorInput();
        return true;
    }
    // A record that cannot be read is handled with the values it already holds.
    io::GameInput gameInput;
    io::PlayerInput playerInput;
    for (int sample = 0; sample < m_inputState.m_sampleCount; ++sample) {
        if (!m_inputState.m_threadedInput->getGameInput(gameInput))
            DebugMessage(DTError, c_setupInputSource, __LINE__) << "Failed to get gameInput";
        handleGameKeys(gameInput);
        m_clientShell.menuPreview().setGameInput(gameInput);
        if (TWMenu* menu = m_clientShell.getMenuHost(); menu != nullptr && !isConsoleShown()) {
            menu->handleMouse(gameInput);
            menu->setGameInput(gameInput);
        }
        if (!isConsoleShown() && !m_clientShell.isMenuShown()) {
            for (int playerId : m_inputState.m_localPlayerIds) {
                if (!m_inputState.m_threadedInput->getPlayerInput(playerInput, playerId))
                    DebugMessage(DTError, c_setupInputSource, __LINE__) << "Failed to get playerInput";
                if (playerId == m_inputState.m_localPlayerIds.front()) {
                    handleToolInput(playerInput, gameInput, playerId);
                    m_panels->handlePlayerKeys(playerInput);
                }
                filterPlayerInput(playerInput, playerId);
            }
        }
        m_inputState.m_threadedInput->nextSample();
    }
    return true;
}

// The editor's camera flies on every sample; the first local player's input
// goes to the game as well.
void Setup::pollTerrainEditorInput()
{
    io::GameInput gameInput;
    io::PlayerInput playerInput;
    for (int sample = 0; sample < m_inputState.m_sampleCount; ++sample) {
        if (!m_inputState.m_localPlayerIds.empty()) {
            const int playerId = m_inputState.m_localPlayerIds.front();
            if (!m_inputState.m_threadedInput->getPlayerInput(playerInput, playerId))
                DebugMessage(DTError, c_setupInputSource, __LINE__) << "Failed to get playerInput";
            if (m_game != nullptr)
                m_game->addPlayerInput(playerId, playerInput);
        }
        if (!m_inputState.m_threadedInput->getGameInput(gameInput))
            DebugMessage(DTError, c_setupInputSource, __LINE__) << "Failed to get gameInput";
        handleGameKeys(gameInput);
        tool::TerrainEditor::update(playerInput, gameInput, m_inputState.m_tickLength);
        if (world::objectManager != nullptr && world::objectManager->getCamera() != nullptr)
            world::objectManager->getCamera()->setAbsoluteMatrix(tool::TerrainEditor::getCameraMatrix());
        m_inputState.m_threadedInput->nextSample();
    }
}

// The editor tools take the first local player's sample before the game
// does: a tool that holds the mouse clears it.
void Setup::handleToolInput(io::PlayerInput& playerInput, io::GameInput& gameInput, int playerId)
{
    world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerById(playerId) : nullptr;
    toolManager().handleInput(m_inputState.m_tickLength, playerInput, gameInput, player, viewCameraObjectOf(player));
}

void Setup::handleGameKeys(io::GameInput& input)
{
    if (m_inputState.m_suppressionCounter > 0) {
        clearValues(input);
        --m_inputState.m_suppressionCounter;
        return;
    }
    // The controls screen takes the sample while it waits for a binding.
    if (m_clientShell.isMenuShown() && !isConsoleShown())
        if (TWMenu* menu = m_clientShell.getMenuHost(); menu != nullptr && menu->menuComponents() != nullptr)
            if (Controls* controls = menu->menuComponents()->controls();
                controls != nullptr && controls->m_bindings.m_waitForKey && controls->captureInput()) {
                clearValues(input);
                return;
            }
    TWMenu* menu = m_clientShell.getMenuHost();
    if (isConsoleShown()) {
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
            m_inputState.m_suppressionCounter = 5;
        return;
    } else if (!m_clientShell.isMenuShown() && hasLocalPlayer() && !toolManager().isAnyToolActive() &&
               !tool::TerrainEditor::isEnabled()) {
        handleLocalPlayerKeys(input);
    }
    if (m_game != nullptr)
        m_panels->showRoundEndDebriefing();
    io::mainConsole->handleScriptKeys(input);
    if (input.isActive(io::GIToggleConsole) && isConsoleToggleAllowed()) {
        setConsoleShown(!isConsoleShown());
        discardTypedChars();
    }
    if (input.isActive(io::GIQuit))
        m_quit = true;
}

bool Setup::hasLocalPlayer() const
{
    return !m_inputState.m_localPlayerIds.empty() && world::playerManager != nullptr &&
           world::playerManager->getPlayerById(m_inputState.m_localPlayerIds.front()) != nullptr;
}

void Setup::handleLocalPlayerKeys(const io::GameInput& input)
{
    // The chat, scoreboard, map vote and tooltip keys come with the HUD.
    if (TWMenu* menu = m_clientShell.getMenuHost(); menu != nullptr && menu->inGameComponents() != nullptr &&
        (input.isActive(io::GISayAll) || input.isActive(io::GISayTeam))) {
        menu->openChatBox(!input.isActive(io::GISayAll));
        m_chatOpenedThisSample = true;
        return;
    }
    m_panels->handleKeys(input);
    if (input.isActive(io::GIScreenShot)) {
        DebugMessage(DTDebug, c_setupInputSource, __LINE__) << "ScreenShot";
        // The render set-up takes the picture at the end of the next drawn frame.
        if (RenderSetup* render = getRenderSetup())
            render->screenshots().m_request = true;
    }
}

bool Setup::isConsoleToggleAllowed() const { return m_launch.m_dedicated && m_game != nullptr; }

void Setup::filterPlayerInput(io::PlayerInput& input, int playerId)
{
    if (m_inputState.m_suppressionCounter > 0) {
        clearValues(input);
        --m_inputState.m_suppressionCounter;
        return;
    }
    // While the chat line is open the soldier only looks around.
    if (TWMenu* menu = m_clientShell.getMenuHost(); menu != nullptr && menu->isChatBoxOpen()) {
        const float lookX = input.getInput(io::PIMouseLookX), lookY = input.getInput(io::PIMouseLookY);
        clearValues(input);
        input.setInput(io::PIMouseLookX, lookX);
        input.setInput(io::PIMouseLookY, lookY);
    }
    // A panel showing the menus' pointer has the mouse: moving to its
    // buttons turns no view and clicking them fires no weapon.
    if (m_pointer->menuPointerShown())
        for (int channel : {io::PIMouseLookX, io::PIMouseLookY, io::PIFire, io::PIAltFire})
            input.setInput(channel, 0.0f);
    if (m_game != nullptr)
        m_game->addPlayerInput(playerId, input);
}

void Setup::setPlayerControlMap(const std::string& name, int playerId)
{
    if (m_inputState.m_threadedInput != nullptr)
        m_inputState.m_threadedInput->addPlayerControlMap(name, playerId);
}

void Setup::setSystemKeysBlocked(bool)
{
    // Only a full-screen display has system keys to keep away; there is none.
}

} // namespace tovi::tw
