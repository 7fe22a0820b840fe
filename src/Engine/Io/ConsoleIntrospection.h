/*
 * What scripts can learn about the console bindings: the declared argument
 * and result types of a command, whether it is an instance binding, and the
 * active commands of an object. The Console object's commands of the same
 * names answer with these.
 */
#pragma once

#include <string>

namespace tovi::kov2::io {

// The declared type names of every possible argument, separated by blanks
// (empty for none), or the error text when no binding is found.
std::string getArgumentTypes(const std::string& objectName, const std::string& methodName);
// The declared result type name, or the error text.
std::string getReturnType(const std::string& objectName, const std::string& methodName);
// "1" for an instance binding, "0" for a static one, or the error text.
std::string isDynamic(const std::string& objectName, const std::string& methodName);
// The names of the object's active bindings (object compared without case),
// each followed by "\n", in registration order.
std::string getActiveMethods(const std::string& objectName);

} // namespace tovi::kov2::io
