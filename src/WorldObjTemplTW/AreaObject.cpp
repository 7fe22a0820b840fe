/*
 * Plays a sound along the outline of an area, at the outline's point nearest the camera. The
 * template collects outline points as x/z offsets from the object and widens a box around them. On
 * each update the object tests the camera against that box, searches the edges if it is inside,
 * then moves the sound matrix and starts or stops the sound. The area built last is also kept as
 * the current one, and addAbsolutePoint extends an area's outline from the camera position.
 */
#include "WorldObjTemplTW/AreaObject.h"

#include <algorithm>
#include <cmath>

#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"

namespace tovi::kov2::world {

namespace {

// A plain pointer that owns nothing, so destroy() and the destructor must clear it.
AreaObject*& currentAreaSlot()
{
    static AreaObject* current = nullptr;
    return current;
}

// The far start of the nearest-point search.
constexpr float c_searchStart = 6.6666665e9f;

// x moved away from 0 by margin (0 counts as positive).
float awayFromZero(float x, float margin) { return x >= 0.0f ? x + margin : x - margin; }

Vec3 cameraPosition()
{
    IObject* camera = objectManager != nullptr ? objectManager->getCamera() : nullptr;
    return camera != nullptr ? camera->getAbsolutePosition() : Vec3();
}

} // namespace

// ---- template ----

IObjectTemplate* AreaObjectTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : BundleTemplate::queryImplementation(classId);
}

IObject* AreaObjectTemplate::createObject() { return new AreaObject(this); }

void AreaObjectTemplate::growBox(const Vec3& p)
{
    m_boxMin = Vec3(std::min(m_boxMin.x, p.x), std::min(m_boxMin.y, p.y), std::min(m_boxMin.z, p.z));
    m_boxMax = Vec3(std::max(m_boxMax.x, p.x), std::max(m_boxMax.y, p.y), std::max(m_boxMax.z, p.z));
}

// The sign is dropped, and the box only grows: a smaller radius later leaves it as wide as before.
void AreaObjectTemplate::setTriggerRadius(float radius)
{
    m_triggerRadius = std::fabs(radius);
    float margin = 2.0f * m_triggerRadius;
    growBox(Vec3(margin, margin, margin));
    growBox(Vec3(-margin, -margin, -margin));
}

// The margin uses the radius known now, so the radius has to be set before the points. With radius
// 5, point (20, -30) stretches the box to x 30 and z -40.
void AreaObjectTemplate::addLinePoint(const Vec2& point)
{
    m_linePoints.push_back(point);
    float margin = 2.0f * m_triggerRadius;
    growBox(Vec3(awayFromZero(point.x, margin), 0.0f, awayFromZero(point.y, margin)));
}

bool AreaObjectTemplate::boxContains(const Vec3& p) const
{
    return p.x >= m_boxMin.x && p.y >= m_boxMin.y && p.z >= m_boxMin.z && p.x <= m_boxMax.x && p.y <= m_boxMax.y &&
           p.z <= m_boxMax.z;
}

