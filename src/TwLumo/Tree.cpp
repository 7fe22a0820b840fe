/*
 * Keeps a hierarchy of linked entries, streams it, and moves a current entry through it. A
 * parent's child pointer, or m_top at the top level, may point at any sibling and is itself the
 * selection, so code that needs all siblings starts there and walks both ways. Reading rebuilds
 * entries in exactly the order writing emits them, so the two sides must change together.
 * Releasing passes an entry's fields to a visitor before the entry is deleted. The navigation
 * actions at the end find a NavigateTree by cast and call its moves, and running an entry's action
 * can lead back into the same tree.
 */
#include "TwLumo/Tree.h"

#include <cstring>
#include <new>

#include "TwLumo/Data.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Node.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(Tree, Object, "tovi::lumo::Tree")
LUMO_DEFINE_CLASS(NavigateTree, Tree, "tovi::lumo::NavigateTree")
LUMO_DEFINE_CLASS(NavigateAction, Action, "tovi::lumo::NavigateAction")
LUMO_DEFINE_CLASS(NavigateNextSiblingAction, NavigateAction, "tovi::lumo::NavigateNextSiblingAction")
LUMO_DEFINE_CLASS(NavigatePreviousSiblingAction, NavigateAction, "tovi::lumo::NavigatePreviousSiblingAction")
LUMO_DEFINE_CLASS(NavigateFirstSiblingAction, NavigateAction, "tovi::lumo::NavigateFirstSiblingAction")
LUMO_DEFINE_CLASS(NavigateLastSiblingAction, NavigateAction, "tovi::lumo::NavigateLastSiblingAction")
LUMO_DEFINE_CLASS(NavigateSiblingIndexAction, NavigateAction, "tovi::lumo::NavigateSiblingIndexAction")
LUMO_DEFINE_CLASS(NavigateChildAction, NavigateAction, "tovi::lumo::NavigateChildAction")
LUMO_DEFINE_CLASS(NavigateParentAction, NavigateAction, "tovi::lumo::NavigateParentAction")
LUMO_DEFINE_CLASS(NavigateRunAction, NavigateAction, "tovi::lumo::NavigateRunAction")
LUMO_DEFINE_CLASS(NavigateRunAndChildAction, NavigateAction, "tovi::lumo::NavigateRunAndChildAction")
LUMO_DEFINE_CLASS(NavigateChildAndRunAction, NavigateAction, "tovi::lumo::NavigateChildAndRunAction")
LUMO_DEFINE_CLASS(NavigateParentAndRunAction, NavigateAction, "tovi::lumo::NavigateParentAndRunAction")

// Tree

Tree::~Tree() { deleteEntries(m_top); }

// Null gives null, so callers can pass an empty selection without a check.
TreeEntry* Tree::firstSibling(TreeEntry* entry)
{
    while (entry != nullptr && entry->previous != nullptr)
        entry = entry->previous;
    return entry;
}

TreeEntry* Tree::lastSibling(TreeEntry* entry)
{
    while (entry != nullptr && entry->next != nullptr)
        entry = entry->next;
    return entry;
}

int Tree::getEntryLabel(System*, TreeEntry*, char* buffer, int size)
{
    // Leaves a valid empty string even though this tree has no labels.
    if (size > 0)
        buffer[0] = 0;
    return 0;
}

TreeEntry* Tree::createEntry(System*, TreeEntry* parent, TreeEntry* previous, TreeEntry* next, TreeEntry* child)
{
    // Sets just the new entry's own links; the caller must make the neighbours and parent point
    // back. Gives null when memory runs out.
    TreeEntry* entry = new (std::nothrow) TreeEntry;
    if (entry != nullptr) {
        entry->parent = parent;
        entry->previous = previous;
        entry->next = next;
        entry->child = child;
    }
    return entry;
}

void Tree::destroyEntry(System*, TreeEntry** slot)
{
    delete *slot;
    *slot = nullptr;
}

bool Tree::streamEntryFields(System*, FieldStream*, TreeEntry*) { return true; }

// The entry must not be null. Nothing is relinked: the selection is merely which sibling the
// parent, or m_top, points at.
void Tree::select(TreeEntry* entry)
{
    if (entry->parent != nullptr)
        entry->parent->child = entry;
    else
        m_top = entry;
}

void Tree::deleteEntries(TreeEntry* entry)
{
    // Any sibling will do as a start, since the walk first goes back to the beginning. Siblings
    // are looped over and only children recurse, so the stack grows with depth and not with the
    // length of a list.
    entry = firstSibling(entry);
    while (entry != nullptr) {
        // Read before the delete, which takes the link with it.
        TreeEntry* next = entry->next;
        deleteEntries(entry->child);
        delete entry;
        entry = next;
    }
}

