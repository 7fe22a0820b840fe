/*
 * Keeps what the AI knows of one strategic object for each of two sides: status, temperatures,
 * strengths and sets of bot numbers. Callers name a side as 1 or 2, and isSide checks it before
 * slot turns it into an array index; a wrong side is reported and gets a neutral answer or an
 * empty scratch set. Statuses exist twice, current and initial, so that a reset can restore them.
 * Which vehicles are allowed or expelled is held in bit masks common to both sides.
 */
#include "AIStrategicEntity/AIStrategicObject.h"

#include "AIStrategicEntity/StrategicAreaWorld.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::DTAssert;
using kov2::Vec2;

namespace {

constexpr const char* c_objectSource = "AIStrategicEntity\\AIStrategicObject";

// Lives as long as the program, so the two getters that return a reference can hand it out for a
// wrong side.
const StrengthRecord c_noRecord{};

} // namespace

// Both sides start from the same temperature, in the current and in the static values.
AIStrategicObject::AIStrategicObject(float basicTemperature)
    : m_basicTemperature(basicTemperature),
      m_temperature{basicTemperature, basicTemperature},
      m_staticTemperature{basicTemperature, basicTemperature}
{
}

// Reports a wrong side as well as refusing it, so callers need no message of their own.
bool AIStrategicObject::isSide(int32_t side)
{
    if (side == 1 || side == 2)
        return true;
    DebugMessage(DTAssert, c_objectSource, __LINE__, "side == 1 || side == 2") << "Side " << side << " does not exist.";
    return false;
}

ai::MapStatus AIStrategicObject::getStatus(int32_t side) const
{
    return isSide(side) ? m_status[slot(side)] : ai::MapStatus::Unknown;
}

void AIStrategicObject::setStatus(int32_t side, ai::MapStatus status)
{
    if (!isSide(side))
        return;
    // Writes the initial status too, so resetStatus returns to the value set here.
    m_status[slot(side)] = status;
    m_initialStatus[slot(side)] = status;
}

void AIStrategicObject::resetStatus() { m_status = m_initialStatus; }

// Reads the initial statuses, so a change to the current status alone does not alter the answer. 0
// means that neither side owns the object.
int32_t AIStrategicObject::getSide() const
{
    if (m_initialStatus[0] == ai::MapStatus::Owned)
        return 1;
    return m_initialStatus[1] == ai::MapStatus::Owned ? 2 : 0;
}

// Sets both sides together so that they agree: owner 1 makes side 1 Owned and side 2 Hostile. Any
// number other than 1 or 2 means no owner, without a report.
void AIStrategicObject::setSide(int32_t owner)
{
    using ai::MapStatus;
    if (owner == 1)
        m_status = {MapStatus::Owned, MapStatus::Hostile};
    else if (owner == 2)
        m_status = {MapStatus::Hostile, MapStatus::Owned};
    else
        m_status = {MapStatus::Neutral, MapStatus::Neutral};
    m_initialStatus = m_status;
}

float AIStrategicObject::getTemperature(int32_t side) const { return isSide(side) ? m_temperature[slot(side)] : 0.0f; }
float AIStrategicObject::getStaticTemperature(int32_t side) const
{
    return isSide(side) ? m_staticTemperature[slot(side)] : 0.0f;
}
float AIStrategicObject::getFriendlyShare(int32_t side) const
{
    return isSide(side) ? m_friendlyShare[slot(side)] : 0.0f;
}
float AIStrategicObject::getFriendlyStrength(int32_t side) const
{
    return isSide(side) ? m_friendlyStrength[slot(side)] : 0.0f;
}
float AIStrategicObject::getEnemyStrength(int32_t side) const
{
    return isSide(side) ? m_enemyStrength[slot(side)] : 0.0f;
}
int32_t AIStrategicObject::getRequiredStrength(int32_t side) const
{
    return isSide(side) ? m_requiredStrength[slot(side)] : 0;
}
int32_t AIStrategicObject::getAssignedStrength(int32_t side) const
{
    return isSide(side) ? m_assignedStrength[slot(side)] : 0;
}
void AIStrategicObject::setRequiredStrength(int32_t side, int32_t value)
{
    if (isSide(side))
        m_requiredStrength[slot(side)] = value;
}
void AIStrategicObject::setAssignedStrength(int32_t side, int32_t value)
{
    if (isSide(side))
        m_assignedStrength[slot(side)] = value;
}

float AIStrategicObject::getStrengthRatio(int32_t side) const
{
    // Nothing required counts as fully supplied, and the test keeps the division below away from
    // zero. A wrong side gets the same 1.
    if (!isSide(side) || m_requiredStrength[slot(side)] == 0)
        return 1.0f;
    return float(m_assignedStrength[slot(side)] / m_requiredStrength[slot(side)]);
}

bool AIStrategicObject::isAttackMode(int32_t side) const { return isSide(side) && m_attackMode[slot(side)]; }
void AIStrategicObject::setAttackMode(int32_t side, bool on)
{
    if (isSide(side))
        m_attackMode[slot(side)] = on;
}
float AIStrategicObject::getRadius(int32_t side) const { return isSide(side) ? m_radius[slot(side)] : 0.0f; }
Vec2 AIStrategicObject::getCentre(int32_t side) const { return isSide(side) ? m_position[slot(side)] : Vec2(); }
void AIStrategicObject::setCentre(const Vec2& centre) { m_position = {centre, centre}; }

const StrengthRecord& AIStrategicObject::getEnemyBattleStrengths(int32_t side) const
{
    return isSide(side) ? m_enemyBattleStrengths[slot(side)] : c_noRecord;
}
const StrengthRecord& AIStrategicObject::getEnemyStrategicStrengths(int32_t side) const
{
    return isSide(side) ? m_enemyStrategicStrengths[slot(side)] : c_noRecord;
}

