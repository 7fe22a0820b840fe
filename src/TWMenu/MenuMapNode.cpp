/*
 * Draws a map that can grow from a small square to a large one, and turns pointer presses on it
 * into spawn group choices. update eases blend, zoom, rotation and visibility; draw turns their
 * current values into one Transform, lets the gather methods sort icons into m_layers, then paints
 * the layers in index order. World positions go through mapPosition into map units and through the
 * Transform onto the screen. The gather methods also report through optional hooks, so tooltips
 * and indicators follow from drawing. pick runs the path backwards, and applySpawnSelection hands
 * the choice to the game.
 */
#include "TWMenu/MenuMapNode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/MenuGame.h"
#include "TwLumo/System.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace menuMapNodeLocal {

constexpr const char* c_mapSource = "TWMenu\\MenuMapNode";
// This is pi itself, so a full turn is written 2 * c_twoPiHalf and a quarter turn c_twoPiHalf / 2.
constexpr float c_twoPiHalf = 3.14159265358979f;
constexpr float c_grey = 0.75f;
constexpr float c_vehicleGrey = 0.574219f;

// Into [-pi, pi).
float wrapAngle(float a) { return a - 2 * c_twoPiHalf * std::round(a / (2 * c_twoPiHalf)); }
// The trigonometry takes its argument clamped, as a bad heading must not run away.
float clampedCos(float a) { return std::cos(std::clamp(a, -1000.0f, 1000.0f)); }
float clampedSin(float a) { return std::sin(std::clamp(a, -1000.0f, 1000.0f)); }

// Limits for one zoom level: the range the view's centre may take in v and u, and how far the
// player's own icon may lie from that centre. The v range is negative because mapPosition negates
// z.
struct ZoomWindow {
    float centreV[2], centreU[2], own[2];
};
// The limits follow from the zoom factor. At level 1 it is 2.3 to the power 1.5, about 3.49, so
// the view spans about 0.29 of the map; half of that, 0.14, is both the nearest the centre comes
// to an edge and the own icon's reach.
const ZoomWindow c_windows[3] = {
    {{-0.65f, -0.33f}, {0.35f, 0.66f}, {-0.31f, 0.31f}},
    {{-0.85f, -0.14f}, {0.14f, 0.86f}, {-0.14f, 0.14f}},
    {{-0.91f, -0.07f}, {0.07f, 0.93f}, {-0.06f, 0.06f}},
};

} // namespace menuMapNodeLocal
} // namespace

using namespace menuMapNodeLocal;

MenuMapNode::MenuMapNode(TextureSource source, IMenuGame& game, MapNodeHooks hooks)
    : m_source(std::move(source)), m_game(game), m_hooks(std::move(hooks))
{
    // The pictures are looked up at first use: the System may come later.
    setName(c_name);
}

// Looks a picture up by exact name, case included, and remembers the answer. A null answer is
// remembered too, so the source is asked once per name and a missing picture does not cost a
// lookup on every draw.
lumo::MenuTexture* MenuMapNode::texture(const std::string& name)
{
    for (const auto& [known, picture] : m_textures)
        if (known == name)
            return picture;
    lumo::MenuTexture* picture = m_source && !name.empty() ? m_source(name) : nullptr;
    m_textures.emplace_back(name, picture);
    // The set of warned names is shared with setMapTexture, so one missing name is reported once
    // even if both methods meet it.
    if (picture == nullptr && !name.empty() && m_warned.insert(name).second)
        DebugMessage(DTWarning, c_mapSource, __LINE__) << "Map icon not found: " << name;
    return picture;
}

void MenuMapNode::setZoomLevel(int level)
{
    // Levels 0, 1 and 2 aim for 0.5, 1.5 and 2.5; update eases m_zoom towards the target. A level
    // outside that range still moves the target but keeps the previous limits, as c_windows has
    // three entries.
    m_targetZoom = float(level) + 0.5f;
    if (level < 0 || level > 2)
        return;
    const ZoomWindow& window = c_windows[level];
    std::copy(window.centreV, window.centreV + 2, m_centreV);
    std::copy(window.centreU, window.centreU + 2, m_centreU);
    std::copy(window.own, window.own + 2, m_ownRange);
}

void MenuMapNode::setFlagIcon(int team, const std::string& name)
{
    // Teams are numbered from 1 and the arrays from 0. Other team numbers are ignored, which keeps
    // the index in range.
    if (team == 1 || team == 2)
        m_flags[team - 1] = texture(name);
}

void MenuMapNode::setControlPointIcon(int team, const std::string& name)
{
    if (team != 1 && team != 2)
        return;
    m_controlPoints[team - 1] = texture(name);
    // A team without a picture has no base picture either (and no warning for one).
    m_baseControlPoints[team - 1] = name.empty() ? nullptr : texture((team == 1 ? "Baseflag_" : "baseflag_") + name);
}

