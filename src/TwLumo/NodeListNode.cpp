#include "TwLumo/NodeListNode.h"

#include <cstdlib>

#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(NodeListNode, Node, "tovi::lumo::NodeListNode")
LUMO_DEFINE_CLASS(ScaleNode, Node, "tovi::lumo::ScaleNode")
LUMO_DEFINE_CLASS(LocaleStringData, StringData, "tovi::lumo::LocaleStringData")

// NodeListNode

NodeListNode::NodeListNode() : list(Node::classDescriptor()) {}

template <class Visit>
void NodeListNode::forEachRow(const Rect& area, Visit visit)
{
    float y = area.y;
    for (ObjectList::Element* e = list.firstElement(); e != nullptr; e = list.nextElement(e)) {
        Node* node = static_cast<Node*>(list.objectOf(e));
        Rect row(area.x, y, area.w, itemHeight, 0);
        NodeState state;
        if (e == list.current()) {
            state.setTarget(3, true);
            state.current = 3;
        }
        if (node != nullptr)
            visit(node, e == list.current(), &row, &state);
        y += itemHeight;
    }
}

bool NodeListNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    forEachRow(*area, [&](Node* node, bool, Rect* row, NodeState* state) {
        node->drawChain(system, state, row, clip, link);
    });
    return true;
}

bool NodeListNode::update(System* system, NodeState*, Rect* rect, float dt)
{
    forEachRow(*rect, [&](Node* node, bool current, Rect* row, NodeState* state) {
        if (current && system->getLockCount() == 0)
            state->setFocus(true);
        node->updateChain(system, state, row, dt);
    });
    return true;
}

bool NodeListNode::onButtonPress(System* system, Rect* rect, NodeState* state, int button, int, int)
{
    ObjectList::Element* current = list.current();
    if (button == BTSelect && current != nullptr) {
        auto* node = static_cast<Node*>(list.objectOf(current));
        if (node == nullptr)
            return false;
        EventRecord press;
        press.type = ETButtonPress;
        press.code = BTSelect;
        press.repeat = 1;
        return node->handleEvent(system, rect, state, &press);
    }
    if (button == BTUpwards || button == BTDownwards) {
        ObjectList::Element* moved =
            button == BTUpwards ? list.previousElement(current) : list.nextElement(current);
        if (moved != nullptr) {
            list.setCurrent(moved);
            if (auto* node = static_cast<Node*>(list.objectOf(moved)))
                node->onGainFocus(system, rect, state);
        }
    }
    if (index != nullptr)
        index->setFloat(system, static_cast<float>(list.indexOf(list.current())));
    return false;
}

bool NodeListNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->list(system, &list, "Node list") &&
           stream->data(system, &index, "Index") && stream->float_(&itemHeight, "Item height") &&
           stream->sound(system, &selectSound, "Select sound") && stream->sound(system, &upDownSound, "Up down sound");
}

// ScaleNode

Rect ScaleNode::scaled(System* system, const Rect& rect) const
{
    float w = widthScale != nullptr ? widthScale->getFloat(system) : 1.0f;
    float h = heightScale != nullptr ? heightScale->getFloat(system) : 1.0f;
    return Rect(rect.x, rect.y, rect.w * w, rect.h * h, 0);
}

void ScaleNode::sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender)
{
    Rect r = scaled(system, *rect);
    sender->deliver(system, &m_next, &r, state);
}

bool ScaleNode::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    ChainWalk walk(system);
    if (walk.tooDeep() || m_next == nullptr)
        return false;
    Rect r = scaled(system, *area);
    return m_next->drawChain(system, state, &r, clip, link);
}

bool ScaleNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    ChainWalk walk(system);
    if (walk.tooDeep() || m_next == nullptr)
        return true;
    Rect r = scaled(system, *rect);
    return m_next->updateChain(system, state, &r, dt);
}

bool ScaleNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &widthScale, "Width scale") &&
           stream->data(system, &heightScale, "Height scale");
}

// LocaleStringData

bool LocaleStringData::setFloat(System*, float value)
{
    textId = truncateToInt(value + 0.5f);
    m_loaded = false;
    return true;
}

bool LocaleStringData::setString(System* system, const char* text)
{
    return setFloat(system, text != nullptr ? std::strtof(text, nullptr) : 0.0f);
}

int LocaleStringData::getChar(System* system, int position)
{
    if (!m_loaded) {
        m_loaded = true;
        m_text = system != nullptr ? system->getLocaleString(textId) : std::u16string();
    }
    if (position < 0 || position >= static_cast<int>(m_text.size()))
        return 0;
    return m_text[position];
}

bool LocaleStringData::streamFields(System* system, FieldStream* stream)
{
    return Object::streamFields(system, stream) && stream->int_(&textId, "Int");
}

} // namespace tovi::lumo
