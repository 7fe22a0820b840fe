/*
 * Object: the base of every framework class that lives in menus. It adds the
 * name (named classes keep a heap copy; the rest answer null), whether the
 * object has a file of its own, the hook that a System runs when the object
 * is created for it, and the field-streaming entry points.
 *
 * Every class streams its persistent fields in one operation, streamFields,
 * calling its base class's first. The four entry points (read, write,
 * visitRelease, visitRelink) all call it by default, so one field list
 * serves reading, writing, releasing and relinking.
 */
#pragma once

#include <type_traits>

#include "TwLumo/RuntimeObject.h"

namespace tovi::lumo {

class Object : public RuntimeObject {
    LUMO_CLASS(Object)
public:
    // Ends the object only: releases no field, frees no name, counts nothing.
    ~Object() override = default;

    virtual const char* getName() const { return nullptr; }
    // False for classes without a name.
    virtual bool setName(const char* name);
    // A named object that answers true is saved to a file of its own and
    // stored in other files only as a reference by path.
    virtual bool hasOwnFile() const { return false; }
    virtual bool isNameNode() const { return false; }
    // False rejects the object.
    virtual bool onCreate(System* system);
    virtual bool visitRelease(System* system, FieldStream* stream);
    virtual bool streamFields(System* system, FieldStream* stream);
    virtual bool read(System* system, IStream* stream);
    virtual bool write(System* system, OStream* stream);
    virtual bool visitRelink(System* system, FieldStream* stream);

    bool isKindOf(const ClassDescriptor* cls) const { return getClassDescriptor()->isKindOf(cls); }
};

// The heap copy of a name that named classes keep.
class ObjectName {
public:
    ObjectName() = default;
    explicit ObjectName(const char* name) { set(name); }
    ObjectName(const ObjectName&) = delete;
    ObjectName& operator=(const ObjectName&) = delete;
    ~ObjectName();

    const char* get() const { return m_name; }
    // Replaces the copy; false only when memory ran out.
    bool set(const char* name);

private:
    char* m_name = nullptr;
};

// release for slots of a derived class.
template <class T>
bool release(System* system, T** slot)
{
    static_assert(std::is_base_of_v<Object, T> && !std::is_same_v<Object, T>);
    Object* object = *slot;
    *slot = nullptr;
    return release(system, &object);
}

// The object as T when it is of T's class or derives from it, else null.
template <class T>
T* lumoCast(Object* object)
{
    return object != nullptr && object->isKindOf(T::classDescriptor()) ? static_cast<T*>(object) : nullptr;
}

} // namespace tovi::lumo
