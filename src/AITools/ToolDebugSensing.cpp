/*
 * Shows what can be sensed in the world, in one of three modes. The ray test runs once for each
 * fire press and the frustum query on every update; both store their findings and times, which
 * draw then displays. Bot sensing has no update step: draw reads the bots' sight memories
 * directly. The line and circle renderers are made on the first draw after an activation, and draw
 * sets the eye position before any mode draws, because the circles are turned toward it.
 */
#include "AITools/ToolDebugSensing.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

namespace {

constexpr uint32_t c_circleSegments = 16;
constexpr uint32_t c_lineVertices = 16;
// The colours are drawn opaque: the overlay keeps whatever blending the
// frame left on.
constexpr uint32_t c_white = 0xFFFFFFFFu;
constexpr uint32_t c_orange = 0xFFFF8800u;
constexpr uint32_t c_red = 0xFFFF0000u;
constexpr uint32_t c_cyan = 0xFF00FFFFu;
constexpr uint32_t c_yellow = 0xFFFFFF00u;
constexpr uint32_t c_blue = 0xFF0000FFu;
// The frustum query: a narrow view out to 300.
constexpr float c_frustumFieldOfView = float(3.14159265358979323846 / 180.0) * 30.0f;
constexpr float c_frustumNear = 0.1f;
constexpr float c_frustumFar = 300.0f;

// The ray test's object query: every root object.
class EveryRoot final : public kov2::world::ObjectFlagFilter {
public:
    // The root flag handed to the base states the selection; accept adds no condition of its own.
    EveryRoot() : ObjectFlagFilter(kov2::world::OFIsRoot) {}
    bool accept(kov2::world::IObject*) override { return true; }
};

// The frustum query's: visible objects that carry an AI object.
class VisibleAIObjects final : public kov2::world::ObjectFlagFilter {
public:
    // No flag is handed to the base, so both conditions are tested in accept. The flag test comes
    // first and spares hidden objects the component lookup.
    VisibleAIObjects() : ObjectFlagFilter(0) {}
    bool accept(kov2::world::IObject* object) override
    {
        return (object->getFlags() & kov2::world::OFVisible) != 0 &&
               object->getComponent(kov2::world::c_iidAIObject, kov2::world::c_iidAIObject) != nullptr;
    }
};

// Any missing link, from the player manager to the camera, gives null, which the ray test takes as
// a reason to do nothing.
kov2::world::IObject* activeCameraObject()
{
    kov2::world::IPlayer* player =
        kov2::world::playerManager != nullptr ? kov2::world::playerManager->getActivePlayer() : nullptr;
    kov2::world::ICamera* camera = player != nullptr ? player->getCamera() : nullptr;
    return camera != nullptr ? kov2::queryInterfaceAs<kov2::world::IObject>(camera) : nullptr;
}

std::string microseconds(double seconds)
{
    char text[64];
    // The stopwatch counts in seconds: 0.0000125 becomes "12.5 microseconds".
    std::snprintf(text, sizeof text, "%.1f microseconds", seconds * 1000000.0);
    return text;
}

// The line from a bot to what it sees, by the two sides; 0 for no line.
uint32_t sightColour(int32_t objectSide, int32_t botSide)
{
    // Objects of the opposing side get the full colour and those of side 0 a paler one. The hue
    // follows the bot: blue tones for team 2, red tones for team 1.
    if (objectSide == 1 && botSide == 2)
        return 0xFF0000FFu;
    if (objectSide == 2 && botSide == 1)
        return 0xFFFF0000u;
    if (objectSide == 0 && botSide == 2)
        return 0xFF8888FFu;
    if (objectSide == 0 && botSide == 1)
        return 0xFFFF8888u;
    // Equal sides and other numbers end here. The colours above are all opaque and so differ from
    // 0, which lets the caller use 0 as "no line".
    return 0;
}

} // namespace

ToolDebugSensing::ToolDebugSensing() = default;
ToolDebugSensing::~ToolDebugSensing() = default;

void ToolDebugSensing::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Both go together, since draw tests only the circles before it makes the pair anew. The
    // stored findings stay.
    m_circles.reset();
    m_lines.reset();
    if (active)
        m_fire.arm();
}

void ToolDebugSensing::handleInput(float, kov2::io::PlayerInput& input, kov2::io::GameInput&, kov2::world::IObject*)
{
    if (m_active)
        m_fire.sample(input);
}

void ToolDebugSensing::update(float)
{
    if (!m_active)
        return;
    // The ray waits for a press, while the frustum query repeats every update and so follows the
    // camera.
    if (m_mode == RayTest && m_fire.pressed())
        rayTest();
    else if (m_mode == FrustumQuery)
        frustumQuery();
    // Cleared in every mode, so a press made during another mode does not set off a ray after a
    // change to RayTest.
    m_fire.clear();
}

