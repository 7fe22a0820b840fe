// What a bot sees, hears and remembers: the sight cycle over its view cones,
// the refresh of its remembered objects and the shots at it.
#include <algorithm>
#include <cmath>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AI/AIInformationGrid.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Frustum.h"
#include "Engine/World/IObject.h"

namespace tovi::tw {

namespace {

const char* const c_sensesSource = "BotSenses.cpp";

// Resolves a handle to its record. Null covers handle 0, an absent manager and a handle the
// manager gives no record for, and callers treat all three alike.
Information* senseInformation(uint32_t handle)
{
    return informationManager != nullptr && handle != 0 ? informationManager->getInformation(handle) : nullptr;
}

// A view cone's depth band of the view distance, placed by the view; the
// widest cone reaches from the eye.
kov2::Frustum sightFrustum(bool narrow, int32_t coneIndex, float distance, const kov2::Mat4& view)
{
    const SightCone& cone = sightCone(narrow, coneIndex);
    // Cone 0 starts at 0.01 instead of at its near fraction. The far plane is kept at least 0.01
    // beyond the near one, so a view distance of zero still gives a frustum with some depth.
    const float nearDistance = coneIndex == 0 ? 0.01f : distance * cone.nearFraction;
    kov2::Frustum frustum;
    frustum.setPerspective(cone.fieldOfView, 1.0f, nearDistance,
                           std::max(distance * cone.farFraction, nearDistance + 0.01f));
    frustum.transform(view);
    return frustum;
}

// What a bot's sight looks for: objects of other sides within its view
// distance, and side-less objects only when they are units.
class SightFilter final : public AIObjectFilter {
public:
    SightFilter(int32_t side, const kov2::Vec3& position, float radiusSquared)
        : m_side(side), m_position(position), m_radiusSquared(radiusSquared)
    {
    }
    bool accept(AIObject& object) const override
    {
        if (!object.isPrimary())
            kov2::DebugMessage(kov2::DTAssert, c_sensesSource, __LINE__, "static_cast<AIObject*>(obj)->isPrimary()")
                << "static_cast<AIObject*>(obj)->isPrimary()";
        if (object.getSide() == m_side || (object.getSide() == 0 && !object.isUnit()))
            return false;
        // Squared distances are compared, which spares a square root for each object, and the
        // limit itself is excluded. With a view distance of 100, an offset of (60, 0, 80) gives
        // 10000 and is rejected.
        const kov2::Vec3 d = object.getPosition() - m_position;
        return kov2::dot(d, d) < m_radiusSquared;
    }

private:
    int32_t m_side;
    kov2::Vec3 m_position;
    float m_radiusSquared;
};

// Units whose template exposes their soldier link the two: a soldier seen
// counts for the vehicle he rides, a vehicle seen for the soldier on it.
bool exposesSoldier(const AIObject& object)
{
    const auto* unit = static_cast<const AIObjectUnit*>(object.getPlugIn(PKUnit));
    return unit != nullptr && unit->getTemplate() != nullptr && unit->getTemplate()->m_hasExposedSoldier;
}

// Searches depth first: a child is tested before its own children, and its whole subtree before
// its next sibling, so the first unit met in that order wins. A null object gives null.
AIObject* firstUnitBelow(kov2::world::IObject* object)
{
    for (kov2::world::IObject* child = object != nullptr ? object->getFirstChild() : nullptr; child != nullptr;
         child = child->getNextSibling()) {
        AIObject* carried = AI::aiObjectOf(child);
        if (carried != nullptr && carried->isUnit())
            return carried;
        if (AIObject* deeper = firstUnitBelow(child))
            return deeper;
    }
    return nullptr;
}

// The soldier's vehicle, or the vehicle's soldier; null without such a link.
AIObject* linkedUnitOf(const AIObject& object)
{
    kov2::world::IObject* own = object.getObject();
    if (own == nullptr || !object.isUnit())
        return nullptr;
    // The side that exposes its soldier looks down the hierarchy for him; a unit that does not is
    // taken as a possible rider and looks up.
    if (exposesSoldier(object))
        return firstUnitBelow(own);
    for (kov2::world::IObject* up = own->getParent(); up != nullptr; up = up->getParent()) {
        AIObject* carrier = AI::aiObjectOf(up);
        // The climb ends at the nearest unit above. If that one does not expose its soldier there
        // is no link, even if a unit further up would.
        if (carrier != nullptr && carrier->isUnit())
            return exposesSoldier(*carrier) ? carrier : nullptr;
    }
    return nullptr;
}

bool isSoldierInformation(const Information& info) { return (info.getTypes() & (1 << ai::ITSoldier)) != 0; }

// Whether a line test through the environment finds the point from the eye.
bool sensePointVisible(IAIEnvironment& environment, const kov2::Vec3& eye, const kov2::Vec3& point,
                       const std::vector<kov2::world::IObject*>& ignored, bool cheap, float radius)
{
    return !environment.isLineBlocked(eye, point, ignored, cheap, radius, true);
}

// Units of no side whose knowledge is per side (an empty vehicle): they
// are in no grid until a side sees them, so the cone asks the world.
class SideLessUnitFilter final : public AIObjectFilter {
public:
    SideLessUnitFilter(const kov2::Vec3& position, float squaredRadius)
        : m_position(position), m_squaredRadius(squaredRadius)
    {
    }
    bool accept(AIObject& object) const override
    {
        // The grid search for known objects does not cover these units, so the filter is narrow:
        // side 0, a unit, and knowledge kept per side, all on a primary object.
        if (!object.isPrimary() || object.getSide() != 0 || !object.isUnit() || !object.isPerSide())
            return false;
        const kov2::Vec3 d = object.getPosition() - m_position;
        return kov2::dot(d, d) < m_squaredRadius;
    }

private:
    kov2::Vec3 m_position;
    float m_squaredRadius;
};

// A target driven by a bot whose level of detail is above 0 gets the cheap line test. One without
// a bot, or with a bot at level 0, does not.
bool isCheapTarget(AIObject* object)
{
    IBotManager* bots = IBotManager::getInstance();
    Bot* driver = bots != nullptr ? bots->getBotOfObject(object) : nullptr;
    return driver != nullptr && driver->getLodLevel() > 0;
}

} // namespace

// What a side knows of an object moves only when the object is perceived: a
// sighting brings the record (and its parts' records) to where the object is.
void BotMain::recordSighting(uint32_t target, const kov2::Vec3& local, int32_t partIndex, const kov2::Vec3& world)
{
    const float now = float(aiTime());
    if (Information* seen = senseInformation(target)) {
        seen->update(now);
        int32_t iterator = -1;
        // Part handles arrive as signed numbers with -1 as the end mark, so they are compared
        // before the cast to an unsigned handle.
        for (int32_t part = AI::getFirstSecondaryInfo(*seen, iterator, m_side); part != -1;
             part = AI::getNextSecondaryInfo(*seen, iterator, m_side))
            if (Information* record = senseInformation(uint32_t(part)))
                record->update(now);
    }
    // Stands outside the record test, so the memory is told of the sighting even when the handle
    // resolves to no record.
    m_sightMemory.recordSighting(target, local, partIndex, world, now);
}

// Builds the frustum of the cone the cycle stands at, from the same inputs as the gathering step
// in sense, and does not move the cycle on. On false the caller's frustum is left as it was.
bool BotMain::getSensingFrustum(kov2::Frustum& frustum)
{
    Information* info = senseInformation(getCurrentEquipment());
    kov2::Mat4 view;
    if (info == nullptr || !getViewTransform(view))
        return false;
    const bool narrow = (info->getTypes() & (1 << ai::ITObstructedView)) != 0;
    frustum = sightFrustum(narrow, m_coneCycle.getCone(), m_viewDistance, view);
    return true;
}

// Runs the sight cycle in slices across calls. Stage 0 gathers candidates from the current cone,
// stage 1 sorts them by distance, stage 2 tests them for a clear line, and stage 3 marks the cone
// as done. Stage, cursor and candidates are members, so a call that runs out of its share is
// resumed by the next one where it stopped.
void BotMain::sense(double share)
{
    const double start = realTime();
    // The share is measured in real time from the start of this call. It is checked between steps,
    // so a step that has begun is finished and a call can run somewhat over.
    auto spent = [&] { return realTime() - start > share; };
    Information* info = senseInformation(getCurrentEquipment());
    if (info == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_sensesSource, __LINE__, "equipment")
            << "Bot has no equipment.. Is dead? " << isDead();
        return;
    }
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    kov2::Mat4 view;
    if (environment == nullptr || !getViewTransform(view))
        return;
    const bool narrow = (info->getTypes() & (1 << ai::ITObstructedView)) != 0;
    const kov2::Vec3 forward = view.getRow(2);
    const kov2::Vec3 eye = view.getRow(3);
    // The cone moves on at the start of the call after the finished one, when the present view
    // direction can be compared with the one stored at the last gathering.
    if (m_senseStage == 3) {
        m_senseStage = 0;
        m_coneCycle.nextCone(narrow, kov2::dot(forward, m_coneForward));
    }
    const float distance = m_viewDistance;
    kov2::Frustum full;
    // The widest cone, from the eye to the view distance. Candidates are tested against it again
    // in stage 2, because calls may pass after the gathering and the view or the object may have
    // moved meanwhile. The 0.02 keeps the far plane beyond the near one.
    full.setPerspective(sightCone(narrow, 0).fieldOfView, 1.0f, 0.01f, std::max(distance, 0.02f));
    full.transform(view);
    const kov2::Vec3 own = info->getPosition();