// The map picture comes from the source passed in and bypasses the cache of texture. Each call
// replaces the old picture, so an empty name or an empty source leaves the map without one.
void MenuMapNode::setMapTexture(TextureSource source, const std::string& name)
{
    m_map = source && !name.empty() ? source(name) : nullptr;
    if (m_map == nullptr && !name.empty() && m_warned.insert(name).second)
        DebugMessage(DTWarning, c_mapSource, __LINE__) << "Map picture not found: " << name;
}

void MenuMapNode::addMarker(int playerId, int periods)
{
    // A player has at most one marker: adding again restarts the count instead of appending.
    // hasMarker relies on this, as it stops at the first match.
    for (Marker& marker : m_markers)
        if (marker.playerId == playerId) {
            marker.periods = periods;
            return;
        }
    m_markers.push_back({playerId, periods});
}

// Not a pure query: a marker with no periods left is erased as it is found. Do not call it while
// iterating over m_markers.
bool MenuMapNode::hasMarker(int playerId)
{
    for (auto it = m_markers.begin(); it != m_markers.end(); ++it)
        if (it->playerId == playerId) {
            if (it->periods > 0)
                return true;
            m_markers.erase(it);
            return false;
        }
    return false;
}

void MenuMapNode::update(float dt)
{
    // Exponential easing makes the step independent of the frame rate: two updates of 0.05 s leave
    // the same remainder as one of 0.1 s, exp(-0.9) or about 0.41 of the distance.
    const float f = std::exp(-9 * dt);
    m_blend += (1 - f) * ((m_bigMap ? 1.0f : 0.0f) - m_blend);

    if (m_staticMinimap) {
        m_rotation = 0;
    } else {
        // The target rotation is the heading scaled by k, so the map turns upright as the big map
        // opens and k falls to 0.
        const float k = 1 - m_blend;
        const float heading = wrapAngle(m_heading);
        const float a = wrapAngle(k * heading - m_rotation);
        // While k lies between 0 and 1, the same heading written a full turn away scales to
        // another angle, so both are tried and the nearer wins. With k 0.5, heading 3.0 and
        // rotation -1.6, a is 3.1 but b is about -0.04; taking a would swing the map round by half
        // a turn.
        const float b = wrapAngle(k * (heading > 0 ? heading - 2 * c_twoPiHalf : heading + 2 * c_twoPiHalf) - m_rotation);
        MenuPlayer local;
        const bool exists = m_game.getLocalPlayer(local) && local.id == m_playerId;
        // With the local player dead the rotation holds still, until the blend reaches 0.8 and the
        // map has to come upright.
        if (!exists || local.alive || m_blend >= 0.8f)
            m_rotation += std::fabs(a) < std::fabs(b) ? a : b;
    }

    m_cameraBlinkClock += dt;
    m_blinkClock += dt;
    // One blink period is a lit part up to m_blinkOn and a dark part up to m_blinkPeriod. Its end
    // takes one period off every marker, so a marker added with 3 lasts through three period ends.
    if (m_blinkClock > m_blinkOn) {
        m_blinkPhase = false;
        if (m_blinkClock > m_blinkPeriod) {
            for (Marker& marker : m_markers)
                --marker.periods;
            std::erase_if(m_markers, [](const Marker& marker) { return marker.periods <= 0; });
            m_blinkClock = 0;
        }
    } else {
        m_blinkPhase = true;
    }

    // Easing alone would only creep towards the target. The snap makes m_zoom exactly equal to it,
    // which the == 1.5f tests in gatherVehicles and drawSonar depend on.
    if (std::fabs(m_zoom - m_targetZoom) < 0.01f)
        m_zoom = m_targetZoom;
    else
        m_zoom += (1 - std::exp(-6 * dt)) * (m_targetZoom - m_zoom);
    if (std::fabs(m_visibility - m_targetVisibility) < 0.01f)
        m_visibility = m_targetVisibility;
    else
        m_visibility += (1 - std::exp(-9 * dt)) * (m_targetVisibility - m_visibility);
}

lumo::Rect MenuMapNode::placement() const
{
    // The blend slides between two layouts: at 0 a square of 175 at x 620, at 1 a square of 512 at
    // x 280, both at y 30. draw and pick shift this rectangle by 400 and 300 to get coordinates
    // measured from a central origin.
    const float side = (1 - m_blend) * 175 + m_blend * 512;
    return lumo::Rect((1 - m_blend) * 220 - m_blend * 120 + 400, 30, side, side);
}

// Builds the affine map from offsets around the view's centre, in map units, to the screen: x =
// a*s + b*t + c and y = d*s + e*t + f. An offset of 1 covers the square's side times the zoom.
MenuMapNode::Transform MenuMapNode::transform(const lumo::Rect& rect) const
{
    Transform t;
    // The blend cancels the zoom: fully open the exponent is 0 and the factor 1, so the big map
    // shows exactly one whole map.
    t.zoom = std::pow(2.3f, (1 - m_blend) * m_zoom);
    t.cu = m_blend * 0.5f + (1 - m_blend) * m_viewU;
    t.cv = m_blend * 0.5f + (1 - m_blend) * m_viewV;
    if (!m_bigMap) {
        // The small map's centre stops short of the edges, so near a border the player's icon
        // leaves the middle instead of the view running past the map.
        t.cu = std::clamp(t.cu, m_centreU[0], m_centreU[1]);
        t.cv = std::clamp(t.cv, m_centreV[0], m_centreV[1]);
    }
    const float c = clampedCos(m_rotation), s = clampedSin(m_rotation);
    t.a = c * rect.w * t.zoom;
    t.b = s * rect.h * t.zoom;
    t.c = rect.w / 2 + rect.x;
    t.d = -s * rect.w * t.zoom;
    t.e = c * rect.h * t.zoom;
    t.f = rect.h / 2 + rect.y;
    return t;
}

