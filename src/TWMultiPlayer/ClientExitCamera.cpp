// The temporary exit camera: after the player leaves a vehicle the server
// names a camera object, and the vehicle that object belongs to keeps the
// view where the player left for the vehicle template's delay.
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "TWMultiPlayer/GameClient.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;
using world::IPlayerControlObject;

namespace {

// The vehicle position the object belongs to: it or its nearest parent answering the interface.
IPlayerControlObject* vehicleOf(IObject* object)
{
    for (IObject* up = object; up != nullptr; up = up->getParent())
        if (auto* vehicle = static_cast<IPlayerControlObject*>(up->queryInterface(IPlayerControlObject::c_iid)))
            return vehicle;
    return nullptr;
}

} // namespace

void GameClient::setExitCamera(float time, const Mat4& transform)
{
    m_exitCameraTime = time;
    m_exitCameraTransform = transform;
}

void GameClient::applyExitCamera(uint16_t networkId)
{
    if (m_exitCameraTime > 0.0f) {
        IObject* object = io::networkManager != nullptr ? io::networkManager->getObject(networkId) : nullptr;
        IPlayerControlObject* vehicle = vehicleOf(object);
        if (vehicle != nullptr && !vehicle->getCameras().empty() && vehicle->getCameras().front() != nullptr)
            vehicle->getCameras().front()->showExternalView(m_exitCameraTransform, m_exitCameraTime);
    }
    m_exitCameraTime = -1.0f;
}

} // namespace tovi::tw
