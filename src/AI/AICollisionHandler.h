/*
 * The AI's collision handler: the game reports shots, impacts and damage
 * here (IAICollisionHandler), and it turns them into what bots need: an
 * alarm for every enemy bot near a shot's firing point or its path, and the
 * tracking of one projectile per bot so that a bot can see where its shot
 * came down. AIMain owns it and calls update once per AI frame:
 *
 *     handler->trackShot(botIndex, projectile, aimPoint);
 *     handler->update();                    // follows the tracked shots
 *     if (handler->isShotFinished(botIndex)) ...
 *
 * Projectiles are held by reference and looked up at use: one gone
 * mid-flight leaves its record as it was. Main thread only.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "AI/IAICollisionHandler.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::tw {

class AIObject;

class AICollisionHandler final : public IAICollisionHandler {
public:
    // Firing alarms reach enemy bots nearer than this to the shooter.
    static constexpr float c_fireAlarmDistance = 50.0f;
    // Near-miss alarms reach enemy bots nearer than this to the shot's path.
    static constexpr float c_nearMissDistance = 10.0f;

    struct ShotRecord {
        kov2::world::ObjectRef projectile;
        bool active = false;
        bool finished = false;
        kov2::Vec3 lastPosition;
        kov2::Vec3 endPosition;
        kov2::Vec3 startPosition;
        kov2::Vec3 targetPosition;
        float targetDistance = 0.0f;
        float apexHeight = 0.0f;
    };

    // One record per possible bot.
    explicit AICollisionHandler(int32_t maxBots);

    void onProjectileHit(kov2::world::IObject* projectile, kov2::world::IObject* hit, int32_t argument) override;
    void onProjectileRemoved(kov2::world::IObject*) override {}
    void onWeaponFired(kov2::world::IObject* projectile) override;
    void onDamage(kov2::world::IObject*, float, int32_t, int32_t) override {}
    void onProjectileImpact(int32_t, int32_t, const kov2::Vec3&) override {}
    void update() override;
    void clearAll() override;
    // Fresh, cleared records (a map restart).
    void reset();

    void trackShot(int32_t botIndex, kov2::world::IObject* projectile, const kov2::Vec3& target);
    void clearBotCollision(int32_t botIndex);
    bool isShotFinished(int32_t botIndex) const;
    // Null for an index outside the records.
    const ShotRecord* getShot(int32_t botIndex) const;

    // Every bot not of the shooter's team whose vehicle is near the firing
    // point (alongPath: near the path from-to in the ground plane) learns of
    // the shooter and gets a threat.
    void alarm(AIObject* shooter, int32_t shooterTeam, const kov2::Vec3& from, const kov2::Vec3& to, bool alongPath);

    // The distance of p from the segment a-b in the ground plane (x, z).
    static float groundDistanceToSegment(const kov2::Vec3& p, const kov2::Vec3& a, const kov2::Vec3& b);
    // The damage a bot's shots did, grown by what a hit did: unchanged when
    // it would pass what the shots could have done.
    static float countDamage(float done, float possible, float added);

private:
    ShotRecord* record(int32_t botIndex);

    std::vector<ShotRecord> m_shots;
};

} // namespace tovi::tw
