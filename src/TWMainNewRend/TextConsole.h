/*
 * TextConsole: the consoles' input of the frame and the stand-in console of
 * a process without a window (typed lines from standard input, console
 * output on standard output). Lines typed on standard input stay queued
 * until update runs them, so a message pump inside a load never re-enters
 * the console:
 *
 *     app.textConsole().start();          // console output to standard output
 *     app.textConsole().update();         // once a frame
 */
#pragma once

#include <cstddef>
#include <string>

namespace tovi::tw {

class Setup;

class TextConsole {
public:
    // The most lines standard input queues, and the most one frame runs.
    static constexpr size_t c_maxQueuedLines = 256;

    explicit TextConsole(Setup& app) : m_app(app) {}

    void start();
    // Ends the reading of standard input and the console output to it.
    void stop();
    // Starts reading typed lines from standard input, once.
    void startTypedLines();
    // Runs the lines typed on standard input, at most a full queue.
    void runTypedLines();
    // Once per frame: the lines typed on standard input in order, then the
    // pending remote console line and the typed characters. Always false.
    bool update();
    // The next frame makes the text the second console's input line.
    void setRemoteConsoleCurrentLine(const std::string& text);
    // The consoles' quit commands set the quit flag.
    bool installQuitHandlers();

private:
    Setup& m_app;
};

} // namespace tovi::tw
