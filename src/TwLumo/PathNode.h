/*
 * Paths and screen stacks. A menu is a set of screens, each a chain of
 * nodes under a named node. A PathNode shows one screen at a time and
 * switches with a timed transition: the old screen waits, then fades out,
 * while the new one waits, then fades in; both get the hide and show events
 * (PreWaitHide, PreHide, PostHide; PreWaitShow, PreShow, PostShow) at the
 * right moments, and the effect links below them carry the transition's
 * direction and level for the transitional effect nodes. A StackPathNode
 * keeps a history, so that "back" returns to the screen shown before.
 *
 *     path->setPath(settings, 0.25f, 0.25f, 0.0f, 0.0f, false);   // starts on the next update
 *     stack->pushPath(system, video, ...);  stack->popPath(..., 1);
 *
 * A time is a duration in seconds: negative ones act as their absolute
 * values and NaN as 0 (no wait or fade). Screens are named nodes of the
 * System's tree; a path switches only to named screens or back to the
 * screen it was loaded with (an unnamed node belongs to whatever holds it
 * and may not outlive it in a path).
 */
#pragma once

#include "TwLumo/Function.h"
#include "TwLumo/Node.h"

namespace tovi::lumo {

class PathNode : public NameNode {
    LUMO_CLASS(PathNode)
public:
    const ClassDescriptor* getLinkClass(int index) const override;
    // Shows the node at once (shown and target), without a transition.
    void setLink(int index, Node* node) override;
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    NodeState* getChildState() override { return &m_inState; }
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    // Hidden itself: the running transition completes at once.
    bool onPostHide(System* system, Rect* rect, NodeState* state) override;
    bool read(System* system, IStream* stream) override;
    bool visitRelease(System* system, FieldStream* stream) override;
    bool visitRelink(System* system, FieldStream* stream) override;

    // Heads for the destination (none hides the shown screen); the switch
    // starts on the next update. The destination already targeted changes
    // nothing, not even the stored times.
    virtual bool setPath(Node* destination, float inTime, float outTime, float inWaitTime, float outWaitTime,
                         bool paintOutOverIn);

    Node* getShown() const { return m_next; }
    Node* getTarget() const { return m_target; }
    Node* getOut() const { return m_out; }
    // Whether setPath may show the node.
    bool mayShow(const Node* node) const;

protected:
    void streamRunTimeLinks(System* system, FieldStream* stream, bool withTarget);

private:
    // Sends the event to the node and everything linked from it.
    void send(System* system, Node** node, Rect* rect, int type);
    void finishOut(System* system, Rect* rect);
    bool advance(System* system, Rect* rect, float dt, bool out);
    void setOut(System* system, Node* node);

    // The screen the path was given (loaded or linked); it owns it when unnamed.
    Node* m_first = nullptr;
    Node* m_target = nullptr;
    Node* m_out = nullptr;
    NodeState m_inState;
    NodeState m_outState;
    float m_inProgress = 0;
    float m_inWaitRate = 0;
    float m_inRate = 0;
    float m_outProgress = 0;
    float m_outWaitRate = 0;
    float m_outRate = 0;
    bool m_paintOutOverIn = true;
};

class StackPathNode : public PathNode {
    LUMO_CLASS(StackPathNode)
public:
    ~StackPathNode() override;

    // Empties the history first.
    bool setPath(Node* destination, float inTime, float outTime, float inWaitTime, float outWaitTime,
                 bool paintOutOverIn) override;
    // Remembers the current target (unless it is none or the newest entry
    // already), then heads for the destination.
    virtual bool pushPath(System* system, Node* destination, float inTime, float outTime, float inWaitTime,
                          float outWaitTime, bool paintOutOverIn);
    // Pops count entries (at most the history's) and heads for the last
    // one popped; false with an empty history.
    virtual bool popPath(float inTime, float outTime, float inWaitTime, float outWaitTime, bool paintOutOverIn,
                         int count);
    bool visitRelink(System* system, FieldStream* stream) override;

    int historySize() const;
    // Entry 0 is the newest.
    Node* historyAt(int index) const;

private:
    struct Cell {
        Cell* next = nullptr;
        Node* node = nullptr;
    };
    void clearHistory();

    Cell* m_history = nullptr;
};

class SetPathAction : public Action {
    LUMO_CLASS(SetPathAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Node* pathNode = nullptr;
    Node* destination = nullptr;
    float inTime = 1.0f;
    float outTime = 1.0f;
    float inWaitTime = 0.0f;
    float outWaitTime = 0.0f;
    bool paintOutOverIn = false;

protected:
    bool streamTimes(FieldStream* stream);
    // The destination when it is a NameNode, else none.
    Node* destinationNode() const;
};

class PushPathAction : public SetPathAction {
    LUMO_CLASS(PushPathAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;
};

class PopPathAction : public SetPathAction {
    LUMO_CLASS(PopPathAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;
};

// The rate of a transition phase: 1 / |time|, 0 for a time of 0 or NaN.
float transitionRate(float time);

} // namespace tovi::lumo
