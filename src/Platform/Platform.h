/*
 * The platform layer: the operating-system services the engine calls, behind
 * a small interface of our own. Engine code calls these, never the OS.
 * Each area (clock, threads, memory, files, sockets) has its own header.
 */
#pragma once

#include <cstdint>

namespace tovi::platform {

// Seconds from a fixed, monotonic origin.
double monotonicSeconds();
// Identifier of the calling thread.
uint64_t currentThreadId();
// Text for an attached debugger; here it goes to standard error.
void debuggerOutput(const char* text);
// Whether someone reads the debugger output: here, whether
// HALVO_DEBUGGER_OUTPUT is set and not empty (a developer or a test that
// wants every log line on standard error).
bool debuggerListening();

} // namespace tovi::platform