// Converts world x and z to map units, where 1 is the whole map. Without bounds and with a world
// size of 1024, x 256 and z 768 give u 0.25 and v -0.75. The sign of v matters to all callers: the
// view limits and clampIcon expect it negative, and drawItem and pick wrap it.
void MenuMapNode::mapPosition(float x, float z, float& u, float& v) const
{
    MenuMapBounds bounds;
    if (m_game.getMapBounds(bounds)) {
        u = (x - bounds.xOffset) / bounds.xExtent;
        v = -(z - bounds.zOffset) / bounds.zExtent;
        return;
    }
    const float size = m_game.getWorldSize();
    u = x / size;
    v = -z / size;
}

void MenuMapNode::clampIcon(float& s, float& t, bool own, bool clamped) const
{
    if (!clamped)
        return;
    // The big map's centre is 0.5 in both directions while v runs from -1 to 0, so t runs from
    // -1.5 to -0.5. The limits keep the icon 0.01 inside the border.
    if (m_bigMap) {
        s = std::clamp(s, -0.49f, 0.49f);
        // On the small map other icons are left alone and the square clips them; the own layer's
        // icons are held within the view.
        t = std::clamp(t, -1.49f, -0.51f);
    } else if (own) {
        s = std::clamp(s, m_ownRange[0], m_ownRange[1]);
        t = std::clamp(t, m_ownRange[0], m_ownRange[1]);
    }
}

// A buddy's colour takes precedence over the team's. Any team other than 1 gets the second team's
// colour, so callers must sort out neutral ones beforehand.
MenuMapNode::Colour MenuMapNode::teamColour(int team, int playerId) const
{
    if (m_hooks.isBuddy && m_hooks.isBuddy(playerId))
        return c_buddy;
    return team == 1 ? c_team1 : c_team2;
}

// Items keep world-derived positions (u, v); the centre comes off at draw.
void MenuMapNode::add(int layer, Item item, bool rotated, float forwardX, float forwardZ)
{
    // An icon whose bearing equals the map's rotation gets angle 0. Facing along +z is bearing 0,
    // along +x a quarter turn.
    if (rotated)
        item.angle = m_rotation - std::atan2(forwardX, forwardZ);
    m_layers[size_t(layer)].push_back(item);
}

// Each living player yields at most one icon, and the first case that fits wins: flag carrier,
// then an answered call, then a teammate on foot. Carriers are shown whatever their team; other
// players outside the last case appear on the debug map alone.
void MenuMapNode::gatherPlayers(const MenuPlayer& local)
{
    const float alpha = (m_interactive ? 0.45f : 0.9f) * m_visibility;
    // Calls show to those who answer them: a medic's or an engineer's kit, on foot.
    const int kit = m_hooks.selectedKit ? m_hooks.selectedKit() : -1;
    const bool soldier = local.soldierKit >= 0;
    bool medicShown = false, repairShown = false;
    const bool ctf = m_game.getGamePlayMode() == 1;
    for (MenuPlayer player : m_game.getPlayers()) {
        if (!player.alive)
            continue;
        // An expired call is cleared in the game and also in this loop's own copy of the player,
        // since the checks further down read the copy.
        for (auto [age, medic] : {std::pair{&player.medicCallAge, true}, std::pair{&player.repairCallAge, false}})
            if (*age > c_callSeconds) {
                m_game.clearCall(player.id, medic);
                *age = -1;
            }
        Item item;
        mapPosition(player.x, player.z, item.u, item.v);
        item.colour = {c_grey, c_grey, c_grey, alpha};
        item.texture = texture(c_soldier);
        int layer = 0;
        const bool isLocal = player.id == local.id;
        // Flags and calls sit where the player's soldier is.
        Item atSoldier = item;
        mapPosition(player.soldierX, player.soldierZ, atSoldier.u, atSoldier.v);
        atSoldier.colour = {1, 1, 1, alpha};
        // The team test guards the choice of flag picture: a carrier of neither team falls through
        // to the ordinary cases.
        if (ctf && player.carriedFlagTeam != 0 && (player.team == 1 || player.team == 2)) {
            // A carrier shows the other team's flag.
            atSoldier.texture = m_flags[player.team == 1 ? 1 : 0];
            add(0, atSoldier, false, 0, 1);
            continue;
        }
        if (!isLocal && player.medicCallAge >= 0 && soldier && kit == 3) {
            item = atSoldier;
            item.texture = texture(c_medicCall);
            item.colour = {1, 1, 1, alpha};
            medicShown = true;
            add(7, item, false, 0, 1);
            continue;
        }
        if (!isLocal && player.repairCallAge >= 0 && soldier && kit == 4) {
            item = atSoldier;
            item.texture = texture(c_engineerCall);
            item.colour = {1, 1, 1, alpha};
            repairShown = true;
            add(8, item, false, 0, 1);
            continue;
        }
        if (player.onFoot && player.team == local.team) {
            const Colour colour = teamColour(player.team, player.id);
            item.colour = {colour.r, colour.g, colour.b, alpha};
            layer = isLocal ? c_ownLayer : 3;
        } else if (!m_debugMap) {
            continue;
        }
        if (m_blinkPhase && hasMarker(player.id))
            item.colour = c_highlight;
        add(layer, item, true, player.forwardX, player.forwardZ);
    }
    // Reported on each pass, also when nothing was shown, so that an indicator raised earlier can
    // go out again.
    if (m_hooks.callsShown)
        m_hooks.callsShown(medicShown, repairShown);
}

