// The consoles' input of the frame and the stand-in console of a process
// without a window.
#include "TWMainNewRend/TextConsole.h"

#include <cstdio>
#include <memory>

#include "Engine/Io/Console.h"
#include "Platform/PlatformLineReader.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TypedChars.h"
#include "TWMenu/MenuApplication.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// The characters that open and close the console are not typed into it.
bool togglesConsole(char c) { return c == '`' || c == '~' || static_cast<unsigned char>(c) == 0xA7; }

} // namespace

void TextConsole::start()
{
    io::mainConsole->setOutputListener([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        // A pipe is fully buffered: whoever reads the console sees each line as it comes.
        std::fflush(stdout);
    });
}

void TextConsole::stop()
{
    if (m_app.inputState().m_input != nullptr) {
        m_app.inputState().m_input->stop();
        m_app.inputState().m_input.reset();
    }
    io::mainConsole->setOutputListener(nullptr);
    std::fflush(stdout);
}

void TextConsole::startTypedLines()
{
    if (m_app.inputState().m_input == nullptr) {
        m_app.inputState().m_input = std::make_unique<platform::LineReader>();
        m_app.inputState().m_input->start(0, Console::c_maxLineLength + 1, c_maxQueuedLines);
    }
}

void TextConsole::runTypedLines()
{
    if (m_app.inputState().m_input == nullptr)
        return;
    std::string line;
    std::string result;
    ExecuteFlags flags = EFEchoInput | EFPrintResults | EFAddToHistory;
    // At most a full queue per frame: a steady flood still lets the frame end.
    for (size_t taken = 0; taken < c_maxQueuedLines && !m_app.getQuit() && m_app.inputState().m_input->takeLine(line); ++taken) {
        // A terminal shows each line as it is typed: the console's echo of
        // it stays in the console's own display.
        if (taken == 0 && m_app.inputState().m_input->echoesTyping())
            flags |= EFEchoOffListener;
        line += '\n';
        result.clear();
        io::mainConsole->execute(line, result, flags);
        std::fflush(stdout);
    }
}

bool TextConsole::update()
{
    runTypedLines();
    if (m_app.inputState().m_consoleLinePending) {
        m_app.inputState().m_consoleLinePending = false;
        io::secondaryConsole->setInputLine(m_app.inputState().m_pendingConsoleLine);
    }
    if (m_app.isConsoleShown()) {
        for (char c = readTypedChar(); c != 0; c = readTypedChar())
            if (!togglesConsole(c) && typedKeyButton(c) == 0)
                io::mainConsole->handleKey(static_cast<unsigned char>(c));
    }
    return false;
}

void TextConsole::setRemoteConsoleCurrentLine(const std::string& text)
{
    m_app.inputState().m_pendingConsoleLine = text;
    m_app.inputState().m_consoleLinePending = true;
}

bool TextConsole::installQuitHandlers()
{
    io::mainConsole->setQuitCallback([this] { m_app.setQuit(); });
    io::secondaryConsole->setQuitCallback([this] { m_app.setQuit(); });
    return true;
}

} // namespace tovi::tw
