/*
 * Steps the inner nodes of a plan: combiners, if and while choose what to run, hand it to
 * AI::interpret and turn the resulting success and finished flags into their own, while wait and
 * end derive the flags from a condition alone. Progress between steps lives in the node (current
 * child, running branch, pending test) and returns to its start when the node finishes, so a loop
 * can run the same node again. Every execute here returns true; the outcome travels through the
 * two reference parameters.
 */
#include "AIBotActionPlan/BAPCombiners.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {
constexpr const char* c_serialSource = "AIBotActionPlan\\BAPCombinerSerial";
constexpr const char* c_parallelSource = "AIBotActionPlan\\BAPCombinerParallel";
// Shared by if, while, wait and end, so only the line number passed along tells them apart in a
// message.
constexpr const char* c_flowSource = "AIBotActionPlan\\BAPFlowControl";
} // namespace

HALVO_BAP_POOL(BAPCombinerSerial, 64)
HALVO_BAP_POOL(BAPCombinerParallel, 64)
HALVO_BAP_POOL(BAPFlowCIf, 32)
HALVO_BAP_POOL(BAPFlowCWhile, 32)
HALVO_BAP_POOL(BAPFlowCWait, 32)
HALVO_BAP_POOL(BAPFlowCEnd, 32)

BAPCombiner::~BAPCombiner()
{
    // Balances the own call made for each child when it was taken in.
    for (BAPStatement* child : m_children)
        release(child);
}

// ---- serial ----

BAPCombinerSerial::BAPCombinerSerial(Bot* bot, uint8_t mode) : BAPCombiner(bot, mode), m_current(m_children.end()) {}

BAPCombinerSerial::BAPCombinerSerial(const std::list<BAPStatement*>& statements, Bot* bot)
    : BAPCombiner(bot, Sequence)
{
    for (BAPStatement* statement : statements) {
        if (statement == nullptr)
            continue;
        own(statement);
        m_children.push_back(statement);
    }
    // The initializer list leaves m_current out, so this makes it valid; with no children begin()
    // equals end() and getCurrent gives null.
    m_current = m_children.begin();
}

void BAPCombinerSerial::add(BAPStatement* statement)
{
    if (statement == nullptr)
        return;
    own(statement);
    m_children.push_back(statement);
    // Needed for the first child, as m_current stood at end() until then. Adding to a combiner
    // that is already under way restarts it from its first child.
    m_current = m_children.begin();
}

uint64_t BAPCombinerSerial::getInputMask() const
{
    const BAPStatement* current = getCurrent();
    return current != nullptr ? current->getInputMask() : 0;
}

// Runs one child per step. Sequence stays on a child until it finishes; Rotation moves on after
// every step and finishes when a child does or the last one has run. With children A, B, C that
// never finish, Rotation runs A, B, C and reports finished on the third step.
bool BAPCombinerSerial::execute(Bot* bot, bool& success, bool& finished)
{
    checkBotKind(bot, c_serialSource, __LINE__);
    // An empty combiner succeeds at once, since m_current is end() and must not be dereferenced.
    if (m_children.empty()) {
        success = true;
        finished = true;
        m_current = m_children.begin();
        return true;
    }
    AI::interpret(*m_current, bot, success, finished);
    const bool childFinished = finished;
    if (m_mode == Sequence) {
        if (!childFinished)
            return true;
        if (++m_current != m_children.end()) {
            finished = false;
            return true;
        }
    } else {
        // The increment stands first so that it happens whether or not the child finished.
        if (++m_current != m_children.end() && !childFinished)
            return true;
    }
    finished = true;
    m_current = m_children.begin();
    return true;
}

// ---- parallel ----

BAPCombinerParallel::BAPCombinerParallel(Bot* bot, uint8_t mode) : BAPCombiner(bot, mode) {}

BAPCombinerParallel::BAPCombinerParallel(const std::list<BAPStatement*>& statements, Bot* bot, uint8_t mode)
    : BAPCombiner(bot, mode)
{
    for (BAPStatement* statement : statements)
        add(statement);
}

void BAPCombinerParallel::add(BAPStatement* statement)
{
    if (statement == nullptr)
        return;
    own(statement);
    m_children.push_back(statement);
    m_inputMask |= statement->getInputMask();
    m_finished.push_back(false);
}

// Earlier children have priority for input channels. With masks 1, 3 and 4 the first and third run
// and the second is skipped, as it shares channel 1. Without children, All finishes at once and
// Any never does.
bool BAPCombinerParallel::execute(Bot* bot, bool& success, bool& finished)
{
    checkBotKind(bot, c_parallelSource, __LINE__);
    finished = m_mode == All;
    success = true;
    uint64_t used = 0;
    size_t index = 0;
    for (BAPStatement* child : m_children) {
        // Counted before the skip below, so the flags stay in step with the children.
        const size_t slot = index++;
        // Read anew each step because a child's mask can change, as a serial combiner's does when
        // it advances.
        const uint64_t mask = child->getInputMask();
        // An earlier child owns one of these channels this step.
        if ((mask & used) != 0)
            continue;
        used |= mask;
        bool childSuccess = true;
        bool childFinished = false;
        AI::interpret(child, bot, childSuccess, childFinished);
        success = success && childSuccess;
        finished = m_mode == All ? finished && childFinished : finished || childFinished;
        // A skipped child keeps its earlier flag and has no say in success or finished.
        m_finished[slot] = childFinished;
    }
    return true;
}

