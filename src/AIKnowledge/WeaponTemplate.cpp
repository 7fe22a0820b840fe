/*
 * Guards a weapon's strength table with one range check, keeps the correction time and its
 * reciprocal in step, and takes over a fire arm's values a single time.
 */
#include "AIKnowledge/WeaponTemplate.h"

#include "AIUtils/IndexCheck.h"

namespace tovi::tw {

namespace {

const char* const c_weaponTemplateSource = "AIKnowledge\\WeaponTemplate";

} // namespace

// A negative count becomes 0, because the cast to size_t would otherwise ask for an enormous
// table.
WeaponTemplate::WeaponTemplate(std::string name, int32_t strengthCount)
    : m_name(std::move(name)), m_strength(size_t(strengthCount > 0 ? strengthCount : 0), 0)
{
}

void WeaponTemplate::setDeviationCorrectionTime(float time)
{
    m_deviationCorrectionTime = time;
    // A time of 10 gives a rate of 0.1; 0 is caught first, as the division would give infinity.
    m_deviationCorrectionRate = time == 0.0f ? 0.0f : 1.0f / time;
}

bool WeaponTemplate::validStrength(ai::CombatStrengthType type) const
{
    return AI::isTableIndex(type, m_strength.size(), c_weaponTemplateSource, "Combat strength type");
}

int32_t WeaponTemplate::getStrength(ai::CombatStrengthType type) const
{
    return validStrength(type) ? m_strength[size_t(type)] : 0;
}

bool WeaponTemplate::setStrength(ai::CombatStrengthType type, int32_t value)
{
    if (!validStrength(type))
        return false;
    m_strength[size_t(type)] = value;
    return true;
}

bool WeaponTemplate::initFromFireArm(float drag, float projectileValue, float exitVelocity, int32_t projectileNumber,
                                     int32_t count, int32_t productCount)
{
    if (m_initialised)
        return false;
    m_drag = drag;
    m_projectileValue = projectileValue;
    // An exit velocity set beforehand wins; the drag above is overwritten regardless.
    if (m_exitVelocity == 0.0f)
        m_exitVelocity = exitVelocity;
    m_projectileNumber = projectileNumber;
    m_count = count;
    m_productCount = productCount;
    m_initialised = true;
    return true;
}

} // namespace tovi::tw
