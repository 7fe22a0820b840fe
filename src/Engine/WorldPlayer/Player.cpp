/*
 * Seats a player in a vehicle, hands his input to it and writes him out as console lines.
 * setVehicle finds the new entry point, leaves the old one, enters the new one and then stores the
 * ids of entry point, vehicle and camera. The getters resolve those ids again on each call, so
 * they answer null once the object is gone, and input is then dropped.
 */
#include "Engine/WorldPlayer/Player.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IEntryPoint.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

namespace {

const char* const c_playerSource = "Engine\\WorldPlayer\\Player";

// Object events a vehicle receives from its occupant.
constexpr int32_t c_eventPlayerEntered = 2;
constexpr int32_t c_eventPlayerLeft = 3;
constexpr int32_t c_eventStart = 4;
constexpr int32_t c_eventStop = 5;

template <class T>
T* liveInterface(uint32_t id)
{
    // Null has two meanings here: the object no longer exists, or it exists but does not answer
    // the interface.
    IObject* object = liveObject(id);
    return object != nullptr ? static_cast<T*>(object->queryInterface(T::c_iid)) : nullptr;
}


// The object of the hierarchy that answers the interface for the team (an
// input id or a seat, taken as a signed byte).
IObject* findInHierarchy(IObject* object, uint32_t iid, int32_t team)
{
    if (objectTemplateManager == nullptr || object == nullptr)
        return nullptr;
    // The narrowing keeps -1 as -1, while 255 also arrives as -1.
    return objectTemplateManager->findObjectWithInterface(object, iid, static_cast<int8_t>(team));
}

} // namespace

bool PlayerBase::testFlags(PlayerFlags flags)
{
    // Every bit of set must be present and no bit of clear. With set 1 and clear 2, flags 1 pass
    // and flags 3 fail; two empty masks pass for any player.
    return (m_flags & flags.set) == flags.set && (m_flags & flags.clear) == 0;
}

ICamera* PlayerBase::getCamera() { return liveInterface<ICamera>(m_cameraId); }

IObject* PlayerBase::getVehicle() { return liveObject(m_vehicleId); }

IEntryPoint* PlayerBase::getEntryPoint() { return liveInterface<IEntryPoint>(m_entryPointId); }

void PlayerBase::handlePlayerInput(const io::PlayerInput* input, float dt)
{
    if (IObject* vehicle = getVehicle())
        vehicle->handlePlayerInput(this, input, dt);
}

void PlayerBase::setId(int32_t id)
{
    // The first real id sticks and later calls are ignored. The manager files players under this
    // id, so a change would leave its maps pointing at the wrong key.
    if (m_id == -1)
        m_id = id;
}

bool PlayerBase::leaveEntryPoint()
{
    IEntryPoint* entryPoint = getEntryPoint();
    // With no live entry point, or an empty one, there is nothing to leave and that counts as
    // success. The stored ids are left alone in every case; the caller clears or replaces them.
    if (entryPoint == nullptr || entryPoint->getOccupant() == nullptr)
        return true;
    if (!entryPoint->exit(this)) {
        DebugMessage(DTDebug, c_playerSource, __LINE__) << "setVehicle mEntryPoint->exit(this) failed";
        return false;
    }
    // The events go out while the vehicle id still stands, in the reverse order of entering: stop,
    // then left. A vehicle that is already gone gets none.
    if (IObject* vehicle = getVehicle()) {
        vehicle->handleEvent(c_eventStop, static_cast<IPlayer*>(this));
        vehicle->handleEvent(c_eventPlayerLeft, static_cast<IPlayer*>(this));
    }
    return true;
}

void PlayerBase::clearVehicle()
{
    // The seat number keeps its last value, so getVehicle tells whether the player sits somewhere
    // and getSeat does not.
    m_entryPointId = 0;
    m_vehicleId = 0;
    m_cameraId = 0;
}

bool PlayerBase::setVehicle(IObject* object, int32_t inputId)
{
    // No object: out of the seat (the game and the free camera let players go this way).
    if (object == nullptr) {
        // The result is false even when leaving succeeds, since true means the player now sits in
        // a new seat. If the entry point refuses, the ids stay and he remains where he was.
        if (leaveEntryPoint())
            clearVehicle();
        return false;
    }
    // The new entry point is looked up before the old one is left, so a failed search costs the
    // player nothing.
    IObject* entryObject = findInHierarchy(object, IEntryPoint::c_iid, inputId);
    auto* entryPoint =
        entryObject != nullptr ? static_cast<IEntryPoint*>(entryObject->queryInterface(IEntryPoint::c_iid)) : nullptr;
    if (entryPoint == nullptr)
        return false;
    if (!leaveEntryPoint())
        return false;
    if (!entryPoint->enter(this, &m_seat)) {
        DebugMessage(DTDebug, c_playerSource, __LINE__) << "setVehicle enter failed";
        // The old seat is left by now: naming it still would let input and
        // events reach a vehicle the player is no longer in.
        clearVehicle();
        return false;
    }
    DebugMessage(DTDebug, c_playerSource, __LINE__) << "setVehicle enter ok";
    // The vehicle is the root of the entry point's hierarchy, which need not be the object passed
    // in. The camera search starts from it, using the seat that enter was given to fill in.
    IObject* vehicle = rootOf(entryObject);
    IObject* cameraObject = findInHierarchy(vehicle, ICamera::c_iid, m_seat);
    m_entryPointId = entryObject->getId();
    m_vehicleId = vehicle->getId();
    // A camera is optional: without one the id is 0 and the seat is still taken.
    m_cameraId = cameraObject != nullptr && cameraObject->queryInterface(ICamera::c_iid) != nullptr ? cameraObject->getId() : 0;
    // All ids are stored before the events, so a handler that asks the player for his vehicle or
    // camera gets the new ones.
    vehicle->handleEvent(c_eventPlayerEntered, static_cast<IPlayer*>(this));
    vehicle->handleEvent(c_eventStart, static_cast<IPlayer*>(this));
    return true;
}

bool PlayerBase::save(IStream* stream)
{
    if (stream == nullptr)
        return false;
    std::string className =
        playerManager != nullptr ? playerManager->getPlayerClassName(getClassId()) : "UnknownPlayerClass";
    // An AI player Ann of the class registered as "Player" gives "Player.create Player Ann" and
    // then "Player.isAi 1". The flag lines name no player, so they must follow their own create
    // line.
    std::string text = "Player.create " + className + " " + m_name + "\n";
    if (testFlags(c_playerIsAi))
        text += "Player.isAi 1\n";
    if (testFlags(c_playerIsNetwork))
        text += "Player.isNetwork 1\n";
    // A short write counts as a failure.
    return stream->write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
}

} // namespace tovi::kov2::world
