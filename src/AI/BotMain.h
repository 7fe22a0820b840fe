/*
 * The stand-in bot: until bots have minds it follows its player's life and
 * vehicle, has no plan, decides nothing and releases its controls. The
 * player is held by id and looked up at every use: a player destroyed
 * under a living bot reads as dead, and the bot manager deactivates it.
 *
 *     botManager->createBot(std::make_unique<BotMain>(playerId, side, kit, name));
 */
#pragma once

#include <cstdint>
#include <string>

#include "AI/IBotManager.h"

namespace tovi::tw {

class BotMain final : public Bot {
public:
    BotMain(int32_t playerId, int32_t side, std::string kit, std::string name);

    bool isDeactivated() const override { return m_deactivated; }
    void setDeactivated(bool on) override { m_deactivated = on; }
    void setViewDistance(float distance) override { m_viewDistance = distance; }
    void setPlayerName(const std::string& name) override { m_name = name; }
    std::string getPlayerName() const override;
    int32_t getTeam() const override { return m_side; }
    void setSide(int32_t side) override { m_side = side; }
    int32_t getPlayerId() const override { return m_playerId; }
    void setPlayerId(int32_t id) override
    {
        m_playerId = id;
        m_hadPlayer = false;
    }
    // Dead while its player is gone or its soldier does not live.
    bool isDead() const override;
    // The record of its player's vehicle for its side; 0 without one.
    uint32_t getCurrentEquipment() const override;
    // False once the player, found before, is gone; a player not yet in the
    // game's list does not count as gone.
    bool hasPlayer() const override;
    IAIObject* getVehicleAIObject() const override;
    bool isWaitingForSpawn() const override { return m_waitingForSpawn; }
    void setWaitingForSpawn(bool on) override { m_waitingForSpawn = on; }
    void setKitName(const std::string& kit) override { m_kit = kit; }
    const std::string& getKit() const { return m_kit; }

private:
    kov2::world::IPlayer* player() const;

    int32_t m_playerId;
    int32_t m_side;
    std::string m_kit;
    std::string m_name;
    float m_viewDistance = 0.0f;
    bool m_deactivated = false;
    bool m_waitingForSpawn = false;
    mutable bool m_hadPlayer = false;
};

} // namespace tovi::tw
