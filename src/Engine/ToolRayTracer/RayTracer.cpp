/*
 * Holds the tracer's settings, collects the static objects and lamps of the world and starts
 * traces over them. Settings pass through checks that keep the former value when a new one is
 * refused. Objects become trace entries in one shared routine, which filters them and works out
 * their place and bounds; the entries feed either the scene or a trace. Long runs keep ids in
 * place of pointers and look each object up again, because a trace pumps window messages and the
 * world may change meanwhile. init must have run before lights are set up, as it empties the light
 * list.
 */
#include "Engine/ToolRayTracer/RayTracer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ILightSampling.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/ToolRayTracer/LampName.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2 {

RayTracer* rayTracer = nullptr;

namespace {

const char* const c_rayTracerSource = "Engine\\ToolRayTracer\\RayTracer";
// Objects of this template class take no part in the scene.
constexpr uint32_t c_templateClassUntraced = 38032;

// The draw context every geometry draw of the tracer carries.
class RayTracerDrawContext final : public RefCounted<geom::IDrawContext> {
public:
    uint32_t getType() override { return geom::c_drawContextRayTracer; }
};

// Tells the user on the console and the log why a value was turned down. The false it returns is
// the setter's own result, so a setter can refuse in one statement before it stores anything.
bool refuse(const char* setting, const char* rule)
{
    const std::string text = std::string("RayTracer.") + setting + " refused: " + rule;
    showConsoleError(text);
    DebugMessage(DTWarning, c_rayTracerSource, __LINE__) << text;
    return false;
}

std::string positionText(const Vec3& v)
{
    std::string text;
    ConsoleType<Vec3>::format(text, v);
    return text;
}

geom::IGeometryInstance* ownGeometry(world::IObject* object)
{
    // The cast relies on the component registered under the geometry id being a geometry instance.
    // A missing component stays null, which callers test for.
    return static_cast<geom::IGeometryInstance*>(object->getComponent(world::c_iidGeometry, world::c_iidGeometry));
}

// Looked up by id at each step: nothing of the world is kept between them.
world::IObject* registered(uint32_t id)
{
    // Null also stands for an id whose object is gone, so the result must be tested at each use.
    return world::objectManager != nullptr ? world::objectManager->getRegisteredObject(id) : nullptr;
}

} // namespace

RayTracer::RayTracer() = default;

RayTracer::~RayTracer()
{
    setWindow(nullptr, nullptr);
    // Another tracer may have taken the global by now; it is cleared just when it still points
    // here.
    if (rayTracer == this)
        rayTracer = nullptr;
}

// ---- Settings ----

bool RayTracer::setAmbientIntensity(float value)
{
    if (!std::isfinite(value))
        return refuse("ambientIntensity", "not a number");
    m_ambientIntensity = value;
    return true;
}

bool RayTracer::setShadowsNearCamera(float value)
{
    if (!std::isfinite(value))
        return refuse("shadowsNearCamera", "not a number");
    m_shadowsNearCamera = value;
    return true;
}

bool RayTracer::setStartLightmap(uint32_t value)
{
    if (value == 0)
        return refuse("startLightmap", "blocks count from 1");
    m_startLightmap = value;
    return true;
}

bool RayTracer::setBlockSize(uint32_t value)
{
    // Zero is refused along with sides larger than a visibility tile.
    if (value == 0 || value > uint32_t(VisibilityTiles::c_side))
        return refuse("blockSize", "a tile side of 1 to 512 pixels");
    m_blockSize = value;
    return true;
}

bool RayTracer::setSampleOffset(float value)
{
    if (!std::isfinite(value))
        return refuse("sampleOffset", "not a number");
    m_sampleOffset = value;
    return true;
}

bool RayTracer::setLightDirection(RayTracerLight& light, const Vec3& direction)
{
    // A NaN or overflowing component shows up in the length, so this one test covers all three.
    // The direction is stored at length 1: (0, 2, 0) becomes (0, 1, 0).
    const float length = direction.length();
    if (!std::isfinite(length) || !(length > 0.0f))
        return refuse("light.direction", "no direction of a length above 0");
    light.direction = direction * (1.0f / length);
    return true;
}

bool RayTracer::setLightIntensity(RayTracerLight& light, float value)
{
    if (!std::isfinite(value))
        return refuse("light.intensity", "not a number");
    light.intensity = value;
    return true;
}

bool RayTracer::setLightShadowIntensity(RayTracerLight& light, float value)
{
    if (!std::isfinite(value))
        return refuse("light.shadowIntensity", "not a number");
    light.shadowIntensity = value;
    return true;
}

