#include "TwLumo/ClipNode.h"

#include <string>

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/FocusNode.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(ClipNode, Node, "tovi::lumo::ClipNode")
LUMO_DEFINE_CLASS(ZoomNode, Node, "tovi::lumo::ZoomNode")
LUMO_DEFINE_CLASS(DisableNode, Node, "tovi::lumo::DisableNode")
LUMO_DEFINE_CLASS(EditNode, Node, "tovi::lumo::EditNode")

// ClipNode

bool ClipNode::drawChain(System* system, NodeState* state, Rect* area, Rect*, EffectLink* link)
{
    ChainWalk walk(system);
    if (walk.tooDeep() || m_next == nullptr)
        return false;
    // The chain may change the rectangle it is given; the clip stays.
    Rect own = *area;
    return m_next->drawChain(system, state, area, &own, link);
}

// ZoomNode

Rect ZoomNode::zoomed(System* system, const Rect* rect) const
{
    Rect moved = *rect;
    if (z != nullptr)
        moved.z += z->getFloat(system);
    return moved;
}

void ZoomNode::sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender)
{
    Rect moved = zoomed(system, rect);
    sender->deliver(system, &m_next, &moved, state);
}

bool ZoomNode::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    ChainWalk walk(system);
    if (walk.tooDeep() || m_next == nullptr)
        return false;
    Rect moved = zoomed(system, area);
    return m_next->drawChain(system, state, &moved, clip, link);
}

bool ZoomNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    ChainWalk walk(system);
    if (walk.tooDeep() || m_next == nullptr)
        return true;
    Rect moved = zoomed(system, rect);
    return m_next->updateChain(system, state, &moved, dt);
}

bool ZoomNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &z, "Z");
}

// DisableNode

void DisableNode::readEnabled(System* system)
{
    m_enabled = disableData == nullptr || disableData->getFloat(system) != 0.0f;
}

bool DisableNode::read(System* system, IStream* stream)
{
    bool done = Node::read(system, stream);
    readEnabled(system);
    return done;
}

void DisableNode::sendToLinks(System* system, NodeState*, Rect* rect, EventSender* sender)
{
    sender->deliver(system, &m_next, rect, &m_ownState);
}

bool DisableNode::drawChain(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    return drawChainInState(this, system, &m_ownState, area, clip, link);
}

bool DisableNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    readEnabled(system);
    m_ownState.update({.system = system,
                       .node = &m_next,
                       .rect = rect,
                       .dt = dt,
                       .pointerInside = state->isPointerInside(),
                       .parentEnabled = m_enabled && state->isEnabled()});
    return Node::updateChain(system, &m_ownState, rect, dt);
}

bool DisableNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &disableData, "Disable data");
}

// EditNode

namespace {

std::string textOf(System* system, Data* data)
{
    std::string text;
    for (int c; (c = data->getChar(system, static_cast<int>(text.size()))) != 0;)
        text.push_back(static_cast<char>(c));
    return text;
}

int clampedTo(int value, int high) { return value < 0 ? 0 : (value > high ? high : value); }

} // namespace

float EditNode::advance(System* system, int code) { return glyphAdvance(glyphMetrics(system, code, font)); }

void EditNode::adjustScroll(System* system, const Rect* rect)
{
    if (string == nullptr)
        return;
    std::string text = textOf(system, string);
    int length = static_cast<int>(text.size());
    m_cursor = clampedTo(m_cursor, length);
    m_scroll = clampedTo(m_scroll, length);
    if (m_cursor <= m_scroll) {
        m_scroll = m_cursor;
        return;
    }
    float room = rect->w;
    for (int i = m_cursor - 1; i >= m_scroll; --i) {
        room -= advance(system, static_cast<unsigned char>(text[i]));
        if (room <= 0) {
            m_scroll = i + 1;
            return;
        }
    }
}

bool EditNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    Node::update(system, state, rect, dt);
    m_blink += dt;
    if (m_blink >= c_blinkTime)
        m_blink = -c_blinkTime;
    return true;
}

