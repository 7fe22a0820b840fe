/*
 * ObjectList: the value of list fields ("Node list", "Action list", "Data
 * list"): a doubly linked list of elements, each holding one object of the
 * list's element class. In streams a list is its object records followed by
 * one empty record. The list owns its elements and the unnamed objects in
 * them; clear releases those.
 */
#pragma once

#include "TwLumo/Lumo.h"

namespace tovi::lumo {

class ObjectList {
public:
    struct Element {
        Element* next = nullptr;
        Element* previous = nullptr;
        Object* object = nullptr;
    };

    explicit ObjectList(const ClassDescriptor* elementClass);
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    // Frees the elements only: their objects are released by clear.
    virtual ~ObjectList();

    // Releases every element's object and frees the elements.
    void clear(System* system);
    Element* firstElement() const { return m_first; }
    Element* lastElement() const { return m_last; }
    Element* nextElement(const Element* element) const { return element != nullptr ? element->next : nullptr; }
    Element* previousElement(const Element* element) const { return element != nullptr ? element->previous : nullptr; }
    int count() const;
    // Steps from the first element to a member (null: 0).
    int stepsTo(const Element* element) const;
    // Following elements up to the first one without an object.
    int countAfter(const Element* element) const;
    Object* objectOf(const Element* element) const { return element != nullptr ? element->object : nullptr; }
    bool setObject(Element* element, Object* object);
    Object* objectAt(int index) const { return objectOf(elementAt(index)); }
    // -1 when absent or null.
    int indexOf(const Element* element) const;
    // Null beyond the end and for a negative index.
    Element* elementAt(int index) const;
    Element* findElement(const Object* object) const;
    const ClassDescriptor* getElementClass() const { return m_elementClass; }
    // Refuses null and objects that are not of the element class.
    bool append(System* system, Object* object);
    // A null element appends.
    bool insertBefore(System* system, Element* element, Object* object);
    // Unlinks and frees the element, not its object; the current element
    // falls back to the first.
    void remove(System* system, Element* element);
    // "<empty>", the object's name or its class's short name.
    const char* labelOf(System* system, const Element* element) const;
    // Records until one yields no object; each object read is appended (one
    // of the wrong class is released).
    bool readFrom(System* system, IStream* stream);
    bool writeTo(System* system, OStream* stream);

    Element* current() const { return m_current; }
    void setCurrent(Element* element) { m_current = element; }

private:
    bool accepts(const Object* object) const;

    Element* m_first = nullptr;
    Element* m_last = nullptr;
    Element* m_current = nullptr;
    const ClassDescriptor* m_elementClass;
};

} // namespace tovi::lumo
