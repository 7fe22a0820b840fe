/*
 * Turns a plan into a tree of text nodes and reads it out as lists of texts, statements, depths
 * and running marks. The constructor calls rebuild, which walks the statements through build and
 * child; the getters then visit the stored tree, so they show the plan as it was at the last
 * rebuild. The lists come from the same walk, so entry i of each describes the same node. The
 * writer registered at start-up relies on this when it joins them into indented lines.
 */
#include "AIBotActionPlan/PlanTextDump.h"

#include <algorithm>
#include <sstream>

#include "AI/AIStreamOperators.h"
#include "AI/IPlanInterpreter.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIUtils/InstallAtStart.h"

namespace tovi::tw {

namespace {

std::string nameOf(ai::BAPStatementType type)
{
    std::ostringstream out;
    ai::operator<<(out, type);
    return out.str();
}

// "Trig "/"NoTr " and, when conditions are tested, "StrtT "/"StrtF " after the name.
std::string triggerText(const std::string& name, bool triggered, BAPCondition* first, Bot* bot, bool testConditions)
{
    std::string text = name + " " + (triggered ? "Trig " : "NoTr ");
    // A null first condition reads as StrtF. A triggered statement named X whose condition passes
    // gives "X Trig StrtT ".
    if (testConditions)
        text += first != nullptr && first->test(bot) ? "StrtT " : "StrtF ";
    return text;
}

// Linking the plan classes lets the AI's statistics display show plans.
const AI::InstallAtStart s_installPlanText([] {
    AI::setPlanTextWriter([](BAPStatement* plan, Bot* bot, std::vector<std::string>& lines) {
        // Drawn every frame: testing the triggers' start conditions
        // here would move their state (periods, the best miss so far)
        // and change when the bot acts.
        const PlanTextDump dump(plan, bot, false);
        std::vector<std::string> texts;
        std::vector<int32_t> depths;
        std::vector<int32_t> running;
        dump.getTexts(texts);
        dump.getDepths(depths);
        dump.getRunning(running);
        // Two blanks a level; a running statement is marked with "> ".
        for (size_t i = 0; i < texts.size() && i < depths.size() && i < running.size(); ++i)
            lines.push_back(std::string(size_t(std::max(depths[i], 0)) * 2, ' ') + (running[i] != 0 ? "> " : "") +
                            texts[i]);
    });
});

} // namespace

PlanTextDump::PlanTextDump(BAPStatement* root, Bot* bot, bool testConditions)
    : m_root(root), m_bot(bot), m_testConditions(testConditions)
{
    rebuild();
}

void PlanTextDump::rebuild()
{
    m_tree = std::make_unique<PlanTextNode>();
    // The root counts as running; further down a node is marked only if its parent is too.
    build(*m_tree, m_root, 0, true);
}

std::unique_ptr<PlanTextNode> PlanTextDump::child(const BAPStatement* statement, int32_t depth, bool running)
{
    auto node = std::make_unique<PlanTextNode>();
    // A null statement still yields a node, so an empty branch keeps its entry in each list.
    build(*node, statement, depth, running);
    return node;
}

void PlanTextDump::build(PlanTextNode& node, const BAPStatement* statement, int32_t depth, bool running)
{
    if (statement == nullptr)
        return;
    const ai::BAPStatementType id = statement->getId();
    if (id == ai::BAPSTInfoWrapper) {
        // The wrapper gets no node of its own: its child fills this one at the same depth.
        build(node, static_cast<const BAPInfoWrapper*>(statement)->getWrapped(), depth, running);
        return;
    }
    node.statement = statement;
    node.depth = depth;
    node.running = running;
    node.text = nameOf(id);
    switch (id) {
    case ai::BAPSTParallel: {
        const auto* parallel = static_cast<const BAPCombinerParallel*>(statement);
        size_t index = 0;
        for (const BAPStatement* childStatement : parallel->getChildren()) {
            // Flags are matched to children by position, so index must advance with each child.
            const bool done = parallel->getFinishedFlags()[index++];
            node.children.push_back(child(childStatement, depth + 1, running && !done));
        }
        break;
    }
    case ai::BAPSTSerial: {
        const auto* serial = static_cast<const BAPCombinerSerial*>(statement);
        // Only the current child can be marked, and none when the combiner itself is not running.
        for (const BAPStatement* childStatement : serial->getChildren())
            node.children.push_back(child(childStatement, depth + 1, running && childStatement == serial->getCurrent()));
        break;
    }
    case ai::BAPSTIf: {
        const auto* branch = static_cast<const BAPFlowCIf*>(statement);
        node.text += "(If)";
        const BAPStatement* active = running ? branch->getRunning() : nullptr;
        // The null tests matter: with nothing running and no else part, null would otherwise match
        // null and mark the empty side.
        const bool thenRuns = active != nullptr && active == branch->getThen();
        const bool elseRuns = active != nullptr && !thenRuns && active == branch->getElse();
        node.children.push_back(child(branch->getThen(), depth + 1, thenRuns));
        // The label sits at the If's own depth and stands for no statement. An If at depth 2 with
        // two leaf branches gives the depths 2, 3, 2, 3: the If, its then part, the label, its
        // else part.
        auto elseLabel = std::make_unique<PlanTextNode>();
        elseLabel->text = nameOf(id) + "(Else)";
        elseLabel->depth = depth;
        node.children.push_back(std::move(elseLabel));
        node.children.push_back(child(branch->getElse(), depth + 1, elseRuns));
        break;
    }
    case ai::BAPSTWhile:
        node.children.push_back(child(static_cast<const BAPFlowCWhile*>(statement)->getBody(), depth + 1, running));
        break;
    case ai::BAPSTTrigger: {
        const auto* trigger = static_cast<const BAPATrigger*>(statement);
        node.text = triggerText(node.text, trigger->isTriggered(), trigger->getFirstCondition(), m_bot, m_testConditions);
        break;
    }
    case ai::BAPSTTriggerContinously: {
        const auto* trigger = static_cast<const BAPATriggerContinously*>(statement);
        node.text = triggerText(node.text, trigger->isTriggered(), trigger->getFirstCondition(), m_bot, m_testConditions);
        break;
    }
    // Other kinds show their name alone, without descending into what they may hold.
    default:
        break;
    }
}

// Visits a parent before its children, in child order. The callable is passed down as an lvalue,
// so one f sees the whole tree.
template <class F>
void PlanTextDump::visit(const PlanTextNode& node, F&& f)
{
    f(node);
    for (const auto& child : node.children)
        visit(*child, f);
}

void PlanTextDump::getTexts(std::vector<std::string>& out) const
{
    visit(*m_tree, [&](const PlanTextNode& node) { out.push_back(node.text); });
}

void PlanTextDump::getStatements(std::vector<const BAPStatement*>& out) const
{
    visit(*m_tree, [&](const PlanTextNode& node) { out.push_back(node.statement); });
}

void PlanTextDump::getDepths(std::vector<int32_t>& out) const
{
    visit(*m_tree, [&](const PlanTextNode& node) { out.push_back(node.depth); });
}

void PlanTextDump::getRunning(std::vector<int32_t>& out) const
{
    visit(*m_tree, [&](const PlanTextNode& node) { out.push_back(node.running ? 1 : 0); });
}

} // namespace tovi::tw
