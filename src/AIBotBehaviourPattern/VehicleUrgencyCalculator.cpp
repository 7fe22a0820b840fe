/*
 * Scores what a vehicle or seat is worth to a bot in two stages: the record is first copied into a
 * plain Facts value, then arithmetic on those facts gives the number. The handle form of
 * computeVehicleUrgency looks the record up, lets readFacts fill the facts and passes them to the
 * facts form, which joins combat and transport value and applies two time dampings. A seat's facts
 * carry those of its primary and of the primary's other secondaries. The only thing written back
 * to the caller's context is forgetContact.
 */
#include "AIBotBehaviourPattern/VehicleUrgencyCalculator.h"

#include <algorithm>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/Curves.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::VehicleUrgencyCalculator {

namespace {

constexpr const char* c_calculatorSource = "AIBotBehaviour\\VehicleUrgencyCalculator";
// The rate is about 1 / c_dampSeconds, so a damped score is back at its full value just as the 15
// s run out; change the two together.
constexpr float c_dampSeconds = 15.0f;
constexpr float c_dampRate = 0.06667f;

void report(const char* text, const Facts& facts)
{
    kov2::DebugMessage(kov2::DTAssert, c_calculatorSource, __LINE__, "plugin") << text << facts.handle;
}

float strengthAt(const std::vector<float>& values, size_t k) { return k < values.size() ? values[k] : 0.0f; }

void addStrengths(std::vector<float>& sum, const std::vector<float>& add, float scale)
{
    if (sum.size() < add.size())
        sum.resize(add.size(), 0.0f);
    for (size_t k = 0; k < add.size(); ++k)
        sum[k] += add[k] * scale;
}

} // namespace

// A transport need of 1 and a combat need of 3 give 0.25 and 0.75. Needs of 0 or less count as
// absent, so the division only sees a positive sum.
Weights chooseWeights(float transportNeed, float combatNeed)
{
    const bool transport = transportNeed > 0.0f;
    const bool combat = combatNeed > 0.0f;
    if (transport && combat) {
        const float sum = transportNeed + combatNeed;
        return {combatNeed / sum, transportNeed / sum};
    }
    if (transport)
        return {0.0f, 1.0f};
    if (combat)
        return {1.0f, 0.0f};
    return {0.5f, 0.5f};
}

float getHeatFactor(float heat) { return heat <= 0.95f ? 1.0f : std::max(0.0f, 1.0f - (heat - 0.95f) * 20.0f); }

bool isOverheated(bool hasMobile, bool aircraft, float heat) { return hasMobile && aircraft && heat >= 1.0f; }

float dampForContact(float score, float now, float contactTime, bool isContactVehicle, bool& forget)
{
    const float age = now - contactTime;
    // The contact expires whichever vehicle is being scored, so a score for a different vehicle
    // can set forget too. It is not cleared here.
    if (age >= c_dampSeconds) {
        forget = true;
        return score;
    }
    // Three seconds after the contact the vehicle keeps 3 * 0.06667, about a fifth, of its score.
    return isContactVehicle ? score * age * c_dampRate : score;
}

float dampForSideChange(float score, float now, float stamp, bool ownSide)
{
    const float age = now - stamp;
    return ownSide && age < c_dampSeconds ? age * score * c_dampRate : score;
}

float rateStrengths(const std::vector<float>& strengths, const std::vector<float>& wanted,
                    const std::vector<float>& threat, int32_t ownType)
{
    // Strengths {3, 5} with only type 0 wanted rate 9 less the threat to the vehicle's own type,
    // which can fall below 0. With nothing wanted they rate 25 / 2 = 12.5 and the threat plays no
    // part.
    float best = 0.0f;
    float all = 0.0f;
    for (size_t k = 0; k < strengths.size(); ++k) {
        const float squared = strengths[k] * strengths[k];
        all = std::max(all, squared);
        if (strengthAt(wanted, k) > 0.0f)
            best = std::max(best, squared);
    }
    if (best > 0.0f)
        return best - (ownType >= 0 ? strengthAt(threat, size_t(ownType)) : 0.0f);
    return all * 0.5f;
}