void MenuMapNode::gatherVehicles(const MenuPlayer& local)
{
    const std::vector<MenuPlayer> players = m_game.getPlayers();
    auto find = [&players](int id) -> const MenuPlayer* {
        for (const MenuPlayer& player : players)
            if (player.id == id)
                return &player;
        return nullptr;
    };
    bool nearVehicle = false;
    for (const MenuVehicle& vehicle : m_game.getVehicles()) {
        const float dx = local.x - vehicle.x, dz = local.z - vehicle.z;
        // The distance is compared squared: 25 stands for 5 world units. This comes before the
        // visibility test, so a vehicle that gets no icon can still raise the tip.
        nearVehicle = nearVehicle || (vehicle.freeEntryNear && dx * dx + dz * dz <= 25.0f);
        Item item;
        mapPosition(vehicle.x, vehicle.z, item.u, item.v);
        item.texture = texture(vehicle.mapIcon);
        // At the settled middle zoom and on the big map the icon has its own size. Otherwise it
        // scales with the target zoom and is cut to whole units: size 15 at target 0.5 gives 7.
        item.size = m_bigMap || m_zoom == 1.5f ? vehicle.iconSize : std::trunc(vehicle.iconSize * m_targetZoom);
        item.colour = {c_vehicleGrey, c_vehicleGrey, c_vehicleGrey, 0.9f * m_visibility};
        int layer = 2;
        // Without occupants, neutral and own vehicles show. Each occupant then overrides this, so
        // a neutral vehicle with one enemy inside is hidden.
        bool shown = vehicle.team == 0 || vehicle.team == local.team;
        int lastOccupant = -1;
        for (int occupant : vehicle.occupants) {
            if (occupant < 0)
                continue;
            lastOccupant = occupant;
            // Once the local player is found aboard, the own layer sticks, whoever is listed
            // after.
            layer = occupant == local.id ? c_ownLayer : (layer == c_ownLayer ? layer : 2);
            const MenuPlayer* player = find(occupant);
            if (player == nullptr || player->onFoot || player->team != local.team) {
                shown = false;
                continue;
            }
            shown = true;
            const Colour colour = teamColour(player->team, player->id);
            item.colour = {colour.r, colour.g, colour.b, item.colour.a};
            // Stopping at a buddy keeps the buddy's colour and the visibility from being
            // overwritten by later occupants.
            if (m_hooks.isBuddy && m_hooks.isBuddy(player->id))
                break;
        }
        if (!shown && !m_debugMap)
            continue;
        if (m_blinkPhase && lastOccupant >= 0 && hasMarker(lastOccupant))
            item.colour = c_highlight;
        add(layer, item, true, vehicle.forwardX, vehicle.forwardZ);
    }
    tipWhile(23, "TOOLTIP_CLOSE_TO_VEHICLE", 10.0f, nearVehicle);
}

void MenuMapNode::gatherControlPoints(const MenuPlayer& local)
{
    const float alpha = (m_interactive ? 0.5f : 1.0f) * m_visibility;
    bool near = false;
    for (const MenuControlPoint& point : m_game.getControlPoints()) {
        Item item;
        mapPosition(point.x, point.z, item.u, item.v);
        item.colour = {1, 1, 1, alpha};
        if (point.team == 0) {
            item.texture = texture(c_neutralControlPoint);
        } else if (point.team == 1 || point.team == 2) {
            // Base points have pictures and a size of their own, prepared by setControlPointIcon.
            // A null picture is harmless here, as drawItem skips it.
            item.texture = point.base ? m_baseControlPoints[point.team - 1] : m_controlPoints[point.team - 1];
            item.size = point.base ? 32.0f : 16.0f;
        } else if (m_debugMap) {
            item.texture = texture(c_neutralControlPoint);
            item.colour = {c_grey, c_grey, c_grey, alpha};
        } else {
            continue;
        }
        m_layers[5].push_back(item);
        const float dx = local.x - point.x, dz = local.z - point.z;
        // Points of the player's own team and base points do not count as near; a neutral point
        // does. Any single match is enough.
        if (local.alive && !point.base && point.team != local.team && dx * dx + dz * dz <= point.radius * point.radius)
            near = true;
    }
    if (m_hooks.nearControlPoint)
        m_hooks.nearControlPoint(near);
    tipWhile(25, "TOOLTIP_CLOSE_TO_CONTROLPOINT", 15.0f, near);
}

