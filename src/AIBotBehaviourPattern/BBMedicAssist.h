/*
 * The medic behaviour: a bot that carries a healing weapon heals the hurt
 * friends around it (within 40 m). Each full update scores every friend it
 * could reach by how badly it is hurt and how near it is, steered by the
 * radio calls for a medic or for repairs, and hands the most pressing one
 * with the best healing weapon for its kind to the pattern:
 *
 *     aiSettings.setVehicleBehaviour Infantry MedicAssist BBMedicAssist BBPMedicAssist
 *
 * The bot's own hurt equipment is at distance 0 and so wins over every
 * friend, with urgency weight x 4. The choice is split from the world's
 * reads (chooseMedicTarget) so that its rules stand on their own.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"

namespace tovi::tw {

class Bot;
class Information;
class WeaponTemplate;

// One friend as the medic's choice sees it.
struct MedicCandidate {
    uint32_t handle = 0;
    float health = 1.0f;        // health fraction
    float distance = 0.0f;      // from the medic's equipment
    float upDotGround = 1.0f;   // its up axis against the ground's normal
    bool reachable = true;      // in weapon range, or a mobile medic can get there
    bool alwaysTargetSoldier = false;
    bool soldier = true;        // else a vehicle (the repair call steers it)
    float basicTemp = 1.0f;
    float orderFactor = 1.0f;   // the current behaviour's order weight, 1 without an order for it
    int32_t weapon = -1;        // the best healing weapon for its kind; -1 for none
};

struct MedicChoice {
    uint32_t handle = 0;
    int32_t weapon = -1;
    float sum = 0.0f;
};

namespace AI {
// Whether the friend may be healed at all: hurt but alive (0 < health < 0.95),
// upright within 45 degrees, reachable, a healing weapon for its kind.
bool isMedicCandidate(const MedicCandidate& candidate);
// The most pressing candidate (the first of equal scores) and the sum of
// the scores without the radio factors.
MedicChoice chooseMedicTarget(const std::vector<MedicCandidate>& candidates, float medicLevel, float repairLevel);
} // namespace AI

class BBPMedicAssist;

class BBMedicAssist final : public BotBehaviour {
public:
    BBMedicAssist(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, const UrgencyCurve* curve,
                  const float* modifiers);

    bool isApplicable(uint32_t equipmentInformation) const override;
    float computeUrgency(int32_t bot, bool full, float weight) override;
    void resetBot(int32_t bot) override;
    // -1 after a reset, 0 when the last full update found nobody.
    int32_t getTarget(int32_t bot) const;

protected:
    // The friends around the bot as candidates; false when the bot, its
    // equipment or its armament is missing. The weapon index of each
    // candidate is the best healing weapon for its kind.
    virtual bool gatherCandidates(Bot* bot, std::vector<MedicCandidate>& out);

private:
    BBPMedicAssist* medicPattern() const;
    float fullUpdate(int32_t bot, float weight);

    std::vector<int32_t> m_targets;
    std::vector<uint32_t> m_scratch;
};

// Builds the heal plan for the stored target: select the healing weapon,
// walk up to the friend, then look at it and fire while it is hurt, in
// reach and the weapon has rounds.
class BBPMedicAssist : public BotBehaviourPattern {
public:
    explicit BBPMedicAssist(int32_t behaviourId) : BotBehaviourPattern("BBPMedicAssist", behaviourId) {}

    // Stores the target and weapon for the bot and initiates the pattern.
    void setHealTarget(uint32_t target, int32_t weapon, int32_t bot);
    uint32_t getHealTarget(int32_t bot) const;
    int32_t getHealWeapon(int32_t bot) const;

    BAPStatement* createPlan(Bot* bot) override;

private:
    void dropPlan(Bot* bot);
    // The plan's steps under its wrapper; null on a failed allocation.
    BAPStatement* buildSteps(Bot* bot, Information* own, Information* patient, uint32_t target, int32_t weaponIndex,
                             const WeaponTemplate& weapon, int32_t id);

    struct Entry {
        uint32_t target = 0;
        int32_t weapon = -1;
    };
    std::vector<Entry> m_entries;
    // Value holders of plans of bots that keep no owned list.
    std::vector<std::shared_ptr<void>> m_holders;
};

} // namespace tovi::tw