bool RayTracer::setLightFov(RayTracerLight& light, float degrees)
{
    // The range is written as a condition to fulfil, so NaN fails it without a separate test.
    if (!(degrees > 0.0f && degrees < 180.0f))
        return refuse("light.fov", "an angle above 0 and below 180 degrees");
    light.fov = degrees;
    return true;
}

bool RayTracer::setLightViewDistance(RayTracerLight& light, float value)
{
    if (!std::isfinite(value) || !(value > 0.0f))
        return refuse("light.viewDistance", "a distance above 0");
    light.viewDistance = value;
    return true;
}

bool RayTracer::setLightSoftness(RayTracerLight& light, float value)
{
    // (cos + softness) / (1 + softness) has no value at -1.
    if (!std::isfinite(value) || !(value > -1.0f))
        return refuse("light.softness", "a number above -1");
    light.softness = value;
    return true;
}

// ---- Set-up ----

void RayTracer::init()
{
    // An existing target is kept. When none can be made, the lights and the scene stay as they
    // were.
    if (!m_tiles.hasTarget() && !m_tiles.create())
        return;
    m_lights.clear();
    drawContext();
    m_scene.clear();
}

void RayTracer::createLight() { m_lights.emplace_back(); }

void RayTracer::setFont(fx::IFont* font) { m_font = RefPtr<fx::IFont>::share(font); }

void RayTracer::setWindow(rend::IWindow* window, MessagePump pump)
{
    m_window = window;
    m_pump = std::move(pump);
}

void RayTracer::releaseDeviceObjects()
{
    m_tiles.release();
    m_font.reset();
    // The lights keep their settings and lose just their views.
    for (RayTracerLight& light : m_lights)
        light.view.reset();
}

geom::IDrawContext* RayTracer::drawContext()
{
    // Made on first use and shared by later draws; init calls this early so that it exists before
    // a trace.
    if (m_context.get() == nullptr)
        m_context.reset(new RayTracerDrawContext());
    return m_context.get();
}

// ---- The scene ----

bool RayTracer::makeEntry(world::IObject* object, TraceEntry& entry) const
{
    // The null test lets callers pass the result of a lookup straight in. A refused object leaves
    // the entry unchanged, so the result must be checked before the entry is used.
    if (object == nullptr || !object->hasFlags(world::OFIsActive) || (object->getFlags() & world::OFDynamic) != 0)
        return false;
    // Without frames the geometry may still stand where the object was made.
    object->updateGeometryMatrix();
    geom::IGeometryInstance* geometry = ownGeometry(object);
    const BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    if (box == nullptr)
        return false;
    // A terrain lies where its height map says, whatever its object's place:
    // its box and samples are in world space.
    const bool placed = queryInterfaceAs<geom::ITerrain>(geometry) == nullptr;
    // A terrain is given the origin and the identity matrix, so the box and corner calculations
    // below leave its world-space values as they are and the distance check passes.
    const Vec3 position = placed ? object->getAbsolutePosition() : Vec3();
    // The negated comparison also turns away a position with a NaN in it.
    if (!(position.length() <= c_maxDistance)) {
        DebugMessage(DTDebug, c_rayTracerSource, __LINE__)
            << "Object \"" << object->getName() << "\" of template \"" << world::templateNameOf(object)
            << "\" is placed way outside the track at position " << positionText(position) << ", ignoring object";
        return false;
    }
    entry = TraceEntry();
    entry.object = object;
    entry.position = position;
    entry.matrix = placed ? object->getAbsoluteMatrix() : Mat4::identity();
    // The entry holds a reference of its own, so the geometry outlives the object lookup for as
    // long as the entry exists.
    entry.geometry = RefPtr<geom::IGeometryInstance>::share(geometry);
    entry.corners.fromBox(*box);
    entry.corners.transform(entry.matrix);
    // The matrix turns the box centre as a direction, without its translation, and the position is
    // then added once.
    entry.centre = entry.matrix.transformVector(box->getCenter()) + position;
    // Works on a copy, because updateRadius changes the box and the original belongs to the
    // geometry.
    BoundingBox bounds = *box;
    bounds.updateRadius();
    entry.radius = bounds.centerRadius;
    // A radius that is NaN fails the comparison too and is cut to the limit like one that is too
    // large.
    if (!(entry.radius <= c_maxRadius)) {
        DebugMessage(DTDebug, c_rayTracerSource, __LINE__)
            << "Object \"" << object->getName() << "\" of template \"" << world::templateNameOf(object)
            << "\" has radius of " << entry.radius << " which is >20000m, clamping";
        entry.radius = c_maxRadius;
    }
    world::IObject* parent = object->getParent();
    // Remembered for a direct child of a level-of-detail holder, so that the entry can be traced
    // back to the holder it belongs to.
    if (parent != nullptr && world::hasTemplateClass(parent, world::c_templateClassLodObject))
        entry.lodParentId = parent->getId();
    return true;
}

