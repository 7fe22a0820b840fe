/*
 * Module objects: one per source directory. A module lists its classes and
 * singletons for the class registry and has an init and a shutdown step, in
 * which it registers or withdraws its console commands and sets up or tears
 * down its globals. The program keeps all modules in one fixed array; start-up
 * registers and initialises them in array order, shutdown runs in reverse.
 */
#pragma once

#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IBase.h"

namespace tovi::kov2 {

class IModule : public IBase {
public:
    static constexpr uint32_t c_iid = 40000;
    static constexpr uint32_t c_iidAlt = 40003;

    virtual void getClasses(std::vector<ClassInfo>& classes) = 0;
    virtual void getSingletons(std::vector<SingletonInfo>& singletons) = 0;
    virtual bool init() = 0;
    virtual bool shutdown() = 0;

protected:
    ~IModule() = default;
};

// Adds the classes Ts to a module's class list, in this order.
template <typename... Ts>
void addClasses(std::vector<ClassInfo>& classes)
{
    (addClass<Ts>(classes), ...);
}

// The common module object: registers no classes; its init registers the
// directory's console bindings, if it names a list of them, and its shutdown
// withdraws them. Directories derive from it and override what they need.
class Module : public RefCounted<IModule> {
public:
    using ConsoleMethodsFn = ConsoleMethodList& (*)();

    explicit Module(const char* name, ConsoleMethodsFn consoleMethods = nullptr)
        : m_name(name), m_consoleMethods(consoleMethods)
    {
    }

    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IModule::c_iidAlt)
            return static_cast<IModule*>(this);
        return RefCounted<IModule>::queryInterface(iid);
    }
    void getClasses(std::vector<ClassInfo>&) override {}
    void getSingletons(std::vector<SingletonInfo>&) override {}
    bool init() override
    {
        registerConsoleMethods();
        return true;
    }
    bool shutdown() override
    {
        unregisterConsoleMethods();
        return true;
    }

    const char* getName() const { return m_name; }

protected:
    void registerConsoleMethods()
    {
        if (m_consoleMethods != nullptr)
            ConsoleMethodRegistry::instance().registerMethods(m_consoleMethods());
    }
    void unregisterConsoleMethods()
    {
        if (m_consoleMethods != nullptr)
            ConsoleMethodRegistry::instance().unregisterMethods(m_consoleMethods());
    }

private:
    const char* m_name;
    ConsoleMethodsFn m_consoleMethods;
};

// A module that only registers the classes Ts and its console bindings.
template <typename... Ts>
class ClassListModule : public Module {
public:
    using Module::Module;

    void getClasses(std::vector<ClassInfo>& classes) override { addClasses<Ts...>(classes); }
};

} // namespace tovi::kov2
