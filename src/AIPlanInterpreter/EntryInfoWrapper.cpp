/*
 * Runs the plan inside an information wrapper and, for a target wrapper, settles the shot fired in
 * the same step by a random draw instead of a projectile. The wrapped plan goes first, because the
 * fire channel it may set is read afterwards. If the shot counts as simulated, it is noted on the
 * shooter's sighting, then drawn. A hit goes to the bot manager as damage and to the target bot as
 * a threat; a miss may become a terrain impact event. The wrapped plan alone decides the results
 * handed back.
 */
#include "AIPlanInterpreter/EntryInfoWrapper.h"

#include <cmath>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

namespace {

constexpr const char* c_wrapperEntrySource = "AIPlanInterpreter\\EntryInfoWrapper";

// The combat class of the record's physical template; infantry without one.
int32_t unitClassOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    auto* physical = object != nullptr ? static_cast<AIObjectPhysical*>(object->getPlugIn(PKPhysical)) : nullptr;
    return physical != nullptr && physical->getTemplate() != nullptr ? physical->getTemplate()->getStrType()
                                                                      : int32_t(ai::CSTInfantry);
}

bool hasType(const Information& info, int32_t type)
{
    return info.getAIObject() != nullptr && info.getAIObject()->hasType(type);
}

// A miss that lands near the ground is an impact on the terrain's material.
void reportMiss(const Information& shooter, const Information& target, const WeaponTemplate& weapon)
{
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    if (environment == nullptr)
        return;
    // The remainder by 1 keeps the draw below 1 even if the generator returns exactly 1.
    const float r = std::fmod(kov2::sharedRandom.nextFloat(), 1.0f);
    const float r2 = std::fmod(kov2::sharedRandom.nextFloat(), 1.0f);
    kov2::Vec3 point = AI::missPoint(shooter.getPosition(), target.getPosition(), r, r2);
    const float ground = environment->getTerrainHeight(point.x, point.z);
    // The miss keeps the target's height until here. With a target at height 12, ground at 10
    // gives 13 > 12 and an impact at 10; ground at 8 gives 11 and no event.
    if (!(ground + 3.0f > point.y))
        return;
    point.y = ground;
    AIEvent event;
    event.position = point;
    event.valueA = int32_t(weapon.getProjectileValue());
    event.valueB = environment->getTerrainMaterial(point.x, point.z);
    environment->addAIEvent(event);
}

} // namespace

namespace AI {

bool isFireSimulated(const Bot* target, bool shooterInAir, bool indirectWeapon)
{
    // A null target means that no bot was found for the target's object; such a shot is not
    // simulated either.
    return target != nullptr && !shooterInAir && !indirectWeapon && target->getLodLevel() != ai::BLLFull;
}

kov2::Vec3 missPoint(const kov2::Vec3& shooter, const kov2::Vec3& target, float r, float r2)
{
    float x = target.x - shooter.x;
    float z = target.z - shooter.z;
    const float length = std::sqrt(x * x + z * z);
    // With shooter and target at the same spot on the ground plane, x and z stay 0 and the miss
    // falls on the target itself.
    if (length > 0.0f) {
        x /= length;
        z /= length;
    }
    // r = 0.5 gives an angle of 0, straight on along the line of fire. For a shooter at x = 0, a
    // target at x = 10 and r2 = 0.5, the miss lands at x = 12.
    const float a = r * 3.14159265f - 3.14159265f * 0.5f;
    const float c = std::cos(a), s = std::sin(a);
    const float scale = r2 * 4.0f;
    return kov2::Vec3(target.x + (x * c - z * s) * scale, target.y, target.z + (z * c + x * s) * scale);
}

bool rollSimulatedHit(bool hasSighting, float skill, float damage, float vulnerability, float r1, float& x)
{
    // Without a sight record both values are 0, so neither hit test can pass.
    if (!hasSighting) {
        x = 0.0f;
        r1 = 0.0f;
    } else {
        // For skill 0, damage 10 and vulnerability 0.5 the chance term is 0.5 * (20 * 0.1) = 1; a
        // draw of 0.3 leaves x = 0.7, a hit. The caller scales its damage by x.
        x = (skill + 1.0f) * 0.5f * (damage / vulnerability * 0.1f) - r1;
    }
    return x > 0.0f || r1 > 0.9f;
}

} // namespace AI

