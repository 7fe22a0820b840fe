/*
 * Nodes and event dispatch. Everything a menu shows is a Node; nodes form
 * chains through their "Next node" link, and containers add a child link
 * with a state of their own. Every frame the System updates and draws the
 * chain of its start node.
 *
 * A chain runs under a NodeState: two animated levels (0 disabled, 1 normal,
 * 2 focused, 3 pressed, 4 sticky) with a pointer-inside flag and a focus
 * flag, from which the state events (Enable, Disable, GainFocus, LostFocus,
 * PointerIn, PointerOut, PointerMove, PointerMoveOut) follow. Input queued by
 * the pointer object reaches the focused nodes through event senders: a
 * button press goes to the last focused node of a chain first and stops at
 * the first node that answers true.
 *
 * Walks along chains stop at a depth of c_maxChainDepth, so that a chain that
 * loops back on itself (a damaged file) cannot recurse for ever, and after
 * c_maxChainSteps nodes, so that containers whose two links share nodes
 * level after level cannot make a walk take for ever.
 */
#pragma once

#include <cstdint>

#include "TwLumo/Object.h"
#include "TwLumo/Quad.h"

namespace tovi::lumo {

constexpr int c_maxChainDepth = 256;
constexpr int c_maxChainSteps = 1 << 16;

enum EventType : int {
    ETNoEvent = 0,
    ETButtonPress = 1,
    ETButtonRelease = 2,
    ETButtonReleaseOutside = 3,
    ETUnicodePress = 4,
    ETUnicodeRelease = 5,
    ETUnicodeReleaseOutside = 6,
    ETGainFocus = 7,
    ETLostFocus = 8,
    ETPointerIn = 9,
    ETPointerOut = 10,
    ETPointerMove = 11,
    ETPointerMoveOut = 12,
    ETPreShow = 13,
    ETPostShow = 14,
    ETPreHide = 15,
    ETPostHide = 16,
    ETPreWaitShow = 17,
    ETPreWaitHide = 18,
    ETQuit = 19,
    ETDisable = 20,
    ETEnable = 21,
    ETUpdate = 22,
};

enum ButtonType : int {
    BTNoButton = 0,
    BTSelect = 1,
    BTCancel = 2,
    BTBack = 3,
    BTEdit = 4,
    BTLeftwards = 5,
    BTUpwards = 6,
    BTRightwards = 7,
    BTDownwards = 8,
    BTHome = 9,
    BTEnd = 10,
    BTPageUp = 11,
    BTPageDown = 12,
    BTInsert = 13,
    BTDelete = 14,
    BTBackspace = 15,
    BTTab = 16,
    BTStart = 17,
    BTEnter = 18,
    BTScrollUp = 19,
    BTScrollDown = 20,
};

// Null beyond 22 and 20.
const char* eventTypeName(int type);
const char* buttonTypeName(int button);

struct EventRecord {
    int32_t type = ETNoEvent;
    // The player input that produced it; 0 for state events.
    int32_t inputIndex = 0;
    // The button number or the character code.
    float code = 0;
    // 1 for a first press, higher for auto-repeats, 0 otherwise.
    float repeat = 0;
    float extra = 0;
};

class EventSender;

// Two signed levels: v >= 0 is level v with the flag clear, v < 0 level
// -(v + 1) with the flag set. The target's flag means the pointer is inside,
// the current's that the node has focus. current follows target at three
// levels a second.
struct NodeState {
    float target = 1;
    float current = 1;

    struct UpdateArgs {
        System* system = nullptr;
        // The link whose node (and chain) gets the state events; may be null.
        Node** node = nullptr;
        Rect* rect = nullptr;
        float dt = 0;
        bool pointerInside = false;
        bool parentEnabled = true;

        // For a state kept inside parent: its pointer and its enable.
        static UpdateArgs within(const NodeState& parent, System* system, Node** node, Rect* rect, float dt)
        {
            return UpdateArgs{system, node, rect, dt, parent.isPointerInside(), parent.isEnabled()};
        }
    };

    static float level(float value) { return value >= 0 ? value : -(value + 1); }
    static bool flag(float value) { return value < 0; }
    static float encode(float level, bool flag) { return flag ? -(level + 1) : level; }

