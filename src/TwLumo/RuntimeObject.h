/*
 * The framework's object model: every class derives from RuntimeObject and
 * has one ClassDescriptor, a static record with the class's full name
 * ("tovi::lumo::TextNode"), its short name (after the last ':'), its base
 * class, a way to create an instance and a count of live instances. Menu
 * files name classes by full name; loading looks the name up in the global
 * class list (findClass) and lets the descriptor create the instance.
 *
 * A class declares itself with LUMO_CLASS(Class) in its body and defines its
 * descriptor with LUMO_DEFINE_CLASS(Class, Base, "tovi::lumo::Class") in its
 * source file; the definition also lists the class at program start, so the
 * class is known before the first file is read:
 *
 *     class TextNode : public Node { LUMO_CLASS(TextNode) ... };
 *     LUMO_DEFINE_CLASS(TextNode, Node, "tovi::lumo::TextNode")
 *
 * Objects are created, counted and released through the lifetime operations
 * below, which take the address of the slot that holds the object so they can
 * clear it. An object owns the unnamed objects in its fields; named objects
 * belong to the System's node tree.
 */
#pragma once

#include <new>

#include "TwLumo/Lumo.h"

namespace tovi::lumo {

class RuntimeObject {
public:
    RuntimeObject() = default;
    RuntimeObject(const RuntimeObject&) = delete;
    RuntimeObject& operator=(const RuntimeObject&) = delete;
    virtual ~RuntimeObject() = default;

    // The descriptor of the root class, "RuntimeObject".
    static ClassDescriptor* classDescriptor();
    // The descriptor of the dynamic class.
    virtual ClassDescriptor* getClassDescriptor() const { return classDescriptor(); }
    // Bytes of the instance, for statistics.
    virtual int getSize() const { return static_cast<int>(sizeof(RuntimeObject)); }
    virtual void destroy() { delete this; }
    // Asked right after a descriptor created the instance; false discards it.
    virtual bool onConstruct() { return true; }
    // Asked before releaseRef destroys the instance.
    virtual bool canDestroy() { return true; }
};

class ClassDescriptor {
public:
    explicit ClassDescriptor(const char* fullName);
    ClassDescriptor(const ClassDescriptor&) = delete;
    ClassDescriptor& operator=(const ClassDescriptor&) = delete;
    virtual ~ClassDescriptor() = default;

    // Null for the root.
    virtual ClassDescriptor* getBaseClass() const = 0;
    // A new instance, or null when memory ran out.
    virtual RuntimeObject* create() const = 0;
    // A help text, or null.
    virtual const char* getDescription() const { return nullptr; }
    virtual void instanceCreated() = 0;
    virtual void instanceDestroyed() = 0;
    virtual int getInstanceCount() const = 0;
    virtual int getInstanceSize() const = 0;

    const char* getFullName() const { return m_fullName; }
    const char* getShortName() const { return m_fullName + m_shortNameOffset; }
    ClassDescriptor* getNext() const { return m_next; }

    // True for a null base, for this class and for every class it derives from.
    bool isKindOf(const ClassDescriptor* base) const;
    bool isKindOf(const char* fullName) const;
    bool isRegistered() const;
    // The next class in list order that is a kind of base, or null.
    ClassDescriptor* nextClass(const ClassDescriptor* base) const;

    // A full name first, then a short name; null when neither is known.
    static ClassDescriptor* findClass(const char* name);
    // The first class in list order (ascending short name) that is a kind of base.
    static ClassDescriptor* firstClass(const ClassDescriptor* base);
    static int totalInstanceCount();
    static int totalInstanceMemory();

private:
    static ClassDescriptor*& listHead();

    ClassDescriptor* m_next = nullptr;
    const char* m_fullName;
    int m_shortNameOffset = 0;
};

// The descriptor of one class: its count is the class's own.
template <class T>
class ClassDescriptorOf final : public ClassDescriptor {
public:
    using BaseGetter = ClassDescriptor* (*)();

    ClassDescriptorOf(const char* fullName, BaseGetter base, const char* description = nullptr)
        : ClassDescriptor(fullName), m_base(base), m_description(description)
    {
    }

    ClassDescriptor* getBaseClass() const override { return m_base != nullptr ? m_base() : nullptr; }
    RuntimeObject* create() const override { return new (std::nothrow) T(); }
    const char* getDescription() const override { return m_description; }
    void instanceCreated() override { ++m_count; }
    void instanceDestroyed() override { --m_count; }
    int getInstanceCount() const override { return m_count; }
    int getInstanceSize() const override { return static_cast<int>(sizeof(T)); }

private:
    BaseGetter m_base;
    const char* m_description;
    int m_count = 0;
};

#define LUMO_CLASS(Class)                                                                          \
public:                                                                                            \
    static ::tovi::lumo::ClassDescriptor* classDescriptor();                                       \
    ::tovi::lumo::ClassDescriptor* getClassDescriptor() const override { return classDescriptor(); } \
    int getSize() const override { return static_cast<int>(sizeof(Class)); }

#define LUMO_DEFINE_CLASS_DESCRIBED(Class, Base, FullName, Description)                                     \
    ::tovi::lumo::ClassDescriptor* Class::classDescriptor()                                                \
    {                                                                                                      \
        static ::tovi::lumo::ClassDescriptorOf<Class> descriptor(FullName, &Base::classDescriptor, Description); \
        return &descriptor;                                                                                \
    }                                                                                                      \
    [[maybe_unused]] static const bool c_lumoListed##Class = (Class::classDescriptor() != nullptr);

#define LUMO_DEFINE_CLASS(Class, Base, FullName) LUMO_DEFINE_CLASS_DESCRIBED(Class, Base, FullName, nullptr)

// Object lifetime. Each takes the slot that holds (or will hold) the object.
// A null slot content answers true; the slot is cleared either way. Destroys
// the object when canDestroy agrees (lowering its class's count).
bool releaseRef(RuntimeObject** slot);
// Releases the slot, then creates an instance of cls into it and counts it.
bool createInstance(RuntimeObject** slot, const ClassDescriptor* cls);
// createInstance, then onCreate; an object that refuses is released.
bool createObject(System* system, Object** slot, const ClassDescriptor* cls);
// createObject for a kind of Node only.
bool createNode(System* system, Node** slot, const ClassDescriptor* cls);
// Counts an object made elsewhere and runs its onCreate; false releases it.
bool adoptObject(System* system, Object** slot, Object* obj);
// Releases an owned object: a named one is only unlinked (it belongs to the
// node tree), an unnamed one has its own owned objects released, depth
// first, and is destroyed. False only when releasing a field failed.
bool release(System* system, Object** slot);

} // namespace tovi::lumo
