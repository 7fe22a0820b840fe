/*
 * Walks chains of nodes to update, draw and reset them, and carries events along the same links.
 * NodeState::update compares the stored levels and flags with the pointer and the parent's enable,
 * and reports each difference through a StateSender. Queued input takes another path:
 * InputQueue::process turns each entry into senders that start at the System's start node and go
 * down while states have focus. Every step of these walks holds a ChainWalk, whose static counters
 * are shared, so events sent during an update count towards that update's depth and steps.
 */
#include "TwLumo/Node.h"

#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(Node, Object, "tovi::lumo::Node")
LUMO_DEFINE_CLASS(NameNode, Node, "tovi::lumo::NameNode")
LUMO_DEFINE_CLASS(Event, Object, "tovi::lumo::Event")

namespace {

// Indexed by EventType value, so the order must match the enum: entry 7 is ETGainFocus, entry 22
// ETUpdate.
const char* const c_eventTypeNames[] = {
    "No event", "ButtonPress", "ButtonRelease", "ButtonReleaseOutside", "UnicodePress", "UnicodeRelease",
    "UnicodeReleaseOutside", "GainFocus", "LostFocus", "PointerIn", "PointerOut", "PointerMove", "PointerMoveOut",
    "PreShow", "PostShow", "PreHide", "PostHide", "PreWaitShow", "PreWaitHide", "Quit", "Disable", "Enable", "Update",
};

// Indexed by ButtonType value in the same way; entry 20 is BTScrollDown.
const char* const c_buttonTypeNames[] = {
    "No button", "Select", "Cancel", "Back", "Edit", "Leftwards", "Upwards", "Rightwards", "Downwards", "Home", "End",
    "PageUp", "PageDown", "Insert", "Delete", "Backspace", "Tab", "Start", "Enter", "Scroll up", "Scroll down",
};

} // namespace

const char* eventTypeName(int type)
{
    // The bound is the enum's last member; a type added after ETUpdate needs both a new name in
    // the table and a new bound here.
    return type >= 0 && type <= ETUpdate ? c_eventTypeNames[type] : nullptr;
}

const char* buttonTypeName(int button)
{
    return button >= 0 && button <= BTScrollDown ? c_buttonTypeNames[button] : nullptr;
}

int ChainWalk::s_depth = 0;
int ChainWalk::s_steps = 0;

ChainWalk::ChainWalk(System* system)
{
    // Only the outermost walk starts the step count again; nested walks add to it, so the limit
    // covers the whole tree of calls.
    if (s_depth++ == 0)
        s_steps = 0;
    ++s_steps;
    // Depth stops loops: in a chain of 300 nodes the 257th walk is cut. Steps stop branching: if
    // both links of each container lead to the same next one, 20 levels mean about a million
    // visits at a depth of only 20. Once the steps run out, every further nested walk is cut too,
    // so the recursion unwinds quickly.
    m_tooDeep = s_depth > c_maxChainDepth || s_steps > c_maxChainSteps;
    // The system may be null, as in resets; firstDeepChain is asked only for a walk that was
    // really cut.
    if (m_tooDeep && system != nullptr && system->firstDeepChain())
        system->log("Lumo: Warning: Node chain deeper than %d or longer than %d nodes, cut there\r\n", c_maxChainDepth,
                    c_maxChainSteps);
}

// Node

Node** Node::getLinkField(int index) { return index == 0 ? &m_next : nullptr; }

const ClassDescriptor* Node::getLinkClass(int) const { return Node::classDescriptor(); }

// Replaces the pointer only: the former next node is not freed here. Any index but 0 is ignored.
void Node::setLink(int index, Node* node)
{
    if (index == 0)
        m_next = node;
}

void Node::sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender)
{
    sender->deliver(system, &m_next, rect, state);
}

