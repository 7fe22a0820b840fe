#include "Engine/WorldPlayer/Player.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IEntryPoint.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

namespace {

const char* const c_source = "Engine\\WorldPlayer\\Player";

// Object events a vehicle receives from its occupant.
constexpr int32_t c_eventPlayerEntered = 2;
constexpr int32_t c_eventPlayerLeft = 3;
constexpr int32_t c_eventStart = 4;
constexpr int32_t c_eventStop = 5;

IObject* rootOf(IObject* object)
{
    while (object->getParent() != nullptr)
        object = object->getParent();
    return object;
}

// The object of the hierarchy that answers the interface for the team (an
// input id or a seat, taken as a signed byte).
IObject* findInHierarchy(IObject* object, uint32_t iid, int32_t team)
{
    if (objectTemplateManager == nullptr || object == nullptr)
        return nullptr;
    return objectTemplateManager->findObjectWithInterface(object, iid, static_cast<int8_t>(team));
}

} // namespace

bool PlayerBase::testFlags(PlayerFlags flags)
{
    return (m_flags & flags.set) == flags.set && (m_flags & flags.clear) == 0;
}

void PlayerBase::handlePlayerInput(const io::PlayerInput* input, float dt)
{
    if (m_vehicle != nullptr)
        m_vehicle->handlePlayerInput(this, input, dt);
}

void PlayerBase::setId(int32_t id)
{
    if (m_id == -1)
        m_id = id;
}

bool PlayerBase::leaveEntryPoint()
{
    if (m_entryPoint == nullptr || m_entryPoint->getOccupant() == nullptr)
        return true;
    if (!m_entryPoint->exit(this)) {
        DebugMessage(DTDebug, c_source, __LINE__) << "setVehicle mEntryPoint->exit(this) failed";
        return false;
    }
    if (m_vehicle != nullptr) {
        m_vehicle->handleEvent(c_eventStop, static_cast<IPlayer*>(this));
        m_vehicle->handleEvent(c_eventPlayerLeft, static_cast<IPlayer*>(this));
    }
    return true;
}

void PlayerBase::clearVehicle()
{
    m_entryPoint = nullptr;
    m_vehicle = nullptr;
    m_camera = nullptr;
}

bool PlayerBase::setVehicle(IObject* object, int32_t inputId)
{
    IObject* entryObject = findInHierarchy(object, IEntryPoint::c_iid, inputId);
    auto* entryPoint =
        entryObject != nullptr ? static_cast<IEntryPoint*>(entryObject->queryInterface(IEntryPoint::c_iid)) : nullptr;
    if (entryPoint == nullptr)
        return false;
    if (!leaveEntryPoint())
        return false;
    if (!entryPoint->enter(this, &m_seat)) {
        DebugMessage(DTDebug, c_source, __LINE__) << "setVehicle enter failed";
        // The old seat is left by now: naming it still would let input and
        // events reach a vehicle the player is no longer in.
        clearVehicle();
        return false;
    }
    DebugMessage(DTDebug, c_source, __LINE__) << "setVehicle enter ok";
    m_entryPoint = entryPoint;
    m_vehicle = rootOf(entryObject);
    IObject* cameraObject = findInHierarchy(m_vehicle, ICamera::c_iid, m_seat);
    m_camera = cameraObject != nullptr ? static_cast<ICamera*>(cameraObject->queryInterface(ICamera::c_iid)) : nullptr;
    m_vehicle->handleEvent(c_eventPlayerEntered, static_cast<IPlayer*>(this));
    m_vehicle->handleEvent(c_eventStart, static_cast<IPlayer*>(this));
    return true;
}

bool PlayerBase::save(IStream* stream)
{
    if (stream == nullptr)
        return false;
    std::string className =
        playerManager != nullptr ? playerManager->getPlayerClassName(getClassId()) : "UnknownPlayerClass";
    std::string text = "Player.create " + className + " " + m_name + "\n";
    if (testFlags(c_playerIsAi))
        text += "Player.isAi 1\n";
    if (testFlags(c_playerIsNetwork))
        text += "Player.isNetwork 1\n";
    return stream->write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
}

} // namespace tovi::kov2::world
