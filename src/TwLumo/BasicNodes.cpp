#include "TwLumo/BasicNodes.h"

#include <algorithm>
#include <cmath>

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/FocusNode.h"
#include "TwLumo/Style.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TextNode, Node, "tovi::lumo::TextNode")
LUMO_DEFINE_CLASS(PictureNode, Node, "tovi::lumo::PictureNode")
LUMO_DEFINE_CLASS(SplitNode, Node, "tovi::lumo::SplitNode")
LUMO_DEFINE_CLASS(SliderNode, Node, "tovi::lumo::SliderNode")

bool TextNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    drawStyledData(system, style, area, clip, link, string, 0);
    return true;
}

bool TextNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &string, "String") &&
           stream->style(system, &style, "Style");
}

bool PictureNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    Quad quad(*area, clip);
    return drawThroughEffects(link, system, picture, &quad);
}

bool PictureNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->picture(system, &picture, "Picture");
}

// SplitNode

Node** SplitNode::getLinkField(int index) { return index == 1 ? &splitNode : &m_next; }

void SplitNode::setLink(int index, Node* node) { *getLinkField(index) = node; }

void SplitNode::sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender)
{
    sender->deliverToChild(system, &splitNode, rect, state);
    sender->deliver(system, &m_next, rect, state);
}

bool SplitNode::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    ChainWalk walk(system);
    if (walk.tooDeep())
        return false;
    if (splitNode != nullptr)
        splitNode->drawChain(system, state, area, clip, link);
    return Node::drawChain(system, state, area, clip, link);
}

bool SplitNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    ChainWalk walk(system);
    if (walk.tooDeep())
        return true;
    if (splitNode != nullptr && !splitNode->updateChain(system, state, rect, dt))
        return false;
    return Node::updateChain(system, state, rect, dt);
}

void SplitNode::resetChain() { resetBranchAndChain(splitNode); }

bool SplitNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->node(system, &splitNode, "Split node");
}

// SliderNode

Node** SliderNode::getLinkField(int index) { return index == 1 ? &cursorNode : &m_next; }

void SliderNode::setLink(int index, Node* node) { *getLinkField(index) = node; }

float SliderNode::knobLength(float trackWidth) const
{
    return trackWidth * numberVisible / std::fabs(maximumValue - minimumValue);
}

bool SliderNode::valid(float trackWidth) const
{
    float range = maximumValue - minimumValue;
    float knob = knobLength(trackWidth);
    return std::isfinite(trackWidth) && std::isfinite(range) && range != 0 && std::isfinite(knob) && knob > 0 &&
           knob < trackWidth;
}

Rect SliderNode::knobRect(const Rect& rect) const
{
    float knob = knobLength(rect.w);
    Rect r = rect;
    r.x += m_position;
    r.w = std::isfinite(knob) && knob >= 0 ? std::min(knob, rect.w) : rect.w;
    return r;
}

void SliderNode::followValue(System* system, const Rect& rect)
{
    if (data == nullptr)
        return;
    if (!valid(rect.w)) {
        m_position = 0;
        return;
    }
    float knob = knobLength(rect.w);
    float position = (data->getFloat(system) - minimumValue) * (rect.w - knob) / (maximumValue - minimumValue);
    m_position = std::isfinite(position) ? position : 0.0f;
}

// Pages the knob towards the pointer at c (a knob length at a time), in
// closed form: the steps of a tiny knob on a wide track would not end.
void SliderNode::page(float c, float trackWidth)
{
    float knob = knobLength(trackWidth);
    if (m_grab < 0) {
        float steps = std::ceil(-m_grab / knob);
        if (m_position - steps * knob < 0) {
            m_position = 0;
            m_grab = c;
        } else {
            m_position -= steps * knob;
            m_grab += steps * knob;
        }
    }
    if (knob < m_grab) {
        float steps = std::ceil(m_grab / knob - 1.0f);
        if (m_position + steps * knob + knob >= trackWidth) {
            m_position = trackWidth - knob;
            m_grab = c - (trackWidth - knob);
        } else {
            m_position += steps * knob;
            m_grab -= steps * knob;
        }
    }
}