bool Node::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    // Lives until the recursion into m_next returns, so the depth grows by one for each node of
    // the chain.
    ChainWalk walk(system);
    if (walk.tooDeep())
        return false;
    // The result of draw does not stop the chain, unlike that of update in updateChain.
    draw(system, state, area, clip, link);
    if (m_next != nullptr)
        m_next->drawChain(system, state, area, clip, link);
    return true;
}

bool Node::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    ChainWalk walk(system);
    // A cut counts as success, so callers further up do not take it for a node that asked to stop.
    if (walk.tooDeep())
        return true;
    if (!update(system, state, rect, dt))
        return false;
    return m_next != nullptr ? m_next->updateChain(system, state, rect, dt) : true;
}

void Node::resetChain()
{
    ChainWalk walk(nullptr);
    if (walk.tooDeep())
        return;
    reset();
    if (m_next != nullptr)
        m_next->resetChain();
}

void Node::resetBranchAndChain(Node* branch)
{
    ChainWalk walk(nullptr);
    if (walk.tooDeep())
        return;
    if (branch != nullptr)
        branch->resetChain();
    // Called with its class name to bypass virtual dispatch: an override of resetChain that calls
    // this method would otherwise be entered again without end. The reset of the node itself stays
    // virtual.
    Node::resetChain();
}

bool Node::update(System*, NodeState*, Rect*, float) { return true; }

bool Node::draw(System*, NodeState*, Rect*, Rect*, EffectLink*) { return false; }

bool Node::handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event)
{
    // Records carry the code and repeat as floats, while the handlers take whole numbers.
    int code = truncateToInt(event->code);
    int repeat = truncateToInt(event->repeat);
    int input = event->inputIndex;
    switch (event->type) {
    case ETButtonPress: return onButtonPress(system, rect, state, code, input, repeat);
    case ETButtonRelease: return onButtonRelease(system, rect, state, code, input);
    case ETButtonReleaseOutside: return onButtonReleaseOutside(system, rect, state, code, input);
    case ETUnicodePress: return onUnicodePress(system, rect, state, code, input, repeat);
    case ETUnicodeRelease: return onUnicodeRelease(system, rect, state, code, input);
    case ETUnicodeReleaseOutside: return onUnicodeReleaseOutside(system, rect, state, code, input);
    case ETGainFocus: return onGainFocus(system, rect, state);
    case ETLostFocus: return onLostFocus(system, rect, state);
    case ETPointerIn: return onPointerIn(system, rect, state);
    case ETPointerOut: return onPointerOut(system, rect, state);
    case ETPointerMove: return onPointerMove(system, rect, state);
    case ETPointerMoveOut: return onPointerMoveOut(system, rect, state);
    case ETPreShow: return onPreShow(system, rect, state);
    case ETPostShow: return onPostShow(system, rect, state);
    case ETPreHide: return onPreHide(system, rect, state);
    case ETPostHide: return onPostHide(system, rect, state);
    case ETPreWaitShow: return onPreWaitShow(system, rect, state);
    case ETPreWaitHide: return onPreWaitHide(system, rect, state);
    case ETDisable: return onDisable(system, rect, state);
    case ETEnable: return onEnable(system, rect, state);
    default: return onEvent(system, event);
    }
}

bool Node::onEvent(System*, const EventRecord*) { return false; }
bool Node::onButtonPress(System*, Rect*, NodeState*, int, int, int) { return false; }
bool Node::onButtonRelease(System*, Rect*, NodeState*, int, int) { return false; }
bool Node::onButtonReleaseOutside(System*, Rect*, NodeState*, int, int) { return false; }
bool Node::onUnicodePress(System*, Rect*, NodeState*, int, int, int) { return false; }
bool Node::onUnicodeRelease(System*, Rect*, NodeState*, int, int) { return false; }
bool Node::onUnicodeReleaseOutside(System*, Rect*, NodeState*, int, int) { return false; }

bool Node::streamFields(System* system, FieldStream* stream)
{
    // The base fields come before the link, and a failure there leaves the link unstreamed; this
    // order is part of the stream's layout.
    return Object::streamFields(system, stream) && stream->nodeC(system, &m_next, "Next node", getLinkClass(0));
}