// ---- if ----

BAPFlowCIf::BAPFlowCIf(BAPCondition* condition, BAPStatement* thenStatement, BAPStatement* elseStatement, Bot* bot,
                       bool retest)
    : BAPStatement(bot), m_condition(condition), m_then(thenStatement), m_else(elseStatement), m_retest(retest)
{
    own(m_condition);
    own(m_then);
    own(m_else);
}

BAPFlowCIf::~BAPFlowCIf()
{
    release(m_condition);
    release(m_then);
    release(m_else);
}

uint64_t BAPFlowCIf::getInputMask() const
{
    // Covers both branches, since the condition may pick either one.
    return (m_then != nullptr ? m_then->getInputMask() : 0) | (m_else != nullptr ? m_else->getInputMask() : 0);
}

bool BAPFlowCIf::execute(Bot* bot, bool& success, bool& finished)
{
    checkBotKind(bot, c_flowSource, __LINE__);
    // Without the re-test a chosen branch is kept until it finishes. With it the choice can switch
    // midway, and the branch left behind is not reset.
    if (m_retest || m_running == nullptr) {
        const bool holds = m_condition != nullptr && m_condition->test(bot);
        m_running = holds ? m_then : m_else;
        // A missing branch counts as done; a missing condition selects the else branch.
        if (m_running == nullptr) {
            success = true;
            finished = true;
            return true;
        }
    }
    AI::interpret(m_running, bot, success, finished);
    if (finished)
        m_running = nullptr;
    return true;
}

void BAPFlowCIf::getDebugText(int32_t, std::string& text) const
{
    if (m_running == nullptr)
        text = "If, now about to test condition...";
    else
    {
        text = "If, currently executing ";
        text += m_running == m_then ? "Then" : "Else";
        text += " block...";
    }
}

// ---- while ----

BAPFlowCWhile::BAPFlowCWhile(BAPCondition* condition, BAPStatement* body, Bot* bot)
    : BAPFlowCWhile(condition, body, true, bot)
{
}

BAPFlowCWhile::BAPFlowCWhile(BAPCondition* condition, BAPStatement* body, bool testAfterBody, Bot* bot)
    : BAPStatement(bot), m_condition(condition), m_body(body), m_testAfterBody(testAfterBody)
{
    own(m_condition);
    own(m_body);
}

BAPFlowCWhile::~BAPFlowCWhile()
{
    release(m_condition);
    release(m_body);
}

bool BAPFlowCWhile::execute(Bot* bot, bool& success, bool& finished)
{
    checkBotKind(bot, c_flowSource, __LINE__);
    // m_testNext stays true on this exit, so a later run begins with a test again.
    if (m_testNext && (m_condition == nullptr || !m_condition->test(bot))) {
        success = true;
        finished = true;
        return true;
    }
    AI::interpret(m_body, bot, success, finished);
    // Must read the body's finished flag before it is cleared below. For a body of three steps,
    // test-after-body mode tests before steps 1 and 4, the other mode before each step.
    m_testNext = m_testAfterBody ? finished : true;
    // The end of the body is only the end of a pass; the loop itself finishes through the
    // condition.
    finished = false;
    return true;
}

// ---- wait ----

BAPFlowCWait::BAPFlowCWait(BAPCondition* condition, Bot* bot) : BAPStatement(bot), m_condition(condition)
{
    own(m_condition);
}

BAPFlowCWait::~BAPFlowCWait() { release(m_condition); }

bool BAPFlowCWait::execute(Bot* bot, bool& success, bool& finished)
{
    // Without a condition the wait never finishes.
    finished = m_condition != nullptr && m_condition->test(bot);
    success = true;
    return true;
}

// ---- end ----

BAPFlowCEnd::BAPFlowCEnd(Bot* bot, int32_t endType, BAPCondition* condition)
    : BAPStatement(bot), m_endType(endType), m_condition(condition)
{
    own(m_condition);
}

BAPFlowCEnd::~BAPFlowCEnd() { release(m_condition); }

bool BAPFlowCEnd::execute(Bot* bot, bool& success, bool& finished)
{
    const bool has = m_condition != nullptr;
    switch (m_endType) {
    case FailOn:
        if (!has || m_condition->test(bot)) {
            finished = true;
            success = false;
        } else {
            finished = false;
            success = true;
        }
        break;
    case FinishOn:
        finished = has ? m_condition->test(bot) : true;
        // Depends only on having a condition, so success is also true on steps where the condition
        // does not yet hold.
        success = has;
        break;
    case FinishUnless:
        // Without a condition this reports failure but not finished, unlike FinishOn, which
        // reports both.
        finished = has ? !m_condition->test(bot) : false;
        success = has;
        break;
    default:
        kov2::DebugMessage(kov2::DTAssert, c_flowSource, __LINE__, "false") << "Unknown EndType: " << m_endType;
        break;
    }
    return true;
}

} // namespace tovi::tw
