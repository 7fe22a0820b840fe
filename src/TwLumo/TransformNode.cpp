/*
 * These nodes change what the nodes after or below them receive: the rectangle, the pointer and
 * enabled state, or whether they are reached at all. An update pass computes m_ownState, or the
 * cull visibility, and the drawing and event passes reuse that stored result, so they act on the
 * latest update. Rectangles are instead worked out again in every pass, as local copies, so the
 * caller's rectangle is not changed. Dragging fits in by altering X and Y, which the next pass
 * picks up. The navigation view stands apart: it builds one text from the tree's selected path and
 * draws it glyph by glyph.
 */
#include "TwLumo/TransformNode.h"

#include <cmath>
#include <cstring>

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/FocusNode.h"
#include "TwLumo/System.h"
#include "TwLumo/Tree.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TransformNode, Node, "tovi::lumo::TransformNode")
LUMO_DEFINE_CLASS(TranslateNode, Node, "tovi::lumo::TranslateNode")
LUMO_DEFINE_CLASS(WindowNode, TransformNode, "tovi::lumo::WindowNode")
LUMO_DEFINE_CLASS(DragWindowNode, WindowNode, "tovi::lumo::DragWindowNode")
LUMO_DEFINE_CLASS(CullNode, Node, "tovi::lumo::CullNode")
LUMO_DEFINE_CLASS(NavigateViewNode, Node, "tovi::lumo::NavigateViewNode")

namespace {

// Updates a container's own state for its rectangle; the state events
// start at the node itself.
void updateOwnState(System* system, Node* node, NodeState* own, const NodeState* parent, Rect* rect, float dt)
{
    Node* self = node;
    // The pointer counts as inside only when the parent has it too, so a subtree that sticks out
    // of its parent gets no focus out there.
    own->update({.system = system,
                 .node = &self,
                 .rect = rect,
                 .dt = dt,
                 .pointerInside = parent->isPointerInside() && pointerInRect(system, *rect),
                 .parentEnabled = parent->isEnabled()});
}

} // namespace

// TransformNode

Node** TransformNode::getLinkField(int index) { return index == 1 ? &transformedNode : &m_next; }

// Index 1 is the transformed subtree; other indexes fall back to the next link.
void TransformNode::setLink(int index, Node* node) { *getLinkField(index) = node; }

// Width and Height replace the incoming size instead of scaling it, and z is kept. With X 10, Y 5
// and the default size, (100, 50, 640, 480) becomes (110, 55, 20, 20).
Rect TransformNode::subtreeRect(const Rect& rect) const { return Rect(rect.x + x, rect.y + y, width, height, rect.z); }

void TransformNode::sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender)
{
    // The subtree is served first, with its own rectangle and state. The next link then gets the
    // incoming ones, so the offset does not leak into the rest of the chain.
    Rect subtree = subtreeRect(*rect);
    sender->deliverToChild(system, &transformedNode, &subtree, &m_ownState);
    sender->deliver(system, &m_next, rect, state);
}

bool TransformNode::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    ChainWalk walk(system);
    if (walk.tooDeep())
        return false;
    Rect subtree = subtreeRect(*area);
    draw(system, state, &subtree, clip, link);
    if (transformedNode != nullptr) {
        // The link copy carrying this node's state is needed only when an effect is set; otherwise
        // the incoming link goes on as it is. It lives on the stack, so it is valid just for this
        // call.
        EffectLink own = stateLink(link, m_ownState);
        transformedNode->drawChain(system, &m_ownState, &subtree, clip,
                                   link != nullptr && link->effect != nullptr ? &own : link);
    }
    if (m_next != nullptr)
        m_next->drawChain(system, state, area, clip, link);
    return true;
}

bool TransformNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    ChainWalk walk(system);
    // Answering true here lets the caller go on, since false means stop the whole update.
    if (walk.tooDeep())
        return true;
    Rect subtree = subtreeRect(*rect);
    // Must come before the subtree's update, whose nodes derive their own states from m_ownState.
    updateOwnState(system, this, &m_ownState, state, &subtree, dt);
    if (transformedNode != nullptr && !transformedNode->updateChain(system, &m_ownState, &subtree, dt))
        return false;
    return Node::updateChain(system, state, rect, dt);
}

void TransformNode::resetChain() { resetBranchAndChain(transformedNode); }

bool TransformNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->float_(&x, "X") && stream->float_(&y, "Y") &&
           stream->float_(&width, "Width") && stream->float_(&height, "Height") &&
           stream->node(system, &transformedNode, "Transformed node");
}