// Shows a tip when its condition becomes true and hides it when it becomes false, with m_tipShown
// as the latch between draws. The id picks the latch, so a new id must fit the array counted from
// c_firstTip.
void MenuMapNode::tipWhile(int id, const char* key, float seconds, bool condition)
{
    bool& shown = m_tipShown[size_t(id - c_firstTip)];
    // Switched-off tooltips count as a false condition, so a tip that is already open closes as
    // well.
    condition = condition && m_hooks.tooltipsOn && m_hooks.tooltipsOn();
    if (condition && !shown && m_hooks.showTooltip) {
        m_hooks.showTooltip(id, key, seconds);
        shown = true;
    } else if (!condition && shown) {
        shown = false;
        if (m_hooks.hideTooltip)
            m_hooks.hideTooltip(id);
    }
}

// A team's flag shows its team's flag picture; the last enemy flag in the
// list decides whether a living player is near one.
void MenuMapNode::gatherFlags(const MenuPlayer& local)
{
    bool near = false;
    for (const MenuFlag& flag : m_game.getFlags()) {
        if (flag.hidden)
            continue;
        if (flag.team == 1 || flag.team == 2) {
            Item item;
            mapPosition(flag.x, flag.z, item.u, item.v);
            item.texture = m_flags[flag.team - 1];
            item.colour = {1, 1, 1, (m_interactive ? 0.3f : 0.6f) * m_visibility};
            m_layers[4].push_back(item);
        }
        if (flag.team != local.team && local.alive) {
            const float dx = local.x - flag.x, dz = local.z - flag.z;
            near = dx * dx + dz * dz <= flag.radius * flag.radius;
        }
    }
    if (m_hooks.nearFlag)
        m_hooks.nearFlag(near);
    tipWhile(24, "TOOLTIP_CLOSE_TO_FLAG", 10.0f, near);
}

// The depots in reach of a living player raise their indicators and tips.
void MenuMapNode::gatherSupplyDepots(const MenuPlayer& local)
{
    bool repair = false, reload = false, heal = false;
    // For a dead player the loop is skipped but the reports below still run with false, which
    // turns off indicators and tips left from before.
    if (local.alive)
        for (const MenuSupplyDepot& depot : m_game.getSupplyDepots()) {
            const float dx = local.x - depot.x, dz = local.z - depot.z;
            if (dx * dx + dz * dz > depot.radius * depot.radius)
                continue;
            repair = repair || depot.repairs;
            reload = reload || depot.reloads;
            heal = heal || depot.heals;
        }
    if (m_hooks.depotIndicators)
        m_hooks.depotIndicators(repair, reload, heal);
    tipWhile(27, "TOOLTIP_CLOSE_TO_REPAIR", 10.0f, repair);
    tipWhile(28, "TOOLTIP_CLOSE_TO_RELOAD", 10.0f, reload);
    tipWhile(26, "TOOLTIP_CLOSE_TO_HEAL", 10.0f, heal);
}

// The sweep turns by its speed each draw; a reported object the sweep
// passes over becomes a contact, which fades out over pi / speed draws.
void MenuMapNode::drawSonar(lumo::System* system, const Transform& t, const MenuPlayer& local)
{
    std::vector<MenuSonarContact> reported;
    if (!m_game.getSonarContacts(reported))
        return;
    // The angle runs from 0 down past minus one full turn and then restarts at 0.
    if (std::fabs(m_sonarAngle) >= 2 * c_twoPiHalf)
        m_sonarAngle = 0;
    else
        m_sonarAngle -= m_sonarSpeed;
    Item sweep;
    mapPosition(local.x, local.z, sweep.u, sweep.v);
    sweep.texture = texture(c_sonar);
    sweep.size = m_bigMap || m_zoom == 1.5f ? 128.0f : 128.0f * m_targetZoom;
    sweep.colour = {c_grey, c_grey, c_grey, 1};
    sweep.angle = m_sonarAngle;
    // The sweep is drawn at once rather than put in a layer, so it lies above the background and
    // below all layered icons. The contact dots go into layer 10 and come out on top of it.
    drawItem(system, t, sweep, false);
    for (const MenuSonarContact& contact : reported) {
        const float dx = contact.x - local.x, dz = contact.z - local.z;
        if (dx == 0 || dz == 0)
            continue;
        const float bearing = groundBearing(dx, dz);
        const float sweepAngle = std::fabs(m_sonarAngle);
        const bool known = std::any_of(m_sonarContacts.begin(), m_sonarContacts.end(),
                                       [&contact](const SonarContact& c) { return c.objectId == contact.objectId; });
        // The sweep's magnitude is compared with the bearing, give or take one step, so that it
        // cannot jump over a contact between two draws. A known contact is not renewed until its
        // fade has run out and removed it.
        if (!known && bearing - m_sonarSpeed < sweepAngle && sweepAngle < bearing + m_sonarSpeed)
            m_sonarContacts.push_back({contact.objectId, 1.0f});
    }
    for (auto it = m_sonarContacts.begin(); it != m_sonarContacts.end();) {
        it->fade -= m_sonarFadeStep;
        Item dot;
        // getObjectPosition leaves world coordinates in dot.u and dot.v for the moment.
        // mapPosition below takes its inputs by value, so the same fields can serve as input and
        // output.
        if (it->fade <= 0 || !m_game.getObjectPosition(it->objectId, dot.u, dot.v)) {
            it = m_sonarContacts.erase(it);
            continue;
        }
        mapPosition(dot.u, dot.v, dot.u, dot.v);
        dot.texture = texture(c_dot);
        dot.colour = {c_grey, c_grey, c_grey, it->fade};
        m_layers[10].push_back(dot);
        ++it;
    }
}

