/*
 * The menu component framework. Every screen of the menus and every element
 * of the HUD is backed by a component: it publishes its state to the menu
 * System as named data objects under its path and offers named actions
 * (MemberFunction) that the menu files call; the menu files hold the layout
 * and the look. The menu host attaches each holder with the System and
 * itself (which the holder hands down), then lets it register its data and
 * its actions, once each, in that order:
 *
 *     class LanMenu : public MenuComponent {
 *         bool registerData() override { return registerIntData(m_system, &m_count, "Count", "Join/Lan"); }
 *         bool registerActions() override { return registerAction(m_system, this, &LanMenu::start, "StartLanJoin", "Join/Lan"); }
 *         bool start();
 *         int m_count = 0;
 *     };
 *
 * Data and actions belong to the System once registered; it destroys them
 * at its shutdown. Main thread only.
 */
#pragma once

#include <string>

#include "TwLumo/Data.h"
#include "TwLumo/Function.h"
#include "TwLumo/System.h"

namespace tovi::tw {

class MenuHost;

class MenuComponent {
public:
    virtual ~MenuComponent() = default;
    // Keeps the System for every later data operation and the host the
    // component asks (null: none, as for a component tested alone).
    virtual void attach(lumo::System* system, MenuHost* menu)
    {
        m_system = system;
        m_menu = menu;
    }
    virtual bool registerData() = 0;
    virtual bool registerActions() = 0;

protected:
    lumo::System* m_system = nullptr;
    MenuHost* m_menu = nullptr;
};

// An action: calls a member of its component that takes nothing and
// answers bool; the System's argument is not passed on.
template <class T>
class MemberFunction : public lumo::Function {
public:
    using Member = bool (T::*)();
    MemberFunction(T* component, Member member, const char* name)
        : lumo::Function(name), m_component(component), m_member(member)
    {
    }
    bool call(lumo::System*) override { return (m_component->*m_member)(); }

private:
    T* m_component;
    Member m_member;
};

// The System logs a refused registration; only a data object that cannot be
// made is reported (reportRegisterFailure) and answers false or null.
bool registerBoolData(lumo::System* system, bool* member, const char* name, const char* path);
bool registerIntData(lumo::System* system, int* member, const char* name, const char* path);
lumo::Data* registerFloatData(lumo::System* system, float value, const char* name, const char* path);
lumo::Data* registerStringData(lumo::System* system, const std::string& text, const char* name, const char* path);
lumo::Data* registerWideStringData(lumo::System* system, const std::u16string& text, const char* name,
                                   const char* path);
// An Error line "Error RegisterData: Failed to register: <name> in <path>",
// and a message box with that text where one may be shown.
void reportRegisterFailure(const char* name, const char* path);
// Where reportRegisterFailure shows its box (the application's window); none by default.
void setRegisterFailureBox(void (*show)(const std::string& caption, const std::string& text));

// Registers an action; a refused one is the System's to log. Always true.
template <class T>
bool registerAction(lumo::System* system, T* component, bool (T::*member)(), const char* name, const char* path)
{
    system->registerObject(new MemberFunction<T>(component, member, name), path);
    return true;
}

// The data functions: text set through the data object, returned as well.
std::string setDataText(lumo::System* system, lumo::Data* data, const std::string& text);
std::u16string setWideDataText(lumo::System* system, lumo::Data* data, const std::u16string& text);
// At most 255 characters.
std::string getDataText(lumo::System* system, lumo::Data* data);
void underscoresToBlanks(std::u16string& text);

} // namespace tovi::tw