    if (m_senseStage == 0) {
        const SightCone& cone = sightCone(narrow, m_coneCycle.getCone());
        const kov2::Frustum coneFrustum = sightFrustum(narrow, m_coneCycle.getCone(), distance, view);
        // Kept for the dot product at the next cone change, so it must be the direction this cone
        // was gathered with.
        m_coneForward = forward;
        m_directionTimers.update(aiTime(), forward.x, forward.z, cone.fieldOfView * 0.5f);
        std::vector<AIObject*> objects;
        const SightFilter filter(m_side, own, distance * distance);
        environment->findAIObjectsNear(objects, coneFrustum, &filter);
        m_senseCandidates.clear();
        // Stores the squared distance with the handle, since the sort needs the distance and the
        // later stage looks up everything else by handle. Handle 0 means the side has no record to
        // work with, so the object is passed over.
        auto addCandidate = [&](AIObject& object) {
            const uint32_t handle = object.getInformation(m_side);
            if (handle == 0)
                return;
            const kov2::Vec3 d = object.getPosition() - own;
            m_senseCandidates.emplace_back(kov2::dot(d, d), handle);
        };
        for (AIObject* object : objects) {
            addCandidate(*object);
            if (!object->isPrimary())
                kov2::DebugMessage(kov2::DTAssert, c_sensesSource, __LINE__, "aiObj->isPrimary()")
                    << "Object is not primary";
            // The rider or vehicle linked to a found object becomes a candidate of its own,
            // although the search may not have returned it.
            if (AIObject* linked = linkedUnitOf(*object))
                addCandidate(*linked);
            // A link can also start at one of the object's parts, so these are asked too. The same
            // handle may thus be listed twice; stage 2 skips a handle the sight memory already
            // holds.
            int32_t iterator = 0;
            for (AIObject* part = object->getFirstSecondary(iterator); part != nullptr;
                 part = object->getNextSecondary(iterator))
                if (AIObject* linked = linkedUnitOf(*part))
                    addCandidate(*linked);
        }
        // Asking for the side's handle makes the side's record, filed in its grid.
        const SideLessUnitFilter sideLess(own, distance * distance);
        std::vector<AIObject*> unseen;
        environment->findAIObjectsNear(unseen, coneFrustum, &sideLess);
        for (AIObject* object : unseen) {
            const uint32_t handle = object->getInformation(m_side);
            if (handle == 0)
                continue;
            const kov2::Vec3 d = object->getPosition() - own;
            m_senseCandidates.emplace_back(kov2::dot(d, d), handle);
        }
        // Cursor and stage are set before the time check; otherwise a call that returns early
        // would gather the same cone again.
        m_senseCursor = 0;
        m_senseStage = 1;
        if (spent())
            return;
    }
    if (m_senseStage == 1) {
        // Nearest first, so a short share goes to the closest objects, and equal distances keep
        // the order of gathering. Candidates at distances 30, 10 and 20 carry 900, 100 and 400 and
        // are tested as 100, 400, 900.
        std::stable_sort(m_senseCandidates.begin(), m_senseCandidates.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        m_senseStage = 2;
        if (spent())
            return;
    }
    auto* ownObject = static_cast<AIObject*>(getVehicleAIObject());
    for (; m_senseCursor < m_senseCandidates.size() && !spent(); ++m_senseCursor) {
        const uint32_t handle = m_senseCandidates[m_senseCursor].second;
        // Remembered objects are refreshed by updateMemory, so the line tests here are spent on
        // new ones.
        if (m_sightMemory.find(handle) != nullptr)
            continue;
        // Resolved afresh, because the record or its object may have gone since the handle was
        // gathered in an earlier call.
        Information* target = senseInformation(handle);
        AIObject* object = target != nullptr ? target->getAIObject() : nullptr;
        if (object == nullptr || object->getObject() == nullptr)
            continue;
        // Where the object stands, not where the side last knew it.
        const float radius = object->getRadius();
        const kov2::Vec3 p = object->getPosition();
        if (!full.isSphereInside(p, radius))
            continue;
        // The target, the bot's own vehicle and the unit linked to the target are left out of the
        // line test, since each could otherwise block the line between the eye and the point.
        std::vector<kov2::world::IObject*> ignored{object->getObject()};
        if (ownObject != nullptr && ownObject->getObject() != nullptr)
            ignored.push_back(ownObject->getObject());
        if (AIObject* linked = linkedUnitOf(*object); linked != nullptr && linked->getObject() != nullptr)
            ignored.push_back(linked->getObject());
        const bool cheap = isCheapTarget(object);
        const kov2::Vec3 d = p - own;
        const int32_t tests = SightConeCycle::testCount(radius, std::sqrt(kov2::dot(d, d)));
        const bool soldier = isSoldierInformation(*target);
        for (int32_t k = 0; k < tests; ++k) {
            kov2::Vec3 world = p;
            kov2::Vec3 local(0.0f, 0.0f, 0.0f);
            int32_t part = -1;
            // Soldiers are sampled at random body points from the first try, and the part is
            // remembered. Other objects are tried at their position first and at random surface
            // points after that, but a sole try goes straight to the surface. With 3 tests, k = 0
            // uses the position and k = 1 and 2 the surface.
            if (soldier) {
                if (!environment->getRandomBodyPoint(world, local, object, part))
                    kov2::DebugMessage(kov2::DTAssert, c_sensesSource, __LINE__, "result")
                        << "Environment::pickSoldierRandomSensePosition";
            } else if (k > 0 || tests == 1) {
                environment->getRandomSurfacePoint(world, local, object);
            }
            // One clear point is enough: the loop goes on while the line is blocked and ends at
            // the first success, with that point recorded.
            if (!sensePointVisible(*environment, eye, world, ignored, cheap, 0.8f))
                continue;
            // Every bot of the same vehicle learns of it.
            bool updated = false;
            IBotManager* bots = IBotManager::getInstance();
            for (uint32_t i = 0; bots != nullptr && i < bots->getBotCount(); ++i) {
                auto* other = dynamic_cast<BotMain*>(bots->getBotOrNull(i));
                // This bot passes by itself; another one needs the same vehicle object. Two bots
                // without a vehicle object do not share, because the null test comes before the
                // comparison.
                if (other == nullptr || (other != this && (ownObject == nullptr ||
                                                           other->getVehicleAIObject() != ownObject)))
                    continue;
                other->recordSighting(handle, local, part, world);
                updated = updated || other == this;
            }
            // Covers a bot the manager did not list, and the case without a manager. The flag
            // keeps a listed bot from recording the same sighting twice.
            if (!updated)
                recordSighting(handle, local, part, world);
            break;
        }
    }
    // Reached only when the list is used up. After a time-out the stage stays at 2 and the cursor
    // points at the first untested candidate.
    if (m_senseCursor >= m_senseCandidates.size())
        m_senseStage = 3;
}

// Hearing goes first and may use a tenth of the share; the sight refresh then stops once the whole
// share, hearing included, is spent. With a share of 0.01 hearing has until start + 0.001. The
// list rebuild and the fire memory come last and run whatever time is left.
void BotMain::updateMemory(double share)
{
    const double start = realTime();
    const float now = float(aiTime());
    updateHearing(now, start + 0.1 * share);

    IAIEnvironment* environment = IAIEnvironment::getInstance();
    Information* info = senseInformation(getCurrentEquipment());
    kov2::Mat4 view;
    if (environment != nullptr && info != nullptr && getViewTransform(view) && m_sightMemory.size() > 0) {
        const bool narrow = (info->getTypes() & (1 << ai::ITObstructedView)) != 0;
        kov2::Frustum full;
        full.setPerspective(sightCone(narrow, 0).fieldOfView, 1.0f, 0.01f, std::max(m_viewDistance, 0.02f));
        full.transform(view);
        const kov2::Vec3 eye = view.getRow(3);
        auto* ownObject = static_cast<AIObject*>(getVehicleAIObject());
        // Oldest check first; each checked record moves to the back.
        for (uint32_t handle : m_sightMemory.checkOrder()) {
            if (realTime() - start > share)
                break;
            Information* target = senseInformation(handle);
            AIObject* object = target != nullptr ? target->getAIObject() : nullptr;
            // Without a record or a world object there is nothing left to test, so the entry is
            // dropped instead of refreshed.
            if (object == nullptr || object->getObject() == nullptr) {
                m_sightMemory.forget(handle);
                continue;
            }
            const bool soldier = isSoldierInformation(*target);
            // The tests below work on body points, so they are made for soldiers; for other
            // objects the refresh is told not visible.
            const bool inView = soldier && full.isSphereInside(object->getPosition(), object->getRadius());
            bool visible = false;
            kov2::Vec3 world = object->getPosition();
            kov2::Vec3 local(0.0f, 0.0f, 0.0f);
            SightEntry* entry = m_sightMemory.find(handle);
            if (inView && entry != nullptr) {
                std::vector<kov2::world::IObject*> ignored{object->getObject()};
                if (ownObject != nullptr && ownObject->getObject() != nullptr)
                    ignored.push_back(ownObject->getObject());
                const bool cheap = isCheapTarget(object);
                // The tests stop at the first success: a cheap line to the object's position if
                // the target allows it, then the body part remembered from before, then a random
                // part.
                if (cheap)
                    visible = sensePointVisible(*environment, eye, world, ignored, true, 0.75f);
                if (!visible && environment->getBodyPoint(world, local, object, entry->partIndex))
                    visible = sensePointVisible(*environment, eye, world, ignored, false, 0.75f);
                int32_t part = entry->partIndex;
                if (!visible && environment->getRandomBodyPoint(world, local, object, part)) {
                    // Stored before its line test, so the next check begins with this part even if
                    // it is hidden now.
                    entry->partIndex = part;
                    visible = sensePointVisible(*environment, eye, world, ignored, false, 0.75f);
                }
                if (visible) {
                    target->update(now);
                    // The local and the world point describe the same spot and are replaced
                    // together. After a success of the cheap test the local point is still zero
                    // and the world point is the object's position.
                    entry->record.aimPoint = local;
                    entry->worldPosition = world;
                }
            }
            m_sightMemory.refresh(handle, visible, false, now);
        }
    }
    // Friendly objects leave; the rest are sorted into enemies and neutrals.
    m_sightMemory.rebuildLists(m_side, [](uint32_t handle, int32_t& side) {
        Information* target = senseInformation(handle);
        if (target == nullptr)
            return false;
        side = target->getOwnerSide();
        return true;
    });
    m_fireMemory.update(now, 0);
}

// Refills a member list and returns a reference to it, so the contents last until the next call
// changes them. Without an own record the earlier list comes back with its earlier time.
const std::vector<uint32_t>& BotMain::collectNearbyStaticObjects()
{
    Information* info = senseInformation(getCurrentEquipment());
    if (info == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_sensesSource, __LINE__, "eqInfo") << "Info missing";
        return m_nearbyStatic;
    }
    m_nearbyStatic.clear();
    m_nearbyStaticTime = float(aiTime());
    collectStaticObjectsNear(*info, m_side, m_nearbyStatic);
    return m_nearbyStatic;
}