void Tree::releaseEntries(System* system, FieldStream* release, TreeEntry* entry, bool withSiblings)
{
    if (entry == nullptr)
        return;
    if (withSiblings) {
        for (TreeEntry* member = firstSibling(entry); member != nullptr;) {
            TreeEntry* next = member->next;
            // Passing false keeps each member from walking the whole sibling list again.
            releaseEntries(system, release, member, false);
            member = next;
        }
        return;
    }
    // The fields go first, while the entry still exists, then the children, then the entry.
    // destroyEntry clears just the local pointer here, so callers must reset their own m_top or
    // link.
    streamEntryFields(system, release, entry);
    releaseEntries(system, release, entry->child, true);
    destroyEntry(system, &entry);
}

bool Tree::readEntry(System* system, IStream* stream, TreeEntry* parent, int depth, TreeEntry** out)
{
    bool present = false;
    *out = nullptr;
    if (!stream->boolean(&present, "Bool"))
        return false;
    if (!present)
        return true;
    // Checked before anything is created, so a deeply nested file ends in an error and not in
    // unbounded recursion.
    if (depth >= c_maxChainDepth) {
        if (system != nullptr)
            system->log("Lumo: Error: Tree entries nested deeper than %d\r\n", c_maxChainDepth);
        return false;
    }
    // The entry is stored in the caller's slot before its contents are read, so after a failure
    // the partial tree still hangs from m_top and can be released.
    TreeEntry* entry = createEntry(system, parent, nullptr, nullptr, nullptr);
    if (entry == nullptr)
        return false;
    *out = entry;
    // The order is the file format: fields, selected child's subtree, previous siblings, next
    // siblings.
    return streamEntryFields(system, stream, entry) && readEntry(system, stream, entry, depth + 1, &entry->child) &&
           readChain(system, stream, entry, false, depth) && readChain(system, stream, entry, true, depth);
}

bool Tree::readChain(System* system, IStream* stream, TreeEntry* from, bool forward, int depth)
{
    // Grows outward from the given entry: members arrive nearest first, and each is linked beyond
    // the last. A false flag ends the chain.
    for (TreeEntry* last = from;;) {
        bool present = false;
        if (!stream->boolean(&present, "Bool"))
            return false;
        if (!present)
            return true;
        TreeEntry* entry = createEntry(system, from->parent, nullptr, nullptr, nullptr);
        if (entry == nullptr)
            return false;
        // Linked before its fields are read, so an entry whose reading fails is not lost.
        if (forward) {
            last->next = entry;
            entry->previous = last;
        } else {
            last->previous = entry;
            entry->next = last;
        }
        // A member's children lie one level deeper, while the member itself shares the depth of
        // the entry it was chained from.
        if (!streamEntryFields(system, stream, entry) || !readEntry(system, stream, entry, depth + 1, &entry->child))
            return false;
        last = entry;
    }
}

bool Tree::read(System* system, IStream* stream)
{
    // The old contents go first, and m_top is cleared so that a failure in the base fields leaves
    // an empty tree instead of dangling entries.
    ReleaseVisitor release(false);
    releaseEntries(system, &release, m_top, true);
    m_top = nullptr;
    return Object::streamFields(system, stream) && readEntry(system, stream, nullptr, 0, &m_top);
}

// Writes one entry and its children but not its siblings; writeEntry adds those, so that no
// sibling is written twice.
bool Tree::writeMember(System* system, OStream* stream, TreeEntry* entry)
{
    bool present = true;
    return stream->boolean(&present, "Bool") && streamEntryFields(system, stream, entry) &&
           writeEntry(system, stream, entry->child);
}

bool Tree::writeEntry(System* system, OStream* stream, TreeEntry* entry)
{
    bool absent = false;
    if (entry == nullptr)
        return stream->boolean(&absent, "Bool");
    // The selected entry leads, which is how a file records the selection. For childless siblings
    // A, B, C with B selected, the members come out as B, A, end, C, end, and reading makes B the
    // selected one again.
    if (!writeMember(system, stream, entry))
        return false;
    for (TreeEntry* p = entry->previous; p != nullptr; p = p->previous)
        if (!writeMember(system, stream, p))
            return false;
    if (!stream->boolean(&absent, "Bool"))
        return false;
    for (TreeEntry* n = entry->next; n != nullptr; n = n->next)
        if (!writeMember(system, stream, n))
            return false;
    return stream->boolean(&absent, "Bool");
}

bool Tree::write(System* system, OStream* stream)
{
    return Object::streamFields(system, stream) && writeEntry(system, stream, m_top);
}

