/*
 * Declaring console commands and properties.
 *
 * Each module owns one ConsoleMethodList (a function returning a function-local
 * static, so it exists before the first binding of any file is constructed)
 * and hands it to the registry in its init. In any .cpp of the module:
 *
 *     #include "Engine/Core/ConsoleBinding.h"
 *
 *     namespace {
 *     using namespace tovi::kov2;
 *
 *     ConsoleObjectScope s_utils("Utils", c_fullAccess);   // object name and mask of what follows
 *
 *     // Static command: any function pointer or captureless lambda.
 *     auto s_modI = consoleCommand(ioConsoleMethods(), "modI", [](int a, int b) { return a % b; });
 *     // Trailing defaults make arguments optional (min count = all - defaults).
 *     auto s_expr = consoleCommand(ioConsoleMethods(), "expr", &utilsExpr,
 *                                  consoleDefaults(std::string(), std::string()));
 *     // Static properties: getter and setter, a getter alone, or a global variable.
 *     auto s_access = consoleProperty(ioConsoleMethods(), "access", &getAccess, &setAccess);
 *     auto s_version = consoleReadOnlyProperty(ioConsoleMethods(), "version", [] { return 3; });
 *     auto s_limit = consoleVariable(ioConsoleMethods(), "limit", &g_limit);
 *
 *     // Instance bindings: the target getter returns the object or null; the
 *     // binding is active only while it returns an object. Member functions,
 *     // or lambdas taking the target first.
 *     ConsoleObjectScope s_tank("ObjectTemplate", c_fullAccess);   // reached as "objectTemplate"
 *     Tank* activeTank() { ... }
 *     auto s_team = consoleInstanceProperty(ioConsoleMethods(), "team", &activeTank, &Tank::getTeam, &Tank::setTeam);
 *     auto s_fire = consoleInstanceCommand(ioConsoleMethods(), "fire", &activeTank, &Tank::fire);
 *     } // namespace
 *
 *     // in the module's init:
 *     ConsoleMethodRegistry::instance().registerMethods(ioConsoleMethods());
 *
 * Argument and result types need a ConsoleType<T> (ConsoleTypes.h): bool, int,
 * uint32_t ("uint"), uint8_t ("U8"), float, double, std::string, the vectors
 * (Engine/Math), world::IObject*, world::IObjectTemplate* and world::IPlayer*
 * (Engine/World), and whatever enumerations their owners describe. Arguments
 * are taken by value or const reference; std::string arguments arrive exactly
 * as the console split them off the line. At most ten arguments.
 *
 * Bindings must be objects of static storage duration: they are never copied
 * and the registry keeps pointers to them.
 */
#pragma once

#include <atomic>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Engine/Core/ConsoleMethod.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/ConsoleTypes.h"

namespace tovi::kov2 {

template <class T>
using ConsoleValue = std::remove_cv_t<std::remove_reference_t<T>>;

template <class... A>
struct ConsoleArgList {};

// Trailing default values of a command's arguments.
template <class... D>
struct ConsoleDefaults {
    std::tuple<D...> values;
};
template <class... D>
ConsoleDefaults<ConsoleValue<D>...> consoleDefaults(D&&... values)
{
    return {std::tuple<ConsoleValue<D>...>(std::forward<D>(values)...)};
}

namespace consoledetail {

template <class F>
struct Callable : Callable<decltype(&F::operator())> {
    static constexpr bool isMember = false;
};
template <class R, class... A>
struct Callable<R (*)(A...)> {
    using Result = R;
    using Args = ConsoleArgList<A...>;
    static constexpr bool isMember = false;
};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...)> {
    using Result = R;
    using Args = ConsoleArgList<A...>;
    static constexpr bool isMember = true;
};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) const> {
    using Result = R;
    using Args = ConsoleArgList<A...>;
    static constexpr bool isMember = true;
};

