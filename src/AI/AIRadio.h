/*
 * The AI radio: the bots' level of each of the 60 radio message kinds,
 * raised towards 1 by every subscribed message that reaches a bot and
 * decaying with AI time. The AI settings make it when the maximum bot count
 * is set; scripts choose the kinds the bots listen to; the game server
 * hands it each radio message a player sends on an AI level:
 *
 *     AIRadio.subscribeToMessage RMRoger 4 0.9     // decays in 4 s, raises by 0.9
 *     radio->sendMessage(kind, team, senderId, position, 70.0f, toAll);
 *     float level = radio->getMessageLevel(kind, botIndex);
 *
 * Levels are kept per bot index. Main thread only.
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class AIRadio {
public:
    static constexpr int32_t c_messageCount = 60;

    // A count below 1 is reported; there are then no rows.
    explicit AIRadio(int32_t botCount);
    ~AIRadio();
    AIRadio(const AIRadio&) = delete;
    AIRadio& operator=(const AIRadio&) = delete;

    static AIRadio* getInstance() { return s_instance; }

    // Decay rate 1 / lifetime and the raise factor. A kind outside 0 to 59
    // or a lifetime of 0 or less (an endless rate) is refused with a Warning.
    bool subscribe(int32_t kind, float lifetime = 10.0f, float gain = 0.5f);
    bool isSubscribed(int32_t kind) const;
    float getDecayRate(int32_t kind) const;
    float getGain(int32_t kind) const;

    // A message of a player or bot; the bots of its team other than the
    // sender take it, within radius of the position unless toAll.
    void sendMessage(int32_t kind, int32_t team, int32_t senderId, const kov2::Vec3& position, float radius,
                     bool toAll);
    float getMessageLevel(int32_t kind, int32_t botIndex) const;
    // The decay, at most twice a second of AI time.
    void update();
    void update(double now);
    void setLastDecayTime(double time) { m_lastDecay = time; }
    // Every kind unsubscribed, every level 0.
    void reset();

private:
    struct Kind {
        bool subscribed = false;
        float decayRate = 0.0f;
        float gain = 0.0f;
    };
    bool validKind(int32_t kind) const;
    void raise(float& level, float amount) const;

    static AIRadio* s_instance;
    std::array<Kind, c_messageCount> m_kinds{};
    std::vector<std::array<float, c_messageCount>> m_levels;
    double m_lastDecay = 0.0;
};

} // namespace tovi::tw