// Bearing in [0, 2 pi), growing from -x through +z and +x to -z, to match the sweep's magnitude.
// Each quadrant adds its own number of quarter turns to an angle below one quarter: dx 1 and dz 1
// give pi / 4 + pi / 2, about 2.36.
float MenuMapNode::groundBearing(float dx, float dz)
{
    if (dx == 0 || dz == 0)
        return 0;
    const float ax = std::fabs(dx), az = std::fabs(dz), half = c_twoPiHalf / 2;
    return dx < 0 && dz > 0   ? std::atan(az / ax)
           : dx > 0 && dz > 0 ? std::atan(ax / az) + half
           : dx > 0           ? std::atan(az / ax) + c_twoPiHalf
                              : std::atan(ax / az) + 3 * half;
}

// Only the list's first call is announced, once: a later one waits until
// it is first. The calls of the team with time left lie on the map, under
// the spawn screen's picks.
void MenuMapNode::gatherArtillery(const MenuPlayer& local)
{
    if (!m_game.canCallArtillery()) {
        if (m_hooks.artilleryIndicator)
            m_hooks.artilleryIndicator(false);
        return;
    }
    const std::vector<MenuArtilleryCall> calls = m_game.getArtilleryCalls();
    if (!calls.empty() && calls.front().objectId != m_announcedCall) {
        const MenuArtilleryCall& first = calls.front();
        for (const MenuPlayer& caller : m_game.getPlayers())
            if (caller.id == first.callerId && caller.team == local.team) {
                std::u16string text = widenString(caller.name);
                text += u" ";
                text += Locale::instance().getWString("CALLED_FOR_ARTILLERY");
                text += u": ";
                text += widenString(std::to_string(int(first.timeLeft)));
                text += u")";
                if (m_hooks.showMessage)
                    m_hooks.showMessage(text, caller.team);
                // Remembered only after a teammate was found as the caller. Until then the same
                // call is tried again on the next draw.
                m_announcedCall = first.objectId;
                break;
            }
    }
    bool any = false;
    for (const MenuArtilleryCall& call : calls) {
        // A marker without a place (a garbled state) is nowhere on the map.
        if (call.team != local.team || !(call.timeLeft > 0) || !std::isfinite(call.x) || !std::isfinite(call.z))
            continue;
        // Set before the interactive test: with the spawn choice open the indicator stays lit
        // although no picture is added.
        any = true;
        if (m_interactive)
            continue;
        Item item;
        mapPosition(call.x, call.z, item.u, item.v);
        item.texture = texture(c_artilleryView);
        item.size = 128;
        add(c_artilleryLayer, item, true, call.forwardX, call.forwardZ);
        // add appended the item just now, so back() is this call's picture, which gets a further
        // quarter turn.
        m_layers[c_artilleryLayer].back().angle -= c_twoPiHalf / 2;
    }
    if (m_hooks.artilleryIndicator)
        m_hooks.artilleryIndicator(any);
    if (m_hooks.setArtilleryCountdown)
        m_hooks.setArtilleryCountdown(0);
}

// Inside (no whole second outside) the warning clears and its screen is
// armed; outside, the armed screen opens once, the ring blinks and the
// warning counts the limit down.
void MenuMapNode::desertion(const MenuPlayer& local, Item& ring)
{
    // Truncation makes the first second free: 0.9 s outside still counts as inside. With a limit
    // of 10 and 3.2 s outside, the message gets 7.
    const int outside = int(local.timeOutside);
    if (outside <= 0) {
        if (m_hooks.setDesertionSeconds)
            m_hooks.setDesertionSeconds(0);
        if (m_hooks.armDesertionScreen)
            m_hooks.armDesertionScreen(true);
        return;
    }
    if (m_hooks.desertionScreenArmed && m_hooks.desertionScreenArmed()) {
        if (m_hooks.openDesertionScreen)
            m_hooks.openDesertionScreen();
        if (m_hooks.armDesertionScreen)
            m_hooks.armDesertionScreen(false);
    }
    if (m_blinkPhase) {
        ring.size = 24;
        ring.colour.a = 0;
    }
    if (m_hooks.setDesertionMessage)
        m_hooks.setDesertionMessage(Locale::instance().getWString("DESSERTION_MESSAGE"),
                                    m_game.getDesertionLimit() - outside);
}