// Arguments of an instance callable: a lambda or function takes the target first.
template <class List>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<ConsoleArgList<First, Rest...>> {
    using Type = ConsoleArgList<Rest...>;
};
// std::conditional_t names both branches, so a member function without
// arguments must still give a valid (unused) type here.
template <>
struct DropFirst<ConsoleArgList<>> {
    using Type = ConsoleArgList<>;
};
template <class F>
using InstanceArgs = std::conditional_t<Callable<F>::isMember, typename Callable<F>::Args,
                                        typename DropFirst<typename Callable<F>::Args>::Type>;

template <class T>
const char* typeName()
{
    if constexpr (std::is_void_v<T>)
        return "void";
    else
        return ConsoleType<ConsoleValue<T>>::name();
}

template <class R>
struct ResultSlot {
    ConsoleValue<R> value{};
};
template <>
struct ResultSlot<void> {};

// Marks a static binding: no target to look up.
struct NoTarget {};

} // namespace consoledetail

// Argument holders, defaults and result holder of one binding with the
// result type R and the arguments A.
template <class R, class... A>
class ConsoleCallBase : public ConsoleMethod {
    static_assert(sizeof...(A) <= c_maxConsoleArguments, "a console binding takes at most ten arguments");

protected:
    using Values = std::tuple<ConsoleValue<A>...>;
    static constexpr int c_count = static_cast<int>(sizeof...(A));

    ConsoleCallBase(ConsoleMethodList& list, const char* name, int kind, bool dynamic, int minArguments)
        : ConsoleMethod(list, name, kind, dynamic, minArguments, c_count, consoledetail::typeName<R>(),
                        argumentTypeNames())
    {
    }

    static const char* const* argumentTypeNames()
    {
        if constexpr (sizeof...(A) == 0) {
            return nullptr;
        } else {
            static const char* const names[] = {consoledetail::typeName<A>()...};
            return names;
        }
    }

    void parseArgument(int position, const std::string& text) override
    {
        parseAt(position - 1, text, std::index_sequence_for<A...>{});
    }

    // The value of argument I of the call in progress, or its default.
    template <size_t I>
    const std::tuple_element_t<I, Values>& arg() const
    {
        if (static_cast<int>(I) < m_argumentCount)
            return *static_cast<const std::tuple_element_t<I, Values>*>(m_argumentValues[I]);
        return std::get<I>(m_defaults);
    }

    template <class Call>
    const void* storeResult(Call&& call)
    {
        if constexpr (std::is_void_v<R>) {
            call();
            m_hasResult = false;
            return nullptr;
        } else {
            m_result.value = call();
            m_hasResult = true;
            return &m_result.value;
        }
    }

    void resultToText(std::string& text) override
    {
        if constexpr (!std::is_void_v<R>) {
            if (m_hasResult)
                ConsoleType<ConsoleValue<R>>::format(text, m_result.value);
        }
    }

    template <class... D>
    void setDefaults(const std::tuple<D...>& defaults)
    {
        constexpr size_t k = sizeof...(D);
        static_assert(k <= sizeof...(A), "more defaults than arguments");
        setDefaultsFrom<sizeof...(A) - k>(defaults, std::make_index_sequence<k>{});
    }

    Values m_holders{};
    Values m_defaults{};
    consoledetail::ResultSlot<R> m_result;

private:
    template <size_t... I>
    void parseAt(int index, const std::string& text, std::index_sequence<I...>)
    {
        ((static_cast<int>(I) == index ? parseOne<I>(text) : void()), ...);
    }

    template <size_t I>
    void parseOne(const std::string& text)
    {
        using T = std::tuple_element_t<I, Values>;
        ConsoleType<T>::parse(text, std::get<I>(m_holders));
        m_argumentValues[I] = &std::get<I>(m_holders);
    }

    template <size_t Offset, class Tuple, size_t... I>
    void setDefaultsFrom(const Tuple& defaults, std::index_sequence<I...>)
    {
        ((std::get<Offset + I>(m_defaults) = std::get<I>(defaults)), ...);
    }
};

// A command (CMKMethod). GetTarget is consoledetail::NoTarget for static
// commands, else a callable returning the target pointer.
template <class GetTarget, class Fn, class R, class Args>
class ConsoleCommandBinding;

