/*
 * Turns the motion of the wheels in the world into skid marks on the terrain. At each sample,
 * update looks at the active spring objects, and feedWheel derives a smoothed slip from two
 * successive positions and compares it with the levels of the ground material. While a wheel
 * marks, its points extend one track; otherwise it lets go of the track, which stays in m_tracks
 * and is drawn until newer ones push it out. The setters keep their values even without a
 * geometry, and ensureGeometry applies them once a renderer exists.
 */
#include "Engine/WorldObjTemplFx/SkidMarkStore.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/SkidMark.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

namespace {

constexpr const char* c_skidMarkStoreSource = "WorldObjTemplFx\\SkidMarkStore";
constexpr float c_gravity = 9.81f;
// A wheel further above the ground than this (below its box) is in the air.
constexpr float c_groundClearance = 0.3f;
// A wheel that moved faster than this was placed, not driven: its track ends.
constexpr float c_jumpSpeed = 100.0f;
// The slip follows its samples with this time constant (seconds).
constexpr float c_slipSmoothing = 0.1f;

Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

// Tiny or non-finite lengths give the zero vector, so later dot products yield 0 instead of
// dividing by almost nothing.
Vec3 unitOrZero(const Vec3& v)
{
    const float length = v.length();
    return length > 1e-6f && std::isfinite(length) ? v * (1.0f / length) : Vec3();
}

// The wheel's look: its place, its vehicle's axes and the ground below.
WheelSample sampleWheel(IObject* wheel)
{
    WheelSample sample;
    sample.position = wheel->getAbsolutePosition();
    IObject* root = wheel;
    // The axes come from the topmost parent, not the wheel, whose own matrix may be steered or
    // rolling.
    while (root->getParent() != nullptr)
        root = root->getParent();
    const Mat4& body = root->getAbsoluteMatrix();
    // Row 2 is taken as forward and row 0 as sideways. Flattening keeps slopes out of the slip; a
    // body pointing straight up gets a zero forward axis.
    sample.forward = unitOrZero(flat(body.getRow(2)));
    sample.side = unitOrZero(flat(body.getRow(0)));
    // Stands in for half the wheel's height when it has no geometry or box.
    float halfHeight = 0.5f;
    auto* geometry = static_cast<geom::IGeometryInstance*>(wheel->getComponent(c_iidGeometry, c_iidGeometry));
    if (geometry != nullptr)
        if (const BoundingBox* box = geometry->getBoundingBox()) {
            halfHeight = std::max(0.0f, (box->max.y - box->min.y) * 0.5f);
            sample.halfWidth = std::max(0.05f, (box->max.x - box->min.x) * 0.5f);
        }
    // Without a terrain the ground height, ground contact and material keep the defaults of
    // WheelSample.
    if (geom::terrainBase == nullptr)
        return sample;
    sample.groundHeight = geom::terrainBase->getHeight(sample.position.x, sample.position.z);
    // A wheel centre at 1.0 with half height 0.4 over ground at 0.5 has a gap of 0.1, which is
    // below 0.3 and counts as contact.
    sample.onGround = sample.position.y - halfHeight - sample.groundHeight < c_groundClearance;
    sample.material = geom::terrainBase->getMaterial(sample.position.x, sample.position.z);
    return sample;
}

} // namespace

SkidMarkStore& SkidMarkStore::instance()
{
    // Never destroyed: its geometry must go before the renderer, which the
    // render set-up sees to (releaseGeometry), not static destruction.
    static SkidMarkStore* store = new SkidMarkStore();
    return *store;
}

SkidMarkStore::SkidMarkStore() { m_trigLevels.fill(Vec4(0.75f, 0.25f, 0.75f, 0.5f)); }

SkidMarkStore::~SkidMarkStore() = default;

// m_enabled follows both the request and the geometry, so this must run after either of them
// changes.
void SkidMarkStore::updateEffectiveSwitch() { m_enabled = m_enableRequest && m_geometry; }

void SkidMarkStore::setEnable(bool on)
{
    m_enableRequest = on;
    updateEffectiveSwitch();
    if (!m_enabled)
        clearTracks();
}

bool SkidMarkStore::setMaterialTrigLevels(uint32_t material, const Vec4& levels)
{
    if (material >= c_materialCount) {
        DebugMessage(DTWarning, c_skidMarkStoreSource, __LINE__)
            << "setMaterialTrigLevels: material " << material << " is not below " << c_materialCount;
        return false;
    }
    m_trigLevels[material] = levels;
    return true;
}