    float targetLevel() const { return level(target); }
    float currentLevel() const { return level(current); }
    bool isPointerInside() const { return flag(target); }
    bool hasFocus() const { return flag(current); }
    bool isEnabled() const { return targetLevel() >= 1; }
    void setTarget(float level, bool flag) { target = encode(level, flag); }
    void setTargetLevel(float level) { target = encode(level, isPointerInside()); }
    void setCurrentLevel(float level) { current = encode(level, hasFocus()); }
    void setFocus(bool focus) { current = encode(currentLevel(), focus); }
    void setPointerInside(bool inside) { target = encode(targetLevel(), inside); }
    // -3 when the target level is below the current one, +3 above, else 0.
    float direction() const;
    void subtract(const float pair[2])
    {
        target -= pair[0];
        current -= pair[1];
    }

    // Moves the current level and sends the state events.
    void update(const UpdateArgs& args);
    // The sticky form: no Enable step, pointer events without level changes,
    // and the target ends at stickyLevel.
    void updateSticky(const UpdateArgs& args, float stickyLevel);
};

class Node : public Object {
    LUMO_CLASS(Node)
public:
    Node() = default;

    virtual int getLinkCount() const { return 1; }
    virtual Node** getLinkField(int index);
    virtual const ClassDescriptor* getLinkClass(int index) const;
    virtual void setLink(int index, Node* node);
    // Hands the sender the next link (containers also their child link).
    virtual void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender);
    virtual bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link);
    // Stops at the first update that answers false.
    virtual bool updateChain(System* system, NodeState* state, Rect* rect, float dt);
    virtual void resetChain();
    virtual NodeState* getChildState() { return nullptr; }
    virtual bool update(System* system, NodeState* state, Rect* rect, float dt);
    virtual bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link);
    // Calls the handler of the record's type.
    virtual bool handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event);
    // Types without a handler of their own (0, 19, 22 and unknown ones).
    virtual bool onEvent(System* system, const EventRecord* event);

    virtual bool onButtonPress(System*, Rect*, NodeState*, int button, int inputIndex, int repeat);
    virtual bool onButtonRelease(System*, Rect*, NodeState*, int button, int inputIndex);
    virtual bool onButtonReleaseOutside(System*, Rect*, NodeState*, int button, int inputIndex);
    virtual bool onUnicodePress(System*, Rect*, NodeState*, int character, int inputIndex, int repeat);
    virtual bool onUnicodeRelease(System*, Rect*, NodeState*, int character, int inputIndex);
    virtual bool onUnicodeReleaseOutside(System*, Rect*, NodeState*, int character, int inputIndex);
    virtual bool onPointerIn(System*, Rect*, NodeState*) { return false; }
    virtual bool onPointerOut(System*, Rect*, NodeState*) { return false; }
    virtual bool onPointerMove(System*, Rect*, NodeState*) { return false; }
    virtual bool onPointerMoveOut(System*, Rect*, NodeState*) { return false; }
    virtual bool onPreHide(System*, Rect*, NodeState*) { return false; }
    virtual bool onPostHide(System*, Rect*, NodeState*) { return false; }
    virtual bool onPreShow(System*, Rect*, NodeState*) { return false; }
    virtual bool onPreWaitShow(System*, Rect*, NodeState*) { return false; }
    virtual bool onPreWaitHide(System*, Rect*, NodeState*) { return false; }
    virtual bool onPostShow(System*, Rect*, NodeState*) { return false; }
    virtual bool onGainFocus(System*, Rect*, NodeState*) { return false; }
    virtual bool onLostFocus(System*, Rect*, NodeState*) { return false; }
    virtual bool onEnable(System*, Rect*, NodeState*) { return false; }
    virtual bool onDisable(System*, Rect*, NodeState*) { return false; }
    virtual void reset() {}

    bool streamFields(System* system, FieldStream* stream) override;

    Node* getNext() const { return m_next; }

protected:
    // Resets a side branch first, then this chain; for nodes with one.
    void resetBranchAndChain(Node* branch);

    // Owned unless named.
    Node* m_next = nullptr;
};

class NameNode : public Node {
    LUMO_CLASS(NameNode)
public:
    const char* getName() const override { return m_name.get(); }
    bool setName(const char* name) override { return m_name.set(name); }
    bool hasOwnFile() const override { return true; }
    bool isNameNode() const override { return true; }

private:
    ObjectName m_name;
};