void ToolDebugSensing::rayTest()
{
    kov2::world::IObject* camera = activeCameraObject();
    IAISettings* settings = IAISettings::getInstance();
    if (camera == nullptr || settings == nullptr)
        return;
    const kov2::Mat4& matrix = camera->getAbsoluteMatrix();
    const kov2::Vec3 start = matrix.getTranslation();
    // The vector is direction and reach in one: its length is the settings' view distance.
    kov2::Vec3 direction = matrix.getRow(2) * settings->getViewDistance();
    m_watch.start();
    kov2::Vec3 hit;
    // On a terrain hit the segment is cut to end on the ground, so the object query does not find
    // things behind a hill. With a view distance of 300 and a hit 120 away, only about 120 units
    // are searched.
    if (AI::castAtTerrain(start, direction, hit))
        direction = kov2::Vec3(hit.x, AI::groundHeight(hit.x, hit.z), hit.z) - start;
    m_watch.stop();
    // Taken before the stopwatch starts again for the object query.
    m_terrainTime = m_watch.seconds();
    m_rayLine.clear();
    const float length = direction.length();
    if (length > 0.0f) {
        // The drawn line begins 0.2 units in front of the camera: for a length of 50 the factor is
        // 0.004. A zero length would divide by zero, so the line then stays empty and drawRayTest
        // leaves it out.
        m_rayLine.push_back(start + direction * (0.2f / length));
        m_rayLine.push_back(start + direction);
    }
    m_watch.start();
    kov2::world::IObject* object = nullptr;
    EveryRoot filter;
    m_hit = kov2::world::objectManager != nullptr &&
            kov2::world::objectManager->intersectSegment(object, m_hitPosition, m_hitBlindData, start, direction,
                                                         &filter);
    // Without a hit the object is set to null, so nothing from an earlier ray remains.
    m_hitObject = m_hit ? object : nullptr;
    m_watch.stop();
    m_objectTime = m_watch.seconds();
}

void ToolDebugSensing::frustumQuery()
{
    kov2::world::IObject* camera = m_host.cameraObject();
    // The findings of the last completed query remain when there is no camera or object manager.
    if (camera == nullptr || kov2::world::objectManager == nullptr)
        return;
    kov2::Frustum frustum;
    frustum.setPerspective(c_frustumFieldOfView, 1.0f, c_frustumNear, c_frustumFar);
    // The frustum is built around the origin and must be moved to the camera's place before the
    // query, which works on world positions.
    frustum.transform(camera->getAbsoluteMatrix());
    m_found.clear();
    kov2::world::ObjectList objects;
    VisibleAIObjects filter;
    m_watch.start();
    kov2::world::objectManager->getVisibleObjects(frustum, objects, &filter, true, 0.0f);
    m_watch.stop();
    m_frustumTime = m_watch.seconds();
    // Kept as references and not as plain pointers, because an object can disappear between this
    // query and a later draw.
    for (kov2::world::IObject* object : objects)
        m_found.emplace_back(object);
}

std::vector<kov2::world::IObject*> ToolDebugSensing::getFoundObjects() const
{
    std::vector<kov2::world::IObject*> objects;
    // References whose object is gone are skipped, so the list can be shorter than the query's
    // result.
    for (const kov2::world::ObjectRef& found : m_found)
        if (kov2::world::IObject* object = found.get())
            objects.push_back(object);
    return objects;
}

void ToolDebugSensing::drawCircle(const kov2::Vec3& centre, float radius, uint32_t colour)
{
    if (m_circles == nullptr)
        return;
    // The circle is turned toward the eye and so looks round from any side. An eye exactly on the
    // centre gives a zero vector, which has no direction to normalize, so up is used.
    kov2::Vec3 facing = m_eye - centre;
    if (facing.length() <= 0.0f)
        facing = kov2::Vec3(0.0f, 1.0f, 0.0f);
    facing.normalize();
    m_circles->drawCircle(facing, centre, radius, colour);
}

void ToolDebugSensing::drawAIObject(AIObject& object)
{
    // The box is in the object's own space, so its centre goes through the object's transform. Red
    // shows the sphere around the physical box and cyan the AI object's own radius, which makes
    // differences between them visible.
    if (auto* physical = static_cast<AIObjectPhysical*>(object.getPlugIn(PKPhysical))) {
        kov2::BoundingBox box;
        if (physical->getBox(box))
            drawCircle(object.getTransform().transformPoint(box.getCenter()), box.getCenterRadius(), c_red);
    }
    drawCircle(object.getPosition(), object.getRadius(), c_cyan);
}

