/*
 * Holders of counted references.
 *
 * InterfacePtr<T> holds one interface reference and releases it when replaced
 * or destroyed; assign() takes over the caller's reference. RefPtr<T> is an
 * intrusive pointer: copying adds a reference, reset() adopts one, and
 * RefPtr<T>::share(p) adds one of its own to a pointer someone else holds.
 */
#pragma once

#include "Engine/Core/IBase.h"

namespace tovi::kov2 {

class IClassManager;
extern IClassManager* classManager;
IBase* createInstanceThroughRegistry(uint32_t classId, uint32_t iid);

template <class T>
class InterfacePtr {
public:
    InterfacePtr() = default;
    explicit InterfacePtr(T* p) : m_ptr(p) {}
    InterfacePtr(const InterfacePtr&) = delete;
    InterfacePtr& operator=(const InterfacePtr&) = delete;
    ~InterfacePtr() { release(); }

    // Takes over the caller's reference to p; the old one is released.
    void assign(T* p)
    {
        release();
        m_ptr = p;
    }

    int release()
    {
        if (m_ptr == nullptr)
            return 0;
        T* p = m_ptr;
        m_ptr = nullptr;
        return p->release();
    }

    // Replaces the held interface with a new instance of the class.
    bool createInstance(uint32_t classId)
    {
        release();
        m_ptr = static_cast<T*>(createInstanceThroughRegistry(classId, T::c_iid));
        return m_ptr != nullptr;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // Gives up the reference without releasing it.
    T* detach()
    {
        T* p = m_ptr;
        m_ptr = nullptr;
        return p;
    }
    // Address of the raw pointer, for singleton targets filled by the registry.
    T** address() { return &m_ptr; }

private:
    T* m_ptr = nullptr;
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    // Adopts the reference the caller holds.
    explicit RefPtr(T* p) : m_ptr(p) {}
    RefPtr(const RefPtr& other) : m_ptr(other.m_ptr)
    {
        if (m_ptr != nullptr)
            m_ptr->addRef();
    }
    RefPtr(RefPtr&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    // A holder of a reference of its own to p (null stays null).
    static RefPtr share(T* p)
    {
        if (p != nullptr)
            p->addRef();
        return RefPtr(p);
    }
    RefPtr& operator=(const RefPtr& other)
    {
        if (other.m_ptr != nullptr)
            other.m_ptr->addRef();
        reset(other.m_ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            reset(other.m_ptr);
            other.m_ptr = nullptr;
        }
        return *this;
    }
    ~RefPtr() { reset(nullptr); }

    void reset(T* p = nullptr)
    {
        T* old = m_ptr;
        m_ptr = p;
        if (old != nullptr)
            old->release();
    }
    // Drops the reference at once; the count the object's release answers
    // (0 when the object went, and for an empty holder).
    int release()
    {
        T* old = m_ptr;
        m_ptr = nullptr;
        return old != nullptr ? old->release() : 0;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

} // namespace tovi::kov2
