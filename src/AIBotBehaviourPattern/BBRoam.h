/*
 * The roam behaviour: enemies the game knows around a bot that the bot has
 * not seen yet draw it towards them. The enemies are summed by value into
 * eight sectors around the bot; the most valuable sector's enemy is the
 * target. Its urgency is a fixed 0.8 whenever anything unseen is worth
 * going for, whatever the bot's weight:
 *
 *     aiSettings.setVehicleBehaviour Infantry Roam BBRoam BBPRoam2d 0 0 Steady Default
 *
 * BBPRoam2d holds the bot at the place where it last evaluated; BBPRoam3d
 * flies towards the target until the bot sees it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

namespace AI {

// The two sectors of an offset (x, z) from the bot: an axis sector 0..3 and
// a diagonal sector 4..7 (roam and vehicle cover count them so).
void roamSectors(float x, float z, int32_t& axis, int32_t& diagonal);

} // namespace AI

// One unseen enemy as the roam behaviour weighs it.
struct RoamCandidate {
    uint32_t handle = 0;
    kov2::Vec3 position;
    float value = 0.0f;
};

class BBRoam final : public BotBehaviour {
public:
    BBRoam(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
           const UrgencyCurve* curve, const float* modifiers);
    float computeUrgency(int32_t bot, bool full, float weight) override;

    // The full update's choice over the gathered enemies, the bot standing
    // at position: 0.8 with a target, else 0 (the pattern withdrawn).
    float decide(int32_t bot, const kov2::Vec3& position, const std::vector<RoamCandidate>& candidates,
                 float orderFactor);
    // The chosen enemy's handle; -1 (as unsigned) for none.
    uint32_t getTarget(int32_t bot) const;

    // Sector values to the chosen sector: a greater one wins, an equal one
    // wins when the draw (0..1) for it is above 0.5.
    static int32_t chooseSector(const float values[8], float (*draw)());

private:
    // The cheap update, and the end of a full one that found nothing.
    float withdrawBot(int32_t bot);

    std::vector<uint32_t> m_targets;
};

// The roam patterns' base: one vector per bot and the pattern's kind.
class BBPRoam : public BotBehaviourPattern {
public:
    enum RoamKind : int32_t { None = 0, Ground = 1, Air = 2 };
    BBPRoam(std::string className, int32_t behaviourId) : BotBehaviourPattern(std::move(className), behaviourId) {}
    virtual int32_t getRoamKind() const { return None; }

protected:
    kov2::Vec3& vectorOf(int32_t bot);

private:
    std::vector<kov2::Vec3> m_vectors;
};

// Returns to and holds the place of the last evaluation.
class BBPRoam2d final : public BBPRoam {
public:
    explicit BBPRoam2d(int32_t behaviourId) : BBPRoam("BBPRoam2d", behaviourId) {}
    int32_t getRoamKind() const override { return Ground; }
    void setPosition(int32_t bot, const kov2::Vec3& position);
    const kov2::Vec3& getPosition(int32_t bot) { return vectorOf(bot); }
    BAPStatement* createPlan(Bot* bot) override;
};

// Flies towards the target until the bot sees it.
class BBPRoam3d final : public BBPRoam {
public:
    explicit BBPRoam3d(int32_t behaviourId) : BBPRoam("BBPRoam3d", behaviourId) {}
    int32_t getRoamKind() const override { return Air; }
    void setTarget(uint32_t target, int32_t bot);
    BAPStatement* createPlan(Bot* bot) override;

private:
    std::vector<uint32_t> m_targets;
};

} // namespace tovi::tw