// Event

bool Event::matches(System*, const EventRecord* record) const
{
    return inputIndex == 0 || inputIndex == record->inputIndex;
}

bool Event::streamFields(System* system, FieldStream* stream)
{
    return Object::streamFields(system, stream) && stream->ubyte(&inputIndex, "Input index (0 == all indexes)");
}

bool eventMatches(System* system, const Event* event, const EventRecord* record)
{
    return event != nullptr && event->matches(system, record);
}

// NodeState

float NodeState::direction() const
{
    // Compares levels without their flags, so a change of focus or pointer alone moves nothing.
    float t = targetLevel();
    float c = currentLevel();
    return t < c ? -3.0f : (t > c ? 3.0f : 0.0f);
}

namespace {

void sendStateEvent(const NodeState::UpdateArgs& args, NodeState* state, int type)
{
    if (args.node == nullptr)
        return;
    EventRecord record;
    record.type = type;
    StateSender sender(record);
    sender.deliver(args.system, args.node, args.rect, state);
}

bool pointerMoved(System* system)
{
    if (system == nullptr)
        return false;
    const float* now = system->getPointerPosition();
    const float* before = system->getPreviousPointerPosition();
    return now[0] != before[0] || now[1] != before[1];
}

bool isLocked(System* system) { return system != nullptr && system->getLockCount() != 0; }

void followTarget(NodeState* state, float dt)
{
    float d = state->direction();
    float level = state->currentLevel() + d * dt;
    float target = state->targetLevel();
    if ((d < 0 && target >= level) || (d > 0 && target <= level))
        level = target;
    state->setCurrentLevel(level);
}

void disableState(NodeState* state, const NodeState::UpdateArgs& args)
{
    if (state->hasFocus()) {
        if (!isLocked(args.system))
            state->setFocus(false);
        sendStateEvent(args, state, ETLostFocus);
    }
    // The target becomes 0 only after the event, so handlers still see the old level, and the next
    // disabled update finds 0 and does not send Disable again.
    if (state->targetLevel() != 0)
        sendStateEvent(args, state, ETDisable);
    state->setTarget(0, args.pointerInside);
}

// Toggles the focus to follow the pointer unless the System is locked; the
// focus it ends with is reported.
void followFocus(NodeState* state, const NodeState::UpdateArgs& args, bool lowerOnLoss)
{
    if (isLocked(args.system) || state->hasFocus() == args.pointerInside)
        return;
    state->setFocus(!state->hasFocus());
    if (state->hasFocus()) {
        sendStateEvent(args, state, ETGainFocus);
        return;
    }
    sendStateEvent(args, state, ETLostFocus);
    // Only focused drops to normal. A pressed level stays 3 without focus until an UnpressSender
    // lowers it.
    if (lowerOnLoss && state->targetLevel() == 2)
        state->setTargetLevel(1);
}

} // namespace

void NodeState::update(const UpdateArgs& args)
{
    // Runs before the target can change, so a target set by this update starts to animate in the
    // next one.
    followTarget(this, args.dt);
    if (!args.parentEnabled) {
        disableState(this, args);
        return;
    }
    if (targetLevel() == 0) {
        sendStateEvent(args, this, ETEnable);
        setTargetLevel(1);
    }
    followFocus(this, args, true);
    // Taken after the focus step and kept through the target changes below, so that moving the
    // pointer does not end a press.
    bool pressed = targetLevel() == 3;
    if (args.pointerInside) {
        // Must be read before setTarget overwrites the flag, as it tells PointerIn from
        // PointerMove.
        bool wasInside = isPointerInside();
        setTarget(pressed ? 3 : 2, true);
        if (!wasInside)
            sendStateEvent(args, this, ETPointerIn);
        else if (pointerMoved(args.system))
            sendStateEvent(args, this, ETPointerMove);
    } else if (isPointerInside()) {
        setTarget(pressed ? 3 : 1, false);
        sendStateEvent(args, this, ETPointerOut);
    } else if (hasFocus()) {
        // Focus without the pointer can occur while the System is locked, since followFocus then
        // leaves the focus alone.
        setTarget(pressed ? 3 : 1, false);
        if (pointerMoved(args.system))
            sendStateEvent(args, this, ETPointerMoveOut);
    }
}

