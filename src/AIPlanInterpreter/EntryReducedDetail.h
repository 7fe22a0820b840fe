/*
 * The move entries of bots far from every human player (Medium and Light
 * detail). They hold the object's physics at rest and place the object
 * themselves, a fixed distance per AI step: the Medium entries along the
 * statement's way points with the height of the ground (or the water for
 * boats), the Light entries along the bot's strategic path keeping their
 * height over the ground. Player input is only released. The full-detail
 * entries wake the physics again when the bot comes back to Full.
 *
 * The configuration registers them per vehicle type and level, e.g.
 *
 *     aiSettings.addInterpreterEntry Infantry MoveToLightSoldier BLLLight
 *     aiSettings.addInterpreterEntry Infantry MoveToMediumSoldier BLLMedium
 */
#pragma once

#include <cstdint>

#include "AIPlanInterpreter/BAPEntryBase.h"

namespace tovi::tw {

enum class ReducedBody : int32_t { Vehicle = 0, Boat = 1, Soldier = 2 };

// Towards the statement's way points; within the arrival radius a move to a
// position finishes on the last leg, a move to an object waits by it.
class EntryMoveToMedium : public BAPEntryBase {
public:
    EntryMoveToMedium() : EntryMoveToMedium(ai::BAPSTMoveTo, ReducedBody::Vehicle, false) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;

protected:
    EntryMoveToMedium(ai::BAPStatementType type, ReducedBody body, bool followObject)
        : BAPEntryBase(type), m_body(body), m_followObject(followObject)
    {
    }

private:
    const char* source() const;

    ReducedBody m_body;
    bool m_followObject;
};

class EntryMoveToMediumBoat final : public EntryMoveToMedium {
public:
    EntryMoveToMediumBoat() : EntryMoveToMedium(ai::BAPSTMoveTo, ReducedBody::Boat, false) {}
};

class EntryMoveToMediumSoldier final : public EntryMoveToMedium {
public:
    EntryMoveToMediumSoldier() : EntryMoveToMedium(ai::BAPSTMoveTo, ReducedBody::Soldier, false) {}
};

class EntryMoveToObjectMedium final : public EntryMoveToMedium {
public:
    EntryMoveToObjectMedium() : EntryMoveToMedium(ai::BAPSTMoveToObject, ReducedBody::Vehicle, true) {}
};

class EntryMoveToObjectMediumBoat final : public EntryMoveToMedium {
public:
    EntryMoveToObjectMediumBoat() : EntryMoveToMedium(ai::BAPSTMoveToObject, ReducedBody::Boat, true) {}
};

class EntryMoveToObjectMediumSoldier final : public EntryMoveToMedium {
public:
    EntryMoveToObjectMediumSoldier() : EntryMoveToMedium(ai::BAPSTMoveToObject, ReducedBody::Soldier, true) {}
};

// Along the bot's strategic path at 0.65 of the top speed (soldiers: their
// stance's share). The motion is approximate: each bot reports it once
// until its level of detail changes. With no strategic path left the bot
// heads for the statement's way point and finishes there on the last leg.
class EntryMoveToLight : public BAPEntryBase {
public:
    EntryMoveToLight() : EntryMoveToLight(false) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;

protected:
    explicit EntryMoveToLight(bool soldier) : BAPEntryBase(ai::BAPSTMoveTo), m_soldier(soldier) {}

private:
    bool m_soldier;
};

class EntryMoveToLightSoldier final : public EntryMoveToLight {
public:
    EntryMoveToLightSoldier() : EntryMoveToLight(true) {}
};

} // namespace tovi::tw
