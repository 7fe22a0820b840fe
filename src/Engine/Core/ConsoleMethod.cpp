/*
 * Scopes and bindings meet in a few file-local variables: constructing a ConsoleObjectScope
 * overwrites them, and a ConsoleMethod constructed later copies them and enlists itself. A scope
 * must therefore be constructed before its bindings, and the name text it supplies must outlive
 * them, since they keep only pointers. When a command runs, execute() calls the virtual hooks in a
 * fixed order: beginExecute, parseArgument where needed, invoke, resultToText.
 */
#include "Engine/Core/ConsoleMethod.h"

#include <cstring>

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2 {

namespace {
// Read by binding constructors during static initialisation; a scope holds
// until the next one.
const char* g_scopeName = "";
// Once a scope exists this points into that scope's own m_lowerName, so the scope object has to
// live as long as its dynamic bindings.
const char* g_scopeLowerName = "";
int g_scopeAccess = c_noAccess;
int g_scopeFlags = CSFNone;
} // namespace

ConsoleObjectScope::ConsoleObjectScope(const char* objectName, int accessMask, int flags)
{
    // Object names have at most 31 characters; a longer one is cut in the lower-cased copy.
    size_t length = std::strlen(objectName);
    KOV2_ASSERT_MSG("Engine\\Core\\ConsoleMethod", length < sizeof(m_lowerName), "console object name too long: " << objectName);
    if (length >= sizeof(m_lowerName))
        length = sizeof(m_lowerName) - 1;
    std::memcpy(m_lowerName, objectName, length);
    m_lowerName[length] = '\0';
    // Only the first letter is folded: "DebugMenu" becomes "debugMenu".
    if (m_lowerName[0] >= 'A' && m_lowerName[0] <= 'Z')
        m_lowerName[0] = static_cast<char>(m_lowerName[0] - 'A' + 'a');
    g_scopeName = objectName;
    g_scopeLowerName = m_lowerName;
    g_scopeAccess = accessMask;
    g_scopeFlags = flags;
}

const char* ConsoleObjectScope::currentName() { return g_scopeName; }
const char* ConsoleObjectScope::currentLowerName() { return g_scopeLowerName; }
int ConsoleObjectScope::currentAccess() { return g_scopeAccess; }

ConsoleMethod::ConsoleMethod(ConsoleMethodList& list, const char* memberName, int kind, bool dynamic, int minArguments,
                             int maxArguments, const char* returnType, const char* const* argumentTypes)
    : m_kind(kind), m_objectName(dynamic ? g_scopeLowerName : g_scopeName), m_name(memberName),
      m_access(g_scopeAccess), m_minArguments(minArguments), m_maxArguments(maxArguments), m_returnType(returnType),
      m_isDynamic(dynamic), m_secretArguments((g_scopeFlags & CSFSecretArguments) != 0)
{
    for (int i = 0; i < maxArguments && i < c_maxConsoleArguments; ++i) {
        m_argumentTypes[i] = argumentTypes[i];
        m_argumentFlags[i] = typeNameFlag(argumentTypes[i]);
    }
    // The derived constructor has not run yet; this is sound because the list merely stores the
    // pointer and calls no virtual method.
    list.add(this);
}

ConsoleMethod::~ConsoleMethod() = default;

void* ConsoleMethod::getMemberObject() const { return nullptr; }
const char* ConsoleMethod::getObjectName() const { return m_objectName; }
const char* ConsoleMethod::getName() const { return m_name; }
int ConsoleMethod::getKind() const { return m_kind; }
int ConsoleMethod::getAccess() const { return m_access; }
const char* ConsoleMethod::getReturnType() const { return m_returnType; }

const char* ConsoleMethod::getArgumentType(int index) const
{
    if (index < 0 || index >= m_maxArguments)
        return "";
    return m_argumentTypes[index];
}

int ConsoleMethod::getMinArguments() const { return m_minArguments; }
int ConsoleMethod::getMaxArguments() const { return m_maxArguments; }
bool ConsoleMethod::isActive() { return checkActive(); }
bool ConsoleMethod::getReservedFlag() { return reservedFlag(); }
std::pair<int, int> ConsoleMethod::getReservedRange() { return reservedRange(); }
std::pair<std::string, std::string> ConsoleMethod::getReservedTexts() { return reservedTexts(); }
bool ConsoleMethod::hasResult() const { return m_hasResult; }
bool ConsoleMethod::isDynamic() const { return m_isDynamic; }

void ConsoleMethod::execute(std::string& resultText, const std::string* argumentTexts, int count)
{
    // The console refuses other counts; this guards the fixed argument arrays.
    if (count < 0)
        count = 0;
    if (count > m_maxArguments)
        count = m_maxArguments;
    // Set before the hooks run, so they can tell a property read (0 arguments) from a set (1).
    m_argumentCount = count;
    beginExecute(1);
    for (int i = 0; i < count; ++i) {
        // A std::string argument is not copied: its slot points at the caller's text, which must
        // stay alive until invoke() returns. Other types go to parseArgument, where index 0 is
        // position 1.
        if (m_argumentFlags[i] == 0)
            m_argumentValues[i] = &argumentTexts[i];
        else
            parseArgument(i + 1, argumentTexts[i]);
    }
    invoke();
    // Cleared after the operation has run, so a resultToText that appends nothing leaves an empty
    // result rather than old text.
    resultText.clear();
    resultToText(resultText);
}

// The spelling must match exactly; "const std::string&" gives -1 and goes through parseArgument.
int ConsoleMethod::typeNameFlag(const char* typeName) { return std::strcmp(typeName, "std::string") == 0 ? 0 : -1; }

bool ConsoleMethod::reservedFlag() { return false; }
std::pair<int, int> ConsoleMethod::reservedRange() { return {0, 0}; }
std::pair<std::string, std::string> ConsoleMethod::reservedTexts() { return {}; }
// execute() ignores this result, so an override can prepare a call but cannot cancel it by its
// return value.
bool ConsoleMethod::beginExecute(int) { return false; }

} // namespace tovi::kov2
