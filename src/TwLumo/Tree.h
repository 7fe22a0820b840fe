/*
 * Navigation trees: a hierarchy of entries for menus that are walked with
 * parent, child, next and previous moves instead of the pointer. Every
 * entry knows its siblings (a doubly linked list without a head), its
 * parent and its selected child; the tree knows its selected top-level
 * entry. A NavigateTree's entries carry a "Description" text and an
 * "Action", and the tree has a current entry: the one whose children are
 * being chosen from. The navigation actions move through it and run the
 * current entry's action as if Select had been pressed on it.
 *
 *     NavigateTree* tree = ...;                       // from its own file
 *     tree->selectNext();                             // highlight the next child
 *     tree->moveToChild();                            // and go into it
 *     tree->runCurrent(system, &rect, &state);
 *
 * In files a tree is its entries, depth first: an entry is a "Bool" true,
 * its fields, its selected child's subtree, then the chain of its previous
 * siblings and the chain of its next siblings, each member with its own
 * child subtree and each chain ended by a false "Bool". Reading stops with
 * an error below c_maxChainDepth levels.
 */
#pragma once

#include "TwLumo/Function.h"
#include "TwLumo/Object.h"

namespace tovi::lumo {

struct TreeEntry {
    TreeEntry* next = nullptr;
    TreeEntry* previous = nullptr;
    // The selected entry among the children (any of them).
    TreeEntry* child = nullptr;
    TreeEntry* parent = nullptr;
    // Navigation trees only; owned unless named.
    Data* description = nullptr;
    Action* action = nullptr;
};

class Tree : public Object {
    LUMO_CLASS(Tree)
public:
    // Deletes the entries (their fields are released by visitRelease).
    ~Tree() override;

    const char* getName() const override { return m_name.get(); }
    bool setName(const char* name) override { return m_name.set(name); }
    bool hasOwnFile() const override { return true; }
    bool read(System* system, IStream* stream) override;
    bool write(System* system, OStream* stream) override;
    // Visits every entry's fields, in the order of writing.
    bool streamFields(System* system, FieldStream* stream) override;
    // Releases every entry's fields and deletes the entries.
    bool visitRelease(System* system, FieldStream* stream) override;

    // The entry's description text into the buffer (Tree: empty); its length.
    virtual int getEntryLabel(System* system, TreeEntry* entry, char* buffer, int size);
    virtual TreeEntry* createEntry(System* system, TreeEntry* parent, TreeEntry* previous, TreeEntry* next,
                                   TreeEntry* child);
    virtual void destroyEntry(System* system, TreeEntry** slot);

    TreeEntry* getTop() const { return m_top; }
    // A new last child of parent (null: a last top-level entry); it is
    // selected when its parent had no selected child.
    TreeEntry* addLastChild(System* system, TreeEntry* parent);
    // Unlinks an entry (its parent, or the tree, then selects its previous
    // sibling, else its next one) and releases it with its subtree.
    virtual void removeEntry(System* system, TreeEntry* entry);

    static TreeEntry* firstSibling(TreeEntry* entry);
    static TreeEntry* lastSibling(TreeEntry* entry);

protected:
    // The entry's own fields (Tree: none).
    virtual bool streamEntryFields(System* system, FieldStream* stream, TreeEntry* entry);
    // Makes entry the selected one among its siblings.
    void select(TreeEntry* entry);
    // Releases and deletes an entry with its child subtrees, and with its
    // sibling chains when withSiblings.
    void releaseEntries(System* system, FieldStream* release, TreeEntry* entry, bool withSiblings);
    void deleteEntries(TreeEntry* entry);

    TreeEntry* m_top = nullptr;

private:
    bool readEntry(System* system, IStream* stream, TreeEntry* parent, int depth, TreeEntry** out);
    bool readChain(System* system, IStream* stream, TreeEntry* from, bool forward, int depth);
    bool writeEntry(System* system, OStream* stream, TreeEntry* entry);
    bool writeMember(System* system, OStream* stream, TreeEntry* entry);
    bool visitEntries(System* system, FieldStream* stream, TreeEntry* entry);

    ObjectName m_name;
};

class NavigateTree : public Tree {
    LUMO_CLASS(NavigateTree)
public:
    bool read(System* system, IStream* stream) override;
    bool visitRelease(System* system, FieldStream* stream) override;
    int getEntryLabel(System* system, TreeEntry* entry, char* buffer, int size) override;
    void removeEntry(System* system, TreeEntry* entry) override;

    // Each answers false and changes nothing when the move is impossible;
    // nothing wraps around.
    bool moveToParent();
    bool moveToChild();
    bool selectNext();
    bool selectPrevious();
    bool selectFirst();
    bool selectLast();
    // The n-th sibling (0-based) of the selected child.
    bool selectIndex(int n);
    // Runs the current entry's action with a press of Select; its answer.
    bool runCurrent(System* system, Rect* area, NodeState* state);

    TreeEntry* getCurrent() const { return m_current; }
    void setCurrent(TreeEntry* entry) { m_current = entry; }

protected:
    bool streamEntryFields(System* system, FieldStream* stream, TreeEntry* entry) override;

private:
    // Selects the sibling pick gives for the selected child (null without
    // one); false when that is none or the selected child itself.
    bool selectSibling(TreeEntry* (*pick)(TreeEntry* selected));

    TreeEntry* m_current = nullptr;
};

// The navigation actions: each moves through its "Action tree" (a
// NavigateTree; anything else does nothing) and answers false, so a
// navigation key never stops an action list.
class NavigateAction : public Action {
    LUMO_CLASS(NavigateAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Tree* actionTree = nullptr;

protected:
    virtual void navigate(System*, Rect*, NodeState*, NavigateTree*) {}
};

#define LUMO_NAVIGATE_ACTION(Class)                                                     \
    class Class : public NavigateAction {                                               \
        LUMO_CLASS(Class)                                                               \
    protected:                                                                          \
        void navigate(System* system, Rect* area, NodeState* state, NavigateTree* tree) override; \
    };

LUMO_NAVIGATE_ACTION(NavigateNextSiblingAction)
LUMO_NAVIGATE_ACTION(NavigatePreviousSiblingAction)
LUMO_NAVIGATE_ACTION(NavigateFirstSiblingAction)
LUMO_NAVIGATE_ACTION(NavigateLastSiblingAction)
LUMO_NAVIGATE_ACTION(NavigateChildAction)
LUMO_NAVIGATE_ACTION(NavigateParentAction)
LUMO_NAVIGATE_ACTION(NavigateRunAction)
// Runs the current entry, then enters its child whatever the run answered.
LUMO_NAVIGATE_ACTION(NavigateRunAndChildAction)
// Enters the child and, only when that moved, runs it.
LUMO_NAVIGATE_ACTION(NavigateChildAndRunAction)
LUMO_NAVIGATE_ACTION(NavigateParentAndRunAction)

#undef LUMO_NAVIGATE_ACTION

class NavigateSiblingIndexAction : public NavigateAction {
    LUMO_CLASS(NavigateSiblingIndexAction)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    int index = 0;

protected:
    void navigate(System* system, Rect* area, NodeState* state, NavigateTree* tree) override;
};

} // namespace tovi::lumo
