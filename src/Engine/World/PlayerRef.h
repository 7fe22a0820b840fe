/*
 * A reference to a player that may outlive him: his id and the generation
 * the player manager gave that id when he was added, looked up at each use.
 * A newcomer takes the lowest free id, often a departed player's, so the
 * generation tells the one from the other. get() is null once the player
 * has left (or while he is parked):
 *
 *     world::PlayerRef m_shooter;               // a member kept across frames
 *     m_shooter = player;
 *     if (world::IPlayer* shooter = m_shooter.get())
 *         credit(shooter);
 *
 * ObjectRef.h does the same for world objects.
 */
#pragma once

#include <cstdint>

#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

class PlayerRef {
public:
    PlayerRef() = default;
    PlayerRef(IPlayer* player) { *this = player; }

    PlayerRef& operator=(IPlayer* player)
    {
        if (player == nullptr || playerManager == nullptr || player->getId() < 0) {
            m_id = -1;
            m_generation = 0;
        } else {
            m_id = player->getId();
            m_generation = playerManager->getPlayerGeneration(m_id);
        }
        return *this;
    }

    // The player it was set to while he is still in the game, or null.
    IPlayer* get() const
    {
        if (m_id < 0 || playerManager == nullptr || playerManager->getPlayerGeneration(m_id) != m_generation)
            return nullptr;
        return playerManager->getPlayerById(m_id);
    }

    // Kept by id alone (an id read from a record or the network): the id with
    // the generation it has now.
    void setId(int32_t id)
    {
        m_id = id < 0 ? -1 : id;
        m_generation = m_id >= 0 && playerManager != nullptr ? playerManager->getPlayerGeneration(m_id) : 0;
    }
    // The id while no other player has been given it since it was set, present
    // or not; -1 after (and when unset).
    int32_t currentId() const
    {
        if (m_id < 0 || (playerManager != nullptr && playerManager->getPlayerGeneration(m_id) != m_generation))
            return -1;
        return m_id;
    }

    void reset() { *this = nullptr; }
    // The id it was set to, present or not; -1 when unset.
    int32_t id() const { return m_id; }

private:
    int32_t m_id = -1;
    uint32_t m_generation = 0;
};

} // namespace tovi::kov2::world
