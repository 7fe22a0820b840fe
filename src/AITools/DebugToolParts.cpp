/*
 * Holds the small helpers behind the debug tools, each with a plain result when what it needs is
 * absent: a null pointer, false or zero. The host is resolved from its id at each call, and
 * cameraObject builds on that lookup, so a pointer from either is best fetched again for each use.
 */
#include "AITools/DebugToolParts.h"

#include "Engine/Core/IBase.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Platform/PlatformTime.h"

namespace tovi::tw::AI {

void DebugToolHost::set(kov2::world::IPlayer* player) { m_playerId = player != nullptr ? player->getId() : -1; }

kov2::world::IPlayer* DebugToolHost::get() const
{
    return m_playerId >= 0 && kov2::world::playerManager != nullptr
               ? kov2::world::playerManager->getPlayerById(m_playerId)
               : nullptr;
}

kov2::world::IObject* DebugToolHost::cameraObject() const
{
    kov2::world::IPlayer* player = get();
    kov2::world::ICamera* camera = player != nullptr ? player->getCamera() : nullptr;
    return camera != nullptr ? kov2::queryInterfaceAs<kov2::world::IObject>(camera) : nullptr;
}

// A press stays set after the button is let go, until clear or arm resets it, so a short press
// between two reads is kept. Holding the button sets it only once, since m_last is then already
// true.
void FireEdge::sample(const kov2::io::PlayerInput& input)
{
    const bool down = input.isActive(kov2::io::PIFire);
    if (down && !m_last)
        m_pressed = true;
    m_last = down;
}

void Stopwatch::start() { m_started = platform::performanceCounter(); }

void Stopwatch::stop()
{
    const uint64_t frequency = platform::performanceFrequency();
    // The start mark is left alone, so a second stop measures from the same start. 5000 ticks at
    // 10000000 per second give 0.0005.
    m_seconds = frequency != 0 ? double(platform::performanceCounter() - m_started) / double(frequency) : 0.0;
}

bool castAtTerrain(const kov2::Vec3& start, const kov2::Vec3& direction, kov2::Vec3& hit)
{
    auto* collider = kov2::geom::terrainBase != nullptr
                         ? kov2::queryInterfaceAs<kov2::geom::IVectorCollider>(kov2::geom::terrainBase)
                         : nullptr;
    if (collider == nullptr)
        return false;
    // collide fills these too, but only the hit point is handed to the caller.
    kov2::Vec3 normal;
    float auxiliary = 0.0f, penetration = 0.0f, distance = 0.0f;
    return collider->collide(0, kov2::Mat4::identity(), start, direction, normal, hit, auxiliary, penetration,
                             distance, nullptr);
}

float groundHeight(float x, float z)
{
    return kov2::geom::terrainBase != nullptr ? kov2::geom::terrainBase->getHeight(x, z) : 0.0f;
}

std::string vectorText(const kov2::Vec3& v)
{
    std::string text;
    kov2::ConsoleType<kov2::Vec3>::format(text, v);
    return text;
}

} // namespace tovi::tw::AI
