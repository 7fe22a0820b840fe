/*
 * What a bot's memories hold of the world, as plans, entries and the game
 * environment read it through the bot: a sight record per remembered object
 * and a fire record per shot at the bot.
 *
 *     SightRecord record;
 *     if (bot->getSighting(target, record) && !record.outOfSight) ...
 */
#pragma once

#include <array>
#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

// One remembered object: the point spotted on it (in the object's own
// frame), whether it is out of sight now, whether it was fired at, the
// shots fired at it, the signed counter (the simulated hits; the fire
// patterns set it negative when they give the object up) and, per weapon
// slot, the damage the shots at it could have done (A) and did (B).
struct SightRecord {
    static constexpr int32_t c_weaponSlots = 8;

    kov2::Vec3 aimPoint{0.0f, 0.0f, 0.0f};
    bool outOfSight = false;
    bool firedAt = false;
    int32_t shots = 0;
    int32_t fireCounter = 0;
    std::array<float, c_weaponSlots> possibleDamage{};
    std::array<float, c_weaponSlots> dealtDamage{};
};

// One shot at the bot: where the shooter and the shot were, whether it hit
// the bot's vehicle, the shooter's threat per battle-strength kind, when it
// came and how fast it fades, and who fired (-1 unknown).
struct FireRecord {
    kov2::Vec3 shooterPosition{0.0f, 0.0f, 0.0f};
    kov2::Vec3 shotPosition{0.0f, 0.0f, 0.0f};
    bool direct = false;
    std::array<float, 6> threat{};
    float time = 0.0f;
    float decayRate = 1.0f;
    int32_t attacker = -1;
};

} // namespace tovi::tw
