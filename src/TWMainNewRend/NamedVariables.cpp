#include "TWMainNewRend/NamedVariables.h"

#include <list>
#include <unordered_map>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {

using namespace kov2;

constexpr const char* c_namedVariablesSource = "TWMainNewRend\\Module";

struct Variable {
    std::string name;
    std::string value;
};

struct Table {
    std::list<Variable> variables;
    // Finds a name without walking the list (sorting a list keeps its iterators).
    std::unordered_map<std::string, std::list<Variable>::iterator> index;
    size_t bytes = 0; // of the names and values

    void addFront(const std::string& name, const std::string& value)
    {
        variables.push_front({name, value});
        index.emplace(name, variables.begin());
    }
};

Table& table()
{
    static Table t;
    return t;
}

Variable* findVariable(const std::string& name)
{
    auto found = table().index.find(name);
    return found == table().index.end() ? nullptr : &*found->second;
}

// Whether the table may hold so many entries and bytes: scripts and remote
// administrators fill it.
bool fits(size_t entries, size_t bytes) { return entries <= c_maxNamedVariables && bytes <= c_maxNamedVariableBytes; }

void reportFull(const std::string& name)
{
    // Appended piecewise: g++ 12 warns falsely on "literal" + a temporary string.
    std::string text = "Vars.set: too many variables, the max is ";
    text += std::to_string(c_maxNamedVariables);
    text += " variables of ";
    text += std::to_string(c_maxNamedVariableBytes);
    text += " characters in all";
    showConsoleError(text);
    DebugMessage(DTWarning, c_namedVariablesSource, __LINE__) << text << "; \"" << printableText(name.substr(0, 64))
                                                    << "\" not stored";
}

} // namespace

std::string getVariable(const std::string& name, const std::string& defaultValue)
{
    if (Variable* variable = findVariable(name))
        return variable->value;
    // A missing name is kept with the default while there is room.
    Table& t = table();
    const size_t bytes = t.bytes + name.size() + defaultValue.size();
    if (fits(t.variables.size() + 1, bytes)) {
        t.addFront(name, defaultValue);
        t.bytes = bytes;
    }
    return defaultValue;
}

bool setVariable(const std::string& name, const std::string& value)
{
    Table& t = table();
    Variable* variable = findVariable(name);
    const size_t entries = t.variables.size() + (variable != nullptr ? 0 : 1);
    const size_t bytes = variable != nullptr ? t.bytes - variable->value.size() + value.size()
                                             : t.bytes + name.size() + value.size();
    if (!fits(entries, bytes)) {
        reportFull(name);
        return false;
    }
    if (variable != nullptr)
        variable->value = value;
    else
        t.addFront(name, value);
    t.bytes = bytes;
    return true;
}

std::string listVariables()
{
    // std::list::sort is a stable merge sort: equal names keep their order.
    table().variables.sort([](const Variable& a, const Variable& b) { return a.name < b.name; });
    std::string text;
    for (const Variable& variable : table().variables)
        text += variable.name + " " + variable.value + "\n";
    return text;
}

namespace {

using namespace kov2;

ConsoleObjectScope s_varsScope("Vars", c_fullAccess);
auto s_get = consoleCommand(twMainConsoleMethods(GCGVars), "get",
                            [](std::string name) { return getVariable(name, std::string()); });
auto s_set = consoleCommand(twMainConsoleMethods(GCGVars), "set", [](std::string name, std::string value) {
    setVariable(name, value);
});
auto s_list = consoleCommand(twMainConsoleMethods(GCGVars), "list", [] { return listVariables(); });

} // namespace

} // namespace tovi::tw
