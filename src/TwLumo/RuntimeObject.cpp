/*
 * Keeps the global list of class descriptors and runs the life cycle of the objects they create.
 * Each descriptor links itself into the list, sorted by short name, when it is constructed;
 * lookups and totals walk that list. Creation goes from the descriptor through onConstruct,
 * counting and onCreate, and an object reaches the caller's slot only once the steps of the called
 * function have succeeded. Release runs the other way: owned fields first, then the count, then
 * destruction.
 */
#include "TwLumo/RuntimeObject.h"

#include <cmath>
#include <cstring>

#include "TwLumo/FieldStream.h"
#include "TwLumo/Node.h"
#include "TwLumo/Object.h"

namespace tovi::lumo {

int truncateToInt(float value)
{
    // NaN has to be caught first: it fails both range tests below, and converting it to int is
    // undefined.
    if (std::isnan(value))
        return 0;
    // As a float, 2147483647 rounds up to 2147483648, so the test catches everything from there
    // on. The next lower float, 2147483520, still fits an int.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

ClassDescriptor* RuntimeObject::classDescriptor()
{
    // Written out by hand because the root has no base getter to give the class macro.
    static ClassDescriptorOf<RuntimeObject> descriptor("RuntimeObject", nullptr);
    return &descriptor;
}

// Calling the getter during static initialisation constructs the descriptor, which lists the class
// before it is first used.
[[maybe_unused]] static const bool c_lumoListedRuntimeObject = (RuntimeObject::classDescriptor() != nullptr);

// A function-local static, so that descriptors built by static initialisers
// of any file find the list in a valid state.
ClassDescriptor*& ClassDescriptor::listHead()
{
    static ClassDescriptor* head = nullptr;
    return head;
}

ClassDescriptor::ClassDescriptor(const char* fullName) : m_fullName(fullName)
{
    // For "tovi::lumo::TextNode" the last colon is at index 11, so the short name starts at 12; a
    // name without a colon is its own short name. Only the pointer is kept, so the string must
    // outlive the descriptor.
    const char* colon = std::strrchr(fullName, ':');
    m_shortNameOffset = colon != nullptr ? static_cast<int>(colon - fullName) + 1 : 0;
    // After the last entry whose short name sorts at or before ours: equal
    // short names keep their construction order.
    ClassDescriptor* after = nullptr;
    for (ClassDescriptor* entry = listHead(); entry != nullptr; entry = entry->m_next) {
        if (std::strcmp(getShortName(), entry->getShortName()) < 0)
            break;
        after = entry;
    }
    if (after == nullptr) {
        m_next = listHead();
        listHead() = this;
    } else {
        m_next = after->m_next;
        after->m_next = this;
    }
}

bool ClassDescriptor::isKindOf(const ClassDescriptor* base) const
{
    // A null base matches every class, which lets firstClass and nextClass walk the whole list
    // when given null.
    if (base == nullptr)
        return true;
    for (const ClassDescriptor* cls = this; cls != nullptr; cls = cls->getBaseClass())
        if (cls == base)
            return true;
    return false;
}

bool ClassDescriptor::isKindOf(const char* fullName) const
{
    for (const ClassDescriptor* cls = this; cls != nullptr; cls = cls->getBaseClass())
        if (std::strcmp(cls->m_fullName, fullName) == 0)
            return true;
    return false;
}

bool ClassDescriptor::isRegistered() const
{
    for (ClassDescriptor* entry = listHead(); entry != nullptr; entry = entry->m_next)
        if (entry == this)
            return true;
    return false;
}

ClassDescriptor* ClassDescriptor::findClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Full names get a complete pass of their own, so an exact match wins over a short name that
    // comes earlier in the list. Among equal short names, the class constructed first is found.
    for (ClassDescriptor* entry = listHead(); entry != nullptr; entry = entry->m_next)
        if (std::strcmp(entry->m_fullName, name) == 0)
            return entry;
    for (ClassDescriptor* entry = listHead(); entry != nullptr; entry = entry->m_next)
        if (std::strcmp(entry->getShortName(), name) == 0)
            return entry;
    return nullptr;
}

ClassDescriptor* ClassDescriptor::firstClass(const ClassDescriptor* base)
{
    ClassDescriptor* head = listHead();
    // The head is tested here because nextClass starts at the entry after its own.
    if (head == nullptr || head->isKindOf(base))
        return head;
    return head->nextClass(base);
}

ClassDescriptor* ClassDescriptor::nextClass(const ClassDescriptor* base) const
{
    for (ClassDescriptor* entry = m_next; entry != nullptr; entry = entry->m_next)
        if (entry->isKindOf(base))
            return entry;
    return nullptr;
}

int ClassDescriptor::totalInstanceCount()
{
    int total = 0;
    // Each count covers objects of exactly that class, not of derived ones, so the sum counts no
    // object twice.
    for (ClassDescriptor* entry = listHead(); entry != nullptr; entry = entry->m_next)
        total += entry->getInstanceCount();
    return total;
}

int ClassDescriptor::totalInstanceMemory()
{
    int total = 0;
    for (ClassDescriptor* entry = listHead(); entry != nullptr; entry = entry->m_next)
        total += entry->getInstanceCount() * entry->getInstanceSize();
    return total;
}

bool releaseRef(RuntimeObject** slot)
{
    RuntimeObject* object = *slot;
    *slot = nullptr;
    if (object == nullptr)
        return true;
    // A refusing object lives on and stays counted, though the caller's slot is already empty.
    if (!object->canDestroy())
        return false;
    // The count is lowered first, as the object is needed to find its descriptor and destroy()
    // normally deletes it.
    object->getClassDescriptor()->instanceDestroyed();
    object->destroy();
    return true;
}

bool createInstance(RuntimeObject** slot, const ClassDescriptor* cls)
{
    releaseRef(slot);
    if (cls == nullptr)
        return false;
    RuntimeObject* object = cls->create();
    if (object == nullptr)
        return false;
    if (!object->onConstruct()) {
        // Not counted yet: destroyed without touching the count.
        object->destroy();
        return false;
    }
    *slot = object;
    object->getClassDescriptor()->instanceCreated();
    return true;
}

bool createObject(System* system, Object** slot, const ClassDescriptor* cls)
{
    // The old object goes before the class is checked, so after any failure the slot is empty.
    release(system, slot);
    if (cls == nullptr || !cls->isKindOf(Object::classDescriptor()))
        return false;
    RuntimeObject* instance = nullptr;
    if (!createInstance(&instance, cls))
        return false;
    Object* object = static_cast<Object*>(instance);
    if (!object->onCreate(system)) {
        // A full release rather than releaseRef, so that fields onCreate had already filled are
        // released too.
        release(system, &object);
        return false;
    }
    *slot = object;
    return true;
}

bool createNode(System* system, Node** slot, const ClassDescriptor* cls)
{
    // Unlike in createObject, a class of the wrong kind leaves the slot's present node in place.
    if (cls == nullptr || !cls->isKindOf(Node::classDescriptor()))
        return false;
    Object* object = *slot;
    *slot = nullptr;
    bool made = createObject(system, &object, cls);
    *slot = static_cast<Node*>(object);
    return made;
}

bool adoptObject(System* system, Object** slot, Object* obj)
{
    release(system, slot);
    if (obj == nullptr)
        return false;
    // Counted before onCreate, because the release after a refusal lowers the count again. The
    // object must therefore not have been counted already.
    obj->getClassDescriptor()->instanceCreated();
    if (!obj->onCreate(system)) {
        release(system, &obj);
        return false;
    }
    *slot = obj;
    return true;
}

bool release(System* system, Object** slot)
{
    Object* object = *slot;
    *slot = nullptr;
    // The name decides ownership at the moment of release, so an object that has gained a name is
    // left to the node tree.
    if (object == nullptr || object->getName() != nullptr)
        return true;
    ReleaseVisitor visitor(false);
    // The fields must be visited while the object still exists. The result reports only this
    // visit, not whether canDestroy agreed.
    bool released = object->visitRelease(system, &visitor);
    RuntimeObject* instance = object;
    releaseRef(&instance);
    return released;
}

} // namespace tovi::lumo