// Appends to out without clearing it, which is left to the caller. The search radius is the
// bounding radius in the given record, so a record without the physical plug-in adds nothing.
void BotMain::collectStaticObjectsNear(const Information& info, int32_t side, std::vector<uint32_t>& out)
{
    auto* physical = static_cast<PhysicalInformation*>(info.getPlugIn(IPIIndexPhysical));
    if (physical == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_sensesSource, __LINE__, "eqPhys") << "Physical info plugin missing";
        return;
    }
    // What does not move: records without mobile information.
    struct Static final : AIInformationFilter {
        bool accept(const Information& record) const override { return record.getPlugIn(IPIIndexMobile) == nullptr; }
    } filter;
    const kov2::Vec3 position = info.getPosition();
    const float radius = physical->getBoundingRadius();
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    // Records are filed by side and by whether they are units, so the given side and side 0 make
    // four grids to ask. A null grid is skipped.
    for (int32_t s : {side, 0})
        for (bool unit : {true, false})
            if (AIInformationGrid* grid = environment != nullptr ? environment->getInformationGrid(s, unit) : nullptr)
                grid->collectInRadius(position.x, position.z, radius, out, &filter);
}

void BotMain::hear(uint32_t information)
{
    const float now = float(aiTime());
    // A bot that has just asked what lies on its course hears nothing for 3 s.
    if (isHearingMuted(now))
        return;
    Information* enemy = senseInformation(information);
    // A handle already in the hearing memory is left to updateHearing, so a repeated report
    // neither adds a second record nor draws another chance. Records without mobile information
    // are not heard at all.
    if (enemy == nullptr || enemy->getPlugIn(IPIIndexMobile) == nullptr || m_hearing.contains(information))
        return;
    if (!canHear(*enemy))
        return;
    HearingRecord record;
    record.handle = information;
    record.position = enemy->getAIObject() != nullptr ? enemy->getAIObject()->getPosition() : enemy->getPosition();
    record.heard = true;
    record.time = now;
    enemy->raise(now, 0.5f);
    m_hearing.add(record);
}

