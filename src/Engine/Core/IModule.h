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

// The common module object: registers nothing and does nothing at init and
// shutdown. Directories derive from it and override what they need.
class Module : public RefCounted<IModule> {
public:
    explicit Module(const char* name) : m_name(name) {}

    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IModule::c_iidAlt)
            return static_cast<IModule*>(this);
        return RefCounted<IModule>::queryInterface(iid);
    }
    void getClasses(std::vector<ClassInfo>&) override {}
    void getSingletons(std::vector<SingletonInfo>&) override {}
    bool init() override { return true; }
    bool shutdown() override { return true; }

    const char* getName() const { return m_name; }

private:
    const char* m_name;
};

} // namespace tovi::kov2
