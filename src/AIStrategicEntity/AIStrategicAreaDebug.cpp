// A strategic area in the AI debug display: its rectangle above the ground
// and its edges along it, its links to its neighbours, circles at its
// landing zones and of its radius, and a text block over its centre.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "AI/AILandingZone.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/AIStreamOperators.h"
#include "AI/IAISettings.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "AIStrategicEntity/StrategicAreaWorld.h"

namespace tovi::tw {

namespace {

using kov2::Vec2;
using kov2::Vec3;

constexpr uint32_t c_outlineColour = 39423;
constexpr uint32_t c_neighbourColour = 26367;
constexpr uint32_t c_landingColour = 0xff0000ffu;
constexpr uint32_t c_radiusColour = 0xffffffffu;
constexpr float c_outlineWidth = 0.5f;
constexpr float c_linkWidth = 0.2f;
// The outline floats 60 units over the terrain and the text 65, so the text block sits just above
// the rectangle and the links.
constexpr float c_outlineLift = 60.0f;
constexpr float c_textLift = 65.0f;
constexpr float c_landingRadius = 5.0f;
// Along the ground a point every 10 units, at most 170 segments (one ribbon).
constexpr float c_edgeStep = 10.0f;
constexpr int32_t c_maxEdgeSegments = 170;

// The one place in this file that asks the world for terrain height; all the shapes and the text
// anchor get their height through it.
float ground(float x, float z) { return AI::strategicAreaWorld().getTerrainHeight(x, z); }

// A Vec2 is a point on the map: its y becomes the world's z, and the height goes into the middle
// component.
Vec3 above(const Vec2& p, float lift) { return Vec3(p.x, ground(p.x, p.y) + lift, p.y); }

AreaDebugShape band(std::list<Vec3> points, uint32_t colour, float width)
{
    AreaDebugShape shape;
    shape.points = std::move(points);
    shape.colour = colour;
    shape.width = width;
    return shape;
}

// A circle fills in centre and radius and leaves the points empty, whereas band fills in points
// and width.
AreaDebugShape circle(const Vec3& centre, float radius, uint32_t colour)
{
    AreaDebugShape shape;
    shape.centre = centre;
    shape.radius = radius;
    shape.colour = colour;
    return shape;
}

// The edge from a to b, following the ground.
std::list<Vec3> alongGround(const Vec2& a, const Vec2& b)
{
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // A length of 95 gives ten segments of 9.5 units. Two equal corners would give 0, which the
    // lower limit raises to 1, so the division below never meets zero. At 3000 units the upper
    // limit applies, and the steps stretch to about 17.6 units.
    const int32_t segments = std::clamp(int32_t(std::ceil(length / c_edgeStep)), 1, c_maxEdgeSegments);
    std::list<Vec3> points;
    // Runs up to and including the last index, so both corners are in the list: ten segments have
    // eleven points.
    for (int32_t i = 0; i <= segments; ++i) {
        const float t = float(i) / float(segments);
        const Vec2 p(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        points.push_back(above(p, 0.0f));
    }
    return points;
}

std::string acceptedGroups(int32_t mask)
{
    // -1 means no restriction and is tested first, as its bits would otherwise list each group by
    // name.
    if (mask == -1)
        return "All";
    const IAISettings* settings = IAISettings::getInstance();
    // The mask has 32 bits, so higher groups are cut off; shifting by 32 or more would be
    // undefined. Without settings the count is 0, which also keeps the loop from using the null
    // pointer. A mask of 5 lists groups 0 and 2.
    const int32_t groups = settings != nullptr ? std::min(settings->getNumberOfVehicleGroups(), 32) : 0;
    std::string text;
    for (int32_t group = 0; group < groups; ++group)
        if ((uint32_t(mask) >> group) & 1u)
            text += settings->getVehicleGroupName(group) + "|";
    return text;
}

} // namespace

void AIStrategicArea::getDebugShapes(std::vector<AreaDebugShape>& shapes)
{
    const Vec2 a = m_topLeftCorner;
    const Vec2 c = getFarCorner(1);
    // The corners go round the rectangle, so neighbours in the array share an edge. Any other
    // order would draw diagonals.
    const Vec2 corners[4] = {a, Vec2(c.x, a.y), c, Vec2(a.x, c.y)};
    std::list<Vec3> outline;
    for (const Vec2& corner : corners)
        outline.push_back(above(corner, c_outlineLift));
    // Repeats the first corner to close the band.
    outline.push_back(outline.front());
    shapes.push_back(band(std::move(outline), c_outlineColour, c_outlineWidth));
    // The remainder brings the last edge, from corner 3, back to corner 0.
    for (int i = 0; i < 4; ++i)
        shapes.push_back(band(alongGround(corners[i], corners[(i + 1) % 4]), c_outlineColour, c_outlineWidth));
    const Vec3 centre = above(getCentre(1), c_outlineLift);
    for (const AIStrategicArea* neighbour : m_neighbours)
        if (neighbour != nullptr)
            shapes.push_back(band({centre, above(neighbour->getCentre(1), c_outlineLift)}, c_neighbourColour, c_linkWidth));
    for (const AILandingZone* zone : m_landingZones)
        if (zone != nullptr) {
            // The circle marks the middle of the zone; its radius is fixed and does not show the
            // zone's size.
            const Vec2 middle((zone->getMinCorner().x + zone->getMaxCorner().x) * 0.5f,
                              (zone->getMinCorner().y + zone->getMaxCorner().y) * 0.5f);
            shapes.push_back(circle(above(middle, 0.0f), c_landingRadius, c_landingColour));
        }
    if (getRadius(1) > 0.0f)
        shapes.push_back(circle(above(getCentre(1), 0.0f), getRadius(1), c_radiusColour));
}

// Appends four or more lines to what the caller already has: title, temperatures, accepted groups
// and one line per side. It always returns true.
bool AIStrategicArea::getDebugText(std::vector<std::string>& lines, Vec3& anchor)
{
    anchor = above(getCentre(1), c_textLift);
    std::ostringstream title;
    title << m_index << ' ' << m_name;
    const AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    if (manager != nullptr && manager->getCategoryCount() > 0)
        title << ' ' << manager->getCategoryName(m_category);
    // -1 stands for no control point.
    if (m_controlPoint != -1)
        title << " [CP]";
    lines.push_back(title.str());
    std::ostringstream temperatures;
    temperatures << "Temp: Axis: " << getTemperature(1) << " Allies: " << getTemperature(2);
    lines.push_back(temperatures.str());
    lines.push_back("Accepts: " + acceptedGroups(getAllowedVehicleGroups()));
    for (int32_t side = 1; side <= 2; ++side) {
        std::ostringstream forces;
        // The three numbers are present units, assigned units and available defenders, in that
        // order; attackers are not shown.
        forces << (side == 1 ? "Axis: P: " : "Allies: P: ") << getNumberOfPresentUnits(side) << '/'
               << getNumberOfAssignedUnits(side) << '/' << getNumberOfAvailableDefenders(side)
               << " St: " << getStatus(side);
        lines.push_back(forces.str());
    }
    return true;
}

} // namespace tovi::tw
