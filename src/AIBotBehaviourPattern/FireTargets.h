/*
 * What the fire behaviours read of a remembered enemy and of the bot: the
 * combat strength type, the Unit plug-in's strengths, where the enemy is,
 * the bot's radio levels and its collision target. Shared by the armed and
 * the unarmed fire behaviour.
 *
 *     if (!AI::isIgnoredTarget(*info)) score += AI::battleStrengthAgainst(*info, ownType);
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class BotMain;
class Information;
class WeaponFireArm;
struct SightEntry;

namespace AI {

// The Physical template's combat strength type; infantry without one.
int32_t combatStrengthType(const Information& info);
// Low priority, vegetation and objects without temperature are never targets.
bool isIgnoredTarget(const Information& info);
// Health above 0 on a Physical plug-in; false without one.
bool isAliveTarget(const Information& info);
// The Mobile plug-in's position when the object moves, else where the memory last placed it.
kov2::Vec3 rememberedPosition(const Information& info, const SightEntry& entry);
// The Unit plug-in's battle strength against the type; 0 without one.
float battleStrengthAgainst(const Information& info, int32_t type);
// Rounds a score counts: unlimited (-1) as 65,536, any other negative count as none.
int32_t countedRounds(int32_t rounds);
// The rounds a fight counts on: the magazine's, or, when it is empty and the
// weapon reloads, those of the magazines a reload brings in (the fire plans
// reload first). Negative values pass unchanged.
int32_t roundsForFight(const WeaponFireArm& weapon);
// The bot's radio message level of the kind (0 without a radio).
float fireRadioLevel(int32_t kind, int32_t botIndex);
// The product the fire behaviours scale urgency by: fire and cover-me raise it, hold-fire silences it.
float fireRadioFactor(int32_t botIndex);
// Points the bot's collision query at the target's object (-1: none).
void setCollisionTarget(BotMain& bot, uint32_t target);

} // namespace AI

} // namespace tovi::tw