bool Tree::visitEntries(System* system, FieldStream* stream, TreeEntry* entry)
{
    // Follows the order of writing but passes no presence flags, so this walk alone cannot rebuild
    // a tree.
    if (entry == nullptr)
        return true;
    auto member = [&](TreeEntry* e) {
        return streamEntryFields(system, stream, e) && visitEntries(system, stream, e->child);
    };
    if (!member(entry))
        return false;
    for (TreeEntry* p = entry->previous; p != nullptr; p = p->previous)
        if (!member(p))
            return false;
    for (TreeEntry* n = entry->next; n != nullptr; n = n->next)
        if (!member(n))
            return false;
    return true;
}

bool Tree::streamFields(System* system, FieldStream* stream)
{
    return Object::streamFields(system, stream) && visitEntries(system, stream, m_top);
}

bool Tree::visitRelease(System* system, FieldStream* stream)
{
    // Once the entries are gone m_top must be null, or the destructor would delete them a second
    // time.
    releaseEntries(system, stream, m_top, true);
    m_top = nullptr;
    return Object::streamFields(system, stream);
}

TreeEntry* Tree::addLastChild(System* system, TreeEntry* parent)
{
    // The selected sibling may stand anywhere in the list, hence the walk to its end. With no
    // siblings, last is null and the new entry stands alone.
    TreeEntry* sibling = parent != nullptr ? parent->child : m_top;
    TreeEntry* last = lastSibling(sibling);
    TreeEntry* entry = createEntry(system, parent, last, nullptr, nullptr);
    if (entry == nullptr)
        return nullptr;
    if (last != nullptr)
        last->next = entry;
    // Selects the first child of an empty parent; later additions leave the selection where it is.
    if (sibling == nullptr)
        select(entry);
    return entry;
}

void Tree::removeEntry(System* system, TreeEntry* entry)
{
    if (entry == nullptr)
        return;
    // Worked out while the links are intact. Removing a selected B from A, B, C selects A and
    // joins A to C; an only child leaves null.
    TreeEntry* replacement = entry->previous != nullptr ? entry->previous : entry->next;
    // Asks whether the entry is the selected one at its level. If it is not, the selection stays.
    if (entry->parent != nullptr ? entry->parent->child == entry : m_top == entry) {
        if (entry->parent != nullptr)
            entry->parent->child = replacement;
        else
            m_top = replacement;
    }
    if (entry->previous != nullptr)
        entry->previous->next = entry->next;
    if (entry->next != nullptr)
        entry->next->previous = entry->previous;
    // The neighbours are already joined to each other, so the entry is cut loose and released with
    // just its own subtree.
    entry->next = entry->previous = nullptr;
    ReleaseVisitor release(false);
    releaseEntries(system, &release, entry, false);
}

// NavigateTree

bool NavigateTree::streamEntryFields(System* system, FieldStream* stream, TreeEntry* entry)
{
    return stream->data(system, &entry->description, "Description") &&
           stream->action(system, &entry->action, "Action");
}

bool NavigateTree::read(System* system, IStream* stream)
{
    // Cleared first because the base call deletes the entry it points at. Afterwards it is set to
    // m_top even if reading failed, which may be a partial tree or null.
    m_current = nullptr;
    bool done = Tree::read(system, stream);
    m_current = m_top;
    return done;
}

bool NavigateTree::visitRelease(System* system, FieldStream* stream)
{
    // Dropped before the entries are deleted, so it never points at a freed one.
    m_current = nullptr;
    return Tree::visitRelease(system, stream);
}

int NavigateTree::getEntryLabel(System* system, TreeEntry* entry, char* buffer, int size)
{
    if (size <= 0)
        return 0;
    // Cleared beforehand so that an entry without a description yields an empty label of length 0.
    buffer[0] = 0;
    if (entry != nullptr && entry->description != nullptr)
        entry->description->getString(system, buffer, size);
    return static_cast<int>(std::strlen(buffer));
}

void NavigateTree::removeEntry(System* system, TreeEntry* entry)
{
    if (entry == nullptr)
        return;
    // The current entry must not go with the subtree.
    for (TreeEntry* e = m_current; e != nullptr; e = e->parent)
        if (e == entry) {
            // Has to happen before the base call frees the subtree. For a top-level entry the
            // parent is null, and the new m_top is taken once the base call has chosen it.
            m_current = entry->parent;
            break;
        }
    Tree::removeEntry(system, entry);
    if (m_current == nullptr)
        m_current = m_top;
}

bool NavigateTree::moveToParent()
{
    if (m_current == nullptr || m_current->parent == nullptr)
        return false;
    // The parent's child pointer is untouched, so going up and then down again returns to the same
    // entry.
    m_current = m_current->parent;
    return true;
}

bool NavigateTree::moveToChild()
{
    if (m_current == nullptr || m_current->child == nullptr)
        return false;
    m_current = m_current->child;
    return true;
}

