/*
 * Where the game reports shots, projectile impacts and damage to the AI: the
 * singleton interface that the AI's collision handler implements. The
 * instance pointer is null while no handler exists:
 *
 *     if (IAICollisionHandler* handler = IAICollisionHandler::getInstance())
 *         handler->onWeaponFired(projectile);
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {
class IObject;
}

namespace tovi::tw {

class ICollisionRecordSource;

class IAICollisionHandler {
public:
    IAICollisionHandler();
    virtual ~IAICollisionHandler();
    IAICollisionHandler(const IAICollisionHandler&) = delete;
    IAICollisionHandler& operator=(const IAICollisionHandler&) = delete;

    static IAICollisionHandler* getInstance() { return s_instance; }

    // hit is null when the projectile hit nothing that is an object.
    virtual void onProjectileHit(kov2::world::IObject* projectile, kov2::world::IObject* hit, int32_t argument) = 0;
    virtual void onProjectileRemoved(kov2::world::IObject* projectile) = 0;
    virtual void onWeaponFired(kov2::world::IObject* projectile) = 0;
    virtual void onDamage(kov2::world::IObject* damaged, float amount, int32_t attackerPlayerId,
                          int32_t weaponTemplateId) = 0;
    virtual void onProjectileImpact(int32_t playerId, int32_t shotId, const kov2::Vec3& position) = 0;
    // Once per AI frame.
    virtual void update() = 0;
    virtual void clearAll() = 0;
    // The per-bot records the bots' collision queries copy; null for none.
    virtual ICollisionRecordSource* getRecordSource() { return nullptr; }

private:
    static IAICollisionHandler* s_instance;
};

} // namespace tovi::tw
