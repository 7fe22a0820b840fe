/*
 * Chooses a button's picture in update() and leaves it in m_current, where the drawing code picks
 * it up without looking at the pointer again. A press tests the pointer afresh instead of relying
 * on the last update. Buttons of a group know each other only through the shared index data: a
 * press writes the clicked index, and the next update() of each button reads it and changes
 * picture. The two derived buttons store the index before running the action, so the action
 * already finds the new value there.
 */
#include "TwLumo/TwButtons.h"

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Function.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TwButtonNode, Node, "tovi::lumo::TwButtonNode")
LUMO_DEFINE_CLASS(TwNavigationButtonNode, TwButtonNode, "tovi::lumo::TwNavigationButtonNode")
LUMO_DEFINE_CLASS(TwSelectButtonNode, TwButtonNode, "tovi::lumo::TwSelectButtonNode")

namespace {
namespace twButtonsLocal {

// Whether the data holds the index (its value truncated).
bool holds(System* system, Data* data, int index)
{
    // A null data holds no index, so callers may pass an unset field. A stored 2.7 counts as index
    // 2.
    return data != nullptr && truncateToInt(data->getFloat(system)) == index;
}

} // namespace twButtonsLocal
} // namespace

// TwButtonNode

bool TwButtonNode::streamFields(System* system, FieldStream* stream)
{
    // The chain stops at the first field that fails, and the fields after it keep the values they
    // had.
    return Node::streamFields(system, stream) && stream->picture(system, &picture, "Picture") &&
           stream->picture(system, &mouseOverPicture, "Mouse over picture") &&
           stream->action(system, &action, "Action") && stream->float_(&width, "Width") &&
           stream->float_(&height, "Height");
}

// Only the corner of the rectangle is used; its own size plays no part. With x at 100 and a width
// of 20, a pointer at 100 or 120 is outside and one at 101 is inside.
bool TwButtonNode::pointerInside(System* system, const Rect& rect) const
{
    const float* p = system->getPointerPosition();
    return p[0] > rect.x && p[0] < rect.x + width && p[1] > rect.y && p[1] < rect.y + height;
}

void TwButtonNode::runAction(System* system, Rect* rect, NodeState* state)
{
    if (action == nullptr)
        return;
    // The record lives on the stack, so it is valid only until execute() returns.
    EventRecord press;
    press.type = ETButtonPress;
    action->execute(system, rect, state, &press);
}

// Returns false when there is no picture to draw, otherwise whatever the effects report.
bool TwButtonNode::drawCurrent(System* system, Rect* area, Rect* clip, EffectLink* link)
{
    if (m_current == nullptr)
        return false;
    Quad quad(*area, clip);
    return drawThroughEffects(link, system, m_current, &quad);
}

bool TwButtonNode::update(System* system, NodeState*, Rect* rect, float)
{
    // Without a mouse over picture m_current becomes null here, and the button draws nothing while
    // the pointer is on it.
    m_current = pointerInside(system, *rect) ? mouseOverPicture : picture;
    return true;
}

bool TwButtonNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    return drawCurrent(system, area, clip, link);
}

bool TwButtonNode::onButtonPress(System* system, Rect* rect, NodeState* state, int button, int, int)
{
    if (action != nullptr && button == BTSelect && pointerInside(system, *rect))
        runAction(system, rect, state);
    return true;
}

// TwNavigationButtonNode

bool TwNavigationButtonNode::streamFields(System* system, FieldStream* stream)
{
    // Starts from Node's fields, not TwButtonNode's: the clicked picture stands between the
    // pictures and the action, and calling the direct base would stream the shared fields twice.
    return Node::streamFields(system, stream) && stream->picture(system, &picture, "Picture") &&
           stream->picture(system, &mouseOverPicture, "Mouse over picture") &&
           stream->picture(system, &clickedPicture, "Clicked picture") &&
           stream->action(system, &action, "Action") && stream->boolean(&mouseOverButton, "MouseOver button") &&
           stream->int_(&index, "Index") && stream->data(system, &currentMouseOverIndex, "Current mouseover index") &&
           stream->data(system, &currentClickedIndex, "Current clicked index") &&
           stream->data(system, &mouseOverActive, "MouseOver active") && stream->float_(&width, "Width") &&
           stream->float_(&height, "Height");
}

