// Application properties the console and menus change, the game pause and
// the menu's start state.
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SoundSetup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_setupPropertiesSource = "TWMainNewRend\\Setup";
constexpr int32_t c_gameStateNoPause = 2;
constexpr int32_t c_gameStateWaiting = 3;

// The state the game had when it was paused (one game is paused at a time).
int32_t g_statusBeforePause = 0;

int teamIndex(int team) { return team <= 1 ? 0 : 1; }

} // namespace

void Setup::setBeforeSpawnCameraPosition(int team, const Vec3& position)
{
    m_session.m_beforeSpawnCamera[teamIndex(team)] = position;
}

const Vec3& Setup::getBeforeSpawnCameraPosition(int32_t team) { return m_session.m_beforeSpawnCamera[teamIndex(team)]; }

void Setup::setViewDistance(float distance)
{
    if (m_menuOptions) {
        float& levelMax = m_menuOptions->values.video.levelMaxViewDistance;
        if (levelMax == -1.0f)
            levelMax = distance;
    }
    getRenderSetup()->setViewDistance(distance);
}

void Setup::beginLevelSettings()
{
    if (!m_menuOptions)
        return;
    float& levelMax = m_menuOptions->values.video.levelMaxViewDistance;
    m_maxViewDistanceBeforeLevel = levelMax;
    levelMax = -1.0f;
}

void Setup::endLevelSettings()
{
    if (m_menuOptions && m_menuOptions->values.video.levelMaxViewDistance == -1.0f)
        m_menuOptions->values.video.levelMaxViewDistance = m_maxViewDistanceBeforeLevel;
}

float Setup::getViewDistance() const { return getRenderSetup()->getViewDistance(); }

void Setup::setEnvironmentMaps(bool on)
{
    m_clientShell.m_environmentMaps = on;
    kov2::geom::setEnvironmentMapsEnabled(on);
}

void Setup::setNameTagDistance(float distance, float scope)
{
    m_clientShell.m_nameTagDistance = distance;
    m_clientShell.m_nameTagScope = scope;
    if (NameTagDrawer* tags = getNameTagDrawer())
        tags->setDistances(distance, scope);
}

bool Setup::toggleGamePause(bool outputMessage)
{
    DebugMessage(DTDebug, c_setupPropertiesSource, __LINE__) << "toggleGamePause; outputmessage=" << outputMessage;
    if (m_game == nullptr)
        return false;
    const int32_t state = m_game->getGameState();
    if (state == c_gameStateNoPause)
        return false;
    if (!m_session.m_togglePause) {
        DebugMessage(DTDebug, c_setupPropertiesSource, __LINE__) << "toggleGamePause; setting m_togglePause to true";
        m_session.m_togglePause = true;
        m_session.m_pauseOutputMessage = outputMessage;
        return true;
    }
    // The game is between rounds: the request waits for the next frame.
    if (state == c_gameStateWaiting)
        return true;
    DebugMessage(DTDebug, c_setupPropertiesSource, __LINE__) << "toggleGamePause; setting m_togglePause to false";
    m_session.m_togglePause = false;
    float volume = 0.0f;
    if (state == c_gameStatePaused) {
        DebugMessage(DTDebug, c_setupPropertiesSource, __LINE__)
            << "toggleGamePause; was paused, resetting to previous game status";
        m_game->setGameState(g_statusBeforePause);
        volume = m_clientShell.m_soundOptionsVolume * 0.01f;
        DebugMessage(DTDebug, c_setupPropertiesSource, __LINE__) << "GroupVolumeManager::setVolume: " << volume;
    } else {
        DebugMessage(DTDebug, c_setupPropertiesSource, __LINE__) << "toggleGamePause; pausing";
        g_statusBeforePause = state;
        m_game->setGameState(c_gameStatePaused);
        DebugMessage(DTDebug, c_setupPropertiesSource, __LINE__) << "GroupVolumeManager::setVolume(0.0f)";
    }
    getSoundSetup()->setGroupVolume("Default", volume);
    return true;
}

bool Setup::initSound()
{
    void* handle = m_window ? m_window->getHandle() : nullptr;
    return getSoundSetup()->initSound(handle);
}

bool Setup::initVoiceManager() { return getSoundSetup()->initVoiceManager(); }

void Setup::updateSound(float seconds) { getSoundSetup()->updateSound(seconds); }

void Setup::shutdownSound() { getSoundSetup()->shutdownSound(); }

int Setup::getGameMode() const
{
    return m_launch.m_dedicated && m_session.m_gameMode == GMSingle ? GMServer : m_session.m_gameMode;
}

bool Setup::changeLevel(const LevelRecord& level)
{
    if (!m_serverShell.setNextLevelChecked(level))
        return false;
    m_serverShell.runNextLevel();
    return true;
}

void Setup::onRemoteAdminEnabled(const std::string& password)
{
    m_serverShell.m_remoteAdminPassword = password;
    m_serverShell.m_remoteAdminEnabled = true;
}

void Setup::limitNameTagDistance(float distance, float scope)
{
    setNameTagDistance(std::min(m_clientShell.m_nameTagDistance, distance),
                       std::min(m_clientShell.m_nameTagScope, scope));
}

} // namespace tovi::tw