bool EditNode::onButtonPress(System* system, Rect* rect, NodeState*, int button, int inputIndex, int)
{
    if (inputIndex != 1)
        return false;
    if (button == BTSelect) {
        if (m_editing) {
            m_editing = false;
            system->unlock();
            return false;
        }
        m_editing = true;
        system->lock();
    }
    if (!m_editing || string == nullptr)
        return false;
    std::string text = textOf(system, string);
    int length = static_cast<int>(text.size());
    m_cursor = clampedTo(m_cursor, length);
    bool changed = false;
    switch (button) {
    case BTLeftwards:
        if (m_cursor > 0)
            --m_cursor;
        break;
    case BTRightwards:
        if (m_cursor < length)
            ++m_cursor;
        break;
    case BTUpwards:
        if (m_cursor == length)
            text.push_back(' ');
        text[m_cursor] = static_cast<char>(static_cast<unsigned char>(text[m_cursor]) - 1);
        if (static_cast<unsigned char>(text[m_cursor]) < 32)
            text[m_cursor] = 'z';
        changed = true;
        break;
    case BTDownwards:
        if (m_cursor == length)
            text.push_back('@');
        text[m_cursor] = static_cast<char>(static_cast<unsigned char>(text[m_cursor]) + 1);
        if (static_cast<unsigned char>(text[m_cursor]) > 'z')
            text[m_cursor] = ' ';
        changed = true;
        break;
    case BTDelete:
        if (m_cursor < length) {
            text.erase(m_cursor, 1);
            changed = true;
        }
        break;
    case BTBackspace:
        if (m_cursor > 0) {
            text.erase(m_cursor - 1, 1);
            --m_cursor;
            changed = true;
        }
        break;
    default:
        break;
    }
    if (changed)
        string->setString(system, text.c_str());
    adjustScroll(system, rect);
    return true;
}

bool EditNode::onUnicodePress(System* system, Rect* rect, NodeState*, int character, int, int)
{
    if (!m_editing || string == nullptr)
        return false;
    std::string text = textOf(system, string);
    m_cursor = clampedTo(m_cursor, static_cast<int>(text.size()));
    text.insert(text.begin() + m_cursor, static_cast<char>(character & 0xff));
    string->setString(system, text.c_str());
    ++m_cursor;
    adjustScroll(system, rect);
    return true;
}

bool EditNode::draw(System* system, NodeState*, Rect* area, Rect*, EffectLink* link)
{
    if (string == nullptr)
        return false;
    std::string text = textOf(system, string);
    int length = static_cast<int>(text.size());
    m_cursor = clampedTo(m_cursor, length);
    m_scroll = clampedTo(m_scroll, length);
    float height = system->getFontHeight(font);
    bool cursorShown = m_editing && m_blink >= 0;
    float pen = area->x;
    float baseline = area->y + height;
    Rect clip = *area;
    // Over the glyphs' line, which a font may hang below the field's top.
    const float cursorTop = baseline - tallestGlyphOffset(system, font, text.substr(static_cast<size_t>(m_scroll)));
    auto drawCursor = [&] {
        Quad quad(Rect(pen, cursorTop, 2, height, area->z), nullptr);
        return drawThroughEffects(link, system, nullptr, &quad);
    };
    for (int i = m_scroll; i < length; ++i) {
        int c = static_cast<unsigned char>(text[i]);
        GlyphMetrics m = glyphMetrics(system, c, font);
        if (pen >= area->x + area->w)
            return true;
        Quad quad(Rect(pen, baseline - m.yOffset, m.width, m.height, area->z), &clip);
        if (!drawGlyphThroughEffects(link, system, c, font, i, &quad))
            return false;
        if (i == m_cursor && cursorShown)
            drawCursor();
        pen += m.before + m.width + m.after;
    }
    if (m_cursor == length && cursorShown)
        drawCursor();
    return true;
}

bool EditNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->font(system, &font, "Font") &&
           stream->data(system, &string, "String") &&
           stream->int_(&maxCharacters, "Max characters(-1 = no limit)");
}

} // namespace tovi::lumo
