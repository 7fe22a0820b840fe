#include "TWMainNewRend/NameTagDrawer.h"

#include <algorithm>
#include <cmath>

#include "Engine/FxVisual/IFont.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "TWGame/TWPlayer.h"

#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

using namespace kov2;
using world::rootOf;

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
        s.tagFactor = std::max(0.0f, s.tagFactor - 2.0f * m_accumulatedTime);
        s.spotLevel = std::max(0.0f, s.spotLevel - 0.1f * m_accumulatedTime);
    }
    if (local != nullptr)
        watch(*local);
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
        if (player == nullptr || player == &local || rootOf(player->getVehicle()) != seen)
            continue;
        Spotting& s = m_spotting[player->getId()];
        s.spotLevel = std::min(1.0f, s.spotLevel + m_accumulatedTime);
    }
}

namespace {

constexpr float c_halfPi = 1.5707964f;

// Arguments past +-1000 are clamped before the cosine.
float clampedCos(float argument) { return std::cos(std::clamp(argument, -1000.0f, 1000.0f)); }

} // namespace

uint32_t NameTagDrawer::teamColour(int32_t team)
{
    static constexpr uint32_t c_colours[3] = {0x000000u, 0xff2828u, 0x1030ffu};
    return c_colours[((team % 3) + 3) % 3];
}

int NameTagDrawer::tagAlpha(Spotting& s, float d, bool teamMate) const
{
    const float distance = getDistance(), scope = getScope();
    if (d > scope)
        return -1;
    const float watched = d / scope * 0.1f;
    float h = s.tagFactor;
    if (watched < s.spotLevel) {
        s.spotLevel = watched;
        s.tagFactor = 1.0f;
        h = 1.0f;
    }
    const float far = clampedCos(d / scope * c_halfPi) * h * 255.0f;
    if (!teamMate)
        return h == 0.0f ? -1 : int(far);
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
    if (v.z <= 0.0f || mode == nullptr)
        return false;
    const float halfWidth = float(mode->width) * 0.5f, halfHeight = float(mode->height) * 0.5f;
    out = Vec3(halfWidth + v.x / v.z * halfWidth, halfHeight - v.y / v.z * halfHeight, 1.0f / v.z);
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
        const Vec3 position = object->getAbsolutePosition();
        Vec3 screen;
        if (!projectToScreen(camera, Vec3(position.x, position.y + 1.5f * object->getBoundingRadius(), position.z),
                             screen))
            continue;
        const std::string text = "[" + objectTemplate->getName() + "]";
        font.setColor(0xff000000u | teamColour(object->getTeam()));
        font.draw(screen.x - float(font.getTextWidth(text)) * 0.5f, screen.y, text);
    }
    font.setColor(kept);
}

void NameTagDrawer::draw(world::IPlayer* local, fx::IFont* font, rend::IRenderView* camera)
{
    world::IPlayerManager* players = world::playerManager;
    if (m_showAllVehicles && font != nullptr && camera != nullptr) {
        drawAllVehicles(*font, *camera);
    } else if (players != nullptr && font != nullptr && camera != nullptr) {
        TWPlayer* own = local != nullptr ? TWPlayer::from(local) : nullptr;
        const Vec3 eye = camera->getCameraMatrix()->getTranslation();
        const uint32_t kept = font->getColor();
        for (world::IPlayer* player : players->getPlayers()) {
            TWPlayer* other = player != nullptr && player != local ? TWPlayer::from(player) : nullptr;
            world::IObject* object = other != nullptr && other->isAlive() ? player->getVehicle() : nullptr;
            if (object == nullptr)
                continue;
            const Vec3 position = object->getAbsolutePosition();
            const Vec3 apart(position.x - eye.x, position.y - eye.y, position.z - eye.z);
            const float d = std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);
            const bool teamMate = own != nullptr && own->getTeam() == other->getTeam();
            const int alpha = tagAlpha(spotting(player->getId()), d, teamMate);
            if (alpha < 0)
                continue;
            // The bounding radius stands for the top of the object's box.
            Vec3 screen;
            if (!projectToScreen(*camera, Vec3(position.x, position.y + 1.5f * object->getBoundingRadius(), position.z),
                                 screen))
                continue;
            const std::string text = "[" + player->getName() + "]";
            font->setColor(uint32_t(std::clamp(alpha, 0, 255)) << 24 | teamColour(other->getTeam()));
            font->draw(screen.x - float(font->getTextWidth(text)) * 0.5f, screen.y, text);
        }
        font->setColor(kept);
    }
    m_drawn = true;
}

} // namespace tovi::tw