bool SliderNode::update(System* system, NodeState* state, Rect* rect, float)
{
    if (data == nullptr)
        return true;
    bool held = system->getLockCount() != 0 && state->hasFocus();
    if (!held) {
        followValue(system, *rect);
        return true;
    }
    if (!valid(rect->w)) {
        m_position = 0;
        return true;
    }
    // The pointer held inside the track.
    float pointer = std::clamp(system->getPointerPosition()[0], rect->x, rect->x + rect->w);
    float knob = knobLength(rect->w);
    m_position = std::clamp(pointer - rect->x - m_grab, 0.0f, rect->w - knob);
    data->setFloat(system, minimumValue + m_position * (maximumValue - minimumValue) / (rect->w - knob));
    return true;
}

bool SliderNode::onButtonPress(System* system, Rect* rect, NodeState* state, int button, int, int repeat)
{
    bool held = system->getLockCount() != 0 && state->hasFocus();
    if (held || button != BTSelect || repeat != 1)
        return false;
    if (!m_holdsLock) {
        system->lock();
        m_holdsLock = true;
    }
    // A pointer beyond the track's ends pages as if at the end.
    float c = std::clamp(system->getPointerPosition()[0] - rect->x, 0.0f, std::max(rect->w, 0.0f));
    m_grab = c - m_position;
    if (valid(rect->w))
        page(c, rect->w);
    update(system, state, rect, 0);
    return true;
}

bool SliderNode::letGo(System* system, const Rect& rect, int button)
{
    if (button != BTSelect)
        return false;
    // Only the lock this slider took: a release after a press elsewhere
    // must not unlock what another node holds.
    if (m_holdsLock) {
        system->unlock();
        m_holdsLock = false;
    }
    followValue(system, rect);
    return false;
}

bool SliderNode::onButtonRelease(System* system, Rect* rect, NodeState*, int button, int)
{
    return letGo(system, *rect, button);
}

bool SliderNode::onButtonReleaseOutside(System* system, Rect* rect, NodeState*, int button, int)
{
    return letGo(system, *rect, button);
}

void SliderNode::sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender)
{
    Rect knob = knobRect(*rect);
    sender->deliverToChild(system, &cursorNode, &knob, &m_ownState);
    sender->deliver(system, &m_next, rect, state);
}

bool SliderNode::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    ChainWalk walk(system);
    if (walk.tooDeep())
        return false;
    if (cursorNode != nullptr) {
        Rect knob = knobRect(*area);
        EffectLink own = stateLink(link, m_ownState);
        cursorNode->drawChain(system, &m_ownState, &knob, clip, link != nullptr && link->effect != nullptr ? &own : link);
    }
    return Node::drawChain(system, state, area, clip, link);
}

bool SliderNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    ChainWalk walk(system);
    if (walk.tooDeep())
        return true;
    Rect knob = knobRect(*rect);
    m_ownState.update({.system = system,
                       .node = &cursorNode,
                       .rect = &knob,
                       .dt = dt,
                       .pointerInside = state->isPointerInside() && pointerInRect(system, knob),
                       .parentEnabled = state->isEnabled()});
    if (cursorNode != nullptr && !cursorNode->updateChain(system, &m_ownState, &knob, dt))
        return false;
    return Node::updateChain(system, state, rect, dt);
}

bool SliderNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->node(system, &cursorNode, "Cursor node") &&
           stream->data(system, &data, "Data") && stream->float_(&minimumValue, "Minimum value") &&
           stream->float_(&maximumValue, "Maximum value") && stream->float_(&numberVisible, "Number visible");
}

} // namespace tovi::lumo
