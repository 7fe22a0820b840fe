/*
 * Area objects (template class 38067, class name "AreaObject"): ambient
 * sound laid along a closed line on the ground, a shore or a river bank.
 * The template holds the polygon as (x, z) offsets from the object and a
 * trigger radius; every frame the object finds the polygon's point nearest
 * to the camera and, within the trigger radius, plays its sounds there:
 *
 *     ObjectTemplate.create AreaObject Shore
 *     ObjectTemplate.triggerRadius 20
 *     ObjectTemplate.addLinePoint 0/0
 *     ObjectTemplate.addLinePoint 100/0
 *     ObjectTemplate.addLinePoint 100/40
 *
 * A box around the polygon, grown by twice the radius, is the cheap first
 * test. The last area object made is the current one, which the editor's
 * addAbsolutePoint extends and renderLines draws. The sound object plays
 * at the sound matrix, whose translation is the nearest point; the state
 * last told to it is kept for checks.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/WorldObjTemplBase/Bundle.h"

namespace tovi::kov2::world {

class AreaObject;

class AreaObjectTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = 38067;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.AreaObject";
    static constexpr const char* c_className = "AreaObject";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The bundle's lines, the trigger radius, one addLinePoint line per point.
    bool save(IStream* stream) override;

    // Stores abs(radius) and grows the box by twice it on every axis.
    void setTriggerRadius(float radius);
    float getTriggerRadius() const { return m_triggerRadius; }
    // Appends the point and grows the box to it, moved away from 0 by twice the radius.
    void addLinePoint(const Vec2& point);
    const std::vector<Vec2>& getLinePoints() const { return m_linePoints; }
    const Vec3& getBoxMin() const { return m_boxMin; }
    const Vec3& getBoxMax() const { return m_boxMax; }
    bool boxContains(const Vec3& offset) const;

private:
    void growBox(const Vec3& point);

    std::vector<Vec2> m_linePoints;
    float m_triggerRadius = 0.0f;
    Vec3 m_boxMin;
    Vec3 m_boxMax;

protected:
    ~AreaObjectTemplate() override = default;
};

// The point of the closed polygon (offsets from origin, in x and z) nearest
// to target horizontally; squared distance through distanceSquared. A
// segment of two equal points counts as that point.
Vec3 nearestPolygonPoint(const Vec3& origin, const std::vector<Vec2>& points, const Vec3& target,
                         float& distanceSquared);

class AreaObject : public Bundle {
public:
    // What the sound object was told last.
    enum SoundState : int32_t { SSUntouched = 0, SSPlaying = 1, SSStopped = 2 };

    explicit AreaObject(AreaObjectTemplate* objectTemplate);

    void init() override;
    // No longer the current area object.
    void destroy() override;
    // The frame's sound placement.
    void update(float dt) override;
    void handleFrameUpdate();

    const Mat4& getSoundMatrix() const { return m_soundMatrix; }
    SoundState getSoundState() const { return m_soundState; }
    AreaObjectTemplate* areaTemplate() const { return static_cast<AreaObjectTemplate*>(m_template); }

protected:
    ~AreaObject() override;

private:
    Mat4 m_soundMatrix;
    SoundState m_soundState = SSUntouched;
};
static_assert(fitsObjectPool<AreaObject>, "AreaObject is larger than an object pool element");

// The game application's current area object; null when none lives.
AreaObject* currentAreaObject();
// The editor's switch that draws the current area object's outline.
bool& areaRenderLines();
// Adds the camera's offset as a line point of the area object and marks it
// with a "DirectionArrow" object when that template exists.
void addAbsolutePoint(AreaObject& area);

} // namespace tovi::kov2::world
