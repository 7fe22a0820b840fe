/*
 * Event patterns: the small objects with which menu files say what input an
 * action node or a culling condition reacts to (Select pressed, any key
 * released, the update event). Each is an Event whose matches tests the
 * record's type, button and repeat count, after Event's input index rule
 * (0 matches every index). Float comparisons are exact.
 */
#pragma once

#include "TwLumo/Node.h"

namespace tovi::lumo {

class TypeEvent : public Event {
    LUMO_CLASS(TypeEvent)
public:
    bool matches(System* system, const EventRecord* record) const override;
    bool streamFields(System* system, FieldStream* stream) override;

    int eventType = ETButtonPress;
};

// A press or release of one button type.
class ButtonEvent : public TypeEvent {
    LUMO_CLASS(ButtonEvent)
public:
    bool matches(System* system, const EventRecord* record) const override;
    bool streamFields(System* system, FieldStream* stream) override;

    int buttonType = BTSelect;

protected:
    bool streamButtonFields(System* system, FieldStream* stream);
};

// ButtonEvent with a repeat count (its descriptor names TypeEvent as base).
class ExtendedButtonEvent : public ButtonEvent {
    LUMO_CLASS(ExtendedButtonEvent)
public:
    bool matches(System* system, const EventRecord* record) const override;
    bool streamFields(System* system, FieldStream* stream) override;

    // The first press of a held button has repeat 1.
    int repeatCount = 1;
};

// Any button or character key: 1 pressed, 2 released, 3 released outside.
class AnyKeyEvent : public Event {
    LUMO_CLASS(AnyKeyEvent)
public:
    bool matches(System* system, const EventRecord* record) const override;
    bool streamFields(System* system, FieldStream* stream) override;

    int eventType = 1;
};

} // namespace tovi::lumo
