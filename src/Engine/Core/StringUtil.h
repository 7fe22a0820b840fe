/*
 * String and path helpers. Case-insensitive comparisons fold ASCII letters
 * only.
 */
#pragma once

#include <string>

namespace tovi::kov2 {

// printf-style formatting into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool equalsNoCase(const std::string& a, const std::string& b);
// <0, 0 or >0 like strcmp, folding ASCII letters to lower case.
int compareNoCase(const std::string& a, const std::string& b);

} // namespace tovi::kov2
