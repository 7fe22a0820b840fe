/*
 * A filter of one thread's diagnostic messages: installed on a thread, it is
 * asked about each message of that thread that would reach its handler, and
 * a message it refuses reaches none. A reader of files from outside bounds
 * what a file can make it report with one.
 *
 *     DebugMessageFilter* previous = setThreadDebugFilter(&gate);
 *     ...                                   // messages pass gate.pass first
 *     setThreadDebugFilter(previous);
 */
#pragma once

namespace tovi::kov2 {

class DebugMessageFilter {
public:
    virtual bool pass(int type, const char* sourcePath, int line) = 0;

protected:
    ~DebugMessageFilter() = default;
};

// Installs the calling thread's filter (null for none); returns the one
// installed before.
DebugMessageFilter* setThreadDebugFilter(DebugMessageFilter* filter);

} // namespace tovi::kov2
