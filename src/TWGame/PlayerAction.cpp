/*
 * Packs sampled input into small integers for a bit stream, unpacks it again, and queues the
 * packed actions under sequence numbers. Axes are encoded by quantiseFloat and decoded by the
 * inverse formula in actionToInput, so both must agree on range and bit count. The look-axis carry
 * runs both conversions in turn to learn what an action loses. The queue copies an entry aside
 * when it is taken, so the last action can still be read once the queue is empty.
 */
#include "TWGame/PlayerAction.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_playerActionSource = "TWMainNewRend\\PlayerAction";

} // namespace

// Zero falls between two steps: with 12 bits and a range of 16, t is 0.5 and 2047.5 is cut to
// 2047, the value a new PlayerAction's axes start with.
uint32_t quantiseFloat(uint32_t bits, float value, float range)
{
    if (value < -range || value > range)
        DebugMessage(DTDebug, c_playerActionSource, __LINE__)
            << "float value out of range, value clipped(- " << range << ", " << range << ") " << value;
    const float q = std::clamp(value / range, -1.0f, 1.0f);
    const float t = (q + 1.0f) * 0.5f;
    // Kept in double because a float would round 4294967295 up to 2^32, which does not fit the
    // result at full scale.
    const double maximum = bits >= 32 ? 4294967295.0 : double((uint64_t(1) << bits) - 1);
    return uint32_t(maximum * double(t));
}

PlayerAction PlayerAction::fromInput(const io::PlayerInput& input)
{
    PlayerAction action;
    for (int i = 0; i < c_axisCount; ++i)
        action.axes[i] = uint16_t(quantiseFloat(c_axisBits, input.getInput(i), c_axisRange));
    // Bit 0 is c_firstButton, and actionToInput relies on the same offset. The span up to
    // c_lastButton must stay within 32 buttons, or the shift is undefined.
    for (int n = c_firstButton; n <= c_lastButton; ++n)
        if (input.isActive(n))
            action.buttons |= 1u << (n - c_firstButton);
    if (input.isActive(io::PICommunication)) {
        DebugMessage(DTError, c_playerActionSource, __LINE__)
            << "playeraction, input out of range, only supports 32:buttons at the momemnt. bit:" << 40;
        action.buttonsHigh |= 1u << c_communicationBit;
    }
    return action;
}

bool PlayerAction::write(BitStream& stream) const
{
    bool ok = true;
    for (int i = 0; i < c_axisCount && ok; ++i)
        ok = stream.writeUInt(axes[i], c_axisBits);
    ok = ok && stream.writeUInt(buttons, 32);
    if (!ok || stream.isError()) {
        DebugMessage(DTWarning, c_playerActionSource, __LINE__) << "Error writing action to stream";
        stream.clearError();
        return false;
    }
    return true;
}

bool PlayerAction::read(BitStream& stream)
{
    // The fields are overwritten before the error check, so a failed read does not keep the
    // action's earlier contents.
    for (int i = 0; i < c_axisCount; ++i)
        axes[i] = uint16_t(stream.readUInt(c_axisBits));
    buttons = stream.readUInt(32);
    buttonsHigh = 0;
    if (stream.isError()) {
        DebugMessage(DTWarning, c_playerActionSource, __LINE__) << "Error reading action from stream";
        stream.clearError();
        return false;
    }
    return true;
}

bool PlayerAction::operator==(const PlayerAction& other) const
{
    return std::equal(axes, axes + c_axisCount, other.axes) && buttons == other.buttons &&
           buttonsHigh == other.buttonsHigh;
}

