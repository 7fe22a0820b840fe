#include "TwLumo/PathNode.h"

#include <cmath>

#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(PathNode, NameNode, "tovi::lumo::PathNode")
LUMO_DEFINE_CLASS(StackPathNode, PathNode, "tovi::lumo::StackPathNode")
LUMO_DEFINE_CLASS(SetPathAction, Action, "tovi::lumo::SetPathAction")
LUMO_DEFINE_CLASS(PushPathAction, SetPathAction, "tovi::lumo::PushPathAction")
LUMO_DEFINE_CLASS(PopPathAction, SetPathAction, "tovi::lumo::PopPathAction")

float transitionRate(float time)
{
    if (time == 0.0f || std::isnan(time))
        return 0.0f;
    return 1.0f / std::fabs(time);
}

namespace {

// Screens that end a transition come back normal: focused or pressed
// targets fall to normal, and so does the current level.
class CompletionWalk : public EventSender {
protected:
    void reach(System* system, Node* node, Rect* rect, NodeState* state) override
    {
        float target = state->targetLevel();
        if (target == 2 || target == 3) {
            state->setTarget(1, false);
            state->setCurrentLevel(1);
        } else if (target == 1 && state->currentLevel() != 1) {
            state->setCurrentLevel(1);
        }
        node->sendToLinks(system, state, rect, this);
    }
};

// A screen that starts to hide lets go of focus and press.
class HideStartWalk : public EventSender {
protected:
    void reach(System* system, Node* node, Rect* rect, NodeState* state) override
    {
        float target = state->targetLevel();
        if (target == 2 || target == 3)
            state->setTarget(1, false);
        node->sendToLinks(system, state, rect, this);
    }
};

EffectLink transitionLink(EffectLink* incoming, float direction, float level)
{
    EffectLink link = EffectLink::derived(incoming, nullptr);
    link.transitionDirection = direction;
    link.transitionLevel = level;
    return link;
}

} // namespace

// PathNode

const ClassDescriptor* PathNode::getLinkClass(int) const { return NameNode::classDescriptor(); }

bool PathNode::mayShow(const Node* node) const
{
    return node == nullptr || node->getName() != nullptr || node == m_first;
}

void PathNode::setLink(int, Node* node)
{
    if (m_first != node && m_first != nullptr && m_first->getName() == nullptr)
        release(static_cast<System*>(nullptr), &m_first);
    m_first = node;
    m_next = node;
    m_target = node;
    m_out = nullptr;
}

void PathNode::sendToLinks(System* system, NodeState*, Rect* rect, EventSender* sender)
{
    sender->deliver(system, &m_out, rect, &m_outState);
    sender->deliver(system, &m_next, rect, &m_inState);
}

bool PathNode::setPath(Node* destination, float inTime, float outTime, float inWaitTime, float outWaitTime,
                       bool paintOutOverIn)
{
    if (!mayShow(destination))
        destination = nullptr;
    if (destination == m_target)
        return true;
    m_target = destination;
    m_inWaitRate = transitionRate(inWaitTime);
    m_inRate = transitionRate(inTime);
    m_outWaitRate = transitionRate(outWaitTime);
    m_outRate = transitionRate(outTime);
    m_paintOutOverIn = paintOutOverIn;
    return true;
}

void PathNode::send(System* system, Node** node, Rect* rect, int type)
{
    EventRecord record;
    record.type = type;
    Broadcaster sender(record);
    sender.deliver(system, node, rect, &m_inState);
}

// An out node still hiding from an earlier switch gets the events it has
// not had yet, so that every hide ends with PostHide.
void PathNode::finishOut(System* system, Rect* rect)
{
    if (m_out == nullptr)
        return;
    if (m_outProgress < -1)
        send(system, &m_out, rect, ETPreWaitHide);
    if (m_outProgress < 0) {
        if (system != nullptr)
            system->log("onPreHide cleanup\r\n");
        send(system, &m_out, rect, ETPreHide);
    }
    if (m_outProgress < 1)
        send(system, &m_out, rect, ETPostHide);
    CompletionWalk walk;
    walk.deliver(system, &m_out, rect, &m_outState);
}