int32_t AIStrategicObject::addAllowedVehicleGroup(int32_t group)
{
    if (group < 0 || group > 31)
        return m_allowedVehicleGroups;
    // -1 allows all groups, so the first group named must clear it, or adding a bit would change
    // nothing. From -1, adding group 3 gives 8, and adding group 0 then gives 9.
    if (m_allowedVehicleGroups == -1)
        m_allowedVehicleGroups = 0;
    // The shift is unsigned because group 31 would reach the sign bit of an int.
    m_allowedVehicleGroups |= int32_t(1u << group);
    return m_allowedVehicleGroups;
}

bool AIStrategicObject::isAllowedGroup(int32_t group) const
{
    if (m_allowedVehicleGroups == -1)
        return true;
    return group >= 0 && group <= 31 && (uint32_t(m_allowedVehicleGroups) & (1u << group)) != 0;
}

// The mask has room for types 0 to 31. Other numbers leave it unchanged, and isExpelled answers
// false for them.
int32_t AIStrategicObject::addExpelledUnit(int32_t vehicleType)
{
    if (vehicleType >= 0 && vehicleType <= 31)
        m_expelledUnits |= int32_t(1u << vehicleType);
    return m_expelledUnits;
}

bool AIStrategicObject::isExpelled(int32_t vehicleType) const
{
    return vehicleType >= 0 && vehicleType <= 31 && (uint32_t(m_expelledUnits) & (1u << vehicleType)) != 0;
}

bool AIStrategicObject::registerAttacker(int32_t botId, int32_t side)
{
    // A second registration is reported but leaves the set as it was, and the result is true all
    // the same.
    if (!getAvailableAttackers(side).insert(botId).second)
        DebugMessage(DTAssert, c_objectSource, __LINE__, "res") << botId << " is an already registred attacker";
    return true;
}

bool AIStrategicObject::registerDefender(int32_t botId, int32_t side)
{
    if (!getAvailableDefenders(side).insert(botId).second)
        DebugMessage(DTAssert, c_objectSource, __LINE__, "res") << botId << " is an already registred defender";
    return true;
}

bool AIStrategicObject::removeAvailableAttacker(int32_t botId, int32_t side)
{
    return getAvailableAttackers(side).erase(botId) != 0;
}

bool AIStrategicObject::removeAvailableDefender(int32_t botId, int32_t side)
{
    return getAvailableDefenders(side).erase(botId) != 0;
}

int32_t AIStrategicObject::clearAvailableAttackers(int32_t side)
{
    BotSet& set = getAvailableAttackers(side);
    // Counted before clearing, since the number removed is the result.
    const int32_t count = int32_t(set.size());
    set.clear();
    return count;
}

int32_t AIStrategicObject::clearAvailableDefenders(int32_t side)
{
    BotSet& set = getAvailableDefenders(side);
    const int32_t count = int32_t(set.size());
    set.clear();
    return count;
}

AIStrategicObject::BotSet& AIStrategicObject::getAvailableUnits(bool attackers, int32_t side)
{
    if (!isSide(side)) {
        // Callers get a reference they may write to, so a wrong side needs a real set. It is
        // emptied on each such request, so nothing written there earlier is seen again.
        m_scratch.clear();
        return m_scratch;
    }
    return attackers ? m_availableAttackers[slot(side)] : m_availableDefenders[slot(side)];
}

AIStrategicObject::BotSet& AIStrategicObject::getAssignedUnits(int32_t side)
{
    if (!isSide(side)) {
        m_scratch.clear();
        return m_scratch;
    }
    return m_assignedUnits[slot(side)];
}

AIStrategicObject::BotSet& AIStrategicObject::getPresentUnits(int32_t side)
{
    if (!isSide(side)) {
        m_scratch.clear();
        return m_scratch;
    }
    return m_presentUnits[slot(side)];
}

// With a wrong side the number lands in the scratch set, and both sides' real sets stay untouched.
void AIStrategicObject::addPresentUnit(int32_t botId, int32_t side) { getPresentUnits(side).insert(botId); }
void AIStrategicObject::removePresentUnit(int32_t botId, int32_t side) { getPresentUnits(side).erase(botId); }

bool AIStrategicObject::isPresent(int32_t botId, int32_t side) const
{
    // Reads the array directly, because getPresentUnits may clear the scratch set and cannot be
    // called from a const method.
    return isSide(side) && m_presentUnits[slot(side)].count(botId) != 0;
}

int32_t AIStrategicObject::getNumberOfAvailableUnits(bool attackers, int32_t side)
{
    return int32_t(getAvailableUnits(attackers, side).size());
}

// True when the bot is in the available set and the world knows it as a unit. The set itself is
// not changed here.
bool AIStrategicObject::bookBot(bool attackers, int32_t side, int32_t botId)
{
    const BotSet& set = getAvailableUnits(attackers, side);
    if (set.count(botId) == 0) {
        if (attackers) {
            DebugMessage message(DTAssert, c_objectSource, __LINE__, "otherIter != m_availableAttackers[side - 1].end()");
            message << botId << " already removed. ";
            // The first remaining bot is added as a hint; an empty set has no first element to
            // read.
            if (!set.empty())
                message << *set.begin();
        } else {
            DebugMessage(DTAssert, c_objectSource, __LINE__, "otherIter != m_availableDefenders[side - 1].end()")
                << botId << " already removed.";
        }
        return false;
    }
    StrategicUnit unit;
    return AI::strategicAreaWorld().getBotUnit(botId, unit) && unit.isUnit;
}

} // namespace tovi::tw
