/*
 * Typed characters for the tools under test: what a test appends to
 * typedKeys() the tool reads, one at a time, through the hook it installs.
 *
 *     toolHooks().readTypedChar = &halvo::test::readTypedKey;
 *     halvo::test::typedKeys() += " 2x";
 */
#pragma once

#include <string>

namespace halvo::test {

inline std::string& typedKeys()
{
    static std::string keys;
    return keys;
}

// The next character, 0 when none is left.
inline char readTypedKey()
{
    std::string& keys = typedKeys();
    if (keys.empty())
        return 0;
    const char c = keys.front();
    keys.erase(0, 1);
    return c;
}

} // namespace halvo::test
