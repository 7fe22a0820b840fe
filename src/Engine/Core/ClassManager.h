/*
 * The class registry. Each module lists its classes (class id, dotted class
 * identifier, factory) and the singletons it wants; the registry collects
 * them at start-up, creates objects by class id, by identifier (ignoring
 * letter case) or by an interface's default class, and fills the declared
 * singleton pointers. The first registration of an id or identifier wins.
 *
 * Reached through the global pointer classManager, which exists from static
 * initialisation on.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"

namespace tovi::kov2 {

class IModule;

// Creates one object and returns the interface asked for, or null. Refuses an
// outer object.
using ClassFactory = IBase* (*)(uint32_t iid, IBase* outer);

struct ClassInfo {
    ClassInfo(uint32_t id, std::string identifier, ClassFactory create)
        : classId(id), classIdentifier(std::move(identifier)), factory(create)
    {
    }
    uint32_t classId;
    std::string classIdentifier;
    ClassFactory factory;
};

// The global interface pointer a singleton is created into, made from the
// pointer itself so that the registry hands the object over, and takes it
// back, as the pointer's own interface type (a pointer to an interface of
// IBase):
//
//     singletons.push_back({"Renderer", &rend::renderer, IRenderer::c_iid, classId});
class SingletonSlot {
public:
    SingletonSlot() = default;
    template <class T>
    SingletonSlot(T** global) : m_global(global), m_read(&readAs<T>), m_write(&writeAs<T>)
    {
    }

    // The object the pointer holds; null for an empty slot.
    IBase* get() const { return m_global != nullptr ? m_read(m_global) : nullptr; }
    // Stores an object made for the pointer's interface (or null).
    void set(IBase* object) const
    {
        if (m_global != nullptr)
            m_write(m_global, object);
    }
    const void* global() const { return m_global; }
    explicit operator bool() const { return m_global != nullptr; }

private:
    template <class T>
    static IBase* readAs(void* global)
    {
        return *static_cast<T**>(global);
    }
    template <class T>
    static void writeAs(void* global, IBase* object)
    {
        *static_cast<T**>(global) = static_cast<T*>(object);
    }

    void* m_global = nullptr;
    IBase* (*m_read)(void*) = nullptr;
    void (*m_write)(void*, IBase*) = nullptr;
};

struct SingletonInfo {
    std::string name;
    SingletonSlot target;
    uint32_t iid;
    uint32_t defaultClassId;
};

class IClassManager : public IBase {
public:
    static constexpr uint32_t c_iid = 40004;

    virtual void registerModule(IModule* module) = 0;
    virtual void unregisterModule(IModule* module) = 0;
    virtual void setDefaultClass(uint32_t iid, uint32_t classId) = 0;
    virtual bool getDefaultClass(uint32_t iid, uint32_t& classId) = 0;
    virtual bool getClassName(uint32_t classId, std::string& identifier) = 0;
    virtual bool getClassId(const std::string& identifier, uint32_t& classId) = 0;
    virtual IBase* createInstanceByName(const std::string& identifier, uint32_t iid, IBase* outer) = 0;
    virtual IBase* createInstance(uint32_t classId, uint32_t iid, IBase* outer) = 0;
    virtual IBase* createDefaultInstance(uint32_t iid, IBase* outer) = 0;
    // False when no singleton has this exact name; after createSingletons the
    // singleton is created again at once.
    virtual bool setSingletonClass(const std::string& name, uint32_t classId) = 0;
    virtual void createSingletons() = 0;

protected:
    ~IClassManager() = default;
};

class ClassManager : public RefCounted<IClassManager> {
public:
    ClassManager() = default;
    ~ClassManager() override;

    void registerModule(IModule* module) override;
    void unregisterModule(IModule* module) override;
    void setDefaultClass(uint32_t iid, uint32_t classId) override;
    bool getDefaultClass(uint32_t iid, uint32_t& classId) override;
    bool getClassName(uint32_t classId, std::string& identifier) override;
    bool getClassId(const std::string& identifier, uint32_t& classId) override;
    IBase* createInstanceByName(const std::string& identifier, uint32_t iid, IBase* outer) override;
    IBase* createInstance(uint32_t classId, uint32_t iid, IBase* outer) override;
    IBase* createDefaultInstance(uint32_t iid, IBase* outer) override;
    bool setSingletonClass(const std::string& name, uint32_t classId) override;
    void createSingletons() override;

    // Releases every singleton target and module reference; used at exit and by tests.
    void clear();

private:
    struct ClassEntry {
        ClassFactory factory;
        uint32_t classId;
        std::string classIdentifier;
    };
    struct SingletonEntry {
        SingletonSlot target;
        uint32_t iid;
        uint32_t classId;
    };

    const ClassEntry* findById(uint32_t classId) const;
    const ClassEntry* findByName(const std::string& identifier) const;
    std::string describeClass(uint32_t classId);
    void createSingleton(const std::string& name, SingletonEntry& entry);

    std::vector<IModule*> m_modules;
    std::map<uint32_t, uint32_t> m_defaultClasses;
    std::vector<ClassEntry> m_classes;
    std::map<std::string, SingletonEntry> m_singletons;
    bool m_singletonsCreated = false;
};

extern IClassManager* classManager;

// Factory helper: the standard steps for a class T constructed with new.
template <class T>
IBase* createClassInstance(uint32_t iid, IBase* outer)
{
    if (outer != nullptr)
        return nullptr;
    T* object = new T();
    IBase* result = object->queryInterface(iid);
    if (result == nullptr)
        object->release();
    return result;
}

// A module's class entry for a class T that names its own id and identifier.
template <class T>
void addClass(std::vector<ClassInfo>& classes)
{
    classes.emplace_back(T::c_classId, T::c_classIdentifier, createClassInstance<T>);
}

} // namespace tovi::kov2