// Not before the round: the pre-round state (3) shows none.
void MenuMapNode::gatherObjectives()
{
    if (m_game.getGameState() == 3)
        return;
    for (const MenuObjective& objective : m_game.getObjectives()) {
        if (!objective.visible)
            continue;
        Item item;
        mapPosition(objective.x, objective.z, item.u, item.v);
        // Turns the state into one of nine pictures, rounded to the nearest eighth: state 1 gives
        // 0, 0.5 gives 4 and 0 gives 8. The clamp keeps odd states within c_objectives.
        const int number = std::clamp(int((1 - objective.state) * 8 + 0.5f), 0, 8);
        item.texture = texture(c_objectives[number]);
        item.size = 32;
        item.colour = objective.team == 1 ? c_team2 : c_team1;
        m_layers[13].push_back(item);
    }
}

void MenuMapNode::drawBackground(lumo::System* system, const Transform& t, lumo::Rect* clip) const
{
    // The map is laid out nine times, once in place and once towards each neighbour, so the square
    // stays filled when the view is turned or reaches past an edge. The small map's negative v
    // also needs the neighbouring tiles.
    const float shifts[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    const float alpha = m_opacity * (m_bigMap ? m_visibility * 0.8f : 1.0f);
    for (const auto& shift : shifts) {
        const float corners[4][2] = {{shift[0] - t.cu, shift[1] - t.cv},
                                     {shift[0] + 1 - t.cu, shift[1] - t.cv},
                                     {shift[0] + 1 - t.cu, shift[1] + 1 - t.cv},
                                     {shift[0] - t.cu, shift[1] + 1 - t.cv}};
        lumo::Quad quad(lumo::Rect(), clip, lumo::Color{1, 1, 1, alpha});
        for (int i = 0; i < 4; ++i) {
            quad.corners[i].x = t.a * corners[i][0] + t.b * corners[i][1] + t.c;
            quad.corners[i].y = t.d * corners[i][0] + t.e * corners[i][1] + t.f;
        }
        system->drawPicture(m_map, &quad);
    }
}

void MenuMapNode::drawItem(lumo::System* system, const Transform& t, const Item& item, bool clampOwn,
                           bool clamped) const
{
    if (item.texture == nullptr)
        return;
    // Clamped first: the big map's limits are those of the unwrapped map.
    float s = item.u - t.cu, v = item.v - t.cv;
    clampIcon(s, v, clampOwn, clamped);
    // Wraps the offset to the nearest repetition of the map, in [-0.5, 0.5), to agree with the
    // tiled background: 0.7 becomes -0.3. On the big map v -0.25 gives -0.75 and wraps to 0.25.
    s -= std::floor(s + 0.5f);
    v -= std::floor(v + 0.5f);
    const float x = t.a * s + t.b * v + t.c, y = t.d * s + t.e * v + t.f;
    const float half = item.size / 2, c = std::cos(item.angle), sn = std::sin(item.angle);
    const float offsets[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    // The quad takes a pointer to the clip rectangle, so the copy has to live until drawPicture
    // returns.
    lumo::Rect clip = m_drawRect;
    lumo::Quad quad(lumo::Rect(), &clip, lumo::Color{item.colour.r, item.colour.g, item.colour.b, item.colour.a});
    for (int i = 0; i < 4; ++i) {
        quad.corners[i].x = x + offsets[i][0] * c - offsets[i][1] * sn;
        quad.corners[i].y = y + offsets[i][0] * sn + offsets[i][1] * c;
    }
    system->drawPicture(item.texture, &quad);
}

bool MenuMapNode::draw(lumo::System* system, lumo::NodeState*, lumo::Rect*, lumo::Rect*, lumo::EffectLink*)
{
    MenuPlayer local;
    if (system == nullptr || !m_game.getLocalPlayer(local))
        return true;
    lumo::Rect rect = placement();
    rect.x -= 400, rect.y -= 300;
    // drawItem clips to this rectangle, so it must be set before the first icon is drawn.
    m_drawRect = rect;
    const Transform t = transform(rect);
    // Layers hold one draw's icons. Without the clearing, old positions would pile up from draw to
    // draw.
    for (auto& layer : m_layers)
        layer.clear();
    // The tiles reach past the square: the square clips them.
    drawBackground(system, t, &rect);
    gatherPlayers(local);
    gatherVehicles(local);
    gatherFlags(local);
    gatherControlPoints(local);
    gatherObjectives();
    gatherSupplyDepots(local);
    // Own ring: the control object's place, above the layers below it.
    Item ring;
    mapPosition(local.x, local.z, ring.u, ring.v);
    ring.texture = texture(c_ring);
    ring.size = 32;
    const Colour own = local.team == 1 ? c_ring1 : local.team == 2 ? c_ring2 : Colour{};
    ring.colour = m_blinkPhase && hasMarker(local.id) ? c_highlight : own;
    // Set after the colour is chosen, so the highlight's own alpha is replaced as well and the
    // ring fades with the map.
    ring.colour.a = (m_interactive ? 0.5f : 1.0f) * m_visibility;
    gatherArtillery(local);
    drawSonar(system, t, local);
    // desertion changes the ring in place and add stores a copy, so this call has to come first.
    desertion(local, ring);
    // Looking straight up or down, the forward has no bearing: the up has.
    const bool vertical = local.forwardY == 1 || local.forwardY == -1;
    add(1, ring, true, vertical ? local.upX : local.forwardX, vertical ? local.upZ : local.forwardZ);
    for (int layer = 0; layer < c_layerCount; ++layer)
        for (const Item& item : m_layers[size_t(layer)])
            drawItem(system, t, item, layer == c_ownLayer, layer != c_artilleryLayer);
    if (m_interactive) {
        for (const MenuSpawnPoint& point : m_game.getSpawnPoints(local.team)) {
            Item dot;
            mapPosition(point.x, point.z, dot.u, dot.v);
            dot.texture = texture(c_dot);
            dot.colour = {1, 1, 1, m_visibility};
            drawItem(system, t, dot, false);
            if (point.group == m_selectedSpawnGroup) {
                dot.texture = texture(c_circle);
                drawItem(system, t, dot, false);
            }
        }
    }
    // The blend eases towards 0 without a snap, so a threshold decides when the map counts as
    // small.
    if (m_blend < 0.1f) {
        lumo::Quad bar(rect, nullptr);
        system->drawPicture(texture(c_mapBar), &bar);
    }
    return true;
}

// Returns whether the press belongs to the map. A press inside the square is taken even without a
// local player; one outside, or with input blocked, is left to others.
bool MenuMapNode::pick(float pointerX, float pointerY)
{
    if (!m_interactive || (m_hooks.inputBlocked && m_hooks.inputBlocked()))
        return false;
    const lumo::Rect rect = placement();
    const float dx = pointerX - (rect.x + rect.w / 2 - 400);
    const float dy = pointerY - (rect.y + rect.h / 2 - 300);
    if (std::fabs(dx) >= rect.w / 2 || std::fabs(dy) >= rect.h / 2)
        return false;
    const float k = std::pow(2.3f, (1 - m_blend) * m_zoom);
    const float cu = m_blend * 0.5f + (1 - m_blend) * m_viewU;
    const float cv = m_blend * 0.5f + (1 - m_blend) * m_viewV;
    const float c = clampedCos(-m_rotation), s = clampedSin(-m_rotation);
    // Turns and scales the pointer's offset back into map units. On the open big map with side 512
    // and no rotation, dx 128 and dy -128 give u 0.75 and v 0.25.
    const float u = dx * c / (rect.w * k) + dy * s / (rect.h * k) + cu;
    const float v = -dx * s / (rect.w * k) + dy * c / (rect.h * k) + cv;
    MenuPlayer local;
    if (!m_game.getLocalPlayer(local))
        return true;
    float best = c_pickRadiusSquared;
    for (const MenuSpawnPoint& point : m_game.getSpawnPoints(local.team)) {
        float pu = 0, pv = 0;
        mapPosition(point.x, point.z, pu, pv);
        // mapPosition gives -w'; both wrap into [0, 1).
        pu -= std::floor(pu);
        pv -= std::floor(pv);
        const float distance = (u - pu) * (u - pu) + (v - pv) * (v - pv);
        // The starting value of best is the pick radius, so points farther off never win, and of
        // two equally near points the first stays.
        if (distance < best) {
            best = distance;
            m_pendingSpawnGroup = point.group;
        }
    }
    // When nothing was in reach, the pending group is unchanged, so a miss selects and reports the
    // previous choice again.
    m_selectedSpawnGroup = m_pendingSpawnGroup;
    if (m_hooks.setSpawnSelection)
        m_hooks.setSpawnSelection(m_selectedSpawnGroup);
    return true;
}

bool MenuMapNode::onButtonPress(lumo::System* system, lumo::Rect*, lumo::NodeState*, int, int, int)
{
    return system != nullptr && pick(system->getPointerPosition()[0], system->getPointerPosition()[1]);
}

void MenuMapNode::applySpawnSelection()
{
    MenuPlayer local;
    // Group 0 means no selection and is not sent to the game.
    if (!m_game.getLocalPlayer(local) || m_selectedSpawnGroup == 0)
        return;
    m_pendingSpawnGroup = m_selectedSpawnGroup;
    // The game is told before the hook runs, and without a kit hook kit 1 is used.
    m_game.chooseSpawnGroup(m_selectedSpawnGroup, m_hooks.selectedKit ? m_hooks.selectedKit() : 1);
    if (m_hooks.applySpawnSelection)
        m_hooks.applySpawnSelection(m_selectedSpawnGroup);
}

} // namespace tovi::tw