// Matches input records: by default any record from the pattern's input
// index (0 == all indexes).
class Event : public Object {
    LUMO_CLASS(Event)
public:
    virtual bool matches(System* system, const EventRecord* record) const;
    bool streamFields(System* system, FieldStream* stream) override;

    uint8_t inputIndex = 0;
};

// False for a null event.
bool eventMatches(System* system, const Event* event, const EventRecord* record);

// Counts the depth of chain walks while it lives, and the steps of the
// outermost walk; a walk deeper than c_maxChainDepth or longer than
// c_maxChainSteps stops there (tooDeep), logged once per System. Anything
// that recurses through objects of a file (nodes, effects, actions) takes
// one.
class ChainWalk {
public:
    explicit ChainWalk(System* system);
    ChainWalk(const ChainWalk&) = delete;
    ChainWalk& operator=(const ChainWalk&) = delete;
    ~ChainWalk() { --s_depth; }
    bool tooDeep() const { return m_tooDeep; }

private:
    static int s_depth;
    static int s_steps;
    bool m_tooDeep;
};

// Hands one delivery along node links: deliver gives the link's node the
// kind's treatment (an empty link, or one deeper than c_maxChainDepth, is
// passed over); containers hand their child link to deliverToChild.
class EventSender {
public:
    virtual ~EventSender() = default;
    void deliver(System* system, Node** link, Rect* rect, NodeState* state);
    virtual void deliverToChild(System* system, Node** link, Rect* rect, NodeState* state)
    {
        deliver(system, link, rect, state);
    }

protected:
    virtual void reach(System* system, Node* node, Rect* rect, NodeState* state) = 0;
};

// State events: the first node and, unless it is not the first and keeps a
// child state of its own, its links.
class StateSender : public EventSender {
public:
    explicit StateSender(const EventRecord& record) : m_record(record) {}

protected:
    void reach(System* system, Node* node, Rect* rect, NodeState* state) override;

private:
    EventRecord m_record;
    bool m_first = true;
};

// One event to every node reachable from the link.
class Broadcaster : public EventSender {
public:
    explicit Broadcaster(const EventRecord& record) : m_record(record) {}

protected:
    void reach(System* system, Node* node, Rect* rect, NodeState* state) override;

private:
    EventRecord m_record;
};

// Raises focused states to pressed.
class PressSender : public EventSender {
protected:
    void reach(System* system, Node* node, Rect* rect, NodeState* state) override;
};

// Lowers pressed states to focused.
class UnpressSender : public EventSender {
protected:
    void reach(System* system, Node* node, Rect* rect, NodeState* state) override;
};

// An input event to every focused node, the deepest first (its links before
// the node itself). The record's type is used while the state's pointer is
// inside, outsideType while it is not.
class FocusedSender : public EventSender {
public:
    FocusedSender(int type, int outsideType, int code, int inputIndex, int repeat);

protected:
    void reach(System* system, Node* node, Rect* rect, NodeState* state) override;
    // Gives the node the record; answers whether it handled it.
    bool handle(System* system, Node* node, Rect* rect, NodeState* state);
    virtual bool wanted() const { return true; }

    bool m_handled = false;

private:
    EventRecord m_record;
    int m_outsideType;
};

// A button press until the first node that answers true.
class ButtonPressSender : public FocusedSender {
public:
    ButtonPressSender(int button, int inputIndex, int repeat)
        : FocusedSender(ETButtonPress, ETButtonPress, button, inputIndex, repeat)
    {
    }
    bool handled() const { return m_handled; }

protected:
    bool wanted() const override { return !m_handled; }
};

// Input waiting for System::update: entries come from a free list and go
// back to it once handled.
class InputQueue {
public:
    explicit InputQueue(int freeEntries);
    InputQueue(const InputQueue&) = delete;
    InputQueue& operator=(const InputQueue&) = delete;
    ~InputQueue();

    // Kinds: 1 button press, 2 button release, 4 character press, 5 character release.
    void queue(int kind, int inputIndex, float code, float repeat, float extra);
    // Handles every entry, in order (see System::update).
    bool process(System* system);
    int size() const;

private:
    struct Entry {
        Entry* next = nullptr;
        EventRecord record;
    };
    Entry* take();

    Entry* m_head = nullptr;
    Entry* m_tail = nullptr;
    Entry* m_free = nullptr;
};

} // namespace tovi::lumo
