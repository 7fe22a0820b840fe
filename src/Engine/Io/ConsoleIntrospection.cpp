/*
 * Answers questions about registered console bindings as plain text, looking them up in the
 * registry on each call. The lookups by object and method return an error text when nothing is
 * found, so a caller must compare the text to tell failure from an answer. Listing an object's
 * methods has no such error: an unknown object simply gives an empty text.
 */
#include "Engine/Io/ConsoleIntrospection.h"

#include <vector>

#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::kov2::io {

namespace {

const char* const c_notFound = "ERROR: Objectname or/and functionname are invalide";

} // namespace

std::string getArgumentTypes(const std::string& objectName, const std::string& methodName)
{
    ConsoleMethod* method = ConsoleMethodRegistry::instance().findMethod(objectName, methodName);
    if (method == nullptr)
        return c_notFound;
    std::string types;
    // Stops at the smaller of the two limits. The names stay as declared, without the alias step
    // that the Tab completion signature applies.
    for (int i = 0; i < method->getMaxArguments() && i < c_maxConsoleArguments; ++i) {
        if (i > 0)
            types += ' ';
        types += method->getArgumentType(i);
    }
    return types;
}

std::string getReturnType(const std::string& objectName, const std::string& methodName)
{
    ConsoleMethod* method = ConsoleMethodRegistry::instance().findMethod(objectName, methodName);
    return method != nullptr ? std::string(method->getReturnType()) : std::string(c_notFound);
}

std::string isDynamic(const std::string& objectName, const std::string& methodName)
{
    ConsoleMethod* method = ConsoleMethodRegistry::instance().findMethod(objectName, methodName);
    if (method == nullptr)
        return c_notFound;
    return method->isDynamic() ? "1" : "0";
}

std::string getActiveMethods(const std::string& objectName)
{
    // A copy: checking a binding's target could in principle register more.
    std::vector<ConsoleMethod*> methods = ConsoleMethodRegistry::instance().getMethodList();
    std::string names;
    for (ConsoleMethod* method : methods) {
        if (!method->isActive() || !equalsNoCase(method->getObjectName(), objectName))
            continue;
        names += method->getName();
        names += '\n';
    }
    return names;
}

} // namespace tovi::kov2::io
