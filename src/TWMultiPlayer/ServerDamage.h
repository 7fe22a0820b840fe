/*
 * ServerDamage: the game server's damage rules and kills. Contacts with the
 * land and between objects, projectile hits and explosions become damage on
 * armors, credited to a player; destroyed objects kill their occupants and
 * count kills and team kills; the occupants are shown where the hit came
 * from. Explosion damage waits a tick. Only the server runs them. The
 * server hands the part out for the contact and damage interfaces, whose
 * references and other ids are the server's. It reaches the round rules,
 * the players and the connections through the server's host interface.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/World/IGame.h"
#include "TWMultiPlayer/ServerPart.h"

namespace tovi::kov2::rend {
class LineRenderer;
}
namespace tovi::kov2::world {
class IArmor;
class IObject;
class IPlayer;
}

namespace tovi::tw {

class ServerHost;

// What the last hit indication would show (it is sent with the hit events).
struct HitIndication {
    int32_t playerId = -1;
    int32_t sector = -1;
    int32_t intensity = 0;
};

class ServerDamage final : public ServerPart<kov2::world::IContactDamage, kov2::world::IServerDamage> {
public:
    using IObject = kov2::world::IObject;
    using IPlayer = kov2::world::IPlayer;
    using Vec3 = kov2::Vec3;

    // Deaths from damage are the rounds' to handle; the game server sets the
    // hook once, at its construction.
    struct Hooks {
        std::function<void(IPlayer* player, bool noMessage)> killPlayer;
    };

    explicit ServerDamage(ServerHost& host);
    ~ServerDamage();
    ServerDamage(const ServerDamage&) = delete;
    ServerDamage& operator=(const ServerDamage&) = delete;
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }


    void handleProjectileDamage(IObject* projectile, IObject* other, const Vec3* velocity, const Vec3* normal,
                                const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial) override;
    void handleCollisionDamage(IObject* other, IObject* object, const Vec3* velocity, const Vec3* normal,
                               const Vec3* relativePosition, int32_t otherMaterial, int32_t ownMaterial) override;
    void explosion(const Vec3& center, float radius, int32_t material, float damage, int32_t attacker,
                   kov2::world::IArmor* sparedArmor, int32_t attackerTeam, int32_t weapon, float force,
                   IObject* ignoredObject, float verticalScale, bool teamKillFlag, bool noStatistics) override;
    bool applyDamage(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                     const Vec3& position, int32_t value, bool kickBackAllowed, bool teamKillsCount) override;
    // Friendly fire, god mode: what is left of damage x to the object from the attacker's team.
    float friendlyFireDamage(IObject* object, float damage, int32_t attackerTeam, bool splash);
    // The damage step: credits the attacker, takes the damage on the object's
    // armor and kills the occupants of what it destroys.
    void damageObject(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                      const Vec3& position, int32_t value, bool splash, bool kickBackAllowed, bool teamKillsCount);
    // Explosion damage waits a tick: the game logic applies the entries of the
    // tick before (object gone: skipped), then the two buffers swap.
    void applyPendingDestructions();
    size_t getPendingDestructionCount() const;
    const HitIndication& getLastHitIndication() const { return m_lastHitIndication; }

    // The direction of a hit to an occupant: the local player's HUD shows
    // sector + 1 with the intensity; a remote occupant gets GEHitFromPos with
    // the sector and the intensity times 255.
    void indicateHitDirection(IPlayer* occupant, int32_t sector, float intensity);
    // Kind 1: the local player's HUD flash or his connection's hit flag.
    // Kind 0 (an attacker's hit): the local soldier's own indication, or
    // GEPlayerStateCode 0 to a ready connection.
    void hitIndicator(int32_t kind, IPlayer* player);
    // A killed occupant's death camera follows the vehicle the attacker is in.
    void followAttackerWithDeathCamera(IPlayer* occupant, IPlayer* attacker);
    // What the local player's HUD was handed (it only records): sector + 1 and intensity.
    const std::vector<std::pair<int32_t, float>>& getLocalHitDirections() const { return m_localHitDirections; }
    // With drawDebug, every projectile hit leaves a line from its launch to the
    // hit: green when it did damage, red when not. Drawn by drawDebugLines.
    void drawDebugLines();
    // Empties the lines and checks the object manager's supply depots.
    void clearDebugLines();
    size_t getDebugLineCount() const { return m_debugLineColours.size(); }

private:
    struct PendingDestruction {
        uint32_t objectId;
        float damage;
        int32_t attacker;
        int32_t attackerTeam;
        int32_t weapon;
        Vec3 position;
    };
    struct ExplosionRecord;
    void landCollision(IObject* object, const Vec3& velocity, const Vec3& normal, const Vec3& offset,
                       int32_t attackMaterial, int32_t defenceMaterial);
    void objectCollision(IObject* attacker, IObject* object, const Vec3& velocity, const Vec3& normal,
                         int32_t attackMaterial, int32_t defenceMaterial);
    void explodeOn(IObject* object, const ExplosionRecord& blast);
    // The occupants of a destroyed object die; every occupant is shown where the hit came from.
    void damageOccupants(IObject* object, IPlayer* attacker, int32_t attackerTeam, int32_t weapon,
                         const Vec3& position, int32_t value, bool destroyed, float intensity, bool teamKillsCount,
                         bool& friendly);
    void teamKill(IPlayer* attacker, IPlayer* victim, int32_t weapon, int32_t value, bool teamKillsCount);
    // Kill player of the round rules; the damage rules kill through here.
    void killFromDamage(IPlayer* player, bool noMessage);
    // Drops damage that is no number, with one Warning per server.
    bool isUsableDamage(float damage);
    void logDestroyVehicle(IObject* object, IPlayer* attacker);
    void addDebugLine(const Vec3& from, const Vec3& to, bool damaged);

    Hooks m_hooks;
    std::vector<PendingDestruction> m_pendingDestructions[2];
    int32_t m_pendingFill = 0;
    bool m_reportedBadDamage = false;
    HitIndication m_lastHitIndication;
    std::vector<std::pair<int32_t, float>> m_localHitDirections;
    // Three parallel lists: line starts, line ends, colours.
    std::vector<Vec3> m_debugLineStarts;
    std::vector<Vec3> m_debugLineEnds;
    std::vector<uint32_t> m_debugLineColours;
    std::unique_ptr<kov2::rend::LineRenderer> m_debugLineRenderer;
};

} // namespace tovi::tw