// The limit is exclusive: a query at 20.0 mutes the bot up to 23.0, and at 23.0 it can hear again.
bool BotMain::isHearingMuted(float now) const { return now - m_collisionQuery.getLastQueryTime() < 3.0f; }

// Checks the remembered noises again until the deadline. The deadline is a point in real time
// while now is AI time, so the two must not be compared with each other. The mute state is read
// once, which treats all records of a pass alike.
void BotMain::updateHearing(float now, double deadline)
{
    const bool muted = isHearingMuted(now);
    m_hearing.update(
        now,
        [this, now, muted](HearingRecord& record) {
            Information* enemy = senseInformation(record.handle);
            if (enemy == nullptr)
                return HearingMemory::HCMissing;
            if (muted || !canHear(*enemy))
                return HearingMemory::HCNotHeard;
            // The object pointer needs no test here, because canHear returns true only after it
            // has found one.
            record.position = enemy->getAIObject()->getPosition();
            enemy->raise(now, 0.5f);
            return HearingMemory::HCHeard;
        },
        [deadline] { return realTime() < deadline; });
}

// Collects the listener's chances, the distance and the noises of the other object, and leaves the
// decision to hearsNoise with a random number. Two calls in the same situation can therefore
// differ. Without an own mobile template the default chances stand.
bool BotMain::canHear(Information& enemy)
{
    HearingChances chances;
    Information* own = senseInformation(getCurrentEquipment());
    if (own == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_sensesSource, __LINE__, "botInfo") << "botInfo";
        return false;
    }
    AIObject* ownObject = own->getAIObject();
    auto* ownMobile = ownObject != nullptr ? static_cast<AIObjectMobile*>(ownObject->getPlugIn(PKMobile)) : nullptr;
    if (ownMobile != nullptr && ownMobile->getTemplate() != nullptr) {
        const AITemplateMobile& t = *ownMobile->getTemplate();
        chances.farMiss = t.m_hearingProbability2;
        chances.nearMiss = t.m_hearingProbability1;
        const float speed = ownMobile->getVelocity().length();
        // A top speed of zero would divide by zero, so such a template gets the factor 1.
        chances.speedFactor = t.m_maxSpeed > 0.0f ? std::max(1.0f, speed / t.m_maxSpeed) : 1.0f;
    }
    AIObject* object = enemy.getAIObject();
    if (object == nullptr)
        return false;
    // The object itself: the enemy's record for the bot's side may be a snapshot of an older place.
    const float distance = object->getPosition().distance(own->getPosition());
    const float now = float(aiTime());
    NoiseSource noise;
    if (auto* armament = static_cast<AIObjectArmament*>(object->getPlugIn(PKArmament))) {
        WeaponFireArm* weapon = armament->getWeapon(armament->getActiveWeaponIndex());
        // Just the active weapon counts, and only for 3 seconds after its last use: one used at
        // 10.0 adds its radius until shortly before 13.0.
        if (weapon != nullptr && weapon->getTemplate() != nullptr && now - weapon->getLastUseTime() < 3.0f)
            noise.weaponRadius = weapon->getTemplate()->m_soundSphereRadius;
    }
    auto* mobile = static_cast<AIObjectMobile*>(object->getPlugIn(PKMobile));
    const auto* moving = static_cast<const MobileInformation*>(enemy.getPlugIn(IPIIndexMobile));
    // Both the live plug-in and the record's are needed, since the template comes from the first
    // and the sound radius from the second.
    noise.mobile = mobile != nullptr && moving != nullptr;
    if (noise.mobile) {
        noise.soundRadius = moving->getSoundRadius();
        if (mobile->getTemplate() != nullptr)
            noise.atSpeedRadius = mobile->getTemplate()->m_atSpeedSoundRadius;
        IAIGameQueries* queries = AI::gameQueries();
        // The stance is asked for soldiers alone, and the values 2 and 3 count as quiet.
        if (isSoldierInformation(enemy) && queries != nullptr && object->getObject() != nullptr) {
            const int32_t stance = queries->getSoldierStance(object->getObject());
            noise.quietStance = stance == 2 || stance == 3;
        }
    }
    return hearsNoise(chances, noise, distance, hearingRandom());
}

