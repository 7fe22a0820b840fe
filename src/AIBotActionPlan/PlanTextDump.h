/*
 * The plan a bot runs as an indented list for the AI's debug overlay: a tree
 * of text nodes that mirrors the statements, flattened in pre-order into
 * texts, depths (root 0) and running flags. Information wrappers never show:
 * the wrapped statement takes their place. A dump points into the live plan
 * and must be dropped before the plan changes.
 *
 *     PlanTextDump dump(root, bot);
 *     std::vector<std::string> texts; dump.getTexts(texts);
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi::tw {

class BAPStatement;
class Bot;

struct PlanTextNode {
    const BAPStatement* statement = nullptr;
    std::string text;
    int32_t depth = 0;
    bool running = false;
    std::vector<std::unique_ptr<PlanTextNode>> children;
};

class PlanTextDump {
public:
    // Without testConditions a trigger's text leaves out whether its start
    // condition holds, and no condition is tested.
    PlanTextDump(BAPStatement* root, Bot* bot, bool testConditions = true);

    // Builds the tree again from the same root.
    void rebuild();
    void getTexts(std::vector<std::string>& out) const;
    void getDepths(std::vector<int32_t>& out) const;
    void getRunning(std::vector<int32_t>& out) const;
    // The statements in the same order as the texts.
    void getStatements(std::vector<const BAPStatement*>& out) const;

private:
    void build(PlanTextNode& node, const BAPStatement* statement, int32_t depth, bool running);
    std::unique_ptr<PlanTextNode> child(const BAPStatement* statement, int32_t depth, bool running);
    template <class F>
    static void visit(const PlanTextNode& node, F&& f);

    BAPStatement* m_root;
    Bot* m_bot;
    bool m_testConditions;
    std::unique_ptr<PlanTextNode> m_tree;
};

} // namespace tovi::tw
