/*
 * printf-style appending for the engine's text reports (profiler, memory,
 * resource statistics). Unlike formatString the text is never cut short.
 */
#pragma once

#include <string>

namespace tovi::kov2 {

void appendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace tovi::kov2