// TranslateNode

Rect TranslateNode::translated(System* system, const Rect& rect) const
{
    // A missing Data leaves its axis unshifted. The data is read again on each call, so drawing
    // and events follow its present value.
    Rect moved = rect;
    if (x != nullptr)
        moved.x += x->getFloat(system);
    if (y != nullptr)
        moved.y += y->getFloat(system);
    return moved;
}

void TranslateNode::sendToLinks(System* system, NodeState*, Rect* rect, EventSender* sender)
{
    Rect moved = translated(system, *rect);
    // The incoming state is ignored: what follows lives in m_ownState, as left by the last update.
    sender->deliver(system, &m_next, &moved, &m_ownState);
}

bool TranslateNode::drawChain(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    Rect moved = translated(system, *area);
    return drawChainInState(this, system, &m_ownState, &moved, clip, link);
}

bool TranslateNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    Rect moved = translated(system, *rect);
    updateOwnState(system, this, &m_ownState, state, &moved, dt);
    // Unlike in TransformNode, the shifted rectangle and own state go to the rest of the chain, as
    // there is no separate subtree.
    return Node::updateChain(system, &m_ownState, &moved, dt);
}

bool TranslateNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &x, "X") && stream->data(system, &y, "Y");
}

// DragWindowNode

bool DragWindowNode::onButtonPress(System* system, Rect*, NodeState*, int button, int, int)
{
    if (button != BTSelect)
        return false;
    // Remembers where the drag starts, because moves are applied as differences from this point.
    m_last[0] = system->getPointerPosition()[0];
    m_last[1] = system->getPointerPosition()[1];
    m_dragging = true;
    return true;
}

bool DragWindowNode::onButtonRelease(System*, Rect*, NodeState*, int button, int)
{
    if (button != BTSelect)
        return false;
    m_dragging = false;
    return true;
}

bool DragWindowNode::onPointerMove(System* system, Rect*, NodeState*)
{
    if (!m_dragging)
        return false;
    const float* p = system->getPointerPosition();
    // Adds the movement since the last event, then makes this position the new base. Pressed at
    // (100, 80) and moved to (104, 77), the window shifts by (4, -3); without the new base, the
    // same distance would be added again.
    x += p[0] - m_last[0];
    y += p[1] - m_last[1];
    m_last[0] = p[0];
    m_last[1] = p[1];
    return true;
}

bool DragWindowNode::onPointerMoveOut(System* system, Rect* rect, NodeState* state)
{
    // A quick pointer can leave the window before it catches up, so leaving counts as one more
    // move of the drag.
    return onPointerMove(system, rect, state);
}

// CullNode

namespace {

// A fade time: negative ones count as their length, NaN and infinite as 0.
float fadeTime(float time) { return std::isfinite(time) ? std::fabs(time) : 0.0f; }

} // namespace

void CullNode::sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender)
{
    // The exact comparison works because updateChain clamps to exactly 0. During a fade-out events
    // still get through.
    if (m_visibility != 0.0f)
        sender->deliver(system, &m_next, rect, state);
}

bool CullNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    ChainWalk walk(system);
    if (walk.tooDeep() || m_next == nullptr)
        return true;
    // Only a zero reading hides the chain. Visibility starts at 0, so even the first appearance
    // goes through the fade-in.
    m_fadingOut = data != nullptr && data->getFloat(system) == 0.0f;
    if (m_fadingOut && m_visibility > 0) {
        float time = fadeTime(outTime);
        // A zero time switches at once, which also avoids the division. With an out time of 0.5
        // and dt 0.1, each update takes off 0.2, so a full fade lasts about five updates.
        m_visibility = time == 0 ? 0.0f : m_visibility - dt / time;
    } else if (!m_fadingOut && m_visibility < 1) {
        float time = fadeTime(inTime);
        m_visibility = time == 0 ? 1.0f : m_visibility + dt / time;
    }
    // Written as a negation so that NaN, which fails every comparison, also ends up as 0.
    if (!(m_visibility > 0))
        m_visibility = 0;
    else if (m_visibility > 1)
        m_visibility = 1;
    if (m_visibility == 0)
        return true;
    return m_next->updateChain(system, state, rect, dt);
}

