/*
 * The registry of console bindings. Modules register their binding lists at
 * init; the console finds a binding by object and member name, without regard
 * to letter case, taking the first registered binding under that name whose
 * target exists. A member "getX" or "setX" also reaches the property "X".
 * The registry also keeps the script names of declared type names
 * ("std::string" -> "string") for the console's command completion.
 *
 *     ConsoleMethodRegistry::instance().registerMethods(myModuleMethods());
 *     ConsoleMethod* m = ConsoleMethodRegistry::instance().findMethod("Utils", "modI");
 */
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Core/ConsoleMethod.h"
#include "Engine/Core/StringHashSet.h"

namespace tovi::kov2 {

class ConsoleMethodRegistry {
public:
    ConsoleMethodRegistry();
    ~ConsoleMethodRegistry();
    ConsoleMethodRegistry(const ConsoleMethodRegistry&) = delete;
    ConsoleMethodRegistry& operator=(const ConsoleMethodRegistry&) = delete;

    // The one registry of the process.
    static ConsoleMethodRegistry& instance();

    // Registers every binding of the list in its order; true.
    bool registerMethods(const ConsoleMethodList& list);
    // Changes nothing (bindings stay until exit); false.
    bool unregisterMethods(const ConsoleMethodList& list);
    // Every registered binding in registration order.
    const std::vector<ConsoleMethod*>& getMethodList() const { return m_methods; }
    // The active binding a line naming objectName.memberName means, or null.
    ConsoleMethod* findMethod(std::string_view objectName, std::string_view memberName) const;
    // Whether a binding such a line may mean, active or not, takes secret
    // arguments (CSFSecretArguments): a line is hidden even when it fails.
    bool hasSecretArguments(std::string_view objectName, std::string_view memberName) const;

    // False (and no change) when the type name already has an alias.
    bool addTypeAlias(const std::string& typeName, const std::string& alias);
    std::string resolveTypeAlias(const std::string& typeName) const;

private:
    // Keys are object name + member name, folded to lower case.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };

    // The bindings registered under the name, in registration order; null when none.
    const std::vector<ConsoleMethod*>* bindingsOf(std::string_view objectName, std::string_view memberName) const;
    ConsoleMethod* lookup(std::string_view objectName, std::string_view memberName) const;

    StringHashSet m_typeAliases;
    std::unordered_map<std::string, std::vector<ConsoleMethod*>, KeyHash, KeyEqual> m_bindings;
    std::vector<ConsoleMethod*> m_methods;
};

} // namespace tovi::kov2