// One frame of a transition's phases; out: the hiding screen, else the
// shown one.
bool PathNode::advance(System* system, Rect* rect, float dt, bool out)
{
    float& progress = out ? m_outProgress : m_inProgress;
    float waitRate = out ? m_outWaitRate : m_inWaitRate;
    float rate = out ? m_outRate : m_inRate;
    Node** node = out ? &m_out : &m_next;
    if (!(progress < 1))
        return false;
    float p0 = progress;
    if (p0 < 0) {
        if (progress < -1) {
            if (out) {
                HideStartWalk walk;
                walk.deliver(system, node, rect, &m_outState);
            }
            progress = -1;
            send(system, node, rect, out ? ETPreWaitHide : ETPreWaitShow);
        }
        if (waitRate != 0) {
            progress += dt * waitRate;
        } else {
            progress = 0;
            p0 = 0;
        }
        if (progress >= 0)
            send(system, node, rect, out ? ETPreHide : ETPreShow);
    }
    if (p0 >= 0) {
        progress = rate != 0 ? progress + dt * rate : 1.0f;
        if (progress >= 1) {
            if (out) {
                CompletionWalk walk;
                walk.deliver(system, node, rect, &m_outState);
            }
            send(system, node, rect, out ? ETPostHide : ETPostShow);
            return true;
        }
    }
    return false;
}

bool PathNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    ChainWalk walk(system);
    if (walk.tooDeep())
        return true;
    if (m_target != m_next) {
        if (m_next != nullptr) {
            finishOut(system, rect);
            if (m_inProgress < -1)
                send(system, &m_next, rect, ETPreWaitShow);
            if (m_inProgress < 0)
                send(system, &m_next, rect, ETPreShow);
            if (m_inProgress < 1)
                send(system, &m_next, rect, ETPostShow);
            m_out = m_next;
            m_outProgress = -2;
            m_outState = m_inState;
            m_outState.setTarget(1, false);
        }
        m_inProgress = m_target != nullptr ? -2.0f : 1.0f;
        m_inState.setCurrentLevel(1);
        m_next = m_target;
    }
    if (m_out != nullptr && advance(system, rect, dt, true))
        m_out = nullptr;
    advance(system, rect, dt, false);

    NodeState::UpdateArgs args = NodeState::UpdateArgs::within(*state, system, &m_next, rect, dt);
    m_inState.update(args);
    if (m_out != nullptr) {
        args.pointerInside = false;
        args.parentEnabled = m_inState.isEnabled();
        m_outState.update(args);
        if (m_out != nullptr && !m_out->updateChain(system, &m_outState, rect, dt))
            return false;
    }
    return m_next != nullptr ? m_next->updateChain(system, &m_inState, rect, dt) : true;
}

bool PathNode::drawChain(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    ChainWalk walk(system);
    if (walk.tooDeep())
        return false;
    EffectLink root;
    const EffectLink& incoming = link != nullptr ? *link : root;
    auto drawOut = [&] {
        if (m_out == nullptr)
            return;
        if (m_outProgress > 0) {
            EffectLink hiding = transitionLink(link, -1.0f, 1.0f - incoming.transitionLevel * m_outProgress);
            m_out->drawChain(system, &m_outState, area, clip, &hiding);
        } else {
            m_out->drawChain(system, &m_outState, area, clip, link);
        }
    };
    auto drawShown = [&] {
        if (m_target != m_next || !(m_inProgress < 1)) {
            Node::drawChain(system, &m_inState, area, clip, link);
        } else if (m_inProgress > 0) {
            float direction = incoming.transitionDirection < 0 ? incoming.transitionDirection : 1.0f;
            EffectLink showing = transitionLink(link, direction, incoming.transitionLevel * m_inProgress);
            Node::drawChain(system, &m_inState, area, clip, &showing);
        }
    };
    if (m_paintOutOverIn) {
        drawOut();
        drawShown();
    } else {
        drawShown();
        drawOut();
    }
    return true;
}

bool PathNode::onPostHide(System*, Rect*, NodeState*)
{
    m_next = m_target;
    m_inProgress = m_outProgress = 1.0f;
    m_inWaitRate = m_inRate = m_outWaitRate = m_outRate = 0.0f;
    return false;
}

bool PathNode::read(System* system, IStream* stream)
{
    bool done = NameNode::read(system, stream);
    m_first = m_next;
    m_target = m_next;
    m_out = nullptr;
    m_inProgress = m_outProgress = 1.0f;
    m_inWaitRate = m_inRate = m_outWaitRate = m_outRate = 0.0f;
    return done;
}

bool PathNode::visitRelease(System* system, FieldStream* stream)
{
    // Only the screen the path was given can be its own; the others are
    // named and belong to the System.
    m_next = m_first;
    bool done = NameNode::visitRelease(system, stream);
    m_first = m_target = m_out = m_next = nullptr;
    return done;
}

void PathNode::streamRunTimeLinks(System* system, FieldStream* stream, bool withTarget)
{
    if (withTarget)
        stream->node(system, &m_target, "In node", NameNode::classDescriptor());
    stream->node(system, &m_out, "Out node", NameNode::classDescriptor());
    stream->node(system, &m_first, "First node", NameNode::classDescriptor());
}