template <class GetTarget, class Fn, class R, class... A>
class ConsoleCommandBinding<GetTarget, Fn, R, ConsoleArgList<A...>> final : public ConsoleCallBase<R, A...> {
    using Base = ConsoleCallBase<R, A...>;
    static constexpr bool c_static = std::is_same_v<GetTarget, consoledetail::NoTarget>;

public:
    template <class... D>
    ConsoleCommandBinding(ConsoleMethodList& list, const char* name, GetTarget target, Fn fn,
                          const ConsoleDefaults<D...>& defaults)
        : Base(list, name, CMKMethod, !c_static, Base::c_count - static_cast<int>(sizeof...(D))),
          m_target(std::move(target)), m_fn(std::move(fn))
    {
        this->setDefaults(defaults.values);
    }

private:
    bool checkActive() override
    {
        if constexpr (c_static)
            return true;
        else
            return m_target() != nullptr;
    }

    const void* invoke() override { return call(std::index_sequence_for<A...>{}); }

    template <size_t... I>
    const void* call(std::index_sequence<I...>)
    {
        if constexpr (c_static) {
            return this->storeResult([&]() -> R { return m_fn(this->template arg<I>()...); });
        } else {
            auto* target = m_target();
            if (target == nullptr) {
                this->m_hasResult = false;
                return nullptr;
            }
            return this->storeResult([&]() -> R { return std::invoke(m_fn, *target, this->template arg<I>()...); });
        }
    }

    GetTarget m_target;
    Fn m_fn;
};

// A property of value type T: Kind is CMKProperty (getter and setter),
// CMKReadOnlyProperty (getter) or CMKSetOnlyProperty (setter).
template <class GetTarget, class Get, class Set, class T, int Kind>
class ConsolePropertyBinding final
    : public std::conditional_t<Kind == CMKReadOnlyProperty, ConsoleCallBase<T>, ConsoleCallBase<T, T>> {
    using Base = std::conditional_t<Kind == CMKReadOnlyProperty, ConsoleCallBase<T>, ConsoleCallBase<T, T>>;
    static constexpr bool c_static = std::is_same_v<GetTarget, consoledetail::NoTarget>;

public:
    ConsolePropertyBinding(ConsoleMethodList& list, const char* name, GetTarget target, Get get, Set set)
        : Base(list, name, Kind, !c_static, Kind == CMKSetOnlyProperty ? 1 : 0), m_target(std::move(target)),
          m_get(std::move(get)), m_set(std::move(set))
    {
    }

private:
    bool checkActive() override
    {
        if constexpr (c_static)
            return true;
        else
            return m_target() != nullptr;
    }

    const void* invoke() override
    {
        if constexpr (c_static) {
            return apply();
        } else {
            auto* target = m_target();
            if (target == nullptr) {
                this->m_hasResult = false;
                return nullptr;
            }
            return apply(*target);
        }
    }

    template <class... Target>
    const void* apply(Target&... target)
    {
        if constexpr (Kind != CMKReadOnlyProperty) {
            if (this->m_argumentCount > 0) {
                if constexpr (Kind != CMKReadOnlyProperty)
                    std::invoke(m_set, target..., this->template arg<0>());
                this->m_hasResult = false;
                return nullptr;
            }
        }
        if constexpr (Kind == CMKSetOnlyProperty) {
            this->m_hasResult = false;
            return nullptr;
        } else {
            return this->storeResult([&]() -> T { return std::invoke(m_get, target...); });
        }
    }

    GetTarget m_target;
    Get m_get;
    Set m_set;
};

// ---- Declaration helpers ----

template <class F, class... D>
auto consoleCommand(ConsoleMethodList& list, const char* name, F fn, const ConsoleDefaults<D...>& defaults = {})
{
    using C = consoledetail::Callable<F>;
    return ConsoleCommandBinding<consoledetail::NoTarget, F, typename C::Result, typename C::Args>(
        list, name, consoledetail::NoTarget{}, std::move(fn), defaults);
}

