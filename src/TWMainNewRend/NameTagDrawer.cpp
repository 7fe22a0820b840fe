/*
 * Decides which players get a name tag, how strongly it shows, and draws it at the projected point
 * above them. The update fades a per-player spotting record and raises it for whoever the local
 * player is watching. The draw pass turns that record and the distance into an alpha, then adds
 * text and colour. The two passes share the spotting map and a drawn flag: drawing sets the flag,
 * and the next update consumes it, so time builds up over frames that were not drawn. Drawing also
 * writes to the records, since a triggered tag lowers the spot level.
 */
#include "TWMainNewRend/NameTagDrawer.h"

#include <algorithm>
#include <cmath>

#include "Engine/FxVisual/IFont.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "TWGame/TWPlayer.h"

#include "Engine/World/IArmor.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Platform/PlatformTime.h"

namespace tovi::tw {

using namespace kov2;
using world::rootOf;

// Only the inverses are stored and the getters invert them back, so both values must be above 0.
NameTagDrawer::NameTagDrawer(float distance, float scope)
    : m_inverseDistance(1.0f / distance), m_inverseScope(1.0f / scope)
{
}

void NameTagDrawer::setDistances(float distance, float scope)
{
    m_inverseDistance = 1.0f / distance;
    m_inverseScope = 1.0f / scope;
}

void NameTagDrawer::update(float frameTime)
{
    world::IPlayerManager* players = world::playerManager;
    if (players == nullptr)
        return;
    m_accumulatedTime += frameTime;
    // Only once after each drawn frame: a frame without drawing keeps adding up.
    if (!m_drawn)
        return;
    world::IPlayer* local = players->getLocalPlayer();
    for (world::IPlayer* player : players->getPlayers()) {
        if (player == nullptr || player == local)
            continue;
        Spotting& s = m_spotting[player->getId()];
        // At these rates a full tag fades out in half a second and a full spot level in ten
        // seconds. The level also fades while the player is watched, so watching gains 1 - 0.1 =
        // 0.9 a second.
        s.tagFactor = std::max(0.0f, s.tagFactor - 2.0f * m_accumulatedTime);
        s.spotLevel = std::max(0.0f, s.spotLevel - 0.1f * m_accumulatedTime);
    }
    if (local != nullptr)
        watch(*local);
    // Cleared last, because both the fading and watch() use the accumulated time.
    m_drawn = false;
    m_accumulatedTime = 0.0f;
}

void NameTagDrawer::watch(world::IPlayer& local)
{
    if (!m_watchTest)
        return;
    world::IObject* seen = m_watchTest(local, getScope());
    if (seen == nullptr)
        return;
    for (world::IPlayer* player : world::playerManager->getPlayers()) {
        // The comparison is by root object, so everyone whose vehicle shares the watched root
        // gains spot level together.
        if (player == nullptr || player == &local || rootOf(player->getVehicle()) != seen)
            continue;
        Spotting& s = m_spotting[player->getId()];
        s.spotLevel = std::min(1.0f, s.spotLevel + m_accumulatedTime);
    }
}

namespace {

constexpr float c_halfPi = 1.5707964f;
// The blue of the tagged player's pulse at its pale end.
constexpr uint32_t c_taggedRestBlue = 127;

// Arguments past +-1000 are clamped before the cosine.
float clampedCos(float argument) { return std::cos(std::clamp(argument, -1000.0f, 1000.0f)); }

bool isSoldier(world::IObject* object)
{
    world::IObjectTemplate* objectTemplate = object != nullptr ? object->getTemplate() : nullptr;
    return objectTemplate != nullptr && objectTemplate->getClassId() == world::c_templateClassSoldier;
}

// The armour's share left above its floor of 0, in whole percent.
int armourPercent(world::IArmor* armor)
{
    const float maximum = armor->getMaxHitPoints();
    // Written as a negation so that a NaN maximum is caught along with zero and negative ones,
    // before the division.
    if (!(maximum > 0.0f))
        return 0;
    return int(std::clamp(armor->getHitPoints() / maximum * 100.0f, 0.0f, 100.0f));
}

} // namespace

Vec3 NameTagDrawer::anchor(world::IObject& object)
{
    // An object without a box of its own has its bounding radius for the top.
    geom::IGeometryInstance* geometry = world::findObjectGeometry(&object);
    const BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    const float top = box != nullptr ? box->max.y : object.getBoundingRadius();
    const Vec3 position = object.getAbsolutePosition();
    // With a box top of 1.8 the tag stands 2.7 above the object's position.
    return Vec3(position.x, position.y + 1.5f * top, position.z);
}

std::string NameTagDrawer::tagText(int32_t localKit, world::IObject* localObject, world::IObject* object,
                                   bool teamMate, const std::string& name)
{
    world::IArmor* armor = nullptr;
    // The local player must be on foot as a soldier: in a vehicle his object is not one, and the
    // tag shows the bare name whatever his kit.
    if (teamMate && isSoldier(localObject)) {
        if (localKit == c_kitMedic && isSoldier(object))
            armor = world::ownArmorOf(object);
        else if (localKit == c_kitEngineer && !isSoldier(object))
            armor = world::armorOf(object);
    }
    if (armor == nullptr)
        return "[" + name + "]";
    return "[" + name + "] (" + std::to_string(armourPercent(armor)) + "%)";
}

uint32_t NameTagDrawer::pulse(uint32_t colour, double seconds, uint32_t restBlue)
{
    // Whole seconds are dropped, so the sine sees one turn a second. At .25 s k is 1 and the
    // colour is unchanged; at .75 s k is 0, and 0xff2828 with restBlue 127 becomes 0xffff7f. The
    // top byte of the result stays empty for the caller's alpha.
    const double k = (std::sin(6.283185307179586 * (seconds - std::floor(seconds))) + 1.0) * 0.5;
    const auto mix = [k](double rest, uint32_t value) { return uint32_t((1.0 - k) * rest + k * double(value)); };
    return mix(255.0, colour >> 16 & 255u) << 16 | mix(255.0, colour >> 8 & 255u) << 8 |
           mix(double(restBlue), colour & 255u);
}

uint32_t NameTagDrawer::teamColour(int32_t team)
{
    static constexpr uint32_t c_colours[3] = {0x000000u, 0xff2828u, 0x1030ffu};
    // The remainder of a negative number is negative in C++, so 3 is added before the second
    // modulo: team -1 gives index 2.
    return c_colours[((team % 3) + 3) % 3];
}

int NameTagDrawer::tagAlpha(Spotting& s, float d, bool teamMate) const
{
    const float distance = getDistance(), scope = getScope();
    if (d > scope)
        return -1;
    const float watched = d / scope * 0.1f;
    float h = s.tagFactor;
    // With a scope of 300 and d = 150 the threshold is 0.05. A level above it is lowered to 0.05
    // and the tag set to full strength, so continued watching soon passes the threshold again and
    // keeps the tag up.
    if (watched < s.spotLevel) {
        s.spotLevel = watched;
        s.tagFactor = 1.0f;
        h = 1.0f;
    }
    // At half the scope the cosine is about 0.707, so a full tag gives alpha 180.
    const float far = clampedCos(d / scope * c_halfPi) * h * 255.0f;
    if (!teamMate)
        return h == 0.0f ? -1 : int(far);
    // A team mate within the name-tag distance needs no watching; a triggered tag can only make
    // him more visible.
    const float near = clampedCos(d / distance * c_halfPi) * 255.0f;
    if (h == 0.0f)
        return d > distance ? -1 : int(near);
    return d > distance ? int(far) : int(std::max(near, far));
}

bool NameTagDrawer::projectToScreen(rend::IRenderView& camera, const Vec3& point, Vec3& out)
{
    const Vec3 eye = camera.getCameraMatrix()->getTranslation();
    const Vec3 v = camera.getViewMatrix()->transformVector(Vec3(point.x - eye.x, point.y - eye.y, point.z - eye.z));
    const rend::DisplayMode* mode = rend::renderer != nullptr ? rend::renderer->getDisplayMode() : nullptr;
    // Checked before the division by depth below; out is left untouched on failure.
    if (v.z <= 0.0f || mode == nullptr)
        return false;
    // Scaled as the view's projection scales the world it draws, so that a
    // tag stands over its player whatever the field of view and aspect.
    const Mat4& projection = *camera.getProjectionMatrix();
    const float halfWidth = float(mode->width) * 0.5f, halfHeight = float(mode->height) * 0.5f;
    // Depth-scaled offsets run from -1 to 1 across the screen: on 800 x 600, 0.5 in both gives
    // (600, 150), as y is flipped to grow downwards. Points beyond the edges still succeed, with
    // coordinates outside the screen.
    out = Vec3(halfWidth + v.x * projection.m[0][0] / v.z * halfWidth,
               halfHeight - v.y * projection.m[1][1] / v.z * halfHeight, 1.0f / v.z);
    return true;
}

void NameTagDrawer::drawAllVehicles(fx::IFont& font, rend::IRenderView& camera)
{
    if (world::objectManager == nullptr)
        return;
    const uint32_t kept = font.getColor();
    for (const auto& entry : world::objectManager->getControllableObjects()) {
        world::IObject* object = entry.second;
        world::IObjectTemplate* objectTemplate = object != nullptr ? object->getTemplate() : nullptr;
        if (objectTemplate == nullptr)
            continue;
        Vec3 screen;
        if (!projectToScreen(camera, anchor(*object), screen))
            continue;
        const std::string text = "[" + objectTemplate->getName() + "]";
        // The team colour has an empty top byte, which takes the full alpha.
        font.setColor(0xff000000u | teamColour(object->getTeam()));
        font.draw(screen.x - float(font.getTextWidth(text)) * 0.5f, screen.y, text);
    }
    font.setColor(kept);
}

double NameTagDrawer::secondsNow() const
{
    if (m_clock)
        return m_clock();
    return double(platform::performanceCounter()) / double(platform::performanceFrequency());
}

void NameTagDrawer::draw(world::IPlayer* local, fx::IFont* font, rend::IRenderView* camera)
{
    world::IPlayerManager* players = world::playerManager;
    if (m_showAllVehicles && font != nullptr && camera != nullptr) {
        drawAllVehicles(*font, *camera);
    } else if (players != nullptr && font != nullptr && camera != nullptr) {
        // Without a local player nobody counts as a team mate, and the kit passed on is -1, which
        // matches neither kit.
        TWPlayer* own = local != nullptr ? TWPlayer::from(local) : nullptr;
        const Vec3 eye = camera->getCameraMatrix()->getTranslation();
        const uint32_t kept = font->getColor();
        for (world::IPlayer* player : players->getPlayers()) {
            TWPlayer* other = player != nullptr && player != local ? TWPlayer::from(player) : nullptr;
            world::IObject* object = other != nullptr && other->isAlive() ? player->getVehicle() : nullptr;
            if (object == nullptr)
                continue;
            // Distance is measured from the camera, not from the local player's object.
            const Vec3 position = object->getAbsolutePosition();
            const Vec3 apart(position.x - eye.x, position.y - eye.y, position.z - eye.z);
            const float d = std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);
            const bool teamMate = own != nullptr && own->getTeam() == other->getTeam();
            // The tagged player's tag shows at any distance, watched or not.
            const bool tagged = other->game().tagged;
            // A tagged player bypasses tagAlpha, so his spotting record is not changed here.
            const int alpha = tagged ? 255 : tagAlpha(spotting(player->getId()), d, teamMate);
            if (alpha < 0)
                continue;
            Vec3 screen;
            if (!projectToScreen(*camera, anchor(*object), screen))
                continue;
            const std::string text = tagText(own != nullptr ? own->getKit() : -1,
                                             local != nullptr ? local->getVehicle() : nullptr, object, teamMate,
                                             player->getName());
            uint32_t colour = teamColour(other->getTeam());
            // The tagged player pulses towards pale yellow; a team mate who
            // called for a medic or for repairs towards white.
            if (tagged)
                colour = pulse(colour, secondsNow(), c_taggedRestBlue);
            else if (teamMate && (other->hasCalledForMedic() || other->hasCalledForRepairs()))
                colour = pulse(colour, secondsNow(), 255);
            font->setColor(uint32_t(std::clamp(alpha, 0, 255)) << 24 | colour);
            font->draw(screen.x - float(font->getTextWidth(text)) * 0.5f, screen.y, text);
        }
        font->setColor(kept);
    }
    // Set even when nothing could be drawn, for instance without a font, so that the next update
    // still runs.
    m_drawn = true;
}

} // namespace tovi::tw
