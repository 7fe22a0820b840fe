/*
 * A kit template: per soldier kit, the strengths the bot spawner weighs when
 * it picks a kit for a bot and which sides may use it. Scripts fill it
 * through the kitTemplate console commands:
 *
 *     kitTemplate.create MedicKit Medic
 *     kitTemplate.setBattleStrength Infantry 3
 *     kitTemplate.allowedAxis 0
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "AIUtils/AIEnums.h"

namespace tovi::tw {

class KitTemplate {
public:
    KitTemplate(std::string name, ai::KitType type) : m_name(std::move(name)), m_type(type) {}

    const std::string& getName() const { return m_name; }
    ai::KitType getType() const { return m_type; }

    // Indexes outside the tables (strategic 0 to 1, battle 0 to 5) are
    // refused with a Warning; 0 is read.
    int32_t getStrategicStrength(int32_t index) const;
    bool setStrategicStrength(int32_t index, int32_t value);
    int32_t getBattleStrength(ai::CombatStrengthType type) const;
    bool setBattleStrength(ai::CombatStrengthType type, int32_t value);

    bool m_allowedAllied = true;
    bool m_allowedAxis = true;
    // Set once the first unit with this kit gave its battle strengths.
    bool m_initialisedFromUnit = false;

private:
    std::string m_name;
    ai::KitType m_type;
    std::array<int32_t, ai::c_strategicStrengthCount> m_strategicStrength{};
    std::array<int32_t, ai::c_battleStrengthCount> m_battleStrength{};
};

} // namespace tovi::tw