template <class Get, class Set>
auto consoleProperty(ConsoleMethodList& list, const char* name, Get get, Set set)
{
    using T = ConsoleValue<typename consoledetail::Callable<Get>::Result>;
    return ConsolePropertyBinding<consoledetail::NoTarget, Get, Set, T, CMKProperty>(
        list, name, consoledetail::NoTarget{}, std::move(get), std::move(set));
}

template <class Get>
auto consoleReadOnlyProperty(ConsoleMethodList& list, const char* name, Get get)
{
    using T = ConsoleValue<typename consoledetail::Callable<Get>::Result>;
    return ConsolePropertyBinding<consoledetail::NoTarget, Get, std::nullptr_t, T, CMKReadOnlyProperty>(
        list, name, consoledetail::NoTarget{}, std::move(get), nullptr);
}

template <class T, class Set>
auto consoleSetOnlyProperty(ConsoleMethodList& list, const char* name, Set set)
{
    return ConsolePropertyBinding<consoledetail::NoTarget, std::nullptr_t, Set, T, CMKSetOnlyProperty>(
        list, name, consoledetail::NoTarget{}, nullptr, std::move(set));
}

// A read-write property on a global variable.
template <class T>
auto consoleVariable(ConsoleMethodList& list, const char* name, T* variable)
{
    auto get = [variable]() -> T { return *variable; };
    auto set = [variable](const T& value) { *variable = value; };
    return ConsolePropertyBinding<consoledetail::NoTarget, decltype(get), decltype(set), T, CMKProperty>(
        list, name, consoledetail::NoTarget{}, get, set);
}

template <class GetTarget, class F, class... D>
auto consoleInstanceCommand(ConsoleMethodList& list, const char* name, GetTarget target, F fn,
                            const ConsoleDefaults<D...>& defaults = {})
{
    using C = consoledetail::Callable<F>;
    return ConsoleCommandBinding<GetTarget, F, typename C::Result, consoledetail::InstanceArgs<F>>(
        list, name, std::move(target), std::move(fn), defaults);
}

template <class GetTarget, class Get, class Set>
auto consoleInstanceProperty(ConsoleMethodList& list, const char* name, GetTarget target, Get get, Set set)
{
    using T = ConsoleValue<typename consoledetail::Callable<Get>::Result>;
    return ConsolePropertyBinding<GetTarget, Get, Set, T, CMKProperty>(list, name, std::move(target), std::move(get),
                                                                       std::move(set));
}

template <class GetTarget, class Get>
auto consoleInstanceReadOnlyProperty(ConsoleMethodList& list, const char* name, GetTarget target, Get get)
{
    using T = ConsoleValue<typename consoledetail::Callable<Get>::Result>;
    return ConsolePropertyBinding<GetTarget, Get, std::nullptr_t, T, CMKReadOnlyProperty>(
        list, name, std::move(target), std::move(get), nullptr);
}

// A read-write property on a data member of the target (&Class::m_field).
template <class GetTarget, class C, class T>
auto consoleInstanceVariable(ConsoleMethodList& list, const char* name, GetTarget target, T C::*member)
{
    auto get = [member](C& object) -> T { return object.*member; };
    auto set = [member](C& object, const T& value) { object.*member = value; };
    return ConsolePropertyBinding<GetTarget, decltype(get), decltype(set), T, CMKProperty>(list, name,
                                                                                           std::move(target), get, set);
}

// The same for a switch that other threads read (&Class::m_atomicField).
template <class GetTarget, class C, class T>
auto consoleInstanceVariable(ConsoleMethodList& list, const char* name, GetTarget target, std::atomic<T> C::*member)
{
    auto get = [member](C& object) -> T { return (object.*member).load(); };
    auto set = [member](C& object, const T& value) { (object.*member).store(value); };
    return ConsolePropertyBinding<GetTarget, decltype(get), decltype(set), T, CMKProperty>(list, name,
                                                                                           std::move(target), get, set);
}

} // namespace tovi::kov2