bool NavigateTree::selectSibling(TreeEntry* (*pick)(TreeEntry* selected))
{
    // The selection moves among the current entry's children; the current entry itself stays put.
    TreeEntry* selected = m_current != nullptr ? m_current->child : nullptr;
    TreeEntry* target = pick(selected);
    // Covers both ends: next of the last child is null, and first of the first child is itself.
    // Without children, pick receives null and gives null back.
    if (target == nullptr || target == selected)
        return false;
    select(target);
    return true;
}

bool NavigateTree::selectNext()
{
    return selectSibling([](TreeEntry* selected) { return selected != nullptr ? selected->next : nullptr; });
}

bool NavigateTree::selectPrevious()
{
    return selectSibling([](TreeEntry* selected) { return selected != nullptr ? selected->previous : nullptr; });
}

bool NavigateTree::selectFirst() { return selectSibling(&firstSibling); }

bool NavigateTree::selectLast() { return selectSibling(&lastSibling); }

bool NavigateTree::selectIndex(int n)
{
    TreeEntry* selected = m_current != nullptr ? m_current->child : nullptr;
    if (selected == nullptr)
        return false;
    TreeEntry* entry = firstSibling(selected);
    // Counts n down along the list: for A, B, C and n = 2 it stops on C. For n = 3 the list runs
    // out, and a negative n skips the loop and fails the n != 0 test.
    for (; entry != nullptr && n > 0; --n)
        entry = entry->next;
    if (entry == nullptr || n != 0)
        return false;
    // Choosing the child that is already selected answers true here, unlike in selectSibling.
    select(entry);
    return true;
}

bool NavigateTree::runCurrent(System* system, Rect* area, NodeState* state)
{
    if (m_current == nullptr || m_current->action == nullptr)
        return false;
    // An entry's action may navigate this tree and run it again.
    ChainWalk walk(system);
    if (walk.tooDeep())
        return false;
    // Builds a first press of Select, so the action gets the same kind of event as from a real
    // button.
    EventRecord select;
    select.type = ETButtonPress;
    select.code = BTSelect;
    select.repeat = 1;
    return m_current->action->execute(system, area, state, &select);
}

// The navigation actions

bool NavigateAction::execute(System* system, Rect* area, NodeState* state, const EventRecord*)
{
    // The result of the move is dropped, so a move that was impossible looks the same to the
    // caller as one that worked.
    if (NavigateTree* tree = lumoCast<NavigateTree>(actionTree))
        navigate(system, area, state, tree);
    return false;
}

bool NavigateAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->tree(system, &actionTree, "Action tree");
}

void NavigateNextSiblingAction::navigate(System*, Rect*, NodeState*, NavigateTree* tree) { tree->selectNext(); }
void NavigatePreviousSiblingAction::navigate(System*, Rect*, NodeState*, NavigateTree* tree) { tree->selectPrevious(); }
void NavigateFirstSiblingAction::navigate(System*, Rect*, NodeState*, NavigateTree* tree) { tree->selectFirst(); }
void NavigateLastSiblingAction::navigate(System*, Rect*, NodeState*, NavigateTree* tree) { tree->selectLast(); }
void NavigateChildAction::navigate(System*, Rect*, NodeState*, NavigateTree* tree) { tree->moveToChild(); }
void NavigateParentAction::navigate(System*, Rect*, NodeState*, NavigateTree* tree) { tree->moveToParent(); }

void NavigateRunAction::navigate(System* system, Rect* area, NodeState* state, NavigateTree* tree)
{
    tree->runCurrent(system, area, state);
}

void NavigateRunAndChildAction::navigate(System* system, Rect* area, NodeState* state, NavigateTree* tree)
{
    tree->runCurrent(system, area, state);
    // Uses whatever entry is current after the run, since the action may itself have navigated the
    // tree.
    tree->moveToChild();
}

void NavigateChildAndRunAction::navigate(System* system, Rect* area, NodeState* state, NavigateTree* tree)
{
    // On an entry without children nothing runs, so the current entry's action is not repeated by
    // mistake.
    if (tree->moveToChild())
        tree->runCurrent(system, area, state);
}

void NavigateParentAndRunAction::navigate(System* system, Rect* area, NodeState* state, NavigateTree* tree)
{
    // At the top level there is no parent to move to, and nothing is run.
    if (tree->moveToParent())
        tree->runCurrent(system, area, state);
}

bool NavigateSiblingIndexAction::streamFields(System* system, FieldStream* stream)
{
    // The base fields come first, so "Action tree" precedes "Index" in the stream.
    return NavigateAction::streamFields(system, stream) && stream->int_(&index, "Index");
}

// An index outside the list leaves the selection unchanged.
void NavigateSiblingIndexAction::navigate(System*, Rect*, NodeState*, NavigateTree* tree) { tree->selectIndex(index); }

} // namespace tovi::lumo
