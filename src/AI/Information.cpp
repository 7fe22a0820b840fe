/*
 * Holds what a side knows of an object and decides when that knowledge is refreshed. A live record
 * asks its AI object for position, transform and side on each call; a perceived record copies them
 * in update and answers from the copy. raise leads into update, which runs the plug-ins once the
 * allowed time difference has passed. A perceived record of a primary object then enters an
 * information grid, and its temperature is computed on demand from the last perception.
 */
#include "AI/Information.h"

#include <algorithm>

#include "AI/AIInformationGrid.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/InformationManager.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/Curves.h"
#include "AIUtils/MemoryPool.h"
#include "Engine/Geom/ITerrain.h"

namespace tovi::tw {

namespace {

AI::MemoryPool s_informationRealPool(sizeof(InformationReal), 256, -1);
AI::MemoryPool s_informationKnownPool(sizeof(InformationKnown), 256, -1);

} // namespace

float AI::aiTimeNow()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getTime() : 0.0f;
}

void InformationPlugIn::updateNow() { update(AI::aiTimeNow()); }

Information::Information(AIObject* object, int32_t types, float allowedTimeDiff, float basicTemp, float lastUpdate)
    : m_types(types), m_allowedTimeDiff(allowedTimeDiff),
      m_secondFlags((types & (1 << ai::ITAir)) != 0 ? c_airborne : 0u), m_basicTemp(basicTemp),
      m_initialBasicTemp(basicTemp), m_lastUpdate(lastUpdate), m_object(object)
{
}

Information::~Information()
{
    for (InformationPlugIn*& plugIn : m_plugIns) {
        delete plugIn;
        plugIn = nullptr;
    }
}

float Information::getTemperature() const { return getTemperatureAt(AI::aiTimeNow()); }