void RayTracer::gatherObject(world::IObject* object)
{
    if (!object->hasFlags(world::OFIsActive) || (object->getFlags() & world::OFDynamic) != 0 ||
        world::hasTemplateClass(object, c_templateClassUntraced))
        return;
    // A part that is not dynamic itself still moves with its root, so the root's flag decides as
    // well.
    world::IObject* root = world::getRootParent(object);
    if (root != nullptr && (root->getFlags() & world::OFDynamic) != 0)
        return;
    TraceEntry entry;
    if (makeEntry(object, entry))
        m_scene.add(std::move(entry));
}

void RayTracer::gatherObjects()
{
    // Cleared before the manager is tested, so without one the scene is empty and holds no stale
    // entries.
    m_scene.clear();
    if (world::objectManager == nullptr)
        return;
    const world::ObjectMap& all = world::objectManager->getAllObjects();
    DebugMessage(DTDebug, c_rayTracerSource, __LINE__) << "Registered objects: " << all.size();
    for (const auto& [id, object] : all) {
        if (object == nullptr)
            continue;
        // Levels of detail are reached through their holder: its full-detail level alone.
        world::IObject* parent = object->getParent();
        // The loop meets the levels as objects of their own as well. Without this skip the first
        // level would be added twice and the coarser ones would cast shadows on top of it: a
        // holder with three levels must give one entry.
        if (parent != nullptr && world::hasTemplateClass(parent, world::c_templateClassLodObject))
            continue;
        if (world::hasTemplateClass(object, world::c_templateClassLodObject)) {
            // A holder without any level adds nothing.
            if (world::IObject* level = world::firstLodLevel(object))
                gatherObject(level);
            continue;
        }
        gatherObject(object);
    }
    DebugMessage(DTDebug, c_rayTracerSource, __LINE__) << "Objects gathered: " << m_scene.entries().size();
    // Built once, after the last entry is in.
    m_scene.build();
}

void RayTracer::collectLamps(world::IObject* first, std::vector<TraceEntry>& lamps)
{
    if (first == nullptr)
        return;
    // The object and its following siblings. Objects at the top of the world
    // are linked to none: for them the other top objects stand in.
    std::vector<world::IObject*> pending;
    // The top-level case gathers the other parentless objects from the manager and adds the first
    // one at the end, so it is visited after them. Among siblings the given object comes first.
    if (first->getParent() == nullptr && world::objectManager != nullptr) {
        for (const auto& [id, object] : world::objectManager->getAllObjects())
            if (object != nullptr && object != first && object->getParent() == nullptr)
                pending.push_back(object);
        pending.push_back(first);
    } else {
        for (world::IObject* o = first; o != nullptr; o = o->getNextSibling())
            pending.push_back(o);
    }
    // The list is used as a stack from its back, so it is reversed to be visited in the order it
    // was gathered.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        world::IObject* object = pending.back();
        pending.pop_back();
        std::vector<world::IObject*> children;
        for (world::IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            children.push_back(child);
        // Children go on in reverse so that the first child is taken next: A with children B and
        // C, followed by its sibling D, is visited as A, B, C, D. This happens before the lamp
        // test, so lamps below an ordinary object are found too.
        pending.insert(pending.end(), children.rbegin(), children.rend());
        const std::string& name = world::templateNameOf(object);
        geom::IGeometryInstance* geometry = ownGeometry(object);
        if (geometry == nullptr || !isLampName(name))
            continue;
        LampName lamp;
        // The 5 is the length of "lamp:", which isLampName has just confirmed. A name that breaks
        // off still makes a lamp: "lamp:4_radius:50" logs the error and gets radius 50 with the
        // default field of view of 10.
        if (parseLampName(std::string_view(name).substr(5), lamp) < 4)
            DebugMessage(DTError, c_rayTracerSource, __LINE__) << "lamp light format error: " << name;
        // Brings the geometry to the object's present place before position and matrix are read.
        object->updateGeometryMatrix();
        TraceEntry entry;
        entry.object = object;
        entry.position = object->getAbsolutePosition();
        entry.matrix = object->getAbsoluteMatrix();
        entry.geometry = RefPtr<geom::IGeometryInstance>::share(geometry);
        lamps.push_back(std::move(entry));
        // Each lamp adds one entry and one light in the same pass, so the new ones in both lists
        // are in the same order.
        RayTracerLight& light = m_lights.emplace_back();
        light.isLamp = true;
        light.position = object->getAbsolutePosition();
        light.radius = lamp.radius;
        light.fov = lamp.fov;
        // A lamp's falloff reaches 0 at its radius, so there is nothing to light beyond that
        // distance.
        light.viewDistance = lamp.radius;
        DebugMessage(DTDebug, c_rayTracerSource, __LINE__) << "addLamp " << lamp.id << " Radius:" << lamp.radius
                                                           << " fov:" << lamp.fov << " intensity:" << lamp.intensity;
    }
}