bool EntryInfoWrapper::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTInfoWrapper)
        return failStep(success, finished);
    auto* wrapper = static_cast<BAPInfoWrapper*>(statement);
    if (wrapper->getInfoKind() != BAPInfoWrapper::Target)
        return AI::interpret(wrapper->getWrapped(), bot, success, finished);

    const uint32_t targetHandle = wrapper->getTarget();
    Information* target = informationManager != nullptr ? informationManager->getInformation(targetHandle) : nullptr;
    // An unknown target fails the step before the wrapped plan has run.
    if (target == nullptr)
        return failStep(success, finished);
    IBotManager* bots = IBotManager::getInstance();
    Bot* targetBot = bots != nullptr && target->getAIObject() != nullptr
                         ? bots->getBotOfObject(target->getAIObject())
                         : nullptr;
    Information* info = getBotInformation(bot);
    const bool result = AI::interpret(wrapper->getWrapped(), bot, success, finished);
    if (info == nullptr || info->getAIObject() == nullptr)
        return result;

    auto* armament = static_cast<AIObjectArmament*>(info->getAIObject()->getPlugIn(PKArmament));
    if (armament == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_wrapperEntrySource, __LINE__, "myArmament") << "myArmament";
        return result;
    }
    const int32_t index = armament->getActiveWeaponIndex();
    WeaponFireArm* weapon = index >= 0 ? armament->getWeapon(index) : nullptr;
    WeaponTemplate* weaponTemplate = weapon != nullptr ? weapon->getTemplate() : nullptr;
    if (weaponTemplate == nullptr)
        return result;
    if (!AI::isFireSimulated(targetBot, hasType(*info, ai::ITAir), weaponTemplate->m_indirect))
        return result;
    kov2::io::PlayerInput* input = bot->getPlayerInput();
    if (input == nullptr || input->getInput(weaponTemplate->m_weaponFire) == 0.0f)
        return result;

    const float damage =
        float(weaponTemplate->getStrength(static_cast<ai::CombatStrengthType>(unitClassOf(*target))));
    // The target's vulnerability table comes with the unit records' memories; until then the middle value.
    const float vulnerability = 0.5f;
    // The shot is recorded before the draw, hit or miss. The answer also decides whether a random
    // number is taken at all.
    const bool hasSighting = bot->recordShotAtSighting(targetHandle, index, damage);
    const float r1 = hasSighting ? std::fmod(kov2::sharedRandom.nextFloat(), 1.0f) : 0.0f;
    const IAISettings* settings = IAISettings::getInstance();
    const float skill = settings != nullptr ? settings->getBotSkill() : 0.0f;
    float x = 0.0f;
    if (!AI::rollSimulatedHit(hasSighting, skill, damage, vulnerability, r1, x)) {
        reportMiss(*info, *target, *weaponTemplate);
        return result;
    }
    bot->recordHitOnSighting(targetHandle, index, damage);
    // With x = 0.7 an ordinary target takes 1.4. A naval one gets 0.14, which is raised to the
    // floor of 1.
    const float amount = hasType(*target, ai::ITNaval) ? std::fmax(x * 0.2f, 1.0f) : x * 2.0f;
    if (bots != nullptr && targetBot != nullptr) {
        bots->addDamage(amount, uint32_t(targetBot->getBotNumber()), uint32_t(bot->getBotNumber()));
        // The target remembers the shot as a hit from the shooter as it knows him.
        const uint32_t shooter = info->getAIObject()->getInformation(targetBot->getTeam());
        ThreatRecord threat;
        threat.hit = 1;
        if (Information* seen = informationManager->getInformation(shooter))
            if (const auto* unit = static_cast<const UnitInformation*>(seen->getPlugIn(IPIIndexUnit))) {
                // The two lists may differ in length, so the copy stops at the shorter one and the
                // remaining categories keep their initial values.
                const std::vector<float>& strengths = unit->getBattleStrengths();
                for (size_t i = 0; i < threat.categories.size() && i < strengths.size(); ++i)
                    threat.categories[i] = strengths[i];
            }
        threat.from = info->getPosition();
        threat.to = target->getPosition();
        threat.time = aiTime();
        targetBot->addThreat(threat, int32_t(shooter));
    }
    return result;
}

} // namespace tovi::tw
