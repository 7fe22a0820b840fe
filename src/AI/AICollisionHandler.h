/*
 * The AI's collision handler: the game reports shots, impacts and damage
 * here (IAICollisionHandler), and it turns them into what bots need: an
 * alarm for every enemy bot near a shot's firing point or its path, a hit
 * notice for the bot that was hit, the per-target statistics of the bot
 * that fired (damage possible and done per weapon slot, hits), and the
 * tracking of one projectile per bot so that a bot can see where its shot
 * came down. AIMain owns it and calls update once per AI frame:
 *
 *     handler->trackShot(botIndex, projectile, aimPoint);
 *     handler->update();                    // follows the tracked shots
 *     if (handler->isShotFinished(botIndex)) ...
 *
 * A finished shot is the bot's collision record (hasBotCollision): its last
 * position before the target distance (vector A), where it ended (point),
 * the aimed-at point (vector B) and the apex height (value). The bot's
 * collision query copies it and clears it (ICollisionRecordSource).
 *
 * Projectiles are held by reference and looked up at use: one gone
 * mid-flight leaves its record as it was. Main thread only.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "AI/IAICollisionHandler.h"
#include "AIBot/BotCollisionQuery.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::tw {

class AIObject;
class Bot;
class WeaponTemplate;

class AICollisionHandler final : public IAICollisionHandler, public ICollisionRecordSource {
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
    void onProjectileRemoved(kov2::world::IObject* projectile) override;
    void onWeaponFired(kov2::world::IObject* projectile) override;
    void onDamage(kov2::world::IObject* damaged, float amount, int32_t attackerPlayerId,
                  int32_t weaponTemplateId) override;
    void onProjectileImpact(int32_t playerId, int32_t shotId, const kov2::Vec3& position) override;
    void update() override;
    void clearAll() override;
    // Fresh, cleared records (a map restart).
    void reset();

    void trackShot(int32_t botIndex, kov2::world::IObject* projectile, const kov2::Vec3& target);
    void clearBotCollision(int32_t botIndex);
    bool isShotFinished(int32_t botIndex) const;
    // Null for an index outside the records.
    const ShotRecord* getShot(int32_t botIndex) const;
    // The bot's tracked shot finished; the getters read zero otherwise.
    bool hasBotCollision(int32_t botIndex) const { return isShotFinished(botIndex); }
    kov2::Vec3 getBotVectorA(int32_t botIndex) const;
    kov2::Vec3 getBotPoint(int32_t botIndex) const;
    kov2::Vec3 getBotVectorB(int32_t botIndex) const;
    float getBotValue(int32_t botIndex) const;
    // The last position before the target distance and the end; false without a finished shot.
    bool getShotPositions(int32_t botIndex, kov2::Vec3& last, kov2::Vec3& end) const;

    ICollisionRecordSource* getRecordSource() override { return this; }
    bool getRecord(int32_t botIndex, HandlerCollisionRecord& record) override;
    void clearRecord(int32_t botIndex) override { clearBotCollision(botIndex); }

    // Every bot not of the shooter's team whose vehicle is near the firing
    // point (alongPath: near the path from-to in the ground plane) learns of
    // the shooter and gets a threat.
    void alarm(AIObject* shooter, int32_t shooterTeam, const kov2::Vec3& from, const kov2::Vec3& to, bool alongPath);
    // A shot of the shooter's (its bot shooterBot, null when no bot fired)
    // hit the object (null: the ground) where the projectile now is: the
    // bot driving the hit object gets a hit threat, the shooter's bot a hit
    // in its statistics and the notice, then the near-miss alarm follows.
    void onHit(AIObject* shooter, int32_t shooterTeam, Bot* shooterBot, kov2::world::IObject* hit,
               const kov2::Vec3& projectilePosition, int32_t shotId, int32_t argument);
    // The shooter's bot fired: it may want the shot followed, and its
    // current target's record grows by what the shot could do.
    void onBotFired(Bot& bot, int32_t botIndex, kov2::world::IObject* projectile, int32_t shotId,
                    const kov2::Vec3& firingPosition);
    // What a shot of the weapon in slot could do to a target of the
    // physical class: class c <= 3 takes the weapon's values for c to 3,
    // 4 its value for 4, 5 those for 2, 3 and 5. A slot outside 0..7 is
    // reported and counts nothing.
    static void addPossibleDamage(float* record, int32_t slot, const WeaponTemplate& weapon, int32_t physicalClass);
    // What a hit did, unless the done damage would pass the possible.
    static void addDoneDamage(float* record, int32_t slot, const WeaponTemplate& weapon, int32_t physicalClass);

    // The distance of p from the segment a-b in the ground plane (x, z).
    static float groundDistanceToSegment(const kov2::Vec3& p, const kov2::Vec3& a, const kov2::Vec3& b);
    // The damage a bot's shots did, grown by what a hit did: unchanged when
    // it would pass what the shots could have done.
    static float countDamage(float done, float possible, float added);

private:
    ShotRecord* record(int32_t botIndex);
    // The bot's record while it holds a finished shot, else null.
    const ShotRecord* finishedShot(int32_t botIndex) const;
    static bool validSlot(int32_t slot);

    std::vector<ShotRecord> m_shots;
};

} // namespace tovi::tw
