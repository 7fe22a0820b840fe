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

const Vec3& Setup::getBeforeSpawnCameraPosition(int32_t team) { return m_session.getBeforeSpawnCameraPosition(team); }

void Setup::setViewDistance(float distance)
{
    if (m_menuOptions) {
        // A maximum of -1 means the level being loaded has not set its distance yet, so only the
        // first call after beginLevelSettings is recorded. With calls of 500 and then 300, the
        // maximum stays 500 while the renderer ends at 300.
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
    // Kept so that endLevelSettings can put it back when the level's settings never call
    // setViewDistance.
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
    // The values are kept here as well, because there may be no drawer to take them and
    // limitNameTagDistance compares against them later.
    m_clientShell.m_nameTagDistance = distance;
    m_clientShell.m_nameTagScope = scope;
    if (NameTagDrawer* tags = getNameTagDrawer())
        tags->setDistances(distance, scope);
}

bool Setup::initSound()
{
    void* handle = getWindow() != nullptr ? getWindow()->getHandle() : nullptr;
    return getSoundSetup()->initSound(handle);
}

int Setup::getGameMode() const
{
    // Only a single player mode is reported as a server on a dedicated launch; other modes pass
    // through unchanged.
    return m_launch.m_dedicated && m_session.m_gameMode == GMSingle ? GMServer : m_session.m_gameMode;
}

bool Setup::changeLevel(const LevelRecord& level)
{
    // A refused level ends here with false, before anything is run.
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
    // Each value can only go down, independently of the other: 100 and 20 limited by 60 and 30
    // become 60 and 20. The lowered values are stored, so a later, looser limit does not raise
    // them again.
    setNameTagDistance(std::min(m_clientShell.m_nameTagDistance, distance),
                       std::min(m_clientShell.m_nameTagScope, scope));
}

} // namespace tovi::tw
