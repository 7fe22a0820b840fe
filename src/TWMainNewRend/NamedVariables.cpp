#include "TWMainNewRend/NamedVariables.h"

#include <list>

#include "Engine/Core/ConsoleBinding.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {

struct Variable {
    std::string name;
    std::string value;
};

std::list<Variable>& table()
{
    static std::list<Variable> variables;
    return variables;
}

Variable* findVariable(const std::string& name)
{
    for (Variable& variable : table())
        if (variable.name == name)
            return &variable;
    return nullptr;
}

} // namespace

std::string getVariable(const std::string& name, const std::string& defaultValue)
{
    Variable* variable = findVariable(name);
    if (variable == nullptr) {
        table().push_front({name, defaultValue});
        variable = &table().front();
    }
    return variable->value;
}

void setVariable(const std::string& name, const std::string& value)
{
    if (Variable* variable = findVariable(name))
        variable->value = value;
    else
        table().push_front({name, value});
}

std::string listVariables()
{
    // std::list::sort is a stable merge sort: equal names keep their order.
    table().sort([](const Variable& a, const Variable& b) { return a.name < b.name; });
    std::string text;
    for (const Variable& variable : table())
        text += variable.name + " " + variable.value + "\n";
    return text;
}

namespace {

using namespace kov2;

ConsoleObjectScope s_scope("Vars", c_fullAccess);
auto s_get = consoleCommand(twMainConsoleMethods(GCGVars), "get",
                            [](std::string name) { return getVariable(name, std::string()); });
auto s_set = consoleCommand(twMainConsoleMethods(GCGVars), "set", [](std::string name, std::string value) {
    setVariable(name, value);
});
auto s_list = consoleCommand(twMainConsoleMethods(GCGVars), "list", [] { return listVariables(); });

} // namespace

} // namespace tovi::tw