// Works in three steps, each able to override the one before: the pointer, then the shared mouse
// over index, then the clicked index. Keep this order, since it is what lets the clicked look win
// over the highlighted one.
bool TwNavigationButtonNode::update(System* system, NodeState*, Rect* rect, float)
{
    if (m_current == nullptr)
        m_current = picture;
    if (pointerInside(system, *rect)) {
        m_inside = true;
        if (mouseOverActive != nullptr)
            mouseOverActive->setFloat(system, 1.0f);
        if (currentMouseOverIndex != nullptr)
            currentMouseOverIndex->setFloat(system, static_cast<float>(index));
        m_current = mouseOverPicture;
        // Remembered so that the first update after the pointer leaves gives the index back, and
        // later ones leave it alone.
        m_wasInside = true;
    } else {
        m_inside = false;
        if (mouseOverActive != nullptr)
            mouseOverActive->setFloat(system, 0.0f);
        // Another button may have taken the index over meanwhile.
        if (m_wasInside && currentMouseOverIndex != nullptr &&
            currentMouseOverIndex->getFloat(system) == static_cast<float>(index))
            currentMouseOverIndex->setFloat(system, 0.0f);
        m_current = picture;
        m_wasInside = false;
    }
    if (currentMouseOverIndex != nullptr && mouseOverActive != nullptr) {
        // Two nodes may share an index, one with mouseOverButton set and one without. When the
        // index is theirs, the first takes the highlighted state and the second the hidden one.
        if (twButtonsLocal::holds(system, currentMouseOverIndex, index)) {
            if (mouseOverButton) {
                m_current = mouseOverPicture;
                m_state = SHighlighted;
                // Clearing the flag keeps this node from resetting the index when the pointer
                // leaves, so it stays highlighted until something else changes the index.
                m_wasInside = false;
            } else {
                m_state = SHidden;
            }
        } else {
            m_state = SNormal;
        }
    }
    if (currentClickedIndex != nullptr) {
        // The roles turn round for a click: with index 3 clicked, the plain node of a pair shows
        // its clicked picture and the mouse over node hides.
        if (twButtonsLocal::holds(system, currentClickedIndex, index)) {
            if (!mouseOverButton) {
                m_current = clickedPicture;
                m_state = SClicked;
            } else {
                m_state = SHidden;
            }
        } else if (m_state != SHighlighted) {
            // A highlight set above survives here, because the mouse over index and the clicked
            // index may name different buttons.
            m_state = SNormal;
        }
    }
    return true;
}

bool TwNavigationButtonNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    // A mouse over node needs the pointer or the highlight; a plain one needs the pointer away and
    // the normal state, or the clicked state wherever the pointer is.
    bool shown = mouseOverButton ? (m_inside || m_state == SHighlighted) && m_state != SHidden
                                 : (!m_inside && m_state == SNormal) || m_state == SClicked;
    return shown && drawCurrent(system, area, clip, link);
}

bool TwNavigationButtonNode::onButtonPress(System* system, Rect* rect, NodeState* state, int button, int, int)
{
    // Unlike the plain button, this one lets other buttons pass on and takes Select even when the
    // pointer is elsewhere.
    if (button != BTSelect)
        return false;
    if (!pointerInside(system, *rect))
        return true;
    if (currentClickedIndex != nullptr) {
        // Pressing the button that is already clicked is consumed without running its action
        // again.
        if (twButtonsLocal::holds(system, currentClickedIndex, index))
            return true;
        currentClickedIndex->setFloat(system, static_cast<float>(index));
    }
    runAction(system, rect, state);
    return true;
}

// TwSelectButtonNode

bool TwSelectButtonNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->picture(system, &picture, "Picture") &&
           stream->picture(system, &mouseOverPicture, "Mouse over picture") &&
           stream->picture(system, &clickedPicture, "Clicked picture") &&
           stream->action(system, &action, "Action") && stream->int_(&index, "Index") &&
           stream->data(system, &currentClickedIndex, "Current clicked index") && stream->float_(&width, "Width") &&
           stream->float_(&height, "Height");
}

bool TwSelectButtonNode::update(System* system, NodeState*, Rect* rect, float)
{
    if (m_current == nullptr)
        m_current = picture;
    // Tested before the pointer, so the chosen button keeps its clicked picture with the pointer
    // on it. A null index data never matches, which leaves the two pointer pictures.
    if (twButtonsLocal::holds(system, currentClickedIndex, index)) {
        m_current = clickedPicture;
        return true;
    }
    m_inside = pointerInside(system, *rect);
    m_current = m_inside ? mouseOverPicture : picture;
    return true;
}

bool TwSelectButtonNode::onButtonPress(System* system, Rect* rect, NodeState* state, int button, int, int)
{
    if (button != BTSelect || !pointerInside(system, *rect))
        return true;
    // The action runs only when the choice changes. Without index data nothing counts as chosen,
    // and each Select inside runs it.
    if (twButtonsLocal::holds(system, currentClickedIndex, index))
        return true;
    if (currentClickedIndex != nullptr)
        currentClickedIndex->setFloat(system, static_cast<float>(index));
    runAction(system, rect, state);
    return true;
}

} // namespace tovi::lumo
