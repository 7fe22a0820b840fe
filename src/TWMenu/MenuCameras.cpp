// The menu host's part in the placed cameras: the application's input
// handling steps and toggles through the in-game components' selection.
#include "Engine/Core/Locale.h"
#include "TWMenu/CameraSelection.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/PanelGame.h"
#include "TWMenu/Radio.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

namespace {
// The radio's "called for artillery" message.
constexpr int c_artilleryRadioMessage = 59;
} // namespace

bool TWMenu::toggleCamera()
{
    // The fade is set only after a camera was really selected; without the in-game components or a
    // selectable camera the call answers false and leaves it as it was.
    if (!m_inGameComponents || !m_inGameComponents->cameras().selectCamera(true))
        return false;
    m_cameraFade = 1;
    return true;
}

bool TWMenu::nextCamera()
{
    // Unlike in toggleCamera, the fade is set before the outcome is known, so it becomes 1 even
    // when the answer is false.
    m_cameraFade = 1;
    return m_inGameComponents && m_inGameComponents->cameras().nextCamera();
}

bool TWMenu::previousCamera()
{
    m_cameraFade = 1;
    return m_inGameComponents && m_inGameComponents->cameras().previousCamera();
}

bool TWMenu::isCameraViewAvailable()
{
    return m_inGameComponents && m_inGameComponents->cameras().isCameraViewAvailable();
}

void TWMenu::clearCameraSelected()
{
    if (m_inGameComponents)
        m_inGameComponents->cameras().clearCameraSelected();
}

void TWMenu::setCameraTimer(int value)
{
    // Every value is stored, but only 0 also resets the game's camera target: 5 just sets the
    // timer, 0 sets it and passes -1.
    m_cameraTimer = value;
    if (IPanelGame* game = m_app.panelGame(); game != nullptr && value == 0)
        game->setCameraTarget(-1);
}

void TWMenu::playerCalledForArtillery()
{
    IPanelGame* game = m_app.panelGame();
    int id = 0, team = 0;
    // The null test must come before localPlayer, which fills in the team the notice below needs;
    // without a local player neither notice nor radio message goes out.
    if (!m_inGameComponents || game == nullptr || !game->localPlayer(id, team))
        return;
    m_inGameComponents->hudMessages().gameInfoMessage(
        kov2::Locale::instance().getWString("PLAYER_CALLED_FOR_ARTILLERY"), team);
    m_inGameComponents->radio().sendRadioMessage(c_artilleryRadioMessage);
}

} // namespace tovi::tw