bool isTilted(float upDotNormal, float limit) { return upDotNormal < limit; }

// ---- reading the records ----

namespace {

// Fills the facts of this one record, without its primary or secondaries. The record must have an
// AI object, and the facts must be fresh because strengths are appended. A missing plug-in leaves
// the defaults in place.
void readOwn(const Information& info, Facts& facts)
{
    AIObject* object = info.getAIObject();
    facts.isPrimary = object->isPrimary();
    facts.aircraft = object->hasType(ai::ITAir);
    facts.basicTemp = info.getBasicTemp();
    facts.ownerSide = info.getOwnerSide();
    if (const auto* physical = static_cast<const PhysicalInformation*>(info.getPlugIn(IPIIndexPhysical))) {
        facts.hasPhysical = true;
        facts.health = physical->getHealthFraction();
    }
    if (const auto* physical = static_cast<const AIObjectPhysical*>(object->getPlugIn(PKPhysical)))
        if (physical->getTemplate() != nullptr)
            facts.combatType = physical->getTemplate()->getStrType();
    if (auto* unit = static_cast<AIObjectUnit*>(object->getPlugIn(PKUnit))) {
        facts.hasUnit = true;
        facts.sideChangeStamp = unit->getSideChangeStamp();
        for (int32_t value : unit->getBattleStrengths())
            facts.strengths.push_back(float(value));
        facts.occupied = AI::getUnitValue(info);
    }
    if (const auto* mobile = static_cast<const AIObjectMobile*>(object->getPlugIn(PKMobile))) {
        facts.hasMobile = true;
        facts.heat = mobile->getEngineValue();
        facts.maxSpeed = mobile->getTemplate() != nullptr ? mobile->getTemplate()->m_maxSpeed : 0.0f;
    }
    facts.armed = info.getPlugIn(IPIIndexArmament) != nullptr;
}

Information* calculatorRecordOf(uint32_t handle)
{
    return handle != 0 && informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

} // namespace

bool readFacts(const Information& info, int32_t side, Facts& facts)
{
    AIObject* object = info.getAIObject();
    if (object == nullptr)
        return false;
    facts = Facts{};
    facts.handle = object->getHandleOf(&info);
    readOwn(info, facts);
    AIObject* primaryObject = facts.isPrimary ? object : object->getPrimary();
    const uint32_t primaryHandle = primaryObject != nullptr ? primaryObject->getInformation(side) : 0;
    // A seat needs its primary's record for the given side; without one the read still succeeds,
    // with primary and secondaries empty.
    const Information* primary = facts.isPrimary ? &info : calculatorRecordOf(primaryHandle);
    if (!facts.isPrimary && primary != nullptr && primary->getAIObject() != nullptr) {
        facts.primaryHandle = primaryHandle;
        facts.primary.emplace_back();
        facts.primary.back().handle = primaryHandle;
        readOwn(*primary, facts.primary.back());
    }
    if (primary == nullptr)
        return true;
    int32_t iterator = -1;
    // The iterator, not the handle, ends the walk: a handle of -1 is skipped while the iterator
    // goes on. The record being read is skipped as well, or a seat would count its own strengths
    // twice.
    for (int32_t handle = AI::getFirstSecondaryInfo(*primary, iterator, side); iterator != -1;
         handle = AI::getNextSecondaryInfo(*primary, iterator, side)) {
        const Information* secondary = handle != -1 ? calculatorRecordOf(uint32_t(handle)) : nullptr;
        if (secondary == nullptr || secondary->getAIObject() == nullptr || uint32_t(handle) == facts.handle)
            continue;
        facts.secondaries.emplace_back();
        facts.secondaries.back().handle = uint32_t(handle);
        readOwn(*secondary, facts.secondaries.back());
    }
    return true;
}

// ---- the score ----

float computeTransportValue(const Facts& vehicle, bool otherVehicle, const Context& context)
{
    if (vehicle.isPrimary) {
        if (!vehicle.hasMobile)
            return 0.0f;
        return getHeatFactor(vehicle.heat) * vehicle.maxSpeed * 4.0f;
    }
    if (vehicle.primary.empty())
        return 0.0f;
    // A seat travels at its primary's speed. When that primary is the bot's current equipment,
    // changing to the seat gains no transport, hence 0.
    const Facts& primary = vehicle.primary.front();
    if (!primary.hasMobile || (otherVehicle && primary.handle == context.currentEquipment))
        return 0.0f;
    if (!primary.hasUnit) {
        report("Unit plugin missing: ", primary);
        return 0.0f;
    }
    return getHeatFactor(primary.heat) * primary.maxSpeed * 4.0f;
}

float computeCombatValue(const Facts& vehicle, bool otherVehicle, const Context& context)
{
    const bool isCurrent = otherVehicle && vehicle.handle == context.currentEquipment;
    // Equipment the bot already uses adds nothing to another vehicle's score: its own strengths
    // become zeros here, and the same test leaves it out as primary or secondary below.
    std::vector<float> sum = isCurrent ? std::vector<float>(vehicle.strengths.size(), 0.0f) : vehicle.strengths;
    // An unarmed primary leans on its other seats: a secondary strength of 10 adds 9 to it, but
    // only 4 to an armed primary or to a seat.
    float weight = vehicle.armed ? 0.4f : 0.9f;
    if (!vehicle.isPrimary) {
        weight = 0.4f;
        if (!vehicle.primary.empty()) {
            const Facts& primary = vehicle.primary.front();
            if (primary.hasUnit && !(otherVehicle && primary.handle == context.currentEquipment))
                addStrengths(sum, primary.strengths, 0.4f);
        }
    }
    for (const Facts& secondary : vehicle.secondaries) {
        if (!secondary.hasUnit || (otherVehicle && secondary.handle == context.currentEquipment))
            continue;
        addStrengths(sum, secondary.strengths, weight);
    }
    return rateStrengths(sum, context.wanted, context.threat, vehicle.combatType);
}

float computeVehicleUrgency(const Facts& vehicle, bool otherVehicle, const Context& context)
{
    if (!vehicle.hasPhysical) {
        report("Physical plugin missing: ", vehicle);
        return 0.0f;
    }
    if (!vehicle.hasUnit) {
        report("Unit plugin missing: ", vehicle);
        return 0.0f;
    }
    // A seat a player holds is nobody else's to take.
    if (otherVehicle && vehicle.occupied)
        return 0.0f;
    const Facts& primary = vehicle.primary.empty() ? vehicle : vehicle.primary.front();
    if (isOverheated(primary.hasMobile, primary.aircraft, primary.heat))
        return 0.0f;
    // The extra 0.15 keeps the combat value counting when the combat weight is 0.
    const float combat = computeCombatValue(vehicle, otherVehicle, context) * (context.weights.combat + 0.15f);
    const float transport = computeTransportValue(vehicle, otherVehicle, context) * context.weights.transport;
    const float condition = AI::curveSmoothStep(std::clamp(vehicle.health, 0.0f, 1.0f));
    float score = condition * (combat + transport) + vehicle.basicTemp;
    // Both dampings can apply: 3 s after each event about 0.04 of the score is left. The test for
    // handle 0 keeps it from matching a contactVehicle of 0, which means no contact.
    score = dampForContact(score, context.now, context.contactTime,
                           vehicle.handle != 0 && vehicle.handle == context.contactVehicle, context.forgetContact);
    return dampForSideChange(score, context.now, vehicle.sideChangeStamp, vehicle.ownerSide == context.side);
}

float computeVehicleUrgency(uint32_t vehicle, bool otherVehicle, const Context& context)
{
    const Information* info = calculatorRecordOf(vehicle);
    Facts facts;
    if (info == nullptr || !readFacts(*info, context.side, facts))
        return 0.0f;
    // The current equipment and contact tests compare handles, so the caller's own replaces the
    // one readFacts took from the object.
    facts.handle = vehicle;
    return computeVehicleUrgency(facts, otherVehicle, context);
}

} // namespace tovi::tw::VehicleUrgencyCalculator