void ToolDebugSensing::drawRayTest(kov2::fx::IFont& drawer)
{
    if (m_rayLine.size() == 2 && m_lines != nullptr)
        m_lines->drawLine(m_rayLine[0], m_rayLine[1], c_white);
    drawer.draw(0.0f, 190.0f, "Query time terrain: " + microseconds(m_terrainTime));
    drawer.draw(0.0f, 200.0f, "Query time objects: " + microseconds(m_objectTime));
    // The object may have gone since the ray was cast; the overlay then reports no intersection.
    kov2::world::IObject* object = m_hit ? m_hitObject.get() : nullptr;
    if (object == nullptr) {
        drawer.draw(0.0f, 210.0f, "No intersection");
        return;
    }
    const std::string templateName = object->getTemplate() != nullptr ? object->getTemplate()->getName() : "";
    drawer.draw(0.0f, 210.0f, "Intersected object: '" + object->getName() + "' of template '" + templateName + "'");
    drawer.draw(0.0f, 220.0f, "Intersection position: " + AI::vectorText(m_hitPosition));
    drawer.draw(0.0f, 230.0f, "Intersection blinddata: " + AI::vectorText(m_hitBlindData));
    drawCircle(m_hitPosition, 0.1f, c_orange);
    // An object without an AI side shows its engine bounding sphere in yellow instead.
    if (AIObject* ai = AI::aiObjectOf(object))
        drawAIObject(*ai);
    else
        drawCircle(object->getAbsolutePosition(), object->getBoundingRadius(), c_yellow);
}

void ToolDebugSensing::drawFrustumQuery(kov2::fx::IFont& drawer)
{
    const std::vector<kov2::world::IObject*> objects = getFoundObjects();
    for (kov2::world::IObject* object : objects)
        if (AIObject* ai = AI::aiObjectOf(object))
            drawAIObject(*ai);
    drawer.draw(0.0f, 190.0f, "Frustum query time: " + microseconds(m_frustumTime));
    drawer.draw(0.0f, 200.0f, "Objects in query: " + std::to_string(objects.size()));
}

void ToolDebugSensing::drawBotSensing()
{
    BotManager* bots = BotManager::getManager();
    // The lines are tested here because they are used directly below; drawCircle tests its own
    // renderer.
    if (AIMain::getInstance() == nullptr || bots == nullptr || informationManager == nullptr || m_lines == nullptr)
        return;
    for (uint32_t i = 0; i < bots->getBotCount(); ++i) {
        // An empty slot or a bot of another class casts to null. A bot whose current equipment has
        // no information is skipped too, as its sight lines would have no start.
        auto* bot = dynamic_cast<BotMain*>(bots->getBotOrNull(i));
        Information* own = bot != nullptr ? informationManager->getInformation(bot->getCurrentEquipment()) : nullptr;
        if (own == nullptr)
            continue;
        kov2::Frustum frustum;
        if (bot->getSensingFrustum(frustum)) {
            // The corners must be computed before they are read. Four lines join corner 0 to 4, 1
            // to 5, 2 to 6 and 3 to 7; the frustum's other edges are not drawn.
            frustum.computeCorners();
            for (int corner = 0; corner < 4; ++corner)
                m_lines->drawLine(frustum.getWorldCorner(corner), frustum.getWorldCorner(corner + 4), c_yellow);
        }
        const SightMemory& sight = bot->getSightMemory();
        for (const std::vector<uint32_t>* list : {&sight.getEnemies(), &sight.getNeutrals()})
            for (uint32_t handle : *list) {
                const SightEntry* entry = sight.find(handle);
                // The memory can still hold entries marked out of sight; these are passed over, so
                // only current sightings appear.
                Information* seen = entry != nullptr && !entry->record.outOfSight
                                        ? informationManager->getInformation(handle)
                                        : nullptr;
                if (seen == nullptr || seen->getAIObject() == nullptr)
                    continue;
                // The mark stands at the position in the bot's memory, which need not be where the
                // object is now. It is drawn even when the two sides give no line.
                drawCircle(entry->worldPosition, 0.1f, c_blue);
                if (const uint32_t colour = sightColour(seen->getAIObject()->getSide(), bot->getTeam()))
                    m_lines->drawLine(own->getPosition(), entry->worldPosition, colour);
            }
    }
}

void ToolDebugSensing::draw(kov2::fx::IFont* font, kov2::world::IObject*)
{
    if (!m_active || font == nullptr)
        return;
    kov2::fx::IFont& drawer = *font;
    if (m_circles == nullptr && kov2::rend::renderer != nullptr) {
        m_circles = std::make_unique<kov2::rend::CircleRenderer>(c_circleSegments, false);
        m_lines = std::make_unique<kov2::rend::LineRenderer>(c_lineVertices, true);
    }
    kov2::world::IObject* camera = m_host.cameraObject();
    // Must precede the drawing below, since drawCircle reads it. Without a camera the circles face
    // the origin.
    m_eye = camera != nullptr ? camera->getAbsolutePosition() : kov2::Vec3(0.0f, 0.0f, 0.0f);
    if (m_mode == RayTest)
        drawRayTest(drawer);
    else if (m_mode == FrustumQuery)
        drawFrustumQuery(drawer);
    else if (m_mode == BotSensing)
        drawBotSensing();
}

} // namespace tovi::tw
