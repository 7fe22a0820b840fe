#include "AIBotActionPlan/BAPWrappers.h"

#include "AIBotActionPlan/BAPConditions.h"

namespace tovi::tw {

namespace {
constexpr const char* c_wrapperSource = "AIBotActionPlan\\BAPInfoWrapper";
} // namespace

HALVO_BAP_POOL(BAPInfoWrapper, 64)
HALVO_BAP_POOL(BAPWrapperFinished, 32)

BAPInfoWrapper::BAPInfoWrapper(Kind kind, BAPStatement* wrapped, Bot* bot)
    : BAPStatement(bot), m_kind(kind), m_wrapped(wrapped)
{
    own(m_wrapped);
}

BAPInfoWrapper::BAPInfoWrapper(BAPStatement* wrapped, Bot* bot) : BAPInfoWrapper(Plain, wrapped, bot) {}

BAPInfoWrapper::BAPInfoWrapper(Kind kind, const kov2::Vec3& vector, BAPStatement* wrapped, Bot* bot)
    : BAPInfoWrapper(kind, wrapped, bot)
{
    m_vector = vector;
}

BAPInfoWrapper::BAPInfoWrapper(Kind kind, int32_t value, BAPStatement* wrapped, Bot* bot)
    : BAPInfoWrapper(kind, wrapped, bot)
{
    m_value = value;
}

BAPInfoWrapper::BAPInfoWrapper(uint32_t target, bool flag1, bool flag2, float value1, float value2,
                               BAPStatement* wrapped, Bot* bot)
    : BAPInfoWrapper(Target, wrapped, bot)
{
    m_target = target;
    m_flag1 = flag1;
    m_flag2 = flag2;
    m_value1 = value1;
    m_value2 = value2;
}

BAPInfoWrapper::BAPInfoWrapper(uint32_t coverTarget, BAPStatement* wrapped, Bot* bot)
    : BAPInfoWrapper(Cover, wrapped, bot)
{
    m_target = coverTarget;
    m_targetForm = true;
    AI::informationPosition(coverTarget, m_vector);
}

BAPInfoWrapper::~BAPInfoWrapper() { release(m_wrapped); }

bool BAPInfoWrapper::execute(Bot* bot, bool& success, bool& finished)
{
    checkBotKind(bot, c_wrapperSource, __LINE__);
    return AI::interpret(m_wrapped, bot, success, finished);
}

BAPWrapperFinished::BAPWrapperFinished(BAPStatement* wrapped, bool finishedValue, Bot* bot)
    : BAPStatement(bot), m_wrapped(wrapped), m_finishedValue(finishedValue)
{
    own(m_wrapped);
}

BAPWrapperFinished::~BAPWrapperFinished() { release(m_wrapped); }

bool BAPWrapperFinished::execute(Bot* bot, bool& success, bool& finished)
{
    if (m_wrapped != nullptr)
        AI::interpret(m_wrapped, bot, success, finished);
    finished = m_finishedValue;
    return true;
}

} // namespace tovi::tw
