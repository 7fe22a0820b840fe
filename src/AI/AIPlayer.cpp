/*
 * Resolves a stored player id to the live player and walks from there to its name, camera or
 * controlled object. A null at any point of that walk ends in an empty string, the shared identity
 * matrix or a null pointer, so callers need no check beforehand. The camera matrix is the one
 * result kept, in m_camera, and each successful camera query overwrites it. The level-of-detail
 * view shares the id lookup and adds a check of the player's class.
 */
#include "AI/AIPlayer.h"

#include "AI/AIObject.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

namespace {

const char* const c_aiPlayerSource = "AI\\AIPlayer";

// A negative id means no player and never reaches the manager. The manager check covers calls made
// while none exists.
kov2::world::IPlayer* playerOfId(int32_t id)
{
    if (id < 0 || kov2::world::playerManager == nullptr)
        return nullptr;
    return kov2::world::playerManager->getPlayerById(id);
}

} // namespace

const kov2::Mat4& AIPlayer::defaultTransform()
{
    // Made once, on the first use, for the program's life.
    static const kov2::Mat4 identity = [] {
        kov2::Mat4 m;
        m.setIdentity();
        return m;
    }();
    return identity;
}

// With a null player the id keeps its initial -1, so later queries answer as for a missing player.
// The matrix is set before that early return, so it is valid either way.
AIPlayer::AIPlayer(kov2::world::IPlayer* player)
{
    m_camera = defaultTransform();
    if (player == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_aiPlayerSource, __LINE__, "m_player") << "NULL Player not accepted!";
        return;
    }
    m_playerId = player->getId();
}

kov2::world::IPlayer* AIPlayer::getPlayer() const { return playerOfId(m_playerId); }

std::string AIPlayer::getName() const
{
    kov2::world::IPlayer* player = getPlayer();
    return player != nullptr ? player->getName() : std::string();
}

void AIPlayer::setPlayerName(const std::string& name)
{
    if (kov2::world::IPlayer* player = getPlayer())
        player->setName(name);
}

// The reference points at m_camera, so the next successful call changes what it shows; use
// copyCameraTransform to keep a value. On failure the shared identity is returned and m_camera
// keeps its last matrix.
const kov2::Mat4& AIPlayer::getCameraTransform()
{
    kov2::world::IPlayer* player = getPlayer();
    kov2::world::ICamera* camera = player != nullptr ? player->getCamera() : nullptr;
    if (camera == nullptr)
        return defaultTransform();
    auto* object = static_cast<kov2::world::IObject*>(camera->queryInterface(kov2::world::IObject::c_iid));
    if (object == nullptr) {
        kov2::DebugMessage(kov2::DTWarning, c_aiPlayerSource, __LINE__)
            << "ICameraObject doesn't support IObject interface";
        return defaultTransform();
    }
    m_camera = object->getAbsoluteMatrix();
    return m_camera;
}

void AIPlayer::copyCameraTransform(kov2::Mat4& destination) { destination = getCameraTransform(); }

AIObject* AIPlayer::getVehicleAIObject() const
{
    kov2::world::IPlayer* player = getPlayer();
    return player != nullptr ? AI::aiObjectOf(player->getVehicle()) : nullptr;
}

// Goes one step further than getVehicleAIObject: the controlled object is asked for its player
// control interface, and one without it has no soldier to offer.
AIObject* AIPlayer::getSoldier() const
{
    kov2::world::IPlayer* player = getPlayer();
    kov2::world::IObject* vehicle = player != nullptr ? player->getVehicle() : nullptr;
    auto* pco = vehicle != nullptr ? static_cast<kov2::world::IPlayerControlObject*>(
                                         vehicle->queryInterface(kov2::world::IPlayerControlObject::c_iid))
                                   : nullptr;
    return pco != nullptr ? AI::aiObjectOf(pco->getSoldier()) : nullptr;
}

AILODPlayer::AILODPlayer(kov2::world::IPlayer* player)
{
    AIPlayer::defaultTransform();
    // A wrong class is only reported; the id is stored all the same.
    if (player != nullptr && player->getClassId() != c_gamePlayerClassId)
        kov2::DebugMessage(kov2::DTAssert, c_aiPlayerSource, __LINE__,
                           "player->getClassID() == world::CID_TWPlayer")
            << "Tried to lod agains a player that does not support TWPlayer.";
    m_playerId = player != nullptr ? player->getId() : -1;
}

void AILODPlayer::setPlayer(kov2::world::IPlayer* player)
{
    if (player != nullptr && player->getClassId() != c_gamePlayerClassId)
        kov2::DebugMessage(kov2::DTAssert, c_aiPlayerSource, __LINE__,
                           "player == 0 || player->getClassID() == world::CID_TWPlayer")
            << "Tried to lod agains a player that does not support TWPlayer.";
    // Passing null stores -1, which detaches the view.
    m_playerId = player != nullptr ? player->getId() : -1;
}

kov2::world::IPlayer* AILODPlayer::getPlayer() const { return playerOfId(m_playerId); }

} // namespace tovi::tw