bool CullNode::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    ChainWalk walk(system);
    if (walk.tooDeep() || m_next == nullptr || m_visibility <= 0)
        return true;
    if (m_visibility >= 1)
        return m_next->drawChain(system, state, area, clip, link);
    EffectLink fading = EffectLink::derived(link, nullptr);
    // Levels multiply, so nested fades combine: 0.5 inside 0.5 draws at 0.25. The direction tells
    // effects whether this is a fade-in or a fade-out.
    fading.transitionLevel = (link != nullptr ? link->transitionLevel : 1.0f) * m_visibility;
    fading.transitionDirection = m_fadingOut ? -1.0f : 1.0f;
    return m_next->drawChain(system, state, area, clip, &fading);
}

bool CullNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &data, "Data") &&
           stream->float_(&inTime, "In time") && stream->float_(&outTime, "Out time");
}

// NavigateViewNode

namespace {

const Color c_highlight{1.0f, 1.0f, 0.0f, 1.0f};

// Appends as much of text as fits, keeping room for the terminator.
void append(char* buffer, int room, int* length, const char* text)
{
    for (; *text != 0 && *length < room - 1; ++text)
        buffer[(*length)++] = *text;
    buffer[*length] = 0;
}

} // namespace

bool NavigateViewNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    auto* tree = lumoCast<NavigateTree>(navigateTree);
    TreeEntry* current = tree != nullptr ? tree->getCurrent() : nullptr;
    if (current == nullptr)
        return false;
    // Climbs to the top-level ancestor so that the path can be printed from there down.
    TreeEntry* root = current;
    while (root->parent != nullptr)
        root = root->parent;

    char text[c_textRoom];
    int length = 0;
    text[0] = 0;
    // An empty range (first above last) highlights nothing, which holds if the selected path never
    // meets the current entry.
    int first = -1;
    int last = -2;
    int depth = 0;
    // Follows the selected children past the current entry, so the highlighted choice below it is
    // printed too. Both the text room and the depth bound the loop.
    for (TreeEntry* entry = root; entry != nullptr && length < c_textRoom - 1 && depth++ < c_maxChainDepth;
         entry = entry->child) {
        char label[c_textRoom];
        tree->getEntryLabel(system, entry, label, sizeof(label));
        int start = length;
        append(text, c_textRoom, &length, label);
        if (entry == current) {
            // The range is inclusive and is taken before the separator is added. For "Main - Video
            // - Size" with Video current, first is 7 and last is 11.
            first = start;
            last = length - 1;
        }
        if (label[0] != 0 && entry->child != nullptr)
            append(text, c_textRoom, &length, " - ");
    }

    float height = system->getFontHeight(font);
    float baseline = area->y + height;
    auto metricsOf = [&](int c) { return glyphMetrics(system, c, font); };
    for (int start = 0; start <= length;) {
        // Measures the line before drawing, since centring needs its full width: 200 wide in an
        // area of 640 starts at 220. Carriage returns are skipped in both passes.
        int end = start;
        float lineWidth = 0;
        for (; end < length && text[end] != '\n'; ++end)
            if (text[end] != '\r') {
                // The cast keeps bytes above 127 from turning into negative character codes.
                GlyphMetrics m = metricsOf(static_cast<unsigned char>(text[end]));
                lineWidth += m.before + m.width + m.after;
            }
        float pen = area->x + (area->w - lineWidth) * 0.5f;
        float underlineX = 0;
        float underlineWidth = 0;
        bool holdsCurrent = false;
        for (int i = start; i < end; ++i) {
            int c = static_cast<unsigned char>(text[i]);
            if (c == '\r')
                continue;
            GlyphMetrics m = metricsOf(c);
            bool highlighted = i >= first && i <= last;
            Quad quad(Rect(pen + m.before, baseline - m.yOffset, m.width, m.height, area->z), clip);
            if (highlighted) {
                quad.setColor(c_highlight);
                if (!holdsCurrent)
                    underlineX = pen + m.before;
                holdsCurrent = true;
                underlineWidth += m.before + m.width + m.after;
            }
            if (!drawGlyphThroughEffects(link, system, c, font, i, &quad))
                return false;
            pen += m.before + m.width + m.after;
        }
        if (holdsCurrent && last > first && underlineWidth != 0) {
            Quad underline(Rect(underlineX, area->y + height + 1, underlineWidth, 1, area->z), clip, c_highlight);
            drawThroughEffects(link, system, nullptr, &underline);
        }
        baseline += height;
        // Steps over the newline. On the last line end equals length, so start passes length and
        // the loop ends.
        start = end + 1;
    }
    return true;
}

bool NavigateViewNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->tree(system, &navigateTree, "Navigate tree") &&
           stream->font(system, &font, "Font");
}

} // namespace tovi::lumo
