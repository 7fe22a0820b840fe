/*
 * The root of every engine interface. Objects are reference counted: a new
 * object starts with one reference owned by its creator, release() deletes it
 * at zero. queryInterface() hands out another interface of the same object
 * without adding a reference; id 1 always answers with IBase itself.
 *
 * Implementations usually derive from RefCounted<Interfaces...>, which supplies
 * the counting and answers the ids of the listed interfaces. An interface that
 * derives from another one names it as `using ParentInterface = ...;`; the
 * ids of such parents are answered with the table of the listed interface.
 */
#pragma once

#include <cstdint>
#include <type_traits>

namespace tovi::kov2 {

class IBase {
public:
    static constexpr uint32_t c_iid = 1;

    virtual int addRef() = 0;
    virtual int release() = 0;
    virtual IBase* queryInterface(uint32_t iid) = 0;

protected:
    ~IBase() = default;
};

// Casts the result of queryInterface to the interface asked for.
template <class T>
T* queryInterfaceAs(IBase* object)
{
    if (object == nullptr)
        return nullptr;
    return static_cast<T*>(object->queryInterface(T::c_iid));
}

// True when iid names T or one of the parents T declares. Every interface
// in a chain declares its own ParentInterface (an inherited one would skip
// a link).
template <class T>
constexpr bool answersInterface(uint32_t iid)
{
    if (iid == T::c_iid)
        return true;
    if constexpr (requires { typename T::ParentInterface; }) {
        static_assert(std::is_base_of_v<typename T::ParentInterface, T>);
        return answersInterface<typename T::ParentInterface>(iid);
    }
    return false;
}

// Reference counting and queryInterface for a class implementing the given
// interfaces. Each interface derives from IBase and declares c_iid. An id
// several tables answer (a shared parent) goes to the first listed.
template <class First, class... Rest>
class RefCounted : public First, public Rest... {
public:
    int addRef() override { return ++m_refCount; }

    int release() override
    {
        int count = --m_refCount;
        if (count <= 0) {
            delete this;
            return 0;
        }
        return count;
    }

    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IBase::c_iid)
            return static_cast<IBase*>(static_cast<First*>(this));
        if (answersInterface<First>(iid))
            return asBase<First>();
        IBase* found = nullptr;
        ((found == nullptr && answersInterface<Rest>(iid) ? (void)(found = asBase<Rest>()) : (void)0), ...);
        return found;
    }

    int getRefCount() const { return m_refCount; }

protected:
    virtual ~RefCounted() = default;

    template <class T>
    IBase* asBase()
    {
        return static_cast<IBase*>(static_cast<T*>(this));
    }

    int m_refCount = 1;
};

} // namespace tovi::kov2
