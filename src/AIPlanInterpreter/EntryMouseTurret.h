/*
 * The entries that point a weapon or a view through the look channels, as a
 * player's mouse turns them: a soldier's rifle and view, a turret turned by
 * the look channels. The aim entry asks the aim statement for its ballistic
 * solution from the weapon in hand and turns the view along it; the look
 * entry turns it along the look statement's direction. Both write the
 * remaining angle errors back into the statement for the conditions.
 */
#pragma once

#include "AIPlanInterpreter/BAPEntryBase.h"

namespace tovi::tw {

class EntryMouseTurretAimAt final : public BAPEntryBase {
public:
    EntryMouseTurretAimAt() : BAPEntryBase(ai::BAPSTAimAt) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

class EntryMouseTurretLookAt final : public BAPEntryBase {
public:
    EntryMouseTurretLookAt() : BAPEntryBase(ai::BAPSTLookAt) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

} // namespace tovi::tw
