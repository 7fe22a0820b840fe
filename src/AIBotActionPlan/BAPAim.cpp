/*
 * Works out the direction a bot must fire in to hit a fixed point or a moving object, allowing for
 * drag, gravity and the movement of both sides. An aim call finds the muzzle and the target in
 * world space, then hands their difference in position and velocity to AimSolution, which feeds it
 * to the aimer and keeps the result. The later questions about the predicted target and the bomb
 * impact read that kept solution, so they depend on the last aim call. Inside the aimer positions
 * are relative to the muzzle, and the muzzle is added back on the way out.
 */
#include "AIBotActionPlan/BAPAim.h"

#include <string>

#include "AI/AIDebugRenderer.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/BotMemoryRecords.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::Mat4;
using kov2::Vec3;

HALVO_BAP_POOL(BAPAAimAtPoint, 32)
HALVO_BAP_POOL(BAPAAimAtObject, 32)
HALVO_BAP_POOL(BAPAAimAtObject3d, 16)

namespace {
constexpr const char* c_aimActionSource = "AIBotActionPlan\\BAPAAimAt";

Information* aimInformation(uint32_t handle)
{
    return informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

// The target's velocity: its own Mobile plug-in, or its primary's when it is a part.
Vec3 targetVelocity(const Information& target, int32_t side)
{
    // A part, such as one mounted on a vehicle, takes the velocity of its primary, looked up in
    // the record for the given side. If the primary, its record or the Mobile plug-in is missing,
    // the target counts as standing still.
    const Information* moving = &target;
    AIObject* object = target.getAIObject();
    if (object != nullptr && !object->isPrimary()) {
        AIObject* primary = object->getPrimary();
        moving = primary != nullptr ? aimInformation(primary->getInformation(side)) : nullptr;
    }
    const auto* mobile =
        moving != nullptr ? dynamic_cast<const MobileInformation*>(moving->getPlugIn(IPIIndexMobile)) : nullptr;
    return mobile != nullptr ? mobile->getVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

// The offset is given in the shooter's own axes, which are the rows of its matrix. For an
// unrotated shooter at (10, 0, 5), an offset of (0, 1, 2) gives (10, 1, 7).
Vec3 muzzleFrom(const Mat4& shooter, const Vec3& offset)
{
    return shooter.getTranslation() + shooter.getRow(0) * offset.x + shooter.getRow(1) * offset.y +
           shooter.getRow(2) * offset.z;
}

// Prefers the side that owns the equipment, then the bot's team, and falls back to 0 without a
// bot.
int32_t aimingSide(Bot* bot)
{
    Information* info = bot != nullptr ? aimInformation(bot->getCurrentEquipment()) : nullptr;
    return info != nullptr ? info->getOwnerSide() : (bot != nullptr ? bot->getTeam() : 0);
}

// The spotted point on the target in world space; false when the bot's sight memory holds none.
bool spottedPoint(Bot* bot, uint32_t target, const Information& info, Vec3& point)
{
    SightRecord record;
    if (bot == nullptr || !bot->getSighting(target, record))
        return false;
    // The remembered aim point is in the target's own space, so using the current transform makes
    // it move and turn with the target. When there is no sighting, point is left as it was.
    point = info.getTransform().transformPoint(record.aimPoint);
    return true;
}

void aimDebugLine(const Vec3& from, const Vec3& to, uint32_t colour)
{
    if (IAIDebugRenderer* debug = IAIDebugRenderer::getInstance())
        debug->addLine(from, to, colour, 0.05f);
}

} // namespace

// Takes position and velocity relative to the shooter and returns a world direction. When the
// aimer finds no answer, directionOut is zero and valid is false, but direction, predicted and
// impactTime keep the values of the last success; readers must therefore look at valid first. The
// matrix, muzzle and time are renewed either way.
bool AimSolution::solve(const Mat4& shooter, const Vec3& muzzlePosition, const Vec3& relativePosition,
                        const Vec3& relativeVelocity, float precision, float drag, float muzzleSpeed,
                        float gravityFactor, bool highArc, Vec3& directionOut)
{
    matrix = shooter;
    muzzle = muzzlePosition;
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    aimer.setDrag(drag);
    aimer.setMuzzleSpeed(muzzleSpeed);
    // The default is negative because down is negative; a factor of 0.5 without an environment
    // gives -4.905.
    aimer.setGravity((environment != nullptr ? environment->getGravity() : -9.81f) * gravityFactor);
    const float now = AI::aiTimeNow();
    // The sample goes in before solving and carries the same time, so the solution starts from
    // where the target is now.
    aimer.addSample(relativePosition, relativeVelocity, now);
    Vec3 solved;
    Vec3 relativePredicted;
    float impact = 0.0f;
    valid = aimer.solve(now, precision, highArc, solved, relativePredicted, impact);
    lastUpdate = now;
    if (valid) {
        direction = solved;
        // The aimer's answer is relative to the muzzle: with the muzzle at (100, 10, 0), a
        // prediction of (55, 0, 0) is the world point (155, 10, 0).
        predicted = relativePredicted + muzzle;
        impactTime = impact;
    }
    directionOut = valid ? direction : Vec3(0.0f, 0.0f, 0.0f);
    return valid;
}

// ---- ground aims ----

BAPAAimAtGround::BAPAAimAtGround(const Vec3& offset, BAPCondition* endCondition, uint64_t inputMask, Bot* bot)
    : BAPAimSolved<BAPAAimAt>(endCondition, inputMask, bot), m_offset(offset)
{
}

// Shared by the point and object aims, which differ only in aimTarget. The scale applies to the
// muzzle offset alone: (0, 0, 2) with a scale of 1.5 becomes (0, 0, 3).
bool BAPAAimAtGround::aim(const Mat4& shooter, const Vec3& muzzleOffset, const Vec3& shooterVelocity, bool scale,
                          float scaleValue, Vec3& direction, float precision, float drag, float muzzleSpeed,
                          float gravityFactor, bool highArc, Bot* bot)
{
    if (bot == nullptr || aimInformation(bot->getCurrentEquipment()) == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aimActionSource, __LINE__, "botInfo") << "No bot equipment information";
    auto* main = dynamic_cast<BotMain*>(bot);
    // The correction is asked for on every call, even if the target lookup below then fails. A bot
    // that is not a BotMain gets none.
    const Vec3 correction =
        main != nullptr ? main->getCollisionQuery().updateAimCorrection(AI::aiTimeNow()) : Vec3(0.0f, 0.0f, 0.0f);
    const Vec3 muzzle = muzzleFrom(shooter, scale ? muzzleOffset * scaleValue : muzzleOffset);
    Vec3 point;
    Vec3 velocity;
    if (!aimTarget(bot, point, velocity)) {
        // Clearing valid keeps the solution of an earlier call from being taken for this one.
        m_solution.valid = false;
        direction = Vec3(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vec3 from = shooter.getTranslation();
    // The cross marks the target before the offset and the correction are added, so the solved
    // direction may point slightly beside it.
    aimDebugLine(from, from + shooterVelocity, 8978312u);
    aimDebugLine(from, point, 0x00ffffu);
    aimDebugLine(point - Vec3(0.2f, 0.0f, 0.0f), point + Vec3(0.2f, 0.0f, 0.0f), 0xffff00u);
    aimDebugLine(point - Vec3(0.0f, 0.0f, 0.2f), point + Vec3(0.0f, 0.0f, 0.2f), 0xffff00u);
    // The offset and correction shift the point to hit, not the muzzle. Subtracting the shooter's
    // velocity matters even for a fixed point: at (5, 0, 0) the target appears to move at (-5, 0,
    // 0).
    return m_solution.solve(shooter, muzzle, point - muzzle + m_offset + correction, velocity - shooterVelocity,
                            precision, drag, muzzleSpeed, gravityFactor, highArc, direction);
}

BAPAAimAtPoint::BAPAAimAtPoint(const Vec3& point, const Vec3& offset, BAPCondition* endCondition, uint64_t inputMask,
                               Bot* bot)
    : BAPAAimAtGround(offset, endCondition, inputMask, bot), m_point(point)
{
}

// Measures to the bare point, without the aim offset that aim adds.
bool BAPAAimAtPoint::getTargetOffset(const Vec3& position, Vec3& offset) const
{
    offset = m_point - position;
    return true;
}

bool BAPAAimAtPoint::aimTarget(Bot*, Vec3& point, Vec3& velocity)
{
    point = m_point;
    velocity = Vec3(0.0f, 0.0f, 0.0f);
    return true;
}

BAPAAimAtObject::BAPAAimAtObject(Bot* owner, uint32_t target, const Vec3& offset, BAPCondition* endCondition,
                                 uint64_t inputMask, bool useTruePosition, Bot* bot)
    : BAPAAimAtGround(offset, endCondition, inputMask, bot), m_target(target), m_useTruePosition(useTruePosition)
{
    const uint32_t own = owner != nullptr ? owner->getCurrentEquipment() : 0;
    Information* ownInfo = aimInformation(own);
    Information* targetInfo = aimInformation(target);
    // One object can have several records, so differing handles may still mean the bot's own
    // equipment; hence the objects are compared too. The null test keeps two records without an
    // object from counting as the same.
    if (ownInfo != nullptr && targetInfo != nullptr &&
        (own == target || (ownInfo->getAIObject() != nullptr && ownInfo->getAIObject() == targetInfo->getAIObject())))
        kov2::DebugMessage(kov2::DTAssert, c_aimActionSource, __LINE__, "botInfo->getObject() != targetInfo->getObject()")
            << "botInfo->getObject() != targetInfo->getObject()";
}

// Uses the object's recorded position rather than the spotted point, so it can differ slightly
// from where aim points.
bool BAPAAimAtObject::getTargetOffset(const Vec3& position, Vec3& offset) const
{
    Information* info = aimInformation(m_target);
    if (info == nullptr)
        return false;
    offset = info->getPosition() - position;
    return true;
}

bool BAPAAimAtObject::aimTarget(Bot* bot, Vec3& point, Vec3& velocity)
{
    Information* info = aimInformation(m_target);
    if (info == nullptr)
        return false;
    // The spotted point comes first. Without a sighting, the object's position is used only if
    // m_useTruePosition allows it; otherwise the aim fails and the bot gets a zero direction.
    if (!spottedPoint(bot, m_target, *info, point)) {
        if (!m_useTruePosition) {
            AIObject* object = info->getAIObject();
            kov2::DebugMessage(kov2::DTDebug, c_aimActionSource, __LINE__)
                << "Skipping aiming... No SpottedObject! " << (object != nullptr ? object->getObjectTemplateName() : "");
            return false;
        }
        point = info->getPosition();
    }
    // The velocity comes from the record in both cases, not from the sighting.
    velocity = targetVelocity(*info, aimingSide(bot));
    return true;
}

// ---- aircraft ----

BAPAAimAtObject3d::BAPAAimAtObject3d(Bot*, uint32_t target, float firstValue, float secondValue,
                                     BAPCondition* endCondition, uint64_t inputMask, Bot* bot)
    : BAPAimSolved<BAPAAimAt3d>(endCondition, inputMask, bot), m_target(target), m_firstValue(firstValue),
      m_secondValue(secondValue)
{
}

bool BAPAAimAtObject3d::getTargetOffset(const Vec3& position, Vec3& offset) const
{
    Information* info = aimInformation(m_target);
    if (info == nullptr)
        return false;
    offset = info->getPosition() - position;
    return true;
}

// Works like the ground aim but without scale, offset or correction, and it falls back to the
// object's position whenever there is no sighting. The direction is zeroed first, so each early
// return leaves it zero and marks the solution invalid in the same statement.
bool BAPAAimAtObject3d::aim(const Mat4& shooter, const Vec3& muzzleOffset, const Vec3& shooterVelocity,
                            Vec3& direction, float precision, float drag, float muzzleSpeed, float gravityFactor,
                            bool highArc, Bot* bot)
{
    direction = Vec3(0.0f, 0.0f, 0.0f);
    if (bot == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_aimActionSource, __LINE__, "botMain") << "botMain";
        return m_solution.valid = false;
    }
    // Checked ahead of solve, which stamps its sample with the time.
    if (IAITimer::getInstance() == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_aimActionSource, __LINE__, "timer") << "timer";
        return m_solution.valid = false;
    }
    Information* info = aimInformation(m_target);
    if (info == nullptr)
        return m_solution.valid = false;
    Vec3 point;
    if (!spottedPoint(bot, m_target, *info, point))
        point = info->getPosition();
    const Vec3 muzzle = muzzleFrom(shooter, muzzleOffset);
    if (!m_solution.solve(shooter, muzzle, point - muzzle, targetVelocity(*info, aimingSide(bot)) - shooterVelocity,
                          precision, drag, muzzleSpeed, gravityFactor, highArc, direction))
        return false;
    const Vec3 from = shooter.getTranslation();
    aimDebugLine(from, from + m_solution.direction * 10.0f, 0xff0000u);
    aimDebugLine(from, m_solution.predicted, 0xff0000u);
    return true;
}

// The time counts from now, not from the last solve, so 2 asks where the target will be two
// seconds ahead. The muzzle added is the one stored by the last solve.
Vec3 BAPAAimAtObject3d::getPredictedTarget(float time) const
{
    return m_solution.aimer.predict(AI::aiTimeNow() + time) + m_solution.muzzle;
}

bool BAPAAimAtObject3d::getBombImpact(Vec3& point, float& time) const
{
    // After a failed solve the direction still holds the last good one, so without this test the
    // impact would be worked out from an outdated aim.
    if (!m_solution.valid)
        return false;
    if (!m_solution.aimer.closestApproach(m_solution.direction, point, time))
        return false;
    // The closest approach is relative to the muzzle as well, so it is moved to world space only
    // once it was found.
    point = point + m_solution.muzzle;
    return true;
}

} // namespace tovi::tw
