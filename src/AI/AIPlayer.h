/*
 * The AI's view of a game player, human or bot: its name, its camera's
 * transform and the AI objects of what it controls. The view keeps the
 * player's id and looks the player up at each use, so a view that outlives
 * its player answers as for no player:
 *
 *     AIPlayer view(player);
 *     AIObject* vehicle = view.getVehicleAIObject();   // null on foot or gone
 *     const kov2::Mat4& eye = view.getCameraTransform();
 *
 * AILODPlayer is the same kind of view for the player whose camera decides
 * the bots' level of detail; it takes only game players (class 50154).
 * Main thread only.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Mat4.h"

namespace tovi::kov2::world {
class IPlayer;
}

namespace tovi::tw {

class AIObject;

class AIPlayer {
public:
    // A null player is reported ("NULL Player not accepted!").
    explicit AIPlayer(kov2::world::IPlayer* player);

    // The live player, or null.
    kov2::world::IPlayer* getPlayer() const;
    int32_t getPlayerId() const { return m_playerId; }
    // Empty without a player.
    std::string getName() const;
    void setPlayerName(const std::string& name);
    // The player's camera; the identity shared by all views without one.
    const kov2::Mat4& getCameraTransform();
    void copyCameraTransform(kov2::Mat4& destination);
    // The AI object of what the player controls, or null.
    AIObject* getVehicleAIObject() const;
    // The AI object of the soldier of what the player controls, or null.
    AIObject* getSoldier() const;

    // The identity transform every view answers without a camera.
    static const kov2::Mat4& defaultTransform();

private:
    int32_t m_playerId = -1;
    kov2::Mat4 m_camera;
};

class AILODPlayer {
public:
    static constexpr int32_t c_gamePlayerClassId = 50154;

    explicit AILODPlayer(kov2::world::IPlayer* player);
    // Null is allowed; another player must be a game player.
    void setPlayer(kov2::world::IPlayer* player);
    kov2::world::IPlayer* getPlayer() const;

private:
    int32_t m_playerId = -1;
};

} // namespace tovi::tw