// Turns a threat into a fire record: the hit number becomes a yes or no, the weight is taken over
// as the decay rate, and the handle given by the caller is stored as the attacker.
void BotMain::addThreat(const ThreatRecord& threat, int32_t information)
{
    FireRecord record;
    record.shooterPosition = threat.from;
    record.shotPosition = threat.to;
    record.direct = threat.hit != 0;
    record.threat = threat.categories;
    record.time = threat.time;
    record.decayRate = threat.weight;
    record.attacker = information;
    m_fireMemory.add(record);
}

bool BotMain::getSighting(uint32_t target, SightRecord& record)
{
    const SightEntry* entry = m_sightMemory.find(target);
    if (entry == nullptr)
        return false;
    // The caller gets a copy, so later refreshes of the entry do not reach it. For a target not in
    // the memory the caller's record stays untouched.
    record = entry->record;
    return true;
}

bool BotMain::addShotsToSighting(uint32_t target, int32_t amount)
{
    SightEntry* entry = m_sightMemory.find(target);
    if (entry == nullptr)
        return false;
    // Changes the stored entry itself, so a later getSighting reports the sum: 3 shots and an
    // amount of 2 give 5. A target not in the memory is not added.
    entry->record.shots += amount;
    return true;
}

} // namespace tovi::tw