void NodeState::updateSticky(const UpdateArgs& args, float stickyLevel)
{
    followTarget(this, args.dt);
    if (!args.parentEnabled) {
        disableState(this, args);
        return;
    }
    followFocus(this, args, false);
    if (args.pointerInside) {
        if (!isPointerInside())
            sendStateEvent(args, this, ETPointerIn);
        else if (pointerMoved(args.system))
            sendStateEvent(args, this, ETPointerMove);
    } else if (isPointerInside()) {
        sendStateEvent(args, this, ETPointerOut);
    } else if (hasFocus() && pointerMoved(args.system)) {
        sendStateEvent(args, this, ETPointerMoveOut);
    }
    // Comes last because the branches above compare with the old pointer flag. Handlers of
    // PointerIn and PointerOut therefore still see the flag of the previous update, whereas in
    // update they see the new one.
    setTarget(stickyLevel, args.pointerInside);
}

// Senders

void EventSender::deliver(System* system, Node** link, Rect* rect, NodeState* state)
{
    // Taken before the link is tested, so an empty link also counts as a step.
    ChainWalk walk(system);
    if (*link != nullptr && !walk.tooDeep())
        reach(system, *link, rect, state);
}

void StateSender::reach(System* system, Node* node, Rect* rect, NodeState* state)
{
    node->handleEvent(system, rect, state, &m_record);
    // Cleared before going on to the links, so that only the node the event started at passes it
    // on despite a child state. In a chain A, B, C where B has a child state, A and B get the
    // event and it ends there.
    bool first = m_first;
    m_first = false;
    if (first || node->getChildState() == nullptr)
        node->sendToLinks(system, state, rect, this);
}

void Broadcaster::reach(System* system, Node* node, Rect* rect, NodeState* state)
{
    node->handleEvent(system, rect, state, &m_record);
    node->sendToLinks(system, state, rect, this);
}

void PressSender::reach(System* system, Node* node, Rect* rect, NodeState* state)
{
    float level = state->targetLevel();
    // Nodes of one chain share a state: the first raises it to 3, so the following ones must let 3
    // through as well as 2. Any other level ends the walk here.
    if (level != 2 && level != 3)
        return;
    state->setTargetLevel(3);
    node->sendToLinks(system, state, rect, this);
}

void UnpressSender::reach(System* system, Node* node, Rect* rect, NodeState* state)
{
    if (state->targetLevel() == 3)
        state->setTargetLevel(2);
    // Goes on whatever the level, so a pressed state below one that is not pressed is still found.
    node->sendToLinks(system, state, rect, this);
}

FocusedSender::FocusedSender(int type, int outsideType, int code, int inputIndex, int repeat) : m_outsideType(outsideType)
{
    m_record.type = type;
    m_record.inputIndex = inputIndex;
    // A float holds whole numbers exactly up to 16777216, which covers all Unicode characters.
    m_record.code = static_cast<float>(code);
    m_record.repeat = static_cast<float>(repeat);
}

void FocusedSender::reach(System* system, Node* node, Rect* rect, NodeState* state)
{
    if (!state->hasFocus())
        return;
    // Links come first, so the answer of deeper nodes is known when wanted is asked. For a button
    // press through A, B, C, a true from C leaves B and A without the event.
    node->sendToLinks(system, state, rect, this);
    if (wanted())
        m_handled = handle(system, node, rect, state);
}

bool FocusedSender::handle(System* system, Node* node, Rect* rect, NodeState* state)
{
    // A copy, because the type depends on the pointer flag of this node's state and the next node
    // may need the other type.
    EventRecord record = m_record;
    if (!state->isPointerInside())
        record.type = m_outsideType;
    return node->handleEvent(system, rect, state, &record);
}