kov2::Vec3 Information::getPosition() const
{
    return m_object != nullptr ? m_object->getPosition() : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

kov2::Mat4 Information::getTransform() const
{
    if (m_object != nullptr)
        return m_object->getTransform();
    return kov2::Mat4::identity();
}

// At height 50 over ground at 30 and water at 10 the distances are 20 and 40, so 20 is returned.
// Below either surface the result is negative.
float Information::altitudeAt(const kov2::Vec3& position)
{
    kov2::geom::ITerrain* terrain = kov2::geom::terrainBase;
    if (terrain == nullptr)
        return position.y;
    const float aboveWater = position.y - terrain->getWaterLevel(position.x, position.z);
    const float aboveGround = position.y - terrain->getHeight(position.x, position.z);
    return std::min(aboveWater, aboveGround);
}

float Information::getMinAltitudeAlong(const kov2::Vec3& vector) const
{
    kov2::Vec3 position = getPosition();
    float lowest = altitudeAt(position);
    const kov2::Vec3 step = vector * 0.1f;
    const float stepLength = step.length();
    const float length = vector.length();
    position += step;
    // Ten steps at most: a bound that float sums cannot stretch.
    float travelled = stepLength;
    for (int i = 0; i < 10 && travelled < length; ++i) {
        position += step;
        travelled += stepLength;
        lowest = std::min(lowest, altitudeAt(position));
    }
    return lowest;
}

int32_t Information::getOwnerSide() const { return m_object != nullptr ? m_object->getSide() : 0; }

// Ownership passes with the call even when it fails: a refused plug-in is deleted here, so the
// caller must not use the pointer after false. A taken slot keeps its plug-in until removePlugIn
// empties it.
bool Information::addPlugIn(InformationPlugIn* plugIn)
{
    if (plugIn == nullptr)
        return false;
    const int32_t index = plugIn->getIndex();
    if (index < 0 || index >= c_informationPlugInCount || m_plugIns[size_t(index)] != nullptr) {
        delete plugIn;
        return false;
    }
    m_plugIns[size_t(index)] = plugIn;
    // The bit mirrors the filled slot, so index 3 sets 8. Indexes end at 5, which leaves the
    // starting bit 0x40 alone.
    m_flags |= 1u << index;
    return true;
}

void Information::removePlugIn(int32_t index)
{
    if (index < 0 || index >= c_informationPlugInCount)
        return;
    delete m_plugIns[size_t(index)];
    m_plugIns[size_t(index)] = nullptr;
    m_flags &= ~(1u << index);
}

InformationPlugIn* Information::getPlugIn(int32_t index) const
{
    return index >= 0 && index < c_informationPlugInCount ? m_plugIns[size_t(index)] : nullptr;
}

void Information::updatePlugIns(float time)
{
    auto* physical = static_cast<PhysicalInformation*>(m_plugIns[IPIIndexPhysical]);
    auto* unit = static_cast<UnitInformation*>(m_plugIns[IPIIndexUnit]);
    if (physical != nullptr && unit != nullptr) {
        // The strength factor is taken from the health fraction, so the physical plug-in is
        // updated first. The loop below then updates it again with the same time.
        physical->update(time);
        unit->setStrengthFactor(physical->getHealthFraction(), time);
    }
    for (InformationPlugIn* plugIn : m_plugIns)
        if (plugIn != nullptr)
            plugIn->update(time);
}

// ---- InformationReal ----

InformationReal::InformationReal(AIObject* object, int32_t types, float basicTemp, float time, float allowedTimeDiff)
    : Information(object, types, allowedTimeDiff, basicTemp, time - 2.0f * allowedTimeDiff)
{
}

// As this operator is noexcept, a null block makes the new expression yield null without running
// the constructor.
void* InformationReal::operator new(size_t size) noexcept { return s_informationRealPool.allocate(size); }
void InformationReal::operator delete(void* block, size_t size) { s_informationRealPool.deallocate(block, size); }

void InformationReal::raise(float time, float) { update(time); }

// The constructor puts the last update two allowed differences back: made at 10 with a difference
// of 2 it is 6, and 6 + 2 < 10 lets an update at 10 run.
void InformationReal::update(float time)
{
    // The last update time never advances: every update after the first runs.
    if (m_lastUpdate + m_allowedTimeDiff < time)
        updatePlugIns(time);
}

// ---- InformationKnown ----

InformationKnown::InformationKnown(AIObject* object, int32_t types, float time, float degeneration, float basicTemp,
                                   float allowedTimeDiff, int32_t viewingSide)
    : Information(object, types, allowedTimeDiff, basicTemp, -1.0f), m_lastPerceived(time),
      m_degeneration(degeneration), m_ownerSide(object != nullptr ? object->getSide() : 0), m_viewingSide(viewingSide)
{
    m_transform.setIdentity();
}

void* InformationKnown::operator new(size_t size) noexcept { return s_informationKnownPool.allocate(size); }
void InformationKnown::operator delete(void* block, size_t size) { s_informationKnownPool.deallocate(block, size); }

float InformationKnown::getTemperatureAt(float time) const
{
    // A degeneration of 0 or less: knowledge is cold at once.
    if (!(m_degeneration > 0.0f))
        return time > m_lastPerceived ? 0.0f : 1.0f;
    // Perceived at 20 with a degeneration of 10, a time of 25 gives x = 0.5. From 30 on x stays 1,
    // and before 20 it stays 0.
    const float x = std::clamp((time - m_lastPerceived) / m_degeneration, 0.0f, 1.0f);
    return std::clamp(1.0f - AI::curveSmoothStep(x), 0.0f, 1.0f);
}

void InformationKnown::update(float time)
{
    if (m_lastUpdate + m_allowedTimeDiff < time) {
        if (m_object != nullptr) {
            // The snapshot is copied before the plug-ins run, so one that asks this record for its
            // position gets the new one.
            m_position = m_object->getPosition();
            m_transform = m_object->getTransform();
            m_ownerSide = m_object->getSide();
        }
        updatePlugIns(time);
        m_lastUpdate = time;
        if (m_object != nullptr && m_object->isPrimary() && informationManager != nullptr)
            if (AIInformationGrid* grid = AI::informationGrid(m_viewingSide, getPlugIn(IPIIndexUnit) != nullptr)) {
                const uint32_t handle = m_object->getHandleOf(this);
                if (handle != 0)
                    grid->insertOrUpdate(handle);
            }
    }
    // Set outside the time check: a perception too soon for a refresh still restarts the cooling,
    // while the position remains that of the last snapshot.
    m_lastPerceived = time;
}

void InformationKnown::raise(float time, float level)
{
    // After clamping, a level of 0 always returns at the test below, since temperatures are never
    // negative.
    level = std::clamp(level, 0.0f, 1.0f);
    if (getTemperatureAt(time) >= level)
        return;
    update(time);
    if (level != 0.0f && m_degeneration > 0.0f) {
        // The update above has just stored the current time, and the next call passes an earlier
        // one. Without this reset that call would fail the time check and skip the snapshot and
        // plug-ins.
        m_lastUpdate = -1.0f;
        update(time - 1.0f / (level * m_degeneration));
    }
}

} // namespace tovi::tw
