/*
 * One sampled player input in compact form (PlayerAction) and the
 * sequence-numbered queue of them that every player holds (ActionBuffer).
 * The client turns each input sample into an action, numbers it in its
 * buffer and sends the newest ones; the server queues what arrives and its
 * tick takes one action per tick, repeating the last one when none is left:
 *
 *     PlayerAction action = PlayerAction::fromInput(input);
 *     const ActionEntry& entry = buffer.push(action);   // entry.sequence numbers it
 *     io::PlayerInput replay = actionToInput(entry.action);
 *
 * On the wire an action takes six 12-bit axes and 32 bits of buttons.
 */
#pragma once

#include <cstdint>
#include <deque>

#include "Engine/Io/Input.h"

namespace tovi::kov2 {
class BitStream;
}

namespace tovi::tw {

// Maps v in [-range, range] onto 0 .. 2^bits - 1 (truncated); values outside are clipped.
uint32_t quantiseFloat(uint32_t bits, float value, float range);

struct PlayerAction {
    static constexpr int c_axisCount = 6;
    static constexpr uint32_t c_axisBits = 12;
    static constexpr float c_axisRange = 16.0f;
    static constexpr int c_firstButton = kov2::io::PIFire;
    static constexpr int c_lastButton = kov2::io::PICameraMode4;
    static constexpr uint32_t c_communicationBit = 8; // in buttonsHigh

    uint16_t axes[c_axisCount] = {2047, 2047, 2047, 2047, 2047, 2047};
    uint32_t buttons = 0;
    uint32_t buttonsHigh = 0;

    static PlayerAction fromInput(const kov2::io::PlayerInput& input);
    // The six axes and the low button word; buttonsHigh stays local. False
    // (a Warning, the stream's error cleared) when the stream is full or short.
    bool write(kov2::BitStream& stream) const;
    bool read(kov2::BitStream& stream);

    bool operator==(const PlayerAction& other) const;
};

// The input an action stands for: axes to the nearest hundredth, carried buttons active or not.
kov2::io::PlayerInput actionToInput(const PlayerAction& action);

struct ActionEntry {
    PlayerAction action;
    int32_t sequence = 0;
    // A bot's axes as the AI set them: no wire carries its record, and its
    // fine look values would be lost to the action's resolution (steps of
    // 16/2047, rounded to hundredths, round 0.011 down to 0).
    bool exact = false;
    float exactAxes[PlayerAction::c_axisCount] = {};
};

// A local player's look axes lose on the wire what lies below its step (about
// a hundredth): slow mouse motion would not turn the view at all. What one
// action drops of them is carried into the next, so the turns add up.
class LookRemainder {
public:
    // The input's action, the look axes with the carried remainder added.
    PlayerAction take(const kov2::io::PlayerInput& input);

private:
    float m_carried[2] = {};
};

// The action's input; an exact entry keeps its own axis values (clipped to the range).
kov2::io::PlayerInput entryToInput(const ActionEntry& entry);

class ActionBuffer {
public:
    ActionBuffer();
    ~ActionBuffer();

    // Numbers the action with nextSequence and appends it.
    const ActionEntry& push(const PlayerAction& action);
    // Appends the entry as numbered; the next push takes the same number.
    void pushWithSequence(const ActionEntry& entry);
    // Moves the oldest entry into lastTaken; nothing when empty.
    void popFront();
    // Drops entries before the one numbered sequence (all when none is).
    void dropUntil(int32_t sequence);
    // Empties the buffer and restarts numbering at sequence with a neutral last action.
    void clear(int32_t sequence);
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const ActionEntry& front() const { return m_entries.front(); }
    // The index-th entry from the oldest; index below size.
    const ActionEntry& at(size_t index) const { return m_entries[index]; }
    int32_t getNextSequence() const { return m_nextSequence; }
    int32_t getLastTakenSequence() const { return m_lastTakenSequence; }
    const ActionEntry& getLastTaken() const { return m_lastTaken; }

private:
    std::deque<ActionEntry> m_entries;
    int32_t m_nextSequence = 0;
    int32_t m_lastTakenSequence = 0;
    ActionEntry m_lastTaken;
};

} // namespace tovi::tw