// The radius is written ahead of the points so that reading the lines back gives each point its
// margin.
bool AreaObjectTemplate::save(IStream* stream)
{
    if (!BundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    line.number("ObjectTemplate.triggerRadius", m_triggerRadius);
    for (const Vec2& point : m_linePoints)
        line.value("ObjectTemplate.addLinePoint", point);
    writeBlock(stream, text);
    return true;
}

Vec3 nearestPolygonPoint(const Vec3& origin, const std::vector<Vec2>& points, const Vec3& target,
                         float& distanceSquared)
{
    Vec3 best;
    distanceSquared = c_searchStart;
    size_t n = points.size();
    // The index wraps to close the outline: with 4 points the last edge runs from point 3 to point
    // 0. Without points the result is the zero vector at the start distance.
    for (size_t i = 1; i <= n; ++i) {
        Vec3 a(origin.x + points[i - 1].x, 0.0f, origin.z + points[i - 1].y);
        Vec3 b(origin.x + points[i % n].x, 0.0f, origin.z + points[i % n].y);
        Vec3 ab = b - a;
        float d = ab.length();
        Vec3 nearest = a;
        // Two equal points make no direction: the segment is its point.
        if (d > 0.0f) {
            Vec3 u = ab * (1.0f / d);
            // Distance along the edge, clamped to its ends: from (0, 0) to (10, 0), a target at
            // (4, 3) gives t = 4 and a squared distance of 9.
            float t = dot(Vec3(target.x, 0.0f, target.z) - a, u);
            nearest = t < 0.0f ? a : (t <= d ? a + u * t : b);
        }
        float dx = nearest.x - target.x;
        float dz = nearest.z - target.z;
        float squared = dx * dx + dz * dz;
        if (squared < distanceSquared) {
            distanceSquared = squared;
            best = nearest;
        }
    }
    return best;
}

// ---- object ----

AreaObject::AreaObject(AreaObjectTemplate* objectTemplate) : Bundle(objectTemplate)
{
    m_soundMatrix.setIdentity();
    setFlags(OFInUpdateList | OFUpdate | OFSaveable | OFInGrid | OFVisible, 0);
    currentAreaSlot() = this;
}

AreaObject::~AreaObject()
{
    // A later area object may be current already; only this one is forgotten.
    if (currentAreaSlot() == this)
        currentAreaSlot() = nullptr;
}

// Clears the slot before the base teardown, since references may keep the object in memory after
// it.
void AreaObject::destroy()
{
    if (currentAreaSlot() == this)
        currentAreaSlot() = nullptr;
    Bundle::destroy();
}

void AreaObject::init()
{
    Bundle::init();
    // The sounds play at the nearest point, which the matrix follows.
    if (SoundObject* sound = getSoundObject()) {
        sound->setMatrix(&m_soundMatrix);
        sound->stop();
    }
    m_soundState = SSStopped;
}

void AreaObject::update(float dt)
{
    Bundle::update(dt);
    handleFrameUpdate();
}

void AreaObject::handleFrameUpdate()
{
    const AreaObjectTemplate& t = *areaTemplate();
    if (t.getLinePoints().size() < 3)
        return;
    const Vec3& p = getAbsolutePosition();
    Vec3 c = cameraPosition();
    float squared = c_searchStart;
    Vec3 nearest;
    // The box is relative to the object, while the search takes world positions. Outside the box
    // the start distance stays, which normally fails the radius test below.
    if (t.boxContains(Vec3(c.x - p.x, 0.0f, c.z - p.z)))
        nearest = nearestPolygonPoint(p, t.getLinePoints(), c, squared);
    float radius = t.getTriggerRadius();
    SoundObject* sound = getSoundObject();
    // Measured to the outline, not the interior: deep inside a large area the sound stops too.
    // Radius 5 plays at squared distance 24 but not at 25.
    if (radius * radius > squared) {
        m_soundMatrix.setRow(3, Vec3(nearest.x, p.y, nearest.z));
        m_soundState = SSPlaying;
        if (sound != nullptr)
            sound->start();
    } else {
        m_soundState = SSStopped;
        if (sound != nullptr)
            sound->stop();
    }
}

AreaObject* currentAreaObject() { return currentAreaSlot(); }

bool& areaRenderLines()
{
    static bool on = false;
    return on;
}

void addAbsolutePoint(AreaObject& area)
{
    const Vec3& p = area.getAbsolutePosition();
    Vec3 c = cameraPosition();
    Vec2 offset(c.x - p.x, c.z - p.z);
    // The point goes into the template, so all areas built from it share the new outline and
    // save() writes it.
    area.areaTemplate()->addLinePoint(offset);
    IObjectTemplate* arrow =
        objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName("DirectionArrow") : nullptr;
    IObject* marker = arrow != nullptr ? arrow->createObject() : nullptr;
    if (marker == nullptr)
        return;
    marker->init();
    marker->setAbsolutePosition(Vec3(p.x + offset.x, p.y, p.z + offset.y));
}

} // namespace tovi::kov2::world
