/*
 * Chooses a camera from the game's list, tells the game to view from it and hands the HUD its
 * owner and time left. Stepping only changes the stored id and then leaves the checks and the
 * switch to selectCamera. The id and the shown flag are separate state: the id says where stepping
 * continues, the flag whether a toggle turns the view off. Each operation fetches the list anew
 * and finds the camera by id, so no pointer into it outlives a call.
 */
#include "TWMenu/CameraSelection.h"

#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace cameraLocal {

constexpr const char* c_cameraSource = "TWMenu\\Camera";

} // namespace cameraLocal
} // namespace

using namespace cameraLocal;

void CameraSelection::deselect()
{
    DebugMessage(DTDebug, c_cameraSource, __LINE__) << "Deselecting camera";
    m_game.setCameraTarget(-1);
    // Id 0 makes the next selection start again from the list instead of searching for the old
    // camera.
    m_selectedId = 0;
    m_selected = false;
}

bool CameraSelection::selectCamera(bool toggle)
{
    DebugMessage(DTDebug, c_cameraSource, __LINE__) << "SelectCamera()";
    const std::vector<PanelCamera> cameras = m_game.cameras();
    int localId = -1, localTeam = 0;
    if (!m_game.localPlayer(localId, localTeam) || cameras.empty())
        return false;
    const PanelCamera* found = nullptr;
    for (const PanelCamera& camera : cameras) {
        // With no id stored, the first camera of the local player's team is taken; otherwise only
        // the stored id matches.
        if (m_selectedId == 0 && camera.team == localTeam) {
            m_selectedId = camera.id;
            found = &camera;
            break;
        }
        if (m_selectedId != 0 && camera.id == m_selectedId) {
            found = &camera;
            break;
        }
    }
    // A toggle on a shown camera, an id no longer listed and a negative time left all end in
    // deselecting. A time left of exactly 0 still passes.
    if ((m_selected && toggle) || found == nullptr || found->timeLeft < 0.0f) {
        deselect();
        return false;
    }
    PanelPlayer owner;
    if (!m_game.findPanelPlayer(found->owner, owner) || owner.team != localTeam)
        return false;
    // The cast drops the fraction, so 12.9 seconds reach the HUD as 12.
    if (m_timerText)
        m_timerText(m_game.lexiconText("SCOUT") + u" " + widenString(owner.name) + u": ", int(found->timeLeft));
    if (m_game.setCameraTarget(found->id))
        DebugMessage(DTDebug, c_cameraSource, __LINE__) << "camera selected";
    m_selected = true;
    return true;
}

bool CameraSelection::step(bool forward)
{
    const std::vector<PanelCamera> cameras = m_game.cameras();
    int localId = -1, localTeam = 0;
    const bool local = m_game.localPlayer(localId, localTeam);
    if (m_selectedId == 0 && !cameras.empty() && local) {
        // With nothing selected, stepping forward begins at the front of the list and stepping
        // backward at the back.
        const PanelCamera& end = forward ? cameras.front() : cameras.back();
        if (end.team == localTeam) {
            m_selectedId = end.id;
            return selectCamera(false);
        }
    }
    if (cameras.size() <= 1)
        return false;
    if (forward)
        DebugMessage(DTDebug, c_cameraSource, __LINE__)
            << "Looking for selected camera... Number of cameras: " << cameras.size();
    const int count = int(cameras.size());
    for (int n = 0; n < count; ++n) {
        const int i = forward ? n : count - 1 - n;
        const PanelCamera& camera = cameras[size_t(i)];
        if (!local || camera.team != localTeam || camera.id != m_selectedId)
            continue;
        // Wraps at both ends: with 3 cameras, forward from index 2 gives (2 + 1) % 3 = 0, and
        // backward from 0 gives (0 + 3 - 1) % 3 = 2. Adding count keeps the backward index from
        // going negative.
        const int next = forward ? (i + 1) % count : (i + count - 1) % count;
        if (forward)
            DebugMessage(DTDebug, c_cameraSource, __LINE__)
                << "Selected camera found " << (i == count - 1 ? "Last in list selecting first one" : "Selecting next one")
                << " camera id: " << cameras[size_t(next)].id;
        m_selectedId = cameras[size_t(next)].id;
        // Passes false because a camera is usually shown already, and a toggle would switch it off
        // instead of moving on.
        return selectCamera(false);
    }
    return false;
}

bool CameraSelection::nextCamera()
{
    DebugMessage(DTDebug, c_cameraSource, __LINE__) << "nextCamera";
    return step(true);
}

bool CameraSelection::previousCamera() { return step(false); }

bool CameraSelection::getSelectedCamera(PanelCamera& out)
{
    if (m_selectedId == 0)
        return false;
    for (const PanelCamera& camera : m_game.cameras())
        if (camera.id == m_selectedId)
            return out = camera, true;
    return false;
}

bool CameraSelection::isCameraViewAvailable()
{
    int localId = -1, localTeam = 0;
    if (!m_game.localPlayer(localId, localTeam) || !m_game.hasCameraView())
        return false;
    PanelPlayer owner;
    // Goes by the owner's team, not the camera's, and needs no selection; one camera whose owner
    // is found on the local team is enough.
    for (const PanelCamera& camera : m_game.cameras())
        if (m_game.findPanelPlayer(camera.owner, owner) && owner.team == localTeam)
            return true;
    return false;
}

} // namespace tovi::tw