// The input queue

InputQueue::InputQueue(int freeEntries)
{
    for (int i = 0; i < freeEntries; ++i) {
        Entry* entry = new (std::nothrow) Entry;
        // A shorter free list is enough: take allocates when it is empty.
        if (entry == nullptr)
            break;
        entry->next = m_free;
        m_free = entry;
    }
}

InputQueue::~InputQueue()
{
    for (Entry* list : {m_head, m_free})
        while (list != nullptr) {
            Entry* next = list->next;
            delete list;
            list = next;
        }
}

// May return null when memory runs out. An entry from the free list still has its old next
// pointer, which queue clears.
InputQueue::Entry* InputQueue::take()
{
    if (m_free == nullptr)
        return new (std::nothrow) Entry;
    Entry* entry = m_free;
    m_free = entry->next;
    return entry;
}

void InputQueue::queue(int kind, int inputIndex, float code, float repeat, float extra)
{
    Entry* entry = take();
    // Without memory the input is dropped.
    if (entry == nullptr)
        return;
    entry->next = nullptr;
    entry->record.type = kind;
    entry->record.inputIndex = inputIndex;
    entry->record.code = code;
    entry->record.repeat = repeat;
    entry->record.extra = extra;
    if (m_tail != nullptr)
        m_tail->next = entry;
    else
        m_head = entry;
    m_tail = entry;
}

int InputQueue::size() const
{
    int n = 0;
    for (const Entry* e = m_head; e != nullptr; e = e->next)
        ++n;
    return n;
}

bool InputQueue::process(System* system)
{
    while (m_head != nullptr) {
        Entry* entry = m_head;
        m_head = entry->next;
        // The entry is unlinked before it is handled, so input queued by a handler starts a proper
        // list again and is handled in this same loop.
        if (m_head == nullptr)
            m_tail = nullptr;
        const EventRecord& input = entry->record;
        int code = truncateToInt(input.code);
        // Read anew for each entry, since handling the previous one may have changed them.
        Node** start = system->getStartNode();
        Rect* area = system->getAreaRect();
        NodeState* root = system->getRootState();
        switch (input.type) {
        case 1: {
            // Only a first press of Select raises states, and before the event goes out, so
            // handlers already find level 3. Repeats and presses under a lock still reach the
            // handlers.
            if (code == BTSelect && input.repeat == 1 && system->getLockCount() == 0) {
                PressSender press;
                press.deliver(system, start, area, root);
            }
            ButtonPressSender sender(code, input.inputIndex, truncateToInt(input.repeat));
            sender.deliver(system, start, area, root);
            break;
        }
        case 2: {
            FocusedSender sender(ETButtonRelease, ETButtonReleaseOutside, code, input.inputIndex, 0);
            sender.deliver(system, start, area, root);
            // Lowered after the release was delivered, so its handlers still see the pressed
            // level; a lock does not prevent this.
            if (code == BTSelect) {
                UnpressSender unpress;
                unpress.deliver(system, start, area, root);
            }
            break;
        }
        case 4: {
            // The same type is given twice, so a character press reads the same whether or not the
            // pointer is inside.
            FocusedSender sender(ETUnicodePress, ETUnicodePress, code, input.inputIndex, truncateToInt(input.repeat));
            sender.deliver(system, start, area, root);
            break;
        }
        case 5: {
            FocusedSender sender(ETUnicodeRelease, ETUnicodeReleaseOutside, code, input.inputIndex, 0);
            sender.deliver(system, start, area, root);
            break;
        }
        default:
            break;
        }
        // The state changes of this input apply before the next one.
        if (*start != nullptr)
            (*start)->updateChain(system, root, area, 0);
        // Returned only now, because input refers to this entry's record until here.
        entry->next = m_free;
        m_free = entry;
    }
    return true;
}

} // namespace tovi::lumo
