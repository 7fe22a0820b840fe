#include "TwLumo/ObjectList.h"

#include "TwLumo/FieldStream.h"
#include "TwLumo/Object.h"

namespace tovi::lumo {

ObjectList::ObjectList(const ClassDescriptor* elementClass) : m_elementClass(elementClass) {}

ObjectList::~ObjectList()
{
    while (m_first != nullptr) {
        Element* next = m_first->next;
        delete m_first;
        m_first = next;
    }
}

void ObjectList::clear(System* system)
{
    while (m_first != nullptr) {
        Element* next = m_first->next;
        release(system, &m_first->object);
        delete m_first;
        m_first = next;
    }
    m_last = nullptr;
    m_current = nullptr;
}

int ObjectList::count() const
{
    int n = 0;
    for (const Element* e = m_first; e != nullptr; e = e->next)
        ++n;
    return n;
}

int ObjectList::stepsTo(const Element* element) const
{
    int index = indexOf(element);
    return index >= 0 ? index : 0;
}

int ObjectList::countAfter(const Element* element) const
{
    int n = 0;
    for (const Element* e = element != nullptr ? element->next : nullptr; e != nullptr && e->object != nullptr; e = e->next)
        ++n;
    return n;
}

bool ObjectList::setObject(Element* element, Object* object)
{
    if (element == nullptr || !accepts(object))
        return false;
    element->object = object;
    return true;
}

int ObjectList::indexOf(const Element* element) const
{
    int index = 0;
    for (const Element* e = m_first; e != nullptr; e = e->next, ++index)
        if (e == element)
            return index;
    return -1;
}

ObjectList::Element* ObjectList::elementAt(int index) const
{
    if (index < 0)
        return nullptr;
    Element* e = m_first;
    for (; e != nullptr && index > 0; --index)
        e = e->next;
    return e;
}

ObjectList::Element* ObjectList::findElement(const Object* object) const
{
    for (Element* e = m_first; e != nullptr; e = e->next)
        if (e->object == object)
            return e;
    return nullptr;
}

bool ObjectList::accepts(const Object* object) const
{
    return object != nullptr && object->isKindOf(m_elementClass);
}

bool ObjectList::append(System* system, Object* object) { return insertBefore(system, nullptr, object); }

bool ObjectList::insertBefore(System*, Element* element, Object* object)
{
    if (!accepts(object))
        return false;
    Element* added = new (std::nothrow) Element;
    if (added == nullptr)
        return false;
    added->object = object;
    if (element == nullptr) {
        added->previous = m_last;
        if (m_last != nullptr)
            m_last->next = added;
        else
            m_first = added;
        m_last = added;
    } else {
        added->next = element;
        added->previous = element->previous;
        if (element->previous != nullptr)
            element->previous->next = added;
        else
            m_first = added;
        element->previous = added;
    }
    return true;
}

void ObjectList::remove(System*, Element* element)
{
    if (element == nullptr || indexOf(element) < 0)
        return;
    if (element->previous != nullptr)
        element->previous->next = element->next;
    else
        m_first = element->next;
    if (element->next != nullptr)
        element->next->previous = element->previous;
    else
        m_last = element->previous;
    delete element;
    m_current = m_first;
}

const char* ObjectList::labelOf(System*, const Element* element) const
{
    if (element == nullptr || element->object == nullptr)
        return "<empty>";
    if (element->object->getName() != nullptr)
        return element->object->getName();
    return element->object->getClassDescriptor()->getShortName();
}

bool ObjectList::readFrom(System* system, IStream* stream)
{
    bool read = true;
    for (;;) {
        Object* object = nullptr;
        if (!readObjectRecord(system, &object, stream)) {
            release(system, &object);
            read = false;
            break;
        }
        if (object == nullptr)
            break;
        if (!append(system, object))
            release(system, &object);
    }
    m_current = m_first;
    return read;
}

bool ObjectList::writeTo(System* system, OStream* stream)
{
    for (Element* e = m_first; e != nullptr && e->object != nullptr; e = e->next)
        if (!writeObjectRecord(system, &e->object, stream))
            return false;
    Object* end = nullptr;
    return writeObjectRecord(system, &end, stream);
}

} // namespace tovi::lumo
