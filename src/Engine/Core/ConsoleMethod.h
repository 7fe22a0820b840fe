/*
 * Console bindings: the base class of every console command and property.
 *
 * A ConsoleMethod ties one member name under one console object name to a
 * native operation. Bindings are objects of static storage duration; each
 * enlists itself in its module's ConsoleMethodList when constructed, and the
 * module's init hands that list to the ConsoleMethodRegistry. The console
 * finds a binding by object and member name, checks kind, access and argument
 * count, and calls execute(), which turns the argument texts into values,
 * calls the operation and turns its result into text.
 *
 * Declare bindings with the helpers of ConsoleBinding.h, not by deriving from
 * this class by hand.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovi::kov2 {

enum ConsoleMethodKind {
    CMKMethod = 0,           // command with arguments
    CMKProperty = 1,         // reads with no argument, set with one
    CMKReadOnlyProperty = 2, // reads only
    CMKSetOnlyProperty = 3,  // is only set
};

// Access masks of bindings and rights of console lines (bit sets).
enum ConsoleAccess {
    c_noAccess = 0,
    c_endUserAccess = 1,
    c_fullAccess = 2,
    c_viewAccess = 4, // view and rendering settings
    c_totalAccess = 7,
};

constexpr int c_maxConsoleArguments = 10;

// Options of the bindings of a ConsoleObjectScope.
enum ConsoleScopeFlags {
    CSFNone = 0,
    // The arguments are secrets (passwords and the user names that go with
    // them): echoes, error reports and logs of a line show "****" instead,
    // typed lines are kept out of the command history, and a value read
    // back shows as "****" too (an empty one stays empty).
    CSFSecretArguments = 1,
};

class ConsoleMethod;

// The bindings one module declares, in construction order (not owning).
class ConsoleMethodList {
public:
    void add(ConsoleMethod* method) { m_methods.push_back(method); }
    const std::vector<ConsoleMethod*>& methods() const { return m_methods; }

private:
    std::vector<ConsoleMethod*> m_methods;
};

// Names the console object, access mask and options (ConsoleScopeFlags) of
// the bindings declared after it (until the next scope). Declare it as a
// static object before a group of bindings. The lower-cased copy serves
// instance bindings ("Debug" -> "debug").
class ConsoleObjectScope {
public:
    ConsoleObjectScope(const char* objectName, int accessMask, int flags = CSFNone);
    ConsoleObjectScope(const ConsoleObjectScope&) = delete;
    ConsoleObjectScope& operator=(const ConsoleObjectScope&) = delete;

    static const char* currentName();
    static const char* currentLowerName();
    static int currentAccess();

private:
    char m_lowerName[32];
};

class ConsoleMethod {
public:
    ConsoleMethod(const ConsoleMethod&) = delete;
    ConsoleMethod& operator=(const ConsoleMethod&) = delete;
    virtual ~ConsoleMethod();

    virtual void* getMemberObject() const;
    virtual const char* getObjectName() const;
    virtual const char* getName() const;
    virtual int getKind() const;
    virtual int getAccess() const;
    virtual const char* getReturnType() const;
    // Declared type name of the 0-based argument; empty text past the maximum count.
    virtual const char* getArgumentType(int index) const;
    virtual int getMinArguments() const;
    virtual int getMaxArguments() const;
    // Whether the binding's target exists (always for static bindings).
    virtual bool isActive();
    virtual bool getReservedFlag();
    virtual std::pair<int, int> getReservedRange();
    virtual std::pair<std::string, std::string> getReservedTexts();
    virtual bool hasResult() const;
    virtual bool isDynamic() const;
    // Whether the arguments are secrets (CSFSecretArguments).
    bool hasSecretArguments() const { return m_secretArguments; }
    // Parses the arguments, calls the operation and returns its result as text
    // (empty when it has none). The caller has checked kind and count.
    virtual void execute(std::string& resultText, const std::string* argumentTexts, int count);

    // 0 for exactly "std::string" (the text is handed over unparsed), else -1.
    static int typeNameFlag(const char* typeName);

protected:
    // Takes object name, access mask and dynamic flag from the current scope
    // and enlists the binding in the list.
    ConsoleMethod(ConsoleMethodList& list, const char* memberName, int kind, bool dynamic, int minArguments,
                  int maxArguments, const char* returnType, const char* const* argumentTypes);

    virtual bool checkActive() = 0;
    // Calls the operation with the values of the call in progress; the result
    // holder, or null when there is none.
    virtual const void* invoke() = 0;
    virtual void resultToText(std::string& text) = 0;
    // Parses the argument at the 1-based position into its holder.
    virtual void parseArgument(int position, const std::string& text) = 0;
    virtual bool reservedFlag();
    virtual std::pair<int, int> reservedRange();
    virtual std::pair<std::string, std::string> reservedTexts();
    virtual bool beginExecute(int stage);

    int m_kind;
    const char* m_objectName;
    const char* m_name;
    int m_access;
    int m_minArguments;
    int m_maxArguments;
    int m_argumentCount = 0;
    const void* m_argumentValues[c_maxConsoleArguments] = {};
    const char* m_returnType;
    const char* m_argumentTypes[c_maxConsoleArguments] = {};
    int m_argumentFlags[c_maxConsoleArguments] = {};
    bool m_hasResult = false;
    bool m_isDynamic;
    bool m_secretArguments;
};

} // namespace tovi::kov2
