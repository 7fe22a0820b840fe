/*
 * The fire behaviour: for each bot it scores every enemy the bot remembers
 * (what the enemy is worth to the bot's unit, how well the bot's weapons do
 * against it, how near and how fresh the knowledge is), keeps the best with
 * the weapon that goes with it, hands both to its fire pattern and turns the
 * best score into the behaviour's urgency. A previous target stays until a
 * challenger scores more than 1.2 times its score. The infantry form accepts
 * only the infantry fire pattern.
 *
 *     aiSettings.setVehicleBehaviour Infantry Fire BBFireInfantery BBPFireInfantery
 */
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"

namespace tovi::tw {

class BotMain;
class BBPFireBase;
class BBPFireInfantery;
class Information;

class BBFire : public BotBehaviour {
public:
    BBFire(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bitPositions,
           const UrgencyCurve* curve, const float* modifiers, const char* className = "BBFire");
    float computeUrgency(int32_t bot, bool full, float weight) override;
    // Withdraws the pattern for the bot and forgets its target.
    void resetBot(int32_t bot) override;
    // Points the bot's collision query at its target and hands target and weapon to the pattern.
    virtual void commitTarget(BotMain& bot, int32_t index, int32_t weapon, int32_t a, int32_t b);

    // The bot's chosen target (-1 none) and the weapon slot that goes with it.
    uint32_t getTarget(int32_t bot) const;
    int32_t getWeapon(int32_t bot) const;
    // An object marked less than 20 s ago is passed over while it and the bot are nearly still.
    void markObject(uint32_t handle, float time) { m_objectTimes[handle] = time; }
    size_t getMarkedCount() const { return m_objectTimes.size(); }

    // One weapon's worth against a target: its effectiveness, damped when
    // few rounds are left (unlimited, -1, counts 65,536; other negative
    // counts and 0 score nothing); a and b are the slot's sight counters.
    static float weaponScore(float effectiveness, int32_t rounds, float a, float b);
    // The preference curve 1.012 (2x - 0.95)^21 + 1, sampled at 34 points on [0, 1].
    float preference(float x) const;

protected:
    virtual BotMain* botAt(int32_t index) const;
    virtual uint32_t equipmentOf(const BotMain& bot) const;
    BBPFireBase* firePattern() const;

private:
    struct Candidate;
    float fullUpdate(BotMain& bot, int32_t index, float weight);
    // No target: urgency exactly 0, the pattern withdrawn.
    float dropTarget(BotMain* bot, int32_t index, bool clearTarget);
    bool scoreCandidate(BotMain& bot, const Information& own, uint32_t handle, float now, Candidate& out);
    void ensure(int32_t index);

    std::vector<uint32_t> m_targets;
    std::vector<int32_t> m_weapons;
    float m_lastCleanUpTime = 0.0f;
    std::map<uint32_t, float> m_objectTimes;
    std::array<float, 34> m_preference{};
};

class BBFireInfantery final : public BBFire {
public:
    BBFireInfantery(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                    std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers);
    BBPFireInfantery* getInfanteryPattern() const { return m_infanteryPattern; }

private:
    BBPFireInfantery* m_infanteryPattern;
};

} // namespace tovi::tw
