/*
 * The commands the menus add to the console object "game". Level menu
 * scripts and the settings files of the options pages call them as
 * "game.<command> <arguments>"; the menu module registers the list at its
 * init, after the game module's own "game" commands.
 *
 * Every command has full access and a fixed argument count, and is bound to
 * a target that a getter returns: the level manager, a HUD element, a
 * front-end component. A command is found only while its target exists, so
 * before the menus start (and on a process without menus) the console
 * answers "Unknown object or method!" and nothing changes. A text argument
 * keeps only its first word, also when the script quoted it. Declare a
 * command in a file of the menu module after a "Game" scope:
 *
 *     ConsoleObjectScope s_scope("Game", c_fullAccess);
 *     SoundOptions* soundOptions();                       // null while absent
 *     auto s_setMasterVolume = gameCommand("setMasterVolume", &soundOptions, &SoundOptions::setMasterVolume);
 *     auto s_setName = gameCommand("setName", &profile, +[](Profile& p, const std::string& name) { ... });
 *
 * Properties (zero or one float) are declared with consoleInstanceProperty
 * on gameConsoleBindings().
 */
#pragma once

#include <string>
#include <utility>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

// The menu module's bindings, in declaration order.
kov2::ConsoleMethodList& gameConsoleBindings();

namespace menuconsole {

// A text argument's first word; other arguments as they are.
inline std::string firstWordOf(const std::string& text) { return kov2::firstWord(text); }
template <class V>
const V& firstWordOf(const V& value)
{
    return value;
}

template <class T, class... A>
struct FirstWordCall {
    void (*fn)(T&, A...);
    void operator()(T& target, A... arguments) const { fn(target, firstWordOf(arguments)...); }
};

template <class T, class... A>
struct FirstWordMemberCall {
    void (T::*fn)(A...);
    void operator()(T& target, A... arguments) const { (target.*fn)(firstWordOf(arguments)...); }
};

} // namespace menuconsole

// A command of "game" that returns nothing: fn(target, arguments...) runs
// while target() returns an object.
template <class T, class... A>
auto gameCommand(const char* name, T* (*target)(), void (*fn)(T&, A...))
{
    return kov2::consoleInstanceCommand(gameConsoleBindings(), name, target, menuconsole::FirstWordCall<T, A...>{fn});
}

template <class T, class... A>
auto gameCommand(const char* name, T* (*target)(), void (T::*fn)(A...))
{
    return kov2::consoleInstanceCommand(gameConsoleBindings(), name, target,
                                        menuconsole::FirstWordMemberCall<T, A...>{fn});
}

} // namespace tovi::tw