bool PathNode::visitRelink(System* system, FieldStream* stream)
{
    bool done = NameNode::visitRelink(system, stream);
    streamRunTimeLinks(system, stream, true);
    return done;
}

// StackPathNode

StackPathNode::~StackPathNode() { clearHistory(); }

void StackPathNode::clearHistory()
{
    while (m_history != nullptr) {
        Cell* next = m_history->next;
        delete m_history;
        m_history = next;
    }
}

int StackPathNode::historySize() const
{
    int n = 0;
    for (const Cell* cell = m_history; cell != nullptr; cell = cell->next)
        ++n;
    return n;
}

Node* StackPathNode::historyAt(int index) const
{
    const Cell* cell = m_history;
    for (; cell != nullptr && index > 0; --index)
        cell = cell->next;
    return cell != nullptr && index == 0 ? cell->node : nullptr;
}

bool StackPathNode::setPath(Node* destination, float inTime, float outTime, float inWaitTime, float outWaitTime,
                            bool paintOutOverIn)
{
    clearHistory();
    return PathNode::setPath(destination, inTime, outTime, inWaitTime, outWaitTime, paintOutOverIn);
}

bool StackPathNode::pushPath(System*, Node* destination, float inTime, float outTime, float inWaitTime,
                             float outWaitTime, bool paintOutOverIn)
{
    Node* current = getTarget();
    if (current != nullptr && (m_history == nullptr || m_history->node != current)) {
        Cell* cell = new (std::nothrow) Cell;
        if (cell != nullptr) {
            cell->node = current;
            cell->next = m_history;
            m_history = cell;
        }
    }
    return PathNode::setPath(destination, inTime, outTime, inWaitTime, outWaitTime, paintOutOverIn);
}

bool StackPathNode::popPath(float inTime, float outTime, float inWaitTime, float outWaitTime, bool paintOutOverIn,
                            int count)
{
    if (m_history == nullptr || count < 1)
        return false;
    Node* last = nullptr;
    for (; count > 0 && m_history != nullptr; --count) {
        Cell* cell = m_history;
        last = cell->node;
        m_history = cell->next;
        delete cell;
    }
    return PathNode::setPath(last, inTime, outTime, inWaitTime, outWaitTime, paintOutOverIn);
}

bool StackPathNode::visitRelink(System* system, FieldStream* stream)
{
    bool done = PathNode::visitRelink(system, stream);
    for (Cell* cell = m_history; cell != nullptr; cell = cell->next)
        stream->node(system, &cell->node, "History node", NameNode::classDescriptor());
    return done;
}

// The actions

Node* SetPathAction::destinationNode() const { return lumoCast<NameNode>(destination); }

bool SetPathAction::streamTimes(FieldStream* stream)
{
    return stream->float_(&inTime, "In time") && stream->float_(&outTime, "Out time") &&
           stream->float_(&inWaitTime, "In wait time") && stream->float_(&outWaitTime, "Out wait time") &&
           stream->boolean(&paintOutOverIn, "Paint outnode over innode");
}

bool SetPathAction::execute(System*, Rect*, NodeState*, const EventRecord*)
{
    if (PathNode* path = lumoCast<PathNode>(pathNode))
        path->setPath(destinationNode(), inTime, outTime, inWaitTime, outWaitTime, paintOutOverIn);
    return false;
}

bool SetPathAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) &&
           stream->node(system, &pathNode, "Path node", PathNode::classDescriptor()) &&
           stream->node(system, &destination, "Destination node", NameNode::classDescriptor()) && streamTimes(stream);
}

bool PushPathAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    if (auto* stack = lumoCast<StackPathNode>(pathNode))
        stack->pushPath(system, destinationNode(), inTime, outTime, inWaitTime, outWaitTime, paintOutOverIn);
    return false;
}

bool PushPathAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) &&
           stream->node(system, &pathNode, "Stack path node", StackPathNode::classDescriptor()) &&
           stream->node(system, &destination, "Destination node", NameNode::classDescriptor()) && streamTimes(stream);
}

bool PopPathAction::execute(System*, Rect*, NodeState*, const EventRecord*)
{
    if (auto* stack = lumoCast<StackPathNode>(pathNode))
        stack->popPath(inTime, outTime, inWaitTime, outWaitTime, paintOutOverIn, 1);
    return false;
}

bool PopPathAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) &&
           stream->node(system, &pathNode, "Stack path node", StackPathNode::classDescriptor()) && streamTimes(stream);
}

} // namespace tovi::lumo
