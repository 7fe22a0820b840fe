/*
 * Compares input records with patterns and streams the patterns' own fields. Each matches asks its
 * base class first, so the test in Event runs before type, button or repeat count, and the first
 * mismatch ends it. Each streamFields also starts with the fields of Event and then adds its own,
 * so the order of the calls is the order of the values in a menu file, and changing it breaks the
 * reading of existing files.
 */
#include "TwLumo/EventPatterns.h"

#include "TwLumo/FieldStream.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TypeEvent, Event, "tovi::lumo::TypeEvent")
LUMO_DEFINE_CLASS(ButtonEvent, TypeEvent, "tovi::lumo::ButtonEvent")
LUMO_DEFINE_CLASS(ExtendedButtonEvent, TypeEvent, "tovi::lumo::ExtendedButtonEvent")
LUMO_DEFINE_CLASS(AnyKeyEvent, Event, "tovi::lumo::AnyKeyEvent")

namespace {

// The names each enumeration carries, from value 1 on; they serve
// field-by-field readers.
const char* const c_patternEventNames[] = {
    "ButtonPress", "ButtonRelease", "ButtonReleaseOutside", "UnicodePress", "UnicodeRelease", "UnicodeReleaseOutside",
    "GainFocus", "LostFocus", "PointerIn", "PointerOut", "PointerMove", "PointerMoveOut", "PreShow", "PostShow",
    "PreHide", "PostHide", "PreWaitShow", "PreWaitHide", "Quit", "Disable", "Enable", "Update",
};
// Position plus one is the value, so 3 is Back and 20 is Scroll down. The count passed beside the
// table has to change with it.
const char* const c_patternButtonNames[] = {
    "Select", "Cancel", "Back", "Edit", "Leftwards", "Upwards", "Rightwards", "Downwards", "Home", "End",
    "PageUp", "PageDown", "Insert", "Delete", "Backspace", "Tab", "Start", "Enter", "Scroll up", "Scroll down",
};
const char* const c_anyKeyNames[] = {"pressed", "released", "released outside"};

} // namespace

bool TypeEvent::matches(System* system, const EventRecord* record) const
{
    return Event::matches(system, record) && record->type == eventType;
}

bool TypeEvent::streamFields(System* system, FieldStream* stream)
{
    return Event::streamFields(system, stream) &&
           stream->enumeration(&eventType, c_patternEventNames, 22, "Event type");
}

bool ButtonEvent::matches(System* system, const EventRecord* record) const
{
    // The record's code is compared as a float; whole numbers this small convert exactly, so plain
    // equality is enough.
    return TypeEvent::matches(system, record) && record->code == static_cast<float>(buttonType);
}

// ButtonEvent streams the event type itself, with the button events only,
// where TypeEvent would stream it.
bool ButtonEvent::streamButtonFields(System* system, FieldStream* stream)
{
    // The 3 ends the shared event table after ButtonReleaseOutside. The binary streams ignore
    // names and count and carry a plain int.
    return Event::streamFields(system, stream) && stream->enumeration(&eventType, c_patternEventNames, 3, "Event type") &&
           stream->enumeration(&buttonType, c_patternButtonNames, 20, "Button type");
}

bool ButtonEvent::streamFields(System* system, FieldStream* stream) { return streamButtonFields(system, stream); }

bool ExtendedButtonEvent::matches(System* system, const EventRecord* record) const
{
    // With repeatCount 1, a record with repeat 2 from a button still held does not match.
    return ButtonEvent::matches(system, record) && record->repeat == static_cast<float>(repeatCount);
}

bool ExtendedButtonEvent::streamFields(System* system, FieldStream* stream)
{
    return streamButtonFields(system, stream) && stream->int_(&repeatCount, "Repeat count");
}

bool AnyKeyEvent::matches(System* system, const EventRecord* record) const
{
    if (!Event::matches(system, record))
        return false;
    // Value 2, for example, accepts the release of a button as well as of a character. A value
    // outside 1 to 3, which a file can supply, matches nothing.
    switch (eventType) {
    case 1: return record->type == ETButtonPress || record->type == ETUnicodePress;
    case 2: return record->type == ETButtonRelease || record->type == ETUnicodeRelease;
    case 3: return record->type == ETButtonReleaseOutside || record->type == ETUnicodeReleaseOutside;
    default: return false;
    }
}

bool AnyKeyEvent::streamFields(System* system, FieldStream* stream)
{
    return Event::streamFields(system, stream) && stream->enumeration(&eventType, c_anyKeyNames, 3, "Event type");
}

} // namespace tovi::lumo
