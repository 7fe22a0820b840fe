/*
 * The process: asking it to quit from outside, ending it, and files that
 * other processes read.
 *
 * SIGINT, SIGTERM and SIGHUP are the server manager's (or a closed
 * terminal's) way to ask a dedicated server to quit: once catchQuitSignals
 * has run, each only records the request, which the frame loop polls with
 * quitSignalReceived. SIGPIPE is ignored from then on: a closed standard
 * output fails its writes and the server goes on, logging to its files.
 *
 * The process-id file also tells whether a process runs in the folder:
 * lockProcessIdFile holds a lock on it for as long as the process lives (an
 * exec included until its descriptors close), and a second process finds it
 * held. Its content is then replaced in place, under the lock.
 *
 * Files that another process may read at any moment (the process-id file)
 * are written whole under a temporary name and renamed over the name, so a
 * reader sees the old content or the new, never a part (PlatformSafeFile.h):
 *
 *     replaceFileContents("Halvo.pid", "4711\n4711", 0644);
 */
#pragma once

#include <string>
#include <vector>

namespace tovi::platform {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP and ignores SIGPIPE;
// false when the system refuses.
bool catchQuitSignals();
// Whether SIGINT, SIGTERM or SIGHUP arrived since the handlers were
// installed (or the request was cleared).
bool quitSignalReceived();
void clearQuitSignal();

// Ends the process at once with the code, after flushing the C streams.
// Nothing else is cleaned up: callers close what must reach the disk first.
[[noreturn]] void exitProcess(int code);

// writeFileBelow for one path: a relative path may not pass a linked
// folder; of an absolute one only the file itself is kept from links. False,
// with path untouched, on any failure.
bool replaceFileContents(const std::string& path, const std::string& content, unsigned mode);

// Marks every descriptor above standard error close-on-exec, so a program
// started from here inherits only 0, 1 and 2.
void markDescriptorsCloseOnExec();
// Replaces the process by a new run of its own executable with the argument
// vector (arguments[0] is the program name it sees); descriptors other than
// 0 to 2 are closed on the way. Returns only on failure, with the cause.
bool reexecuteSelf(const std::vector<std::string>& arguments, std::string& error);

// Opens a web page with the desktop's opener ("xdg-open <address>"), as its
// own process without a shell; the address is one argument whatever it
// holds. Does not wait. False when it cannot be started or the address is empty.
bool openWebPage(const std::string& address);

enum class ProcessIdLock {
    Held,        // this process holds it now
    HeldByOther, // another live process does
    Failed,      // the file cannot be made or opened (a link there is not followed)
};
// Opens or creates the process-id file (mode 0644) and locks it; the lock
// lasts as long as the process. A relative path is checked folder by folder
// from the working folder, as replaceFileContents does.
ProcessIdLock lockProcessIdFile(const std::string& path);
// Replaces the content of the file this process locked (truncated, then
// written); false when it holds no lock or the write fails.
bool rewriteLockedProcessIdFile(const std::string& content);

// The name the process was started with (its first argument), as a restart
// passes it on; empty when it cannot be read.
std::string currentProgramName();

// Read and write for the owner added to the file's mode, the rest of it
// kept (the operator's); false when refused, and for a link (at the name, or
// a linked folder of a relative path).
bool setOwnerReadWrite(const std::string& path);

// A value for the process and what it starts (only its own user can read a
// process's environment); false when refused.
bool setEnvironmentValue(const std::string& name, const std::string& value);
// The value of the name, removed from the environment; empty when unset.
std::string takeEnvironmentValue(const std::string& name);
// The variable's value, empty when unset; the variable stays.
std::string environmentValue(const std::string& name);

} // namespace tovi::platform
