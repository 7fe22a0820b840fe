/*
 * Wraps the monotonic clock, the pthread identity and standard error for callers, with no state of
 * its own; the environment is read afresh on each query about debugger output.
 */
#include "Platform/Platform.h"

#include <pthread.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace tovi::platform {

double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

uint64_t currentThreadId() { return static_cast<uint64_t>(pthread_self()); }

void debuggerOutput(const char* text)
{
    if (text != nullptr)
        std::fputs(text, stderr);
}

bool debuggerListening()
{
    const char* value = std::getenv("HALVO_DEBUGGER_OUTPUT");
    return value != nullptr && *value != '\0';
}

} // namespace tovi::platform
