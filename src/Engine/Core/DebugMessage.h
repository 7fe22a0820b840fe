/*
 * Diagnostic messages. A DebugMessage is opened with a type, the source path
 * (backslash separated, e.g. "Engine\Core\ClassManager"), the line and, for
 * assertions, the expression; the caller streams the text into it, and when
 * it goes out of scope it reaches the handler installed for its type, provided
 * the type is enabled for the source directory:
 *
 *     DebugMessage(DTError, "Engine\\Core\\ClassManager", __LINE__, "") << "text " << value;
 *
 * Each type has an all-on flag and a set of directories that are exceptions to
 * it; the Debug console commands change them through turnOn/OffDebug. Any
 * thread may write messages and change the routing.
 *
 * Messages carry text from outside (file and entry names, script lines, peer
 * names), so handlers receive the text in printable form: one line (a final
 * line end is kept), every other byte outside printable ASCII shown as '?'.
 */
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace tovi::kov2 {

enum DebugType {
    DTDebug = 0,
    DTInfo = 1,
    DTWarning = 2,
    DTAssert = 3,
    DTError = 4,
    DTLog = 5,
};
constexpr int c_debugTypeCount = 6;

using DebugHandler = void (*)(int type, const std::string& directory, const std::string& fileName, int line,
                              const std::string& expression, const std::string& text, const std::string& sourcePath);

class DebugMessage {
public:
    DebugMessage(int type, const char* sourcePath, int line, const char* expression = "");
    ~DebugMessage();
    DebugMessage(const DebugMessage&) = delete;
    DebugMessage& operator=(const DebugMessage&) = delete;

    template <class T>
    DebugMessage& operator<<(const T& value)
    {
        m_text << value;
        return *this;
    }

    std::ostream& stream() { return m_text; }

private:
    int m_type;
    const char* m_sourcePath;
    const char* m_expression;
    int m_line;
    std::ostringstream m_text;
};

// The text with every byte outside printable ASCII (control bytes such as
// escape, CR, LF and NUL, and bytes above 126) replaced by '?', so that it
// can neither cut nor forge a log line nor drive a terminal.
std::string printableText(std::string_view text);
// The printable text in double quotation marks, as messages name files.
std::string quotedText(std::string_view text);

// The same for a whole log message: line feeds and tabs are the message's own
// layout (listings, indented reports) and stay.
std::string printableMessage(std::string_view text);

// While one is alive, the messages this thread writes repeat a line the main
// console has printed already: a handler that also prints messages on the
// console leaves them off it (its logs still take them).
class ShownOnConsoleScope {
public:
    ShownOnConsoleScope();
    ~ShownOnConsoleScope();
    ShownOnConsoleScope(const ShownOnConsoleScope&) = delete;
    ShownOnConsoleScope& operator=(const ShownOnConsoleScope&) = delete;
};
bool isShownOnConsole();

// Splits a source path into its directory key and file name as routing sees them.
void splitDebugSourcePath(const std::string& path, std::string& directory, std::string& fileName);

// All of these ignore a type outside 0..5.
void setDebugHandler(int type, DebugHandler handler);
DebugHandler getDebugHandler(int type);
void turnOnAllDebug(int type);
void turnOffAllDebug(int type);
void turnOnDebug(int type, const std::string& directory);
void turnOffDebug(int type, const std::string& directory);
// Whether a message of the type from the directory reaches its handler.
bool isDebugEnabled(int type, const std::string& directory);

} // namespace tovi::kov2

// Assertion in the engine's form: reports a DTAssert message with the
// expression text when the condition fails, and goes on.
#define KOV2_ASSERT_MSG(path, cond, text)                                              \
    do {                                                                              \
        if (!(cond))                                                                  \
            ::tovi::kov2::DebugMessage(::tovi::kov2::DTAssert, path, __LINE__, #cond) << text; \
    } while (0)