void SkidMarkStore::setNumSkidMarks(uint32_t count)
{
    if (count > c_maxSkidMarks) {
        DebugMessage(DTWarning, c_skidMarkStoreSource, __LINE__)
            << "numSkidMarks " << count << " is above " << c_maxSkidMarks << "; kept at " << m_numSkidMarks;
        return;
    }
    // The tracks are dropped before the geometry is resized, so none drawn later refers to the old
    // ring.
    m_numSkidMarks = count;
    if (m_geometry) {
        clearTracks();
        m_geometry->setNumSkidMarks(int32_t(count));
    }
}

void SkidMarkStore::setPatchSize(float size)
{
    if (!std::isfinite(size) || size <= 0.0f)
        return;
    m_patchSize = size;
    if (m_geometry)
        m_geometry->setMaxSegmentLength(size);
}

void SkidMarkStore::setNumPatches(uint32_t count)
{
    // The strips are sized from it: kept within what a ring can hold.
    if (count == 0 || count > 10000)
        return;
    m_numPatches = count;
    if (m_geometry) {
        clearTracks();
        m_geometry->setMaxPoints(int32_t(count));
        // The mark count is set again after the point count, the same order as in ensureGeometry,
        // because the strips are sized from both.
        m_geometry->setNumSkidMarks(int32_t(m_numSkidMarks));
    }
}

void SkidMarkStore::setShowBump(bool on)
{
    m_showBump = on;
    if (m_geometry)
        m_geometry->setBumpEnabled(on);
}

void SkidMarkStore::setTexture(const std::string& name)
{
    m_texture = name;
    if (m_geometry)
        m_geometry->setTexture(name);
}

void SkidMarkStore::setBumpTexture(const std::string& name)
{
    m_bumpTexture = name;
    if (m_geometry)
        m_geometry->setBumpTexture(name);
}

void SkidMarkStore::setMaterialExtraWidth(int32_t material, float width)
{
    if (material < 0 || material >= int32_t(c_materialCount) || !std::isfinite(width))
        return;
    m_extraWidths[size_t(material)] = width;
    if (m_geometry)
        m_geometry->setMaterialWidth(material, width);
}

bool SkidMarkStore::ensureGeometry()
{
    if (m_geometry)
        return true;
    // Headless or without a renderer the settings are only stored, and each later update tries
    // again.
    if (rend::renderer == nullptr || rend::isHeadless())
        return false;
    m_geometry.reset(new geom::SkidMark());
    m_geometry->setName("SkidMark");
    m_geometry->setMaxSegmentLength(m_patchSize);
    m_geometry->setMaxPoints(int32_t(m_numPatches));
    m_geometry->setTexture(m_texture);
    m_geometry->setBumpTexture(m_bumpTexture);
    if (!m_showBump)
        m_geometry->setBumpEnabled(false);
    // Hands over the widths stored so far, including those set before the geometry existed.
    for (int32_t material = 0; material < int32_t(c_materialCount); ++material)
        m_geometry->setMaterialWidth(material, m_extraWidths[size_t(material)]);
    m_geometry->setNumSkidMarks(int32_t(m_numSkidMarks));
    updateEffectiveSwitch();
    return true;
}

void SkidMarkStore::releaseGeometry()
{
    // The tracks go before the geometry that made them. The request stays on, so a later update
    // can build a new geometry.
    clearTracks();
    m_geometry.reset();
    updateEffectiveSwitch();
}

void SkidMarkStore::clearTracks()
{
    m_wheels.clear();
    m_tracks.clear();
}

bool SkidMarkStore::isMarking(uint32_t wheelId) const
{
    auto it = m_wheels.find(wheelId);
    return it != m_wheels.end() && it->second.mark;
}

void SkidMarkStore::update(double now)
{
    if (!m_enableRequest || !ensureGeometry() || objectManager == nullptr) {
        // Marks the sampling as interrupted: the next sample gets a dt of 0, and no speed is
        // measured across the gap.
        m_lastSample = -1.0;
        return;
    }
    // A new world: the old one's tracks and wheels are gone.
    const uint32_t generation = objectManager->getWorldGeneration();
    if (generation != m_worldGeneration) {
        clearTracks();
        m_worldGeneration = generation;
    }
    // Skips frames that come too soon after the last sample. A clock that ran backwards is let
    // through; its negative dt makes feedWheel start its measurement afresh.
    if (m_lastSample >= 0.0 && now - m_lastSample < c_sampleInterval && now >= m_lastSample)
        return;
    const float dt = m_lastSample >= 0.0 ? float(now - m_lastSample) : 0.0f;
    m_lastSample = now;
    // Clears the marks that feedWheel sets again, so that wheels not met in this pass can be
    // erased below.
    for (auto& [id, wheel] : m_wheels)
        wheel.seen = false;
    for (const auto& [id, object] : objectManager->getAllObjects())
        if (object != nullptr && (object->getFlags() & OFIsActive) != 0 &&
            hasTemplateClass(object, c_templateClassSpring))
            feedWheel(id, sampleWheel(object), dt);
    // Wheels gone from the world leave their tracks as they are.
    std::erase_if(m_wheels, [](const auto& entry) { return !entry.second.seen; });
}

