/*
 * A strategic object's state as each side sees it: status (ownership) and
 * its initial value, temperatures, friendly and enemy strength, required
 * and assigned strength, attack mode, and the bot ids the side has there:
 * available attackers and defenders, assigned units and present units.
 * Strategic areas (AIStrategicArea.h) are the only strategic objects; the
 * side's strategic AI fills the sets and reads the values.
 *
 *     area.registerAttacker(botId, 1);
 *     if (area.getStatus(1) == ai::MapStatus::Owned) ...
 *
 * Sides are 1 and 2; another side is reported and reads as a default value
 * (writes change nothing).
 */
#pragma once

#include <array>
#include <cstdint>
#include <set>

#include "AIUtils/AIEnums.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

// The last force update's sums and counts of one side's enemies.
struct StrengthRecord {
    std::array<float, 6> values{};
    std::array<float, 6> counts{};
};

class AIStrategicObject {
public:
    using BotSet = std::set<int32_t>;

    explicit AIStrategicObject(float basicTemperature);
    virtual ~AIStrategicObject() = default;
    AIStrategicObject(const AIStrategicObject&) = delete;
    AIStrategicObject& operator=(const AIStrategicObject&) = delete;

    // True for 1 and 2; any other side is reported.
    static bool isSide(int32_t side);

    ai::MapStatus getStatus(int32_t side) const;
    // Current and initial status of the side.
    void setStatus(int32_t side, ai::MapStatus status);
    void resetStatus();
    // 1 or 2 by the initial statuses, else 0.
    int32_t getSide() const;
    // 1: side 1 Owned, side 2 Hostile; 2 the reverse; else both Neutral.
    void setSide(int32_t owner);
    float getTemperature(int32_t side) const;
    float getStaticTemperature(int32_t side) const;
    float getBasicTemperature() const { return m_basicTemperature; }
    void setBasicTemperature(float value) { m_basicTemperature = value; }
    float getFriendlyShare(int32_t side) const;
    float getFriendlyStrength(int32_t side) const;
    float getEnemyStrength(int32_t side) const;
    int32_t getRequiredStrength(int32_t side) const;
    int32_t getAssignedStrength(int32_t side) const;
    void setRequiredStrength(int32_t side, int32_t value);
    void setAssignedStrength(int32_t side, int32_t value);
    // 1 without a requirement, else the whole-number quotient assigned / required.
    float getStrengthRatio(int32_t side) const;
    bool isAttackMode(int32_t side) const;
    void setAttackMode(int32_t side, bool on);
    float getRadius(int32_t side) const;
    kov2::Vec2 getCentre(int32_t side) const;
    void setCentre(const kov2::Vec2& centre);
    const StrengthRecord& getEnemyBattleStrengths(int32_t side) const;
    const StrengthRecord& getEnemyStrategicStrengths(int32_t side) const;

    int32_t getAllowedVehicleGroups() const { return m_allowedVehicleGroups; }
    // The all-groups mask -1 first becomes 0; returns the mask.
    int32_t addAllowedVehicleGroup(int32_t group);
    bool isAllowedGroup(int32_t group) const;
    bool allowsAnyVehicleGroup(int32_t mask) const { return (mask & m_allowedVehicleGroups) != 0; }
    int32_t addExpelledUnit(int32_t vehicleType);
    int32_t getExpelledUnits() const { return m_expelledUnits; }
    bool isExpelled(int32_t vehicleType) const;

    // Bot bookkeeping. A second registration is reported and keeps one entry.
    bool registerAttacker(int32_t botId, int32_t side);
    bool registerDefender(int32_t botId, int32_t side);
    bool removeAvailableAttacker(int32_t botId, int32_t side);
    bool removeAvailableDefender(int32_t botId, int32_t side);
    int32_t clearAvailableAttackers(int32_t side);
    int32_t clearAvailableDefenders(int32_t side);
    // The side's set; a side outside 1 and 2 gets an empty scratch set.
    BotSet& getAvailableUnits(bool attackers, int32_t side);
    BotSet& getAvailableAttackers(int32_t side) { return getAvailableUnits(true, side); }
    BotSet& getAvailableDefenders(int32_t side) { return getAvailableUnits(false, side); }
    BotSet& getAssignedUnits(int32_t side);
    BotSet& getPresentUnits(int32_t side);
    void addPresentUnit(int32_t botId, int32_t side);
    void removePresentUnit(int32_t botId, int32_t side);
    bool isPresent(int32_t botId, int32_t side) const;
    int32_t getNumberOfAvailableUnits(bool attackers, int32_t side);
    int32_t getNumberOfAvailableAttackers(int32_t side) { return getNumberOfAvailableUnits(true, side); }
    int32_t getNumberOfAvailableDefenders(int32_t side) { return getNumberOfAvailableUnits(false, side); }
    int32_t getNumberOfAssignedUnits(int32_t side) { return int32_t(getAssignedUnits(side).size()); }
    int32_t getNumberOfPresentUnits(int32_t side) { return int32_t(getPresentUnits(side).size()); }
    // Whether the bot's id is in the available set (reported otherwise)
    // and its current equipment is a unit; changes nothing.
    bool bookBot(bool attackers, int32_t side, int32_t botId);

protected:
    static size_t slot(int32_t side) { return size_t(side - 1); }

    std::array<StrengthRecord, 2> m_enemyBattleStrengths{};
    std::array<StrengthRecord, 2> m_enemyStrategicStrengths{};
    std::array<BotSet, 2> m_availableAttackers;
    std::array<BotSet, 2> m_availableDefenders;
    std::array<BotSet, 2> m_assignedUnits;
    std::array<BotSet, 2> m_presentUnits;
    std::array<ai::MapStatus, 2> m_status{ai::MapStatus::Neutral, ai::MapStatus::Neutral};
    std::array<ai::MapStatus, 2> m_initialStatus{ai::MapStatus::Neutral, ai::MapStatus::Neutral};
    std::array<kov2::Vec2, 2> m_position{};
    float m_basicTemperature;
    std::array<float, 2> m_radius{};
    std::array<float, 2> m_temperature;
    std::array<float, 2> m_staticTemperature;
    std::array<float, 2> m_friendlyShare{};
    std::array<float, 2> m_friendlyStrength{};
    std::array<float, 2> m_enemyStrength{};
    std::array<int32_t, 2> m_requiredStrength{};
    std::array<int32_t, 2> m_assignedStrength{};
    std::array<bool, 2> m_attackMode{true, true};
    int32_t m_index = -1;
    int32_t m_allowedVehicleGroups = -1;
    int32_t m_expelledUnits = 0;
    int32_t m_category = -1;

private:
    BotSet m_scratch;
};

} // namespace tovi::tw