// ---- Tracing entry points ----

geom::ILightSamplingSource* RayTracer::lightSamplingOf(const TraceEntry& entry) const
{
    // The object's own geometry is preferred. A level of detail may have no light sampling itself,
    // and then the level-of-detail object that owns it is asked.
    if (auto* source = queryInterfaceAs<geom::ILightSamplingSource>(entry.geometry.get()))
        return source;
    world::IObject* object = entry.object.get();
    geom::IGeometryInstance* owner = object != nullptr ? world::findOwnerLodObject(object) : nullptr;
    return queryInterfaceAs<geom::ILightSamplingSource>(owner);
}

bool RayTracer::isTraceable(world::IObject* object) const
{
    TraceEntry entry;
    // Applies the activity, range and geometry rules through a throwaway entry. It also refuses
    // null, so the object can be used freely below.
    if (!makeEntry(object, entry))
        return false;
    geom::ILightSamplingSource* source = lightSamplingOf(entry);
    if (source == nullptr || !source->hasLightSampling() || m_ignoreObjects.count(object->getName()) != 0)
        return false;
    // An object without a template cannot be on the template list and passes.
    return object->getTemplate() == nullptr || m_ignoreTemplates.count(world::templateNameOf(object)) == 0;
}

bool RayTracer::traceAllObjects()
{
    // Reset here so that an abort of an earlier run does not end this one after its first object.
    m_abort = false;
    if (world::objectManager == nullptr)
        return true;
    // Filtering first and tracing second makes the total known before the first trace starts,
    // which the progress count needs.
    std::vector<uint32_t> kept;
    for (const auto& [id, object] : world::objectManager->getAllObjects()) {
        if (object == nullptr || !isTraceable(object))
            continue;
        DebugMessage(DTDebug, c_rayTracerSource, __LINE__) << " isTraceable:" << world::templateNameOf(object);
        kept.push_back(id);
    }
    m_progressTotal = uint32_t(kept.size());
    m_progressIndex = 0;
    for (uint32_t id : kept) {
        // A trace pumps the window's messages; the list is only ids.
        if (world::IObject* object = registered(id)) {
            DebugMessage(DTDebug, c_rayTracerSource, __LINE__) << "tracing object: \"" << object->getName() << "\"";
            TraceEntry entry;
            // The entry is built anew because the object may have moved or been switched off since
            // it was selected.
            if (makeEntry(object, entry))
                traceEntry(entry);
        }
        // Counted even when the object has vanished or was refused, so a full run ends with the
        // index equal to the total.
        ++m_progressIndex;
        // Looked at between objects, after the current trace has returned. An aborted run also
        // returns true.
        if (m_abort)
            break;
    }
    return true;
}

bool RayTracer::traceChecked(world::IObject* object)
{
    TraceEntry entry;
    // A single object is asked for explicitly, so the ignore lists, which isTraceable applies, are
    // not consulted here.
    if (!makeEntry(object, entry))
        return false;
    // Clears the total left by an earlier run over all objects.
    m_progressTotal = 0;
    return traceEntry(entry);
}

bool RayTracer::traceObject(const std::string& name)
{
    // An unknown name needs no test here, since makeEntry refuses null.
    return world::objectManager != nullptr && traceChecked(world::objectManager->getObjectByName(name));
}

bool RayTracer::traceObject(world::IObject* object) { return traceChecked(object); }

bool RayTracer::traceActiveObject()
{
    return world::objectManager != nullptr && traceChecked(world::objectManager->getActiveObject());
}

int32_t RayTracer::findNearestBlock(const Vec3& point, geom::ILightSampling& sampling)
{
    constexpr float c_unboundedHeight = 10000.0f;
    const int32_t count = sampling.getBlockCount();
    for (int32_t b = 0; b < count; ++b) {
        const BoundingBox box = sampling.getBlockInfo(b).bounds;
        // Just x and z choose the block; the height merely has to lie within 10000 of zero. Edges
        // belong to both neighbours and the lower index wins: with blocks from 0 to 10 and 10 to
        // 20, x = 10 gives the first.
        if (point.x >= box.min.x && point.x <= box.max.x && point.z >= box.min.z && point.z <= box.max.z &&
            point.y >= -c_unboundedHeight && point.y <= c_unboundedHeight)
            return b;
    }
    DebugMessage(DTDebug, c_rayTracerSource, __LINE__) << "Couldn't find nearest block";
    // A miss returns a valid index as well, so callers cannot tell it from a hit on block 0.
    return 0;
}

} // namespace tovi::kov2