void SkidMarkStore::startTrack(Wheel& wheel, const Vec3& left, const Vec3& right, const Vec3& contact,
                               int32_t material, float alpha)
{
    wheel.mark.reset();
    geom::SkidMarkInstance* mark = m_geometry ? m_geometry->createInstance() : nullptr;
    if (mark == nullptr)
        return;
    wheel.mark.reset(mark);
    wheel.origin = contact;
    Mat4 placed = Mat4::identity();
    // Puts the contact point in the translation row; wheel.origin keeps the same point for the
    // later addPoint calls.
    placed.setRow(3, contact);
    mark->setTransform(&placed);
    mark->addFirstPoint(contact, left, right, material, alpha);
    // This second reference keeps the track drawn after the wheel lets go of it.
    m_tracks.push_back(wheel.mark);
    // Older tracks than the ring holds have lost their strips already.
    while (m_tracks.size() > size_t(std::max<uint32_t>(m_numSkidMarks, 1)))
        m_tracks.pop_front();
}

void SkidMarkStore::feedWheel(uint32_t wheelId, const WheelSample& sample, float dt)
{
    Wheel& wheel = m_wheels[wheelId];
    wheel.seen = true;
    const Vec3 position = sample.position;
    // A first sample, a dt that is not positive or a broken position only stores the place; speed
    // needs a good earlier position and a time step.
    if (!wheel.hasLast || !(dt > 0.0f) || !std::isfinite(position.lengthSquared())) {
        wheel.lastPosition = position;
        wheel.hasSpeed = false;
        wheel.hasLast = std::isfinite(position.lengthSquared());
        return;
    }
    const Vec3 velocity = flat(position - wheel.lastPosition) * (1.0f / dt);
    const float speed = velocity.length();
    const float forwardSpeed = dot(velocity, sample.forward);
    const bool placed = speed > c_jumpSpeed;
    // A change of speed needs two speeds: the first one measured counts none.
    const float speedChange = wheel.hasSpeed ? std::fabs(forwardSpeed - wheel.lastForwardSpeed) / dt : 0.0f;
    wheel.lastPosition = position;
    wheel.lastForwardSpeed = forwardSpeed;
    // After a jump the next sample counts no speed change, as the speed of the jump says nothing
    // about driving.
    wheel.hasSpeed = !placed;
    // The share of the motion that runs sideways: 3 of a speed of 10 gives 0.3. The floor of 1
    // keeps a creeping wheel from reaching full slip.
    const float sideways = std::fabs(dot(velocity, sample.side)) / std::max(speed, 1.0f);
    // Braking or accelerating counts in units of gravity: a change of 0.5 within 0.05 s is 10, or
    // about 1.02 after the division. The larger of the two slips wins.
    const float slip = placed ? 0.0f : std::max(sideways, speedChange / c_gravity);
    // A step of 0.05 s moves the slip half way to the new value; from 0.1 s on it takes the value
    // whole.
    wheel.slip += (slip - wheel.slip) * std::min(1.0f, dt / c_slipSmoothing);

    // Materials beyond the table wrap round and negative ones use entry 0, so the index stays in
    // range.
    const int32_t material = sample.material >= 0 ? sample.material % int32_t(c_materialCount) : 0;
    const Vec4& levels = m_trigLevels[size_t(material)];
    // In the levels x starts a track, the lower y keeps one going, z is the alpha and w the least
    // speed. With the defaults a slip of 0.5 continues a track but starts none, which stops marks
    // from flickering on and off.
    const bool marking = m_enabled && m_geometry && sample.onGround && !placed && speed >= levels.w &&
                         (wheel.slip >= levels.x || (wheel.mark && wheel.slip >= levels.y));
    if (!marking) {
        wheel.mark.reset();
        return;
    }
    const Vec3 contact(position.x, sample.groundHeight, position.z);
    const Vec3 left = contact - sample.side * sample.halfWidth;
    const Vec3 right = contact + sample.side * sample.halfWidth;
    const float alpha = levels.z;
    // When the current track takes no more points, a new one starts from the same two edges.
    if (!wheel.mark || !wheel.mark->addPoint(wheel.origin, left, right, material, alpha))
        startTrack(wheel, left, right, contact, material, alpha);
}

void SkidMarkStore::draw(rend::IRenderView* view, const Vec3& sunDirection)
{
    if (!m_enabled || !m_geometry || view == nullptr)
        return;
    // Set once before the loop, as the tracks share the geometry.
    m_geometry->setSunDirection(sunDirection);
    for (const RefPtr<geom::SkidMarkInstance>& track : m_tracks)
        track->render(view, nullptr);
}

} // namespace tovi::kov2::world