io::PlayerInput actionToInput(const PlayerAction& action)
{
    io::PlayerInput input;
    for (int i = 0; i < PlayerAction::c_axisCount; ++i) {
        const float value = PlayerAction::c_axisRange * (2.0f * float(action.axes[i]) / 4095.0f - 1.0f);
        input.setInputBit(uint32_t(i), true);
        input.setAnalogBit(uint32_t(i), true);
        // Rounding brings the neutral axis back to zero: 2047 decodes to about -0.004.
        input.values[i] = std::round(value * 100.0f) / 100.0f;
    }
    for (int n = PlayerAction::c_firstButton; n <= PlayerAction::c_lastButton; ++n) {
        input.setInputBit(uint32_t(n), true);
        input.values[n] = (action.buttons >> (n - PlayerAction::c_firstButton) & 1) != 0 ? 1.0f : 0.0f;
    }
    input.setInputBit(io::PICommunication, true);
    input.values[io::PICommunication] = (action.buttonsHigh >> PlayerAction::c_communicationBit & 1) != 0 ? 1.0f : 0.0f;
    return input;
}

PlayerAction LookRemainder::take(const io::PlayerInput& input)
{
    constexpr int c_lookAxes[2] = {io::PIMouseLookX, io::PIMouseLookY};
    // A remainder is below one step; anything larger is a clipped value, not carried.
    constexpr float c_largestCarry = 0.02f;
    io::PlayerInput carried = input;
    for (int i = 0; i < 2; ++i) {
        if (carried.testButton(uint32_t(c_lookAxes[i])))
            carried.values[c_lookAxes[i]] += m_carried[i];
        else
            m_carried[i] = 0.0f;
    }
    // The loss is measured against the carried input, so small motion accumulates. A steady 0.011
    // first decodes to 0 and carries 0.011; the next sample becomes 0.022, decodes to 0.02 and
    // carries about 0.002.
    const PlayerAction action = PlayerAction::fromInput(carried);
    const io::PlayerInput sent = actionToInput(action);
    for (int i = 0; i < 2; ++i) {
        const float dropped = carried.values[c_lookAxes[i]] - sent.values[c_lookAxes[i]];
        // An axis of 20 is clipped to 16, and the lost 4 exceeds the limit, so nothing of it leaks
        // into later actions.
        m_carried[i] = carried.testButton(uint32_t(c_lookAxes[i])) && std::fabs(dropped) <= c_largestCarry ? dropped
                                                                                                            : 0.0f;
    }
    return action;
}

io::PlayerInput entryToInput(const ActionEntry& entry)
{
    io::PlayerInput input = actionToInput(entry.action);
    if (entry.exact)
        for (int i = 0; i < PlayerAction::c_axisCount; ++i)
            input.values[i] = std::clamp(entry.exactAxes[i], -PlayerAction::c_axisRange, PlayerAction::c_axisRange);
    return input;
}

ActionBuffer::ActionBuffer()
{
    clear(0);
    // Only the entry's own number becomes -1; getLastTakenSequence() still gives 0 until an entry
    // is taken.
    m_lastTaken.sequence = -1;
}

ActionBuffer::~ActionBuffer() { clear(0); }

// The returned reference survives later pushes, since appending to a deque moves no element, but
// ends once the entry is removed.
const ActionEntry& ActionBuffer::push(const PlayerAction& action)
{
    m_entries.push_back({action, m_nextSequence++});
    return m_entries.back();
}

void ActionBuffer::pushWithSequence(const ActionEntry& entry)
{
    m_entries.push_back(entry);
    m_nextSequence = entry.sequence;
}

void ActionBuffer::popFront()
{
    if (m_entries.empty())
        return;
    m_lastTaken = m_entries.front();
    m_lastTakenSequence = m_lastTaken.sequence;
    m_entries.pop_front();
}

void ActionBuffer::dropUntil(int32_t sequence)
{
    // A number older than the front changes nothing; without this test the loop would find no
    // match and empty the queue. Entries dropped here do not become the last taken one.
    if (m_entries.empty() || sequence < m_entries.front().sequence)
        return;
    while (!m_entries.empty() && m_entries.front().sequence != sequence)
        m_entries.pop_front();
}

void ActionBuffer::clear(int32_t sequence)
{
    DebugMessage(DTDebug, c_playerActionSource, __LINE__) << "actionbuffer clear " << sequence;
    m_entries.clear();
    m_nextSequence = sequence;
    m_lastTakenSequence = sequence;
    m_lastTaken = ActionEntry{PlayerAction::fromInput(io::PlayerInput()), sequence};
}

} // namespace tovi::tw
