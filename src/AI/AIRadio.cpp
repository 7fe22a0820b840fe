/*
 * Keeps one row of levels per bot index and one column per message kind. A message raises a level
 * only after its kind has been subscribed; sendMessage picks the bots that hear it and update
 * lowers the levels with elapsed time. Rows are sized once, in the constructor, so bots beyond
 * that count are left out.
 */
#include "AI/AIRadio.h"

#include <algorithm>

#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIUtils/AISingleton.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {

const char* const c_aiRadioSource = "AI\\AIRadio";

} // namespace

AIRadio* AIRadio::s_instance = nullptr;

AIRadio::AIRadio(int32_t botCount)
{
    if (botCount < 1)
        kov2::DebugMessage(kov2::DTAssert, c_aiRadioSource, __LINE__, "numBots > 0") << "Number max of bots is "
                                                                                     << botCount;
    std::array<float, c_messageCount> zero{};
    // The clamp keeps a negative count from turning into a huge size_t; such a radio has no rows
    // and reads as level 0.
    m_levels.assign(size_t(std::max(botCount, 0)), zero);
    AI::becomeInstance(s_instance, this, c_aiRadioSource, "instance == 0", "AIRadio is already instanced");
}

AIRadio::~AIRadio() { AI::leaveInstance(s_instance, this); }

bool AIRadio::validKind(int32_t kind) const { return kind >= 0 && kind < c_messageCount; }

bool AIRadio::subscribe(int32_t kind, float lifetime, float gain)
{
    if (!validKind(kind)) {
        kov2::DebugMessage(kov2::DTWarning, c_aiRadioSource, __LINE__)
            << "Radio message " << kind << " is outside the " << c_messageCount << " message kinds";
        return false;
    }
    // Written as a negated comparison so that a NaN lifetime is refused as well.
    if (!(lifetime > 0.0f)) {
        kov2::DebugMessage(kov2::DTWarning, c_aiRadioSource, __LINE__)
            << "Radio message " << kind << ": the lifetime " << lifetime << " must be above 0";
        return false;
    }
    // A lifetime of 4 gives a rate of 0.25 per second, so a level of 1 reaches 0 in 4 seconds.
    // Subscribing again replaces rate and gain but leaves the levels alone.
    m_kinds[size_t(kind)] = Kind{true, 1.0f / lifetime, gain};
    return true;
}

bool AIRadio::isSubscribed(int32_t kind) const { return validKind(kind) && m_kinds[size_t(kind)].subscribed; }
float AIRadio::getDecayRate(int32_t kind) const { return validKind(kind) ? m_kinds[size_t(kind)].decayRate : 0.0f; }
float AIRadio::getGain(int32_t kind) const { return validKind(kind) ? m_kinds[size_t(kind)].gain : 0.0f; }

// Closes the given fraction of the gap to 1: level 0.5 with amount 0.9 becomes 0.95.
void AIRadio::raise(float& level, float amount) const { level += (1.0f - level) * amount; }

void AIRadio::sendMessage(int32_t kind, int32_t team, int32_t senderId, const kov2::Vec3& position, float radius,
                          bool toAll)
{
    if (!isSubscribed(kind))
        return;
    IBotManager* bots = IBotManager::getInstance();
    if (bots == nullptr)
        return;
    const float gain = m_kinds[size_t(kind)].gain;
    // The bot manager may hold more bots than there are rows, and the bot index is used directly
    // as the row.
    const uint32_t count = std::min<uint32_t>(bots->getBotCount(), uint32_t(m_levels.size()));
    for (uint32_t index = 0; index < count; ++index) {
        Bot* bot = bots->getBotOrNull(index);
        if (bot == nullptr || bot->getTeam() != team || bot->isDeactivated() || bot->getPlayerId() == senderId)
            continue;
        float& level = m_levels[index][size_t(kind)];
        // This branch comes before the position lookup, so a bot without an Information still
        // hears a message to all.
        if (toAll) {
            raise(level, gain);
            continue;
        }
        Information* info =
            informationManager != nullptr ? informationManager->getInformation(bot->getInformation()) : nullptr;
        if (info == nullptr)
            continue;
        const float d = position.distance(info->getPosition());
        if (d > radius)
            continue;
        // A sender on the bot's own spot raises as a message to all.
        raise(level, d > 0.0f ? gain * (radius / d) : gain);
    }
}

float AIRadio::getMessageLevel(int32_t kind, int32_t botIndex) const
{
    if (!validKind(kind) || botIndex < 0 || size_t(botIndex) >= m_levels.size())
        return 0.0f;
    return m_levels[size_t(botIndex)][size_t(kind)];
}

void AIRadio::update() { update(double(AI::aiTimeNow())); }

void AIRadio::update(double now)
{
    const double dt = now - m_lastDecay;
    // m_lastDecay is left as it is here, so short steps add up until half a second has passed.
    if (dt < 0.5)
        return;
    for (size_t kind = 0; kind < m_kinds.size(); ++kind) {
        // Skipping is enough, since a level can rise only while its kind is subscribed and reset
        // clears both together.
        if (!m_kinds[kind].subscribed)
            continue;
        const float fall = float(dt) * m_kinds[kind].decayRate;
        for (auto& row : m_levels)
            row[kind] = std::max(0.0f, row[kind] - fall);
    }
    m_lastDecay = now;
}

void AIRadio::reset()
{
    if (m_levels.empty())
        kov2::DebugMessage(kov2::DTAssert, c_aiRadioSource, __LINE__, "numBots > 0") << "Number max of bots is "
                                                                                     << m_levels.size();
    // Subscriptions go too, so every kind must be subscribed again before messages count. The rows
    // stay allocated.
    m_kinds.fill(Kind{});
    for (auto& row : m_levels)
        row.fill(0.0f);
}

} // namespace tovi::tw
